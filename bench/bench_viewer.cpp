// The viewer's grid refill at its largest: 99 users selected over 1000 days,
// cells, headings and column widths, with the texts measured in the grid's
// real font. Every user is somewhere different on most days (99 locations,
// thousands of distinct cell texts), the worst case for the measuring.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "model/office.h"
#include "publish/view_grid.h"
#include "shell/startup.h"
#include "viewer/grid_csv.h"
#include "viewer/grid_look.h"

#ifdef TAVRIN_BENCH_QT
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <memory>

#include "platform/qt_forms.h"
#include "viewer/qt_grid_view.h"
#include "viewer/qt_view_measure.h"
#endif

namespace tavrin {
namespace {

std::unique_ptr<Office> TheLargestOffice() {
  auto office = std::make_unique<Office>();
  Office& m = *office;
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
  return office;
}

struct Measures {
  TextMeasure grid;
  double minWidth = 0;
};

Measures MakeMeasures() {
#ifdef TAVRIN_BENCH_QT
  static std::unique_ptr<QApplication> app;
  if (!app) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "tavrin_bench";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QApplication>(argc, argv);
  }
  const QFont font = QApplication::font();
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
  const auto office = TheLargestOffice();
  const std::vector<int16_t> listToUser = MakeListToUser(*office);
  const std::vector<int> users(listToUser.begin(), listToUser.end());
  const Measures measures = MakeMeasures();
  const int64_t from = office->StartDate;
  const int64_t to = from + kDays - 1;
  ViewGrid grid;
  for (auto _ : state) {
    // The colours of the locations and today's column come with every refill.
    const LocationColours colours(office->Locations, office->LocationCount);
    grid.Fill(*office, users, from, to);
    grid.FitColumns(measures.grid, measures.minWidth);
    benchmark::DoNotOptimize(grid.ColumnOfDate(from + 500));
    benchmark::DoNotOptimize(colours.Legend().data());
    benchmark::DoNotOptimize(grid.ColumnWidths().data());
  }
  state.counters["cells"] = static_cast<double>(grid.Rows()) * grid.Cols();
}
BENCHMARK(BM_GridRefillMax)->Unit(benchmark::kMillisecond)->UseRealTime();

ViewGrid LargestGrid(const Office& office) {
  const std::vector<int16_t> listToUser = MakeListToUser(office);
  const std::vector<int> users(listToUser.begin(), listToUser.end());
  const Measures measures = MakeMeasures();
  ViewGrid grid;
  grid.Fill(office, users, office.StartDate, office.StartDate + kDays - 1);
  grid.FitColumns(measures.grid, measures.minWidth);
  return grid;
}

// The largest grid to its CSV file's contents.
void BM_CsvExportMax(benchmark::State& state) {
  const ViewGrid grid = LargestGrid(*TheLargestOffice());
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string csv = MakeGridCsv(grid);
    bytes = csv.size();
    benchmark::DoNotOptimize(csv.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CsvExportMax)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef TAVRIN_BENCH_QT
// One full-HD screen of the largest grid in the window's grid view, painted
// offscreen: the cells in their colours, the frozen headings and names.
void BM_GridPaintViewport(benchmark::State& state) {
  const auto office = TheLargestOffice();
  const ViewGrid grid = LargestGrid(*office);
  TimetableGridView view(grid, nullptr);
  view.resize(1920, 1080);
  view.BeginRefill();
  view.EndRefill(LocationColours(office->Locations, office->LocationCount), 3);
  view.show();
  QApplication::processEvents();
  QImage screen(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter p(&screen);
    view.render(&p);
    p.end();
    benchmark::DoNotOptimize(screen.constBits());
  }
  state.counters["cells"] = static_cast<double>(view.rowAt(1079) + 1) * (view.columnAt(1919) + 1);
}
BENCHMARK(BM_GridPaintViewport)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace
}  // namespace tavrin
