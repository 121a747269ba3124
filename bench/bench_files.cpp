// The timetable file saved and loaded whole, against plain stdio reading and
// writing a file of the same size (the floor any save or load stands on).
// Worst case: every half day of every row a different location, chosen so
// that no two neighbouring characters of a row's text are alike: every run of
// the compression has length 1.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_folder.h"
#include "filework/data_loads.h"
#include "folder/file_paths.h"
#include "folder/file_policy.h"
#include "folder/save_all.h"
#include "folder/timetable_file.h"
#include "format/file_contents.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/file_system.h"
#include "platform/settings.h"
#include "worst_office.h"

namespace tavrin {
namespace {

void BM_SaveTimeTableWorst(benchmark::State& state) {
  BenchFolder folder;
  auto office = std::make_unique<Office>();
  Session session;
  folder.Bind(session);
  FillWorstTimeTable(*office);
  for (auto _ : state) SaveTimeTable(*office, session);
  std::string contents;
  RealFileSystem().ReadFile(folder.data().Path(DataFile::TimeTable), contents);
  state.counters["file_bytes"] = static_cast<double>(contents.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * contents.size()));
}
BENCHMARK(BM_SaveTimeTableWorst)->Unit(benchmark::kMillisecond);

void BM_LoadTimeTableWorst(benchmark::State& state) {
  BenchFolder folder;
  auto office = std::make_unique<Office>();
  Session session;
  folder.Bind(session);
  FillWorstTimeTable(*office);
  SaveTimeTable(*office, session);
  const auto expected = std::make_unique<TimeTableData>(office->TimeTable);
  for (auto _ : state) {
    office->TimeTable = {};
    LoadTimeTable(*office, session);
  }
  if (!(office->TimeTable == *expected)) state.SkipWithError("the timetable did not load back");
  std::string contents;
  RealFileSystem().ReadFile(folder.data().Path(DataFile::TimeTable), contents);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * contents.size()));
}
BENCHMARK(BM_LoadTimeTableWorst)->Unit(benchmark::kMillisecond);

void HoldTheLock(Session& session) {
  session.heldLock = std::make_shared<LockHandle>(LockHandle::Take(FolderOf(session).LockPath()));
  session.HaveLock = true;
}

// The five files saved as one set: written aside, the note naming them, the
// renames, the note removed; Lock.Dat checked first.
void BM_SaveAllWorst(benchmark::State& state) {
  BenchFolder folder;
  auto office = std::make_unique<Office>();
  Session session;
  folder.Bind(session);
  FillWorstOffice(*office);
  HoldTheLock(session);
  for (auto _ : state) SaveAll(*office, session);
  session.heldLock.reset();
  session.HaveLock = false;
}
BENCHMARK(BM_SaveAllWorst)->Unit(benchmark::kMillisecond);

// The same five files made and saved the same way, each on its own, without
// the set: the floor that BM_SaveAllWorst is held to (at most 1.3 times).
void BM_SaveFiveWithoutSetWorst(benchmark::State& state) {
  BenchFolder folder;
  auto office = std::make_unique<Office>();
  Session session;
  folder.Bind(session);
  FillWorstOffice(*office);
  HoldTheLock(session);
  for (auto _ : state) {
    const Office& m = *office;
    SaveBatch batch(*office, session);
    batch.Add(folder.data().Path(DataFile::TimeTable), ComposeTimeTable(m.TimeTable));
    batch.Add(folder.data().Path(DataFile::Users), ComposeUsers(m.UserCount, m.UserNames));
    batch.Add(folder.data().Path(DataFile::Where), ComposeLocations(m.LocationCount, m.Locations));
    batch.Add(folder.data().Path(DataFile::Pass), ComposePasswords(m.UserCount, m.Passwords));
    batch.Add(folder.data().Path(DataFile::Start), ComposeStartDate(m.StartDate));
    batch.WriteAll();
    batch.ReplaceAll();
  }
  session.heldLock.reset();
  session.HaveLock = false;
}
BENCHMARK(BM_SaveFiveWithoutSetWorst)->Unit(benchmark::kMillisecond);

// The parse and compose layers alone, without the file system.
void BM_ComposeTimeTableWorst(benchmark::State& state) {
  auto m = std::make_unique<Office>();
  FillWorstTimeTable(*m);
  for (auto _ : state) benchmark::DoNotOptimize(ComposeTimeTable(m->TimeTable));
}
BENCHMARK(BM_ComposeTimeTableWorst)->Unit(benchmark::kMillisecond);

void BM_ParseTimeTableWorst(benchmark::State& state) {
  auto m = std::make_unique<Office>();
  FillWorstTimeTable(*m);
  const std::string text = ComposeTimeTable(m->TimeTable);
  for (auto _ : state) {
    const FileProblem p = ParseTimeTable(text, m->TimeTable);
    benchmark::DoNotOptimize(p.kind);
  }
}
BENCHMARK(BM_ParseTimeTableWorst)->Unit(benchmark::kMillisecond);

// Plain stdio: read a file of the worst timetable's size and write it anew;
// with argument 1 also flush it to disk, as every save of the program does.
void BM_CopySameBytes(benchmark::State& state) {
  const bool flush = state.range(0) != 0;
  BenchFolder folder;
  auto office = std::make_unique<Office>();
  Session session;
  folder.Bind(session);
  FillWorstTimeTable(*office);
  SaveTimeTable(*office, session);
  const std::string from = folder.data().Path(DataFile::TimeTable);
  const std::string to = folder.Path("Copy.Dat");
  std::string buffer;
  for (auto _ : state) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    buffer.resize(1 << 20);
    size_t n = 0, got = 0;
    while ((got = std::fread(buffer.data() + n, 1, buffer.size() - n, in)) > 0) {
      n += got;
      if (n == buffer.size()) buffer.resize(buffer.size() * 2);
    }
    std::fclose(in);
    std::FILE* out = std::fopen(to.c_str(), "wb");
    std::fwrite(buffer.data(), 1, n, out);
    if (flush) {
      std::fflush(out);
      ::fsync(::fileno(out));
    }
    std::fclose(out);
    state.counters["file_bytes"] = static_cast<double>(n);
  }
}
BENCHMARK(BM_CopySameBytes)->Arg(0)->Arg(1)->ArgName("flushed")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrin
