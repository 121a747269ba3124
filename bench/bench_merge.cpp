// Saves by merge, against the whole-file save they stand beside
// (BM_SaveTimeTableWorst in bench_files.cpp), and the lock's hand-over
// between desks.
//
//   BM_MergeSaveWorst      a full office whose TimeTable.Dat another desk
//                          changed: take the lock, read it again, merge one
//                          changed half-day, write it, let go.
//   BM_MergeSaveUnchanged  the same with nothing changed on disk: the files'
//                          bytes are read and compared, nothing is parsed.
//   BM_LockHandOver        how long after its release a waiting desk has the lock.
//   BM_SetsAtOnce / BM_SetsOneByOne
//                          200 runs of "tavrin-cli set" (its test build, with
//                          cheap hashes): 20 desks of 10 sets at once, and the
//                          same 200 one after another. Wall time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "access/password_hash.h"
#include "base/calendar.h"
#include "bench_folder.h"
#include "folder/file_paths.h"
#include "folder/merge_save.h"
#include "folder/save_all.h"
#include "folder/timetable_file.h"
#include "format/file_contents.h"
#include "platform/file_system.h"
#include "platform/settings.h"
#include "worst_office.h"

extern char** environ;

namespace tavrin {
namespace {

// The worst office of the save benchmarks, with the administrator named.
void FillWorst(Office& m) {
  FillWorstOffice(m);
  m.UserNames[0] = kAdminName;
}

// One desk saving one changed half-day again and again; `changedOnDisk`
// rewrites TimeTable.Dat between saves as another desk would.
void MergeSaveBench(benchmark::State& state, bool changedOnDisk) {
  BenchFolder folder;
  auto office = std::make_unique<Office>();
  Session session;
  folder.Bind(session);
  FillWorst(*office);
  SaveAll(*office, session);
  DeskCopy desk;
  if (!ReadDeskCopy(folder.path(), desk).ok) {
    state.SkipWithError("cannot read the office");
    return;
  }
  // Two versions of another desk's timetable, differing in one half-day.
  auto other = std::make_unique<Office>(*desk.base);
  std::string otherFiles[2];
  for (int i = 0; i < 2; ++i) {
    other->TimeTable[50][500][kAM] = static_cast<int16_t>(1 + i);
    otherFiles[i] = ComposeTimeTable(other->TimeTable);
  }
  auto mine = std::make_unique<Office>();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (changedOnDisk) WriteFileAtomic(folder.data().Path(DataFile::TimeTable), otherFiles[round % 2]);
    *mine = *desk.base;
    mine->TimeTable[7][round % kDays][kPM] = static_cast<int16_t>(mine->TimeTable[7][round % kDays][kPM] % 98 + 1);
    ++round;
    state.ResumeTiming();
    MergeSaveResult r;
    {
      const LockHandle lock = LockHandle::Take(folder.data().LockPath());
      r = MergeSaveLocked(lock, folder.path(), desk, *mine);
    }
    if (!r.ok || (r.reread != 0) != changedOnDisk) {
      state.SkipWithError("the save did not go as it should");
      break;
    }
  }
}

void BM_MergeSaveWorst(benchmark::State& state) { MergeSaveBench(state, true); }
BENCHMARK(BM_MergeSaveWorst)->Unit(benchmark::kMillisecond);

void BM_MergeSaveUnchanged(benchmark::State& state) { MergeSaveBench(state, false); }
BENCHMARK(BM_MergeSaveUnchanged)->Unit(benchmark::kMillisecond);

// Another desk (an open file description of its own) lets go of the lock;
// the time until LockHandle::TakeWaiting has it.
void BM_LockHandOver(benchmark::State& state) {
  BenchFolder folder;
  const std::string path = folder.data().LockPath();
  double total = 0;
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    ::fcntl(fd, F_OFD_SETLK, &fl);
    std::atomic<int64_t> releasedAt{0};
    std::thread holder([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      releasedAt = std::chrono::steady_clock::now().time_since_epoch().count();
      ::close(fd);
    });
    LockHandle lock = LockHandle::TakeWaiting(path, 10);
    const int64_t takenAt = std::chrono::steady_clock::now().time_since_epoch().count();
    holder.join();
    lock.Release();
    const double ms = static_cast<double>(takenAt - releasedAt.load()) / 1e6;
    state.SetIterationTime(ms / 1000.0);
    total += ms;
  }
  state.counters["handover_ms"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LockHandOver)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

#ifdef TAVRIN_BENCH_CLI_PATH
constexpr int kDesks = 20;
constexpr int kSetsPerDesk = 10;

// An office of 20 users with cheap password hashes, as the tests have.
int32_t SetUpSetOffice(const BenchFolder& folder) {
  UseFastPasswordHashing(true);
  InstallPasswordHashing();
  auto office = std::make_unique<Office>();
  Session session;
  folder.Bind(session);
  Office& m = *office;
  m.UserCount = kDesks;
  m.UserNames[0] = kAdminName;
  m.Passwords[0] = "boss";
  for (int u = 1; u <= kDesks; ++u) {
    m.UserNames[u] = "User " + std::to_string(u);
    m.Passwords[u] = "pw" + std::to_string(u);
  }
  m.LocationCount = 3;
  m.Locations[1] = "Office";
  m.Locations[2] = "Home";
  m.Locations[3] = "Site";
  m.StartDate = static_cast<int32_t>(DaysFromCivil(2025, 1, 6));
  SaveAll(m, session);
  return m.StartDate;
}

// Set j of desk k, run to its end.
bool RunSet(const std::string& folder, int32_t start, int k, int j) {
  const std::string in = folder + ".in" + std::to_string(k);
  std::vector<std::string> args = {TAVRIN_BENCH_CLI_PATH,
                                   "--data-folder",
                                   folder,
                                   "set",
                                   "--password-stdin",
                                   "--user",
                                   "User " + std::to_string(k),
                                   "--from",
                                   ShortDate(WorkingDayDate(start, j)),
                                   "--am",
                                   j % 2 ? "Office" : "Home",
                                   "--wait",
                                   "600"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"TAVRIN_TEST_FAST_HASH=1", "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int ws = 0;
  ::waitpid(pid, &ws, 0);
  return WIFEXITED(ws) && WEXITSTATUS(ws) == 0;
}

void SetsBench(benchmark::State& state, bool atOnce) {
  BenchFolder folder;
  const int32_t start = SetUpSetOffice(folder);
  for (int k = 1; k <= kDesks; ++k) {
    const std::string in = folder.path() + ".in" + std::to_string(k);
    WriteFileAtomic(in, "pw" + std::to_string(k) + "\n");
  }
  for (auto _ : state) {
    std::atomic<int> failed{0};
    if (atOnce) {
      std::vector<std::thread> desks;
      for (int k = 1; k <= kDesks; ++k)
        desks.emplace_back([&, k] {
          for (int j = 0; j < kSetsPerDesk; ++j)
            if (!RunSet(folder.path(), start, k, j)) ++failed;
        });
      for (std::thread& t : desks) t.join();
    } else {
      for (int k = 1; k <= kDesks; ++k)
        for (int j = 0; j < kSetsPerDesk; ++j)
          if (!RunSet(folder.path(), start, k, j)) ++failed;
    }
    if (failed > 0) {
      state.SkipWithError("a set failed");
      break;
    }
  }
  state.counters["sets"] = kDesks * kSetsPerDesk;
}

void BM_SetsAtOnce(benchmark::State& state) { SetsBench(state, true); }
BENCHMARK(BM_SetsAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SetsOneByOne(benchmark::State& state) { SetsBench(state, false); }
BENCHMARK(BM_SetsOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
#endif

}  // namespace
}  // namespace tavrin
