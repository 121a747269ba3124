// The published forms at their largest: 99 users over 1000 working days as
// long-form CSV, and the 99 personal calendars plus the team's over the
// default window of "tavrin-cli ics" (4 weeks back, 26 ahead), with someone
// somewhere every day.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "base/calendar.h"
#include "store/office.h"
#include "store/session.h"
#include "viewer/publish.h"
#include "viewer/publish_ics.h"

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
  for (auto _ : state) {
    const std::string csv = LongFormCsv(*m, users, INT64_MIN, INT64_MAX);
    bytes = csv.size();
    benchmark::DoNotOptimize(csv.data());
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
    for (int16_t u : users) {
      const std::string text = BuildCalendar(*m, {u}, false, from, to, stamp, "Tavrin: someone");
      bytes += text.size();
      if (write) WriteFileReplacing(dir + names[static_cast<size_t>(u)] + ".ics", text);
    }
    const std::string team = BuildCalendar(*m, users, true, from, to, stamp, "Tavrin: team");
    bytes += team.size();
    if (write) WriteFileReplacing(dir + "team.ics", team);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  if (write) std::filesystem::remove_all(dir);
}
BENCHMARK(BM_IcsAll)->Arg(0)->Arg(1)->ArgName("written")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tavrin
