/*
 * Measures the chart once and then paints it page by page. The constructor takes the printer's
 * font to work out the row and title heights, the column widths, how the legend wraps into lines
 * and how much of the page is left for the grid, and PlanChartPages splits the grid into pages
 * from that. PaintPage draws one planned page from these stored numbers. PrintWallChart checks the
 * output file first, builds the chart on the printer's printable area, and paints each page in
 * turn.
 */
#include "viewer/qt_grid_print.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <cmath>

#include "base/calendar.h"
#include "folder/output_target.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"
#include "platform/seams.h"
#include "platform/settings.h"
#include "viewer/grid_csv.h"
#include "viewer/qt_grid_view.h"

namespace tavrin {
namespace {

constexpr int kGap = 2;  // gaps between the parts of a page, in text lines / 4

// Column 0 is the names column, so a grid with fewer than two columns has no dates to show and the
// heading is just "Timetable"; otherwise it gives the first and last dates of the whole grid, not
// of this page.
QString Range(const ViewGrid& grid) {
  if (grid.Cols() < 2) return QStringLiteral("Timetable");
  return QStringLiteral("Timetable from %1 to %2")
      .arg(FromModel(ShortDate(grid.From())), FromModel(ShortDate(grid.To())));
}

}  // namespace

WallChart::WallChart(const ViewGrid& grid, const LocationColours& colours, int todayColumn, const QFont& font,
                     const QPaintDevice& device, const QRect& page)
    : grid_(grid), colours_(colours), today_(todayColumn), font_(font), titleFont_(font), page_(page) {
  titleFont_.setBold(true);
  titleFont_.setPointSizeF(font.pointSizeF() * 1.4);
  QPaintDevice* dev = const_cast<QPaintDevice*>(&device);
  const QFontMetricsF fm(font_, dev);
  // A twip is 1/1440 inch, so at 600 dpi a twip is about 0.4167 pixels and the 60-twip margin is
  // ceil(25.0) = 25 pixels.
  const double pixelsPerTwip = device.logicalDpiX() / 1440.0;
  margin_ = std::ceil(60 * pixelsPerTwip);
  rowHeight_ = static_cast<int>(std::ceil(fm.height() * 1.5));
  titleHeight_ = static_cast<int>(std::ceil(QFontMetricsF(titleFont_, dev).height() * 1.5));

  // Columns as wide as their texts in the printer's font (bold for today).
  QFont boldFont = font_;
  boldFont.setBold(true);
  const QFontMetricsF fmBold(boldFont, dev);
  // Every text is measured in the bold font, so a column is wide enough whichever way its cells
  // are drawn; "Min Wid" in the plain font and the column margin, in pixels, go to MeasureColumns
  // with it.
  widths_ = grid.MeasureColumns(
      [&fmBold](std::string_view text) { return text.empty() ? 0.0 : fmBold.horizontalAdvance(FromModel(text)); },
      fm.horizontalAdvance(QStringLiteral("Min Wid")), kColumnMargin * pixelsPerTwip);

  // The legend: a swatch and the name of every coloured location, in lines.
  legendLineHeight_ = static_cast<int>(std::ceil(fm.height() * 1.3));
  for (int16_t k : colours.Legend()) {
    // Each legend entry is a swatch as wide as a line height, a space, and the location's name.
    legendWidths_.push_back(fm.height() + fm.horizontalAdvance(QLatin1Char(' ')) +
                            fm.horizontalAdvance(FromModel(grid.LocationText(k))));
  }
  // FlowIntoLines gives each entry's line index, with 1.5 line heights between entries as
  // PaintPage advances x; with no coloured locations there are no lines.
  legendLineOf_ = FlowIntoLines(legendWidths_, fm.height() * 1.5, page.width());
  legendLines_ = legendLineOf_.empty() ? 0 : legendLineOf_.back() + 1;

  const int gap = rowHeight_ * kGap / 4;
  // The footer holds the legend lines, one more line for the page number, and a gap on each side.
  // For example, rowHeight 30 gives a gap of 15; with a line height of 26, two legend lines and a
  // title of 40, a 1000-pixel page leaves 1000 - 40 - 15 - (52 + 26 + 30) = 837 for the grid.
  const int footer = legendLines_ * legendLineHeight_ + legendLineHeight_ + 2 * gap;
  const int gridHeight = page.height() - titleHeight_ - gap - footer;
  pages_ = PlanChartPages(widths_, grid.Rows(), rowHeight_, page.width(), gridHeight);
}

void WallChart::PaintPage(QPainter& p, int index) const {
  // An index outside the planned pages paints nothing.
  if (index < 0 || index >= PageCount()) return;
  const ChartPage& pg = pages_[static_cast<size_t>(index)];
  // Saved here and restored at the end, so the shift to the printable area does not stay on the
  // caller's painter.
  p.save();
  p.translate(page_.topLeft());
  const int gap = rowHeight_ * kGap / 4;
  const QPen border(QColor(160, 160, 160), 0);

  // Heading: the date range on the left, the page's dates on the right.
  p.setFont(titleFont_);
  p.setPen(Qt::black);
  p.drawText(QRect(0, 0, page_.width(), titleHeight_), Qt::AlignLeft | Qt::AlignVCenter, Range(grid_));
  p.setFont(font_);
  // endCol is one past the page's last column, hence endCol - 1 for the last date.
  p.drawText(
      QRect(0, 0, page_.width(), titleHeight_), Qt::AlignRight | Qt::AlignVCenter,
      QStringLiteral("%1 to %2").arg(FromModel(grid_.Text(0, pg.firstCol)), FromModel(grid_.Text(0, pg.endCol - 1))));

  // The grid: the names column and the page's columns; the heading rows and the page's rows.
  std::vector<int> cols{0};
  // The names column and the two heading rows go before the page's own columns and rows, so every
  // page repeats them.
  for (int c = pg.firstCol; c < pg.endCol; ++c) cols.push_back(c);
  std::vector<int> rows{0, 1};
  for (int r = pg.firstRow; r < pg.endRow; ++r) rows.push_back(r);
  const int top = titleHeight_ + gap;
  QFont boldFont = font_;
  boldFont.setBold(true);
  const QFontMetricsF fmCells(font_, p.device());
  const QFontMetricsF fmBold(boldFont, p.device());
  p.save();
  // The clip is one pixel taller than the rows so the bottom border line is still drawn.
  p.setClipRect(QRect(0, top, page_.width(), static_cast<int>(rows.size()) * rowHeight_ + 1));
  int y = top;
  int right = 0;
  for (int c : cols) right += widths_[static_cast<size_t>(c)];
  p.setFont(font_);
  for (int r : rows) {
    int x = 0;
    for (int c : cols) {
      const QRectF cell(x, y, widths_[static_cast<size_t>(c)], rowHeight_);
      const CellLook look = LookOfCell(grid_, colours_, today_, r, c);
      // Each user cell of a closed day is painted without text; the day's name is written once
      // across the whole block further down.
      const bool closed = r >= 2 && grid_.IsClosedColumn(c);  // named once below
      PaintGridCell(p, cell, closed ? QString() : FromModel(grid_.ShownText(r, c)), look, font_, fmCells, fmBold,
                    margin_, std::max<qreal>(2.0, margin_ / 2));
      x += widths_[static_cast<size_t>(c)];
    }
    y += rowHeight_;
  }
  // The cell borders, in one go.
  QVector<QLineF> lines;
  // rows.size() rows need rows.size() + 1 horizontal lines, top edge included.
  for (int line = 0; line <= static_cast<int>(rows.size()); ++line) {
    lines.append(QLineF(0, top + line * rowHeight_, right, top + line * rowHeight_));
  }
  // i runs to cols.size() inclusive so the right edge of the last column gets a line too.
  for (size_t i = 0, edge = 0; i <= cols.size(); ++i) {
    lines.append(QLineF(edge, top, edge, y));
    if (i < cols.size()) edge += static_cast<size_t>(widths_[static_cast<size_t>(cols[i])]);
  }
  p.setPen(border);
  p.drawLines(lines);
  // A closed day is named once on each page, over its users' rows.
  if (rows.size() > 2) {
    int x = 0;
    p.setPen(Qt::black);
    p.setFont(font_);
    for (int c : cols) {
      const int w = widths_[static_cast<size_t>(c)];
      if (c > 0 && grid_.IsClosedColumn(c)) {
        // The block is inset by about a pixel on each side, so the grid lines drawn above stay
        // visible around it.
        const QRectF block(x + 1, top + 2 * rowHeight_ + 1, w - 1.5,
                           static_cast<qreal>(rows.size() - 2) * rowHeight_ - 1.5);
        p.fillRect(block, ToQColor(kClosedCell));
        p.drawText(block.adjusted(margin_, 1, -margin_, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   FromModel(grid_.ClosedText(c)));
      }
      x += w;
    }
  }
  p.restore();

  // Footer: the legend, then the page number.
  const QFontMetricsF fm(font_, p.device());
  // The legend sits above the page-number line and one gap, the same space the constructor kept
  // free below the grid.
  const int legendTop = page_.height() - legendLineHeight_ - gap - legendLines_ * legendLineHeight_;
  double x = 0;
  int line = -1;
  const std::vector<int16_t>& legend = colours_.Legend();
  p.setFont(font_);
  for (size_t i = 0; i < legend.size(); ++i) {
    // legendLineOf_ says when an entry starts a new line; x then goes back to the left edge.
    if (legendLineOf_[i] != line) {
      line = legendLineOf_[i];
      x = 0;
    }
    const double ly = legendTop + line * legendLineHeight_;
    const double swatch = fm.height() * 0.8;
    const QRectF box(x, ly + (legendLineHeight_ - swatch) / 2, swatch, swatch);
    p.fillRect(box, ToQColor(*colours_.Of(legend[i])));
    p.setPen(QPen(Qt::black, 0));
    p.drawRect(box);
    p.drawText(QRectF(x + fm.height(), ly, legendWidths_[i], legendLineHeight_), Qt::AlignLeft | Qt::AlignVCenter,
               FromModel(grid_.LocationText(legend[i])));
    x += legendWidths_[i] + fm.height() * 1.5;
  }
  // The page number takes the bottom line of the page, right-aligned.
  p.drawText(QRect(0, page_.height() - legendLineHeight_, page_.width(), legendLineHeight_),
             Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Page %1 of %2").arg(index + 1).arg(PageCount()));
  p.restore();
}

void PrepareChartPrinter(QPrinter& printer) {
  printer.setPageOrientation(QPageLayout::Landscape);
  printer.setDocName(QStringLiteral("Timetable"));
}

bool PrintFileAllowed(const Session& session, const QPrinter& printer) {
  const QString name = printer.outputFileName();
  // An empty output file name means a real printer, which is always allowed.
  if (name.isEmpty()) return true;
  const std::string path = QFile::encodeName(name).toStdString();
  // A desk that only looks may not write anywhere in the data folder, whatever CheckOutputTarget
  // would say.
  if (session.ViewOnly && FolderOf(session).Holds(path)) {
    MsgBox(std::string(kViewOnlyNoDataFolder), Buttons::Ok, Icon::Exclamation);
    return false;
  }
  const FileStatus s = CheckOutputTarget(FolderOf(session), path);
  if (s.ok()) return true;
  MsgBox("The chart could not be printed to " + name.toStdString() + ":\r\n" + s.description + " (" + s.source +
             ").\r\nNothing was printed.",
         Buttons::Ok, Icon::Exclamation);
  return false;
}

int PrintWallChart(const Session& session, QPrinter& printer, const ViewGrid& grid, const LocationColours& colours,
                   int todayColumn, const QFont& font) {
  if (!PrintFileAllowed(session, printer)) return 0;
  // Only the size of the printable area is taken and placed at the origin, because a QPrinter's
  // painter coordinates start at the printable area by default.
  const QRect page(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
  const WallChart chart(grid, colours, todayColumn, font, printer, page);
  QPainter p;
  // If the painter cannot open the printer, the answer is 0 pages, the same as for a refused file.
  if (!p.begin(&printer)) return 0;
  for (int i = 0; i < chart.PageCount(); ++i) {
    // A new printer page is started only between pages, so no blank page is left at the end.
    if (i > 0) printer.newPage();
    chart.PaintPage(p, i);
  }
  p.end();
  return chart.PageCount();
}

}  // namespace tavrin
