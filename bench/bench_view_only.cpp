// Looking without the lock: the lock window's scan of the log's end, one
// whole read of a full office's five files (what every refresh costs), and
// the board of one day.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "access/holder_line.h"
#include "access/session_log.h"
#include "desk/desk.h"
#include "desk/view_data.h"
#include "format/file_contents.h"
#include "platform/settings.h"
#include "publish/board.h"

namespace tavrin {
namespace {

// Every one of the 99 users has a name, a password and a location, and a full row of days; the PM
// value (i*d)%3 is 0 on some half-days.
std::unique_ptr<Office> FullOffice() {
  auto m = std::make_unique<Office>();
  m->UserCount = kMaxIndex;
  m->LocationCount = kMaxIndex;
  m->UserNames[0] = kAdminName;
  for (int i = 1; i <= kMaxIndex; ++i) {
    m->UserNames[i] = "User " + std::to_string(i);
    m->Passwords[i] = "pw" + std::to_string(i);
    m->Locations[i] = "Place " + std::to_string(i);
    for (int d = 0; d < kDays; ++d)
      m->TimeTable[i][d] = {static_cast<int16_t>(1 + (i + d) % kMaxIndex), static_cast<int16_t>((i * d) % 3)};
  }
  m->StartDate = 9102;
  return m;
}

void BM_HolderLineOfAFullTail(benchmark::State& state) {
  std::string log;
  // Adds records until the log reaches kHolderLogTail bytes: each step adds a login attempt and
  // its result, one in five of them failed, and every third step adds an exit.
  for (int s = 0; log.size() < kHolderLogTail; ++s) {
    // (s*37)%86400 keeps the time within one day's seconds.
    const DateTime t{9116, (s * 37) % 86400};
    log += LoginAttemptText(t, s % 9999, "User " + std::to_string(s % 99)) + LoginResultText(s % 5 != 0);
    if (s % 3 == 0) log += ExitText(t, s % 9999, "User");
  }
  // Keeps exactly the last kHolderLogTail bytes, so the first record is usually cut part way, as
  // in a tail read from a file.
  log = log.substr(log.size() - kHolderLogTail);
  for (auto _ : state) benchmark::DoNotOptimize(FindLogHolder(log, true));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(log.size()));
}
BENCHMARK(BM_HolderLineOfAFullTail);

void BM_ReadWholeSetOfAFullOffice(benchmark::State& state) {
  const std::string folder =
      std::filesystem::temp_directory_path().string() + "/tavrin-bench-view-" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(folder);
  const auto office = FullOffice();
  // The five files are written with plain stdio rather than the save routines, so only the reading
  // is timed.
  for (DataFile f : {DataFile::Pass, DataFile::Users, DataFile::Where, DataFile::Start, DataFile::TimeTable}) {
    const std::string contents = ComposeDataFile(f, *office);
    FILE* out = std::fopen((folder + DataFileName(f)).c_str(), "wb");
    std::fwrite(contents.data(), 1, contents.size(), out);
    std::fclose(out);
  }
  // The override has to come before the Desk is made, and it is cleared again before the folder is
  // removed.
  OverrideDataFolder(folder);
  Desk desk(folder);
  std::string error;
  for (auto _ : state) {
    if (!LoadViewData(desk, desk.office(), error)) state.SkipWithError(error.c_str());
  }
  OverrideDataFolder("");
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReadWholeSetOfAFullOffice)->Unit(benchmark::kMillisecond);

void BM_DayBoardOfAFullOffice(benchmark::State& state) {
  const auto office = FullOffice();
  // 9200 is 98 days after StartDate, so the board's day lies inside the table.
  for (auto _ : state) benchmark::DoNotOptimize(MakeDayBoard(*office, 9200));
}
BENCHMARK(BM_DayBoardOfAFullOffice)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavrin
