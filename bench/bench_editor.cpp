// The editor's load step without its window: the 1000 day lines and the
// position maps of the two location drop-downs, with 99 locations.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "base/calendar.h"
#include "editor/day_lines.h"
#include "model/office.h"
#include "shell/startup.h"

namespace tavrin {
namespace {

std::unique_ptr<Office> With99Locations() {
  auto office = std::make_unique<Office>();
  Office& m = *office;
  m.StartDate = static_cast<int32_t>(DaysFromCivil(2024, 12, 16));
  m.LocationCount = kMaxIndex;
  // Names in reverse order, many of them sharing a beginning ("Room 1",
  // "Room 10", ...), so the sort has work to do.
  for (int i = 1; i <= kMaxIndex; ++i) m.Locations[i] = "Room " + std::to_string(kMaxIndex + 1 - i);
  m.UserCount = 1;
  for (int d = 0; d < kDays; ++d) {
    m.TimeTable[1][d][kAM] = static_cast<int16_t>(1 + d % kMaxIndex);
    m.TimeTable[1][d][kPM] = static_cast<int16_t>(d % 3 == 0 ? 0 : 1 + (d * 7) % kMaxIndex);
  }
  return office;
}

void BM_EditorLoad(benchmark::State& state) {
  const auto office = With99Locations();
  const int targetUser = 1;
  for (auto _ : state) {
    TimetableEdit edit;
    edit.Load(*office, targetUser);
    benchmark::DoNotOptimize(edit.Lines().data());
    benchmark::DoNotOptimize(edit.Positions().ComboToLocation.data());
  }
}
BENCHMARK(BM_EditorLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavrin
