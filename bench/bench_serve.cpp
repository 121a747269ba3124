// tavrin-serve's pages at the size of a full office (99 users, 1000 working
// days, ten locations): what one request costs before it reaches the network.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "base/calendar.h"
#include "model/office.h"
#include "publish/board.h"
#include "publish/publish.h"
#include "tavrin-serve/serve_pages.h"

namespace tavrin::serve {
namespace {

// Fills every user and every day: the AM location cycles through 1..10 and the PM value is
// (u*3+d)%11, so it is 0 on some half-days; for u=1, d=0 that gives AM 2 and PM 3. The names carry
// '&' and '<', so every row of a page holds characters that HTML treats specially.
std::unique_ptr<Office> FullOffice(int64_t today) {
  auto m = std::make_unique<Office>();
  m->UserNames[0] = kAdminName;
  m->UserCount = kMaxIndex;
  for (int u = 1; u <= kMaxIndex; ++u) m->UserNames[u] = "User " + std::to_string(u) + " & <Co>";
  m->LocationCount = 10;
  for (int k = 1; k <= 10; ++k) m->Locations[k] = "Place " + std::to_string(k);
  // Starting 200 days before today puts today well inside the table.
  m->StartDate = static_cast<int32_t>(today - 200);
  for (int u = 1; u <= kMaxIndex; ++u)
    for (int d = 0; d < kDays; ++d)
      m->TimeTable[u][d] = {static_cast<int16_t>(1 + (u + d) % 10), static_cast<int16_t>((u * 3 + d) % 11)};
  return m;
}

// A fixed date keeps the pages, and so the timings, the same on every run.
const int64_t kToday = DaysFromCivil(2026, 12, 17);

void BM_ServeBoardPage(benchmark::State& state) {
  const auto m = FullOffice(kToday);
  const PageFrame frame{"User 1 & <Co>", 42, "as of 09:00:00"};
  for (auto _ : state) benchmark::DoNotOptimize(BoardPage(*m, kToday, kToday, frame));
}
BENCHMARK(BM_ServeBoardPage);

void BM_ServeWeekPage(benchmark::State& state) {
  const auto m = FullOffice(kToday);
  const PageFrame frame{"User 1 & <Co>", 42, "as of 09:00:00"};
  for (auto _ : state) benchmark::DoNotOptimize(WeekPage(*m, kToday, kToday, {}, frame));
}
BENCHMARK(BM_ServeWeekPage);

void BM_ServeTodayJson(benchmark::State& state) {
  const auto m = FullOffice(kToday);
  // The day board is made inside the loop, so this time covers both building the board and writing
  // it as JSON.
  for (auto _ : state) benchmark::DoNotOptimize(BoardJson(*m, MakeDayBoard(*m, kToday)));
}
BENCHMARK(BM_ServeTodayJson);

}  // namespace
}  // namespace tavrin::serve
