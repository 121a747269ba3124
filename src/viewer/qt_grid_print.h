// The viewer's grid printed as a wall chart: landscape pages, each with the
// date range in its heading, the two heading rows and the names column
// repeated, the cells in their locations' colours, the legend and its page
// number. The pages are planned by the core (PlanChartPages).
#pragma once

#include <QFont>
#include <QRect>
#include <vector>

#include "model/session.h"
#include "publish/view_grid.h"
#include "viewer/grid_look.h"

class QPainter;
class QPaintDevice;
class QPrinter;

namespace tavrin {

class WallChart {
 public:
  // page: the printable area on device, in its pixels.
  WallChart(const ViewGrid& grid, const LocationColours& colours, int todayColumn, const QFont& font,
            const QPaintDevice& device, const QRect& page);

  int PageCount() const { return static_cast<int>(pages_.size()); }
  const std::vector<ChartPage>& Pages() const { return pages_; }
  // Paints page index (0-based) into the page rectangle.
  void PaintPage(QPainter& p, int index) const;

 private:
  const ViewGrid& grid_;
  const LocationColours& colours_;
  int today_;
  QFont font_;
  QFont titleFont_;
  QRect page_;
  std::vector<int> widths_;
  int rowHeight_ = 0;
  qreal margin_ = 0;
  int titleHeight_ = 0;
  int legendLineHeight_ = 0;
  int legendLines_ = 0;
  std::vector<double> legendWidths_;
  std::vector<int> legendLineOf_;
  std::vector<ChartPage> pages_;
};

// Sets the printer to landscape pages.
void PrepareChartPrinter(QPrinter& printer);
// Before anything is printed to a file (the print dialog's "print to file"):
// the file must pass CheckOutputTarget, and while only looking it may not be
// in the data folder at all (as for Save as CSV); else the user is told and
// false is answered. The session tells whether this desk only looks.
bool PrintFileAllowed(const Session& session, const QPrinter& printer);
// Prints the chart on printer (already set up); answers the pages printed,
// 0 when the file printed to is refused (PrintFileAllowed).
int PrintWallChart(const Session& session, QPrinter& printer, const ViewGrid& grid, const LocationColours& colours,
                   int todayColumn, const QFont& font);

}  // namespace tavrin
