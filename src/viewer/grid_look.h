// How the viewer's grid looks, decided without a window: the colour of every
// location, today's column, the week lines, and for each cell which colours
// lie behind which part of its text. The grid window and the printed chart
// both paint what this says.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/office.h"
#include "publish/view_grid.h"

namespace tavrin {

struct Rgb {
  uint8_t r = 255;
  uint8_t g = 255;
  uint8_t b = 255;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Light colours of evenly spread hues that black text reads well on (a
// contrast of at least 10.9), each pair clearly apart (a CIEDE2000 difference
// of at least kClearDifference) and apart from the plain and heading cells.
// Eight that differ clearly serve better than more that come close: beyond
// eight locations colours repeat, never next to each other in name order.
inline constexpr std::array<Rgb, 8> kLocationPalette = {{
    {245, 170, 145},  // salmon
    {245, 195, 115},  // amber
    {185, 200, 105},  // olive
    {155, 255, 190},  // mint
    {35, 225, 215},   // turquoise
    {135, 210, 245},  // sky
    {200, 190, 240},  // lavender
    {255, 160, 195},  // pink
}};
inline constexpr Rgb kPlainCell{255, 255, 255};
inline constexpr Rgb kHeadingCell{236, 236, 236};
inline constexpr Rgb kWeekLine{64, 64, 64};
// The cells of a day the office is closed: a grey apart from every location's colour.
inline constexpr Rgb kClosedCell{200, 200, 200};
// The frame around today's column: drawn over the colours, never mixed into them.
inline constexpr Rgb kTodayFrame{200, 0, 0};
// Two colours closer than this (CIEDE2000) are not told apart at a glance.
inline constexpr double kClearDifference = 15.0;

// WCAG contrast ratio of two colours (1 to 21).
double ContrastRatio(Rgb a, Rgb b);

// CIE L*a*b* (D65) of an sRGB colour.
struct Lab {
  double l = 0, a = 0, b = 0;
};
Lab ToLab(Rgb c);
// The CIEDE2000 colour difference (kL = kC = kH = 1).
double ColourDifference2000(const Lab& x, const Lab& y);
// The CIEDE2000 difference of two colours.
double ColourDistance(Rgb a, Rgb b);
// a with the share t (0..1) of b mixed in.
Rgb Blend(Rgb a, Rgb b, double t);

// The colour of each location, derived from its name: walking the locations
// in name order, each takes, from the palette entry its name hashes to
// onwards, the first colour used least so far that clearly differs from the
// colour of the location before it. So the colours depend on the names alone
// (not on the locations' numbers, the selection or the dates), every location
// differs from its neighbours in the name order, and up to eight locations
// all differ.
class LocationColours {
 public:
  LocationColours() { index_.fill(-1); }
  LocationColours(const std::array<std::string, kSlots>& locations, int count);

  // The colour of location k; nullopt for no location (0, a number past the
  // list, an empty name).
  std::optional<Rgb> Of(int k) const;
  // Palette position of location k, or -1.
  int PaletteIndexOf(int k) const;
  // The coloured locations in name order, for the legend.
  const std::vector<int16_t>& Legend() const { return legend_; }

 private:
  std::array<int8_t, kSlots> index_{};
  std::vector<int16_t> legend_;
};

// The palette entry a name hashes to.
int PaletteIndexOfName(std::string_view name);

// The look of cell (r, c).
struct CellLook {
  bool heading = false;   // rows 0 and 1 and column 0
  bool bold = false;      // today's heading
  bool weekLine = false;  // a line along the left edge: a new week starts here
  // Today's column is framed: its cells have the frame on both sides, its
  // first row on top and its last row at the bottom. The colours stay as
  // they are on every other day.
  bool today = false;
  bool todayTop = false;
  bool todayBottom = false;
  Rgb background = kPlainCell;
  // The AM colour lies behind the first amLength bytes of the text and the
  // part of the cell left of them, the PM colour behind the rest and up to
  // the right edge. Both unset: the background alone.
  std::optional<Rgb> am;
  std::optional<Rgb> pm;
  size_t amLength = 0;
};

// today: the day column of today's date, or -1.
CellLook LookOfCell(const ViewGrid& grid, const LocationColours& colours, int todayColumn, int r, int c);

// Items of the given widths flowed into lines of lineWidth, in order: the line
// of each item (an item wider than a line gets a line of its own).
std::vector<int> FlowIntoLines(const std::vector<double>& widths, double gap, double lineWidth);

// The pages of the printed chart: day columns [firstCol, endCol) and user rows
// [firstRow, endRow) of the grid. The names column and the two heading rows
// are printed on every page besides. The columns are split across pages
// first; each span of columns runs through all its row bands before the next
// span, so the pages of one span of dates follow each other.
struct ChartPage {
  int firstCol = 1;
  int endCol = 1;
  int firstRow = 2;
  int endRow = 2;
};
// widths: every column's width (column 0 the names); rows: the grid's rows
// (headings included). Every page holds at least one day column and one user
// row even where they do not fit (they are then cut at the page edge).
std::vector<ChartPage> PlanChartPages(const std::vector<int>& widths, int rows, int rowHeight, int pageWidth,
                                      int pageHeight);

}  // namespace tavrin
