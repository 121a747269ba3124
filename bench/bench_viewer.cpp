// The viewer's grid refill at its largest: 99 users selected over 1000 days,
// cells, headings and column widths, with the texts measured in the grid's
// real font. Every user is somewhere different on most days (99 locations,
// thousands of distinct cell texts), the worst case for the measuring.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "shell/startup.h"
#include "base/calendar.h"
#include "store/model.h"
#include "viewer/view_grid.h"

#ifdef TAVRIN_BENCH_QT
#include <QFont>
#include <QGuiApplication>
#include <cstdlib>
#include <memory>

#include "viewer/qt_view_measure.h"
#endif

namespace tavrin {
namespace {

void FillTheLargestOffice() {
  ResetModel();
  InitCalendarTables();
  Model& m = M();
  m.StartDate = static_cast<int32_t>(DaysFromCivil(2024, 12, 16));
  m.UserCount = kMaxIndex;
  m.LocationCount = kMaxIndex;
  for (int i = 1; i <= kMaxIndex; ++i) {
    m.UserNames[i] = "Staff member " + std::to_string(kMaxIndex + 1 - i);
    m.Locations[i] = "Room " + std::to_string(i) + (i % 3 == 0 ? " (North wing)" : "");
  }
  for (int u = 1; u <= kMaxIndex; ++u) {
    for (int d = 0; d < kDays; ++d) {
      m.TimeTable[u][d][kAM] = static_cast<int16_t>((u * 7 + d) % 100);
      m.TimeTable[u][d][kPM] = static_cast<int16_t>((u * 3 + d * 11) % 100);
    }
  }
}

struct Measures {
  TextMeasure grid;
  double minWidth = 0;
};

Measures MakeMeasures() {
#ifdef TAVRIN_BENCH_QT
  static std::unique_ptr<QGuiApplication> app;
  if (!app) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "tavrin_bench";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QGuiApplication>(argc, argv);
  }
  const QFont font = QGuiApplication::font();
  return Measures{MakeFontMeasure(font), MinColumnWidth(font)};
#else
  // Without Qt: a proportional font of about 8 points, in twips per character.
  const auto width = [](std::string_view text) {
    double w = 0;
    for (unsigned char ch : text) w += ch == ' ' ? 45 : ch >= 'A' && ch <= 'Z' ? 105 : ch >= '0' && ch <= '9' ? 90 : 80;
    return w;
  };
  return Measures{width, width("Min Wid")};
#endif
}

void BM_GridRefillMax(benchmark::State& state) {
  FillTheLargestOffice();
  const std::vector<int16_t> listToUser = MakeListToUser(M());
  const std::vector<int> users(listToUser.begin(), listToUser.end());
  const Measures measures = MakeMeasures();
  const int64_t from = M().StartDate;
  const int64_t to = from + kDays - 1;
  ViewGrid grid;
  for (auto _ : state) {
    grid.Fill(M(), users, from, to);
    grid.FitColumns(measures.grid, measures.minWidth);
    benchmark::DoNotOptimize(grid.ColumnWidths().data());
  }
  state.counters["cells"] = static_cast<double>(grid.Rows()) * grid.Cols();
}
BENCHMARK(BM_GridRefillMax)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tavrin
