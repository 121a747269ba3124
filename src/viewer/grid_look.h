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

#include "store/office.h"
#include "viewer/view_grid.h"

namespace tavrin {

struct Rgb {
  uint8_t r = 255;
  uint8_t g = 255;
  uint8_t b = 255;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Light colours of evenly spread hues that black text reads well on.
inline constexpr std::array<Rgb, 10> kLocationPalette = {{
    {255, 188, 198},
    {246, 170, 134},
    {243, 212, 143},
    {170, 197, 127},
    {147, 233, 188},
    {67, 206, 204},
    {104, 230, 255},
    {132, 192, 255},
    {225, 205, 255},
    {240, 164, 213},
}};
inline constexpr Rgb kPlainCell{255, 255, 255};
inline constexpr Rgb kHeadingCell{236, 236, 236};
inline constexpr Rgb kTodayTint{255, 244, 120};
inline constexpr Rgb kWeekLine{64, 64, 64};
// How much of today's tint goes into a location's colour in today's column.
inline constexpr double kTodayShare = 0.45;
// Two colours closer than this (CIE 1976 distance) are not told apart at a glance.
inline constexpr double kClearDifference = 30.0;

// WCAG contrast ratio of two colours (1 to 21).
double ContrastRatio(Rgb a, Rgb b);
// CIE 1976 colour distance.
double ColourDistance(Rgb a, Rgb b);
// a with the share t (0..1) of b mixed in.
Rgb Blend(Rgb a, Rgb b, double t);

// The colour of each location, derived from its name: walking the locations
// in name order, each takes, from the palette entry its name hashes to
// onwards, the first colour used least so far that clearly differs from the
// colour of the location before it. So the colours depend on the names alone
// (not on the locations' numbers, the selection or the dates), every location
// differs from its neighbours in the name order, and up to ten locations all
// differ.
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
