/*
 * Colour arithmetic and layout choices for the grid, made without drawing. sRGB values become
 * linear light, then luminance for WCAG contrast or CIE Lab for CIEDE2000 distance.
 * LocationColours is built once from the location names using the name hash and that distance;
 * afterwards it is only queried. LookOfCell combines a ViewGrid with those colours into a CellLook
 * for each cell. FlowIntoLines and PlanChartPages split legend items and chart columns and rows
 * into lines and pages.
 */
#include "viewer/grid_look.h"

#include <algorithm>
#include <cmath>

#include "base/name_order.h"

namespace tavrin {
namespace {

double Linear(uint8_t channel) {
  const double c = channel / 255.0;
  // Inverts the sRGB curve after scaling to 0..1, with a straight segment for dark values; 255
  // gives 1.0 and 0 gives 0.
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(Rgb c) { return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b); }

}  // namespace

Lab ToLab(Rgb c) {
  const double r = Linear(c.r), g = Linear(c.g), b = Linear(c.b);
  // X and Z are divided by the white point so that white (r = g = b = 1) gives x ≈ y ≈ z ≈ 1, and
  // so L = 100 and a = b = 0.
  const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
  return Lab{116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

namespace {

uint8_t Mix(uint8_t a, uint8_t b, double t) {
  // The clamp keeps values of t outside 0..1 within a byte. Mixing 0 and 255 at t = 0.5 gives
  // 127.5, which rounds to 128.
  return static_cast<uint8_t>(std::lround(std::clamp(a + (b - a) * t, 0.0, 255.0)));
}

}  // namespace

double ContrastRatio(Rgb a, Rgb b) {
  const double la = Luminance(a) + 0.05;
  const double lb = Luminance(b) + 0.05;
  // Dividing the larger by the smaller makes the order of arguments irrelevant; white against
  // black gives 1.05 / 0.05 = 21.
  return la > lb ? la / lb : lb / la;
}

double ColourDifference2000(const Lab& x, const Lab& y) {
  // Sharma, Wu and Dalal, "The CIEDE2000 color-difference formula" (2005),
  // equations 1 to 22, with the weights kL = kC = kH = 1.
  constexpr double kPi = 3.14159265358979323846;
  const auto rad = [](double deg) { return deg * kPi / 180.0; };
  const auto deg = [](double r) { return r * 180.0 / kPi; };
  const auto pow7 = [](double v) { return std::pow(v, 7.0); };
  const double c1 = std::hypot(x.a, x.b);
  const double c2 = std::hypot(y.a, y.b);
  const double cMean = (c1 + c2) / 2;
  const double g = 0.5 * (1 - std::sqrt(pow7(cMean) / (pow7(cMean) + pow7(25.0))));
  const double a1 = (1 + g) * x.a;
  const double a2 = (1 + g) * y.a;
  const double c1p = std::hypot(a1, x.b);
  const double c2p = std::hypot(a2, y.b);
  const auto hue = [&](double a, double b) {
    // A grey has no hue, so it is given 0.
    if (a == 0 && b == 0) return 0.0;
    const double h = deg(std::atan2(b, a));
    return h < 0 ? h + 360 : h;
  };
  const double h1 = hue(a1, x.b);
  const double h2 = hue(a2, y.b);
  const double dL = y.l - x.l;
  const double dC = c2p - c1p;
  double dh = 0;
  // If either chroma is zero the hue difference stays 0. Otherwise it wraps into −180..180: for h1
  // = 350 and h2 = 10, −340 becomes 20.
  if (c1p * c2p != 0) {
    dh = h2 - h1;
    if (dh > 180)
      dh -= 360;
    else if (dh < -180)
      dh += 360;
  }
  const double dH = 2 * std::sqrt(c1p * c2p) * std::sin(rad(dh) / 2);
  const double lMean = (x.l + y.l) / 2;
  const double cMeanP = (c1p + c2p) / 2;
  double hMean = h1 + h2;
  if (c1p * c2p != 0) {
    // Mean hue across the wrap: for h1 = 350 and h2 = 10 the gap is above 180 and the sum is not
    // below 360, so (360 − 360) / 2 = 0.
    if (std::abs(h1 - h2) <= 180)
      hMean = (h1 + h2) / 2;
    else if (h1 + h2 < 360)
      hMean = (h1 + h2 + 360) / 2;
    else
      hMean = (h1 + h2 - 360) / 2;
  }
  const double t = 1 - 0.17 * std::cos(rad(hMean - 30)) + 0.24 * std::cos(rad(2 * hMean)) +
                   0.32 * std::cos(rad(3 * hMean + 6)) - 0.20 * std::cos(rad(4 * hMean - 63));
  const double dTheta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
  const double rc = 2 * std::sqrt(pow7(cMeanP) / (pow7(cMeanP) + pow7(25.0)));
  const double sl = 1 + 0.015 * (lMean - 50) * (lMean - 50) / std::sqrt(20 + (lMean - 50) * (lMean - 50));
  const double sc = 1 + 0.045 * cMeanP;
  const double sh = 1 + 0.015 * cMeanP * t;
  const double rt = -std::sin(rad(2 * dTheta)) * rc;
  const double l = dL / sl, c = dC / sc, h = dH / sh;
  // The rt term couples the chroma and hue differences, mainly near blue hues.
  return std::sqrt(l * l + c * c + h * h + rt * c * h);
}

double ColourDistance(Rgb a, Rgb b) { return ColourDifference2000(ToLab(a), ToLab(b)); }

Rgb Blend(Rgb a, Rgb b, double t) { return Rgb{Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t)}; }

int PaletteIndexOfName(std::string_view name) {
  // FNV-1a over the stored bytes: the same on every computer and in every run.
  uint32_t h = 2166136261u;
  for (unsigned char ch : name) {
    h ^= ch;
    h *= 16777619u;
  }
  // The hash is reduced modulo the palette size, so it lands on one of the eight entries.
  return static_cast<int>(h % kLocationPalette.size());
}

LocationColours::LocationColours(const std::array<std::string, kSlots>& locations, int count) {
  // Every slot starts at −1, so unnamed slots and slots beyond count report no colour.
  index_.fill(-1);
  const int last = std::clamp(count, 0, kMaxIndex);
  std::array<int, kLocationPalette.size()> uses{};
  // Holds the palette index of the last coloured location; skipped empty names leave it unchanged.
  int previous = -1;
  for (int16_t k : SortIndexesByName(locations, 1, last)) {
    const std::string& name = locations[static_cast<size_t>(k)];
    if (name.empty()) continue;
    // From the name's own colour onwards, the first that differs clearly from
    // the neighbour before and is used least so far.
    const int base = PaletteIndexOfName(name);
    int chosen = -1;
    // Walks all entries from the name's base. Entries too close to the previous colour are
    // skipped, and among the rest the least used wins. Because the test is a strict <, ties keep
    // the earliest in walk order: with all counts zero, the base itself is chosen unless it is too
    // close.
    for (size_t step = 0; step < kLocationPalette.size(); ++step) {
      const int candidate = static_cast<int>((base + step) % kLocationPalette.size());
      if (previous >= 0 && ColourDistance(kLocationPalette[static_cast<size_t>(candidate)],
                                          kLocationPalette[static_cast<size_t>(previous)]) < kClearDifference) {
        continue;
      }
      if (chosen < 0 || uses[static_cast<size_t>(candidate)] < uses[static_cast<size_t>(chosen)]) chosen = candidate;
    }
    if (chosen < 0) chosen = base;  // not reached: every colour has others far from it
    ++uses[static_cast<size_t>(chosen)];
    index_[static_cast<size_t>(k)] = static_cast<int8_t>(chosen);
    // The legend follows name order and lists only locations that got a colour.
    legend_.push_back(k);
    previous = chosen;
  }
}

int LocationColours::PaletteIndexOf(int k) const {
  if (k < 0 || k >= kSlots) return -1;
  return index_[static_cast<size_t>(k)];
}

std::optional<Rgb> LocationColours::Of(int k) const {
  const int i = PaletteIndexOf(k);
  if (i < 0) return std::nullopt;
  return kLocationPalette[static_cast<size_t>(i)];
}

CellLook LookOfCell(const ViewGrid& grid, const LocationColours& colours, int todayColumn, int r, int c) {
  CellLook look;
  // Requiring c ≥ 1 means a todayColumn of 0 or −1 never frames the names column.
  const bool today = c >= 1 && c == todayColumn;
  look.weekLine = grid.StartsWeek(c);
  look.today = today;
  look.todayTop = today && r == 0;
  look.todayBottom = today && r == grid.Rows() - 1;
  // Headings and the names column get only the heading grey, with no location colours.
  if (r < 2 || c == 0) {
    look.heading = true;
    look.bold = today && r < 2;
    look.background = kHeadingCell;
    return look;
  }
  // On closed days the grey replaces any AM or PM colour.
  if (grid.IsClosedColumn(c)) {
    look.background = kClosedCell;
    return look;
  }
  const ViewGrid::Halves h = grid.HalvesOf(r, c);
  if (h.am > 0) look.am = colours.Of(h.am);
  if (h.PmOrAm() > 0) look.pm = colours.Of(h.PmOrAm());
  // If only one half has a colour, the other takes the background, so painters see both halves set
  // or neither.
  if (look.am || look.pm) {
    if (!look.am) look.am = look.background;
    if (!look.pm) look.pm = look.background;
  }
  look.amLength = h.amLength;
  return look;
}

std::vector<int> FlowIntoLines(const std::vector<double>& widths, double gap, double lineWidth) {
  std::vector<int> lines(widths.size());
  int line = 0;
  double used = 0;
  for (size_t i = 0; i < widths.size(); ++i) {
    if (used > 0 && used + gap + widths[i] > lineWidth) {
      ++line;
      used = 0;
    }
    used += (used > 0 ? gap : 0) + widths[i];
    lines[i] = line;
  }
  return lines;
}

std::vector<ChartPage> PlanChartPages(const std::vector<int>& widths, int rows, int rowHeight, int pageWidth,
                                      int pageHeight) {
  std::vector<ChartPage> pages;
  const int cols = static_cast<int>(widths.size());
  if (cols < 2) return pages;
  const int names = widths[0];
  // Rows that fit below the two heading rows, at least one. For example, page height 1000 and row
  // height 20 give (1000 − 40) / 20 = 48.
  const int rowsPerPage = std::max(1, (pageHeight - 2 * std::max(1, rowHeight)) / std::max(1, rowHeight));
  for (int first = 1; first < cols;) {
    // A span starts with one day column whether or not it fits, so the loop always advances.
    int end = first + 1;
    int used = widths[static_cast<size_t>(first)];
    // The names column counts against every page's width.
    while (end < cols && names + used + widths[static_cast<size_t>(end)] <= pageWidth) {
      used += widths[static_cast<size_t>(end)];
      ++end;
    }
    int row = 2;
    // A do-while loop gives each column span one page even when the grid has no user rows;
    // std::max keeps endRow from falling below firstRow.
    do {
      const int endRow = std::min(rows, row + rowsPerPage);
      pages.push_back(ChartPage{first, end, row, std::max(row, endRow)});
      row = endRow;
    } while (row < rows);
    first = end;
  }
  return pages;
}

}  // namespace tavrin
