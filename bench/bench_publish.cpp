// The published forms at their largest: 99 users over 1000 working days as
// long-form CSV, and the 99 personal calendars plus the team's over the
// default window of "tavrin-cli ics" (4 weeks back, 26 ahead), with someone
// somewhere every day.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/file_system.h"
#include "publish/publish.h"
#include "publish/publish_ics.h"

namespace tavrin {
namespace {

std::unique_ptr<Office> LargestOffice() {
  auto m = std::make_unique<Office>();
  m->StartDate = static_cast<int32_t>(DaysFromCivil(2024, 12, 16));
  m->UserCount = kMaxIndex;
  m->LocationCount = kMaxIndex;
  m->UserNames[0] = kAdminName;
  for (int i = 1; i <= kMaxIndex; ++i) {
    m->UserNames[i] = "Staff, member \xe9" + std::to_string(kMaxIndex + 1 - i);
    m->Locations[i] = "Room " + std::to_string(i) + (i % 3 == 0 ? " (North wing, \"B\")" : "");
  }
  for (int u = 1; u <= kMaxIndex; ++u)
    for (int d = 0; d < kDays; ++d)
      m->TimeTable[u][d] = {static_cast<int16_t>(1 + (u * 7 + d) % kMaxIndex),
                            static_cast<int16_t>((u * 3 + d * 11) % 100)};
  return m;
}

void BM_ExportCsvAll(benchmark::State& state) {
  const auto m = LargestOffice();
  const std::vector<int16_t> users = UsersInNameOrder(*m);
  size_t bytes = 0;
  // Made as the command makes it, a piece at a time.
  for (auto _ : state) {
    bytes = 0;
    WriteLongFormCsv(*m, users, INT64_MIN, INT64_MAX, [&](std::string_view piece) {
      bytes += piece.size();
      benchmark::DoNotOptimize(piece.data());
      return true;
    });
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ExportCsvAll)->Unit(benchmark::kMillisecond);

// Arg 1: each file also written aside and renamed into a temporary folder,
// as the command does (not flushed: the files are made anew on every run).
void BM_IcsAll(benchmark::State& state) {
  const auto m = LargestOffice();
  const std::vector<int16_t> users = UsersInNameOrder(*m);
  const int64_t today = WorkingDayDate(m->StartDate, 300);
  const int64_t from = today - 4 * 7, to = today + 26 * 7;
  const std::vector<std::string> names = CalendarFileNames(*m);
  const bool write = state.range(0) != 0;
  std::string dir = (std::filesystem::temp_directory_path() / "tavrin-bench-ics-XXXXXX").string();
  if (write && !::mkdtemp(dir.data())) state.SkipWithError("no temporary folder");
  dir += '/';
  const std::time_t stamp = std::time(nullptr);
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    // As the command does: each calendar handed to its file an event at a time.
    auto one = [&](const std::string& name, const std::vector<int16_t>& who, bool team) {
      auto produce = [&](const PieceSink& sink) {
        return WriteCalendar(*m, who, team, from, to, stamp, "Tavrin: someone", [&](std::string_view piece) {
          bytes += piece.size();
          return sink(piece);
        });
      };
      if (write)
        WriteFileReplacingStreamed(dir + name + ".ics", produce);
      else
        produce([](std::string_view piece) { return benchmark::DoNotOptimize(piece.data()), true; });
    };
    for (int16_t u : users) one(names[static_cast<size_t>(u)], {u}, false);
    one("team", users, true);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  if (write) std::filesystem::remove_all(dir);
}
BENCHMARK(BM_IcsAll)->Arg(0)->Arg(1)->ArgName("written")->Unit(benchmark::kMillisecond)->UseRealTime();

// The longest names (99 of 32767 characters, three bytes each in UTF-8) over
// 20 working days, made a row at a time: "largest_piece" is the most the
// export holds in memory at once, where the whole text is "bytes".
void BM_ExportCsvLongNames(benchmark::State& state) {
  const auto m = LargestOffice();
  for (int i = 1; i <= kMaxIndex; ++i) m->UserNames[i] = std::string(32765, '\x80') + std::to_string(10 + i);
  const std::vector<int16_t> users = UsersInNameOrder(*m);
  const int64_t from = m->StartDate, to = WorkingDayDate(m->StartDate, 19);
  size_t bytes = 0, largest = 0;
  for (auto _ : state) {
    bytes = 0;
    WriteLongFormCsv(*m, users, from, to, [&](std::string_view piece) {
      bytes += piece.size();
      largest = std::max(largest, piece.size());
      benchmark::DoNotOptimize(piece.data());
      return true;
    });
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["largest_piece"] = static_cast<double>(largest);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ExportCsvLongNames)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrin
