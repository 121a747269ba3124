/*
 * Builds everything the viewer shows, without the window: the user list order, the picker dates
 * and presets, the grid of users by day columns, its column widths and the window layout. Fill
 * takes a snapshot of the office's locations and picks the day columns. It matches each column to
 * a working day by walking the working-day calendar. It then stores each cell as an index into
 * texts_, which TextIndex fills with one text per distinct AM/PM pair. Text, ShownText and
 * HalvesOf read those indexes back. FitColumns must follow Fill, since ColumnWidth is 0 until it
 * runs.
 */
#include "publish/view_grid.h"

#include <algorithm>
#include <cmath>

#include "base/calendar.h"
#include "base/name_fold.h"
#include "base/name_order.h"

namespace tavrin {
namespace {

// Weekday numbers run from Sunday = 1 to Saturday = 7, the numbering weekdays_ stores.
constexpr int kSunday = 1;
constexpr int kMonday = 2;
constexpr int kSaturday = 7;

bool InSlots(int k) { return k >= 0 && k < kSlots; }

// A stored value as a key part: 0 for nothing recorded, 1..99 a location
// number, 100 for a number past the last slot (which names no location).
int KeyPart(int value) { return value <= 0 ? 0 : value > kMaxIndex ? kMaxIndex + 1 : value; }

}  // namespace

std::vector<int16_t> MakeListToUser(const Office& m) {
  // UserCount is clamped to 0..kMaxIndex before it is passed as the last index, so a bad count
  // cannot reach past the name slots.
  return SortIndexesByName(m.UserNames, 1, std::clamp<int>(m.UserCount, 0, kMaxIndex));
}

ViewRange MakeViewRange(int32_t startDate) {
  ViewRange r;
  r.first = startDate;
  // The range holds kDays dates, from the base date itself to kDays - 1 days after it.
  r.last = static_cast<int64_t>(startDate) + kDays - 1;
  return r;
}

ViewDates MakeInitialDates(int32_t startDate, int64_t today) {
  const ViewRange range = MakeViewRange(startDate);
  const int64_t t = range.Keep(today);
  // The Monday of today's week, unless it lies before the first date: then
  // the first date, so that today is still in view.
  int64_t from = range.first;
  // Looks back at most six days from today, never before the first date. If today is a Wednesday,
  // From is today - 2. If the first date falls between that Monday and today, no Monday is found
  // and From stays the first date.
  for (int64_t d = t; d >= range.first && d > t - 7; --d) {
    if (Weekday(d) == kMonday) {
      from = d;
      break;
    }
  }
  return ViewDates{from, range.Keep(from + 6)};
}

std::optional<int64_t> PresetTo(int32_t startDate, int64_t from, int preset) {
  if (preset < 1 || preset > 4) return std::nullopt;
  // Preset 2 from a Monday D gives D + 13, the Sunday two weeks on.
  return MakeViewRange(startDate).Keep(from + 7 * preset - 1);
}

ViewDates ThisWeek(int32_t startDate, int64_t today) {
  const ViewRange range = MakeViewRange(startDate);
  const int64_t monday = MondayOf(today);
  // Monday and Friday are kept within the range apart, so a week that lies wholly before the range
  // gives first..first.
  return ViewDates{range.Keep(monday), range.Keep(monday + 4)};
}

std::optional<ViewDates> PresetDates(int32_t startDate, int64_t from, int64_t today, int preset) {
  if (preset == kThisWeekPreset) return ThisWeek(startDate, today);
  const std::optional<int64_t> to = PresetTo(startDate, from, preset);
  if (!to) return std::nullopt;
  return ViewDates{from, *to};
}

// With Sunday = 1, Monday gives (2 + 5) % 7 = 0 and stays put. Sunday gives 6, the Monday before
// it. Saturday gives 5.
int64_t MondayOf(int64_t date) { return date - (Weekday(date) + 5) % 7; }

void AppendCellText(std::string& out, int am, int pm, const std::array<std::string, kSlots>& locations) {
  if (am > 0) {
    out += "AM : ";
    out += LocationName(locations, am);
    // The two spaces follow the AM half even when pm is 0; TextIndex counts them in amLength.
    out += "  ";
  }
  if (pm > 0) {
    out += "PM : ";
    out += LocationName(locations, pm);
  }
}

// ---- ViewGrid --------------------------------------------------------------------

namespace {
// "Sun" .. "Sat" as the heading cells hold them, by weekday (Sunday = 1).
const std::string& WeekdayAbbrevText(int weekday) {
  // Built once on first use; callers must pass 1..7.
  static const std::array<std::string, 7> kAbbrevs = [] {
    std::array<std::string, 7> a;
    for (size_t i = 0; i < a.size(); ++i) a[i] = std::string(kWeekdayNames[i].substr(0, 3));
    return a;
  }();
  return kAbbrevs[static_cast<size_t>(weekday - 1)];
}
}  // namespace

// texts_ and halves_ start with entry 0, the empty text that cells on no working day point to.
ViewGrid::ViewGrid() : texts_(1), halves_(1), textOfKey_(kKeys, kNoText) {}

const std::string& ViewGrid::Text(int r, int c) const {
  static const std::string kEmpty;
  if (r < 0 || r >= Rows() || c < 0 || c >= Cols()) return kEmpty;
  // The two heading cells of column 0 are empty; names start at row 2.
  if (c == 0) return r < 2 ? kEmpty : names_[static_cast<size_t>(r - 2)];
  const size_t col = static_cast<size_t>(c - 1);
  if (r == 0) return dateTexts_[col];
  if (r == 1) return WeekdayAbbrevText(weekdays_[col]);
  // cells_ is row-major: one row of dates_.size() entries per user.
  return texts_[cells_[static_cast<size_t>(r - 2) * dates_.size() + col]];
}

ViewGrid::Halves ViewGrid::HalvesOf(int r, int c) const {
  if (r < 2 || r >= Rows() || c < 1 || c >= Cols()) return {};
  return halves_[cells_[static_cast<size_t>(r - 2) * dates_.size() + static_cast<size_t>(c - 1)]];
}

std::string_view ViewGrid::LocationText(int k) const { return LocationName(locations_, k); }

int ViewGrid::ColumnOfDate(int64_t date) const {
  const auto it = std::lower_bound(dates_.begin(), dates_.end(), date);
  // dates_ ascends because Fill adds dates in order, which the binary search needs.
  if (it == dates_.end() || *it != date) return -1;
  return 1 + static_cast<int>(it - dates_.begin());
}

bool ViewGrid::StartsWeek(int c) const {
  if (c < 2 || c >= Cols()) return false;
  // Weekends are never columns, so a Monday column after a Friday column gets a different Monday.
  // Column 1 never starts a week.
  return MondayOf(dates_[static_cast<size_t>(c - 1)]) != MondayOf(dates_[static_cast<size_t>(c - 2)]);
}

int ViewGrid::ColumnWidth(int c) const {
  if (c < 0 || static_cast<size_t>(c) >= widths_.size()) return 0;
  return widths_[static_cast<size_t>(c)];
}

uint16_t ViewGrid::TextIndex(int am, int pm) {
  // The key is KeyPart(am) * 101 + KeyPart(pm). For example, am 3 and pm 0 give 303, and the
  // largest key is 10200, inside kKeys.
  const int key = KeyPart(am) * (kMaxIndex + 2) + KeyPart(pm);
  uint16_t& index = textOfKey_[static_cast<size_t>(key)];
  if (index == kNoText) {
    std::string text;
    Halves h;
    h.am = KeyPart(am);
    h.pm = KeyPart(pm);
    // The AM half is made alone first, so amLength is its byte count, trailing spaces included.
    AppendCellText(text, am, 0, locations_);  // the AM half, then the PM half
    h.amLength = text.size();
    AppendCellText(text, 0, pm, locations_);
    // At most kKeys + 1 texts exist, so the index fits in uint16_t below kNoText.
    index = static_cast<uint16_t>(texts_.size());
    texts_.push_back(std::move(text));
    halves_.push_back(h);
  }
  return index;
}

bool NameHolds(std::string_view name, std::string_view filter) { return FoldedNameHolds(name, filter); }

const std::string& ViewGrid::ClosedText(int c) const {
  static const std::string kOpen;
  return c >= 1 && static_cast<size_t>(c) <= closed_.size() ? closed_[static_cast<size_t>(c - 1)] : kOpen;
}

const std::string& ViewGrid::ShownText(int r, int c) const {
  static const std::string kNothing;
  // In a closed column only the first user row shows the closure; the headings and the name column
  // are unaffected.
  if (r >= 2 && r < Rows() && IsClosedColumn(c)) return r == 2 ? ClosedText(c) : kNothing;
  return Text(r, c);
}

void ViewGrid::Fill(const Office& m, const std::vector<int>& users, int64_t from, int64_t to) {
  // A snapshot of what the texts are made of, so the grid stands on its own.
  locations_ = m.Locations;
  // The interned texts are rebuilt on each Fill because the locations they name may have changed.
  // The widths are cleared so that they match no stale columns.
  texts_.assign(1, std::string());
  halves_.assign(1, Halves{});
  std::fill(textOfKey_.begin(), textOfKey_.end(), kNoText);
  widths_.clear();

  // From and To are exchanged before clamping, so a reversed pair still gives a range.
  if (to < from) std::swap(from, to);
  const ViewRange range = MakeViewRange(m.StartDate);
  from_ = from = range.Keep(from);
  to_ = to = range.Keep(to);

  // The day columns: every working day from From to To, both included (a
  // Sunday only as From itself), with the working day of each found by
  // walking the working-day calendar in step with them (both run forward).
  dates_.clear();
  for (int64_t date = from; date <= to; ++date) {
    const int weekday = Weekday(date);
    // Saturdays are always dropped; a Sunday is kept only when it is From.
    if (weekday == kSaturday || (weekday == kSunday && date != from)) continue;
    dates_.push_back(date);
  }
  const size_t n = dates_.size();
  dateTexts_.resize(n);
  weekdays_.resize(n);
  workingDays_.resize(n);
  WorkingDayWalk walk(m.StartDate);
  int64_t workDate = walk.Next();
  int workDay = 0;
  for (size_t c = 0; c < n; ++c) {
    const int64_t date = dates_[c];
    dateTexts_[c] = ShortDate(date);
    weekdays_[c] = static_cast<uint8_t>(Weekday(date));
    // The walk only moves forward, and the dates ascend, so one pass matches every column. After
    // Next, index() - 1 is the zero-based number of workDate. Dates past the last working day get
    // -1.
    while (workDate < date && walk.index() < kDays) {
      workDate = walk.Next();
      workDay = walk.index() - 1;
    }
    workingDays_[c] = workDate == date ? workDay : -1;
  }
  closed_.assign(n, std::string());
  // With no closures every closed text stays empty without a lookup per column.
  if (!m.Calendar.closures.empty())
    for (size_t c = 0; c < n; ++c) closed_[c] = tavrin::ClosedText(m.Calendar, dates_[c]);

  users_.clear();
  names_.clear();
  for (int u : users) {
    // Users outside the slots are dropped, so there may be fewer rows than users passed.
    if (!InSlots(u)) continue;
    users_.push_back(u);
    names_.push_back(m.UserNames[static_cast<size_t>(u)]);
  }

  cells_.resize(users_.size() * n);
  uint16_t* cell = cells_.data();
  for (int u : users_) {
    const TimeTableRow& row = m.TimeTable[static_cast<size_t>(u)];
    for (size_t c = 0; c < n; ++c) {
      const int w = workingDays_[c];
      *cell++ = w < 0 ? 0 : TextIndex(row[static_cast<size_t>(w)][kAM], row[static_cast<size_t>(w)][kPM]);
    }
  }
}

void ViewGrid::FitColumns(const TextMeasure& measureGridText, double minWidth) {
  widths_ = MeasureColumns(measureGridText, minWidth, kColumnMargin);
}

std::vector<int> ViewGrid::MeasureColumns(const TextMeasure& measureGridText, double minWidth, double margin) const {
  const size_t n = dates_.size();
  std::vector<double> widest(n + 1, minWidth);

  // Column 0: the names (its two heading cells are empty).
  const double empty = measureGridText(std::string_view());
  // Even with no users, column 0 is at least as wide as an empty text.
  widest[0] = std::max(widest[0], empty);
  for (const std::string& name : names_) widest[0] = std::max(widest[0], measureGridText(name));

  // The heading rows, then the cells, each distinct cell text measured once.
  std::array<double, 7> abbrevWidth{};
  for (size_t i = 0; i < abbrevWidth.size(); ++i)
    abbrevWidth[i] = measureGridText(WeekdayAbbrevText(static_cast<int>(i) + 1));
  for (size_t c = 0; c < n; ++c) {
    // The seven abbreviations are measured once each, then looked up by weekday.
    widest[c + 1] = std::max({widest[c + 1], measureGridText(dateTexts_[c]), abbrevWidth[weekdays_[c] - 1u]});
  }
  std::vector<double> textWidth(texts_.size());
  for (size_t i = 0; i < texts_.size(); ++i) textWidth[i] = measureGridText(texts_[i]);
  const uint16_t* cell = cells_.data();
  // A closed day's cells show no value: its column is as wide as its date.
  for (size_t r = 0; r < users_.size(); ++r) {
    for (size_t c = 1; c <= n; ++c, ++cell)
      if (closed_[c - 1].empty()) widest[c] = std::max(widest[c], textWidth[*cell]);
  }

  std::vector<int> widths(n + 1);
  // For example, a widest text of 1000.4 plus a margin of 120 rounds to 1120.
  for (size_t c = 0; c <= n; ++c) widths[c] = static_cast<int>(std::nearbyint(widest[c] + margin));
  return widths;
}

// ---- layout ---------------------------------------------------------------------

ViewLayout LayoutViewWindow(int W, int H, int gridLeft, int column1, int closeBottom) {
  ViewLayout l;
  // gridLeft 200 and column1 1000 give a minimum of 1800. A wider window sets the grid to W -
  // gridLeft - 120; otherwise the window is set to 1800.
  const double minWidth = (static_cast<double>(gridLeft) + column1) * 1.5;
  if (minWidth < W) {
    l.gridWidth = W - gridLeft - 120;
  } else {
    l.windowWidth = static_cast<int>(std::nearbyint(minWidth));
  }
  // The grid gets H - 360 only when the window is taller than closeBottom + 480; otherwise the
  // window is raised to that height.
  if (closeBottom + 480 < H) {
    l.gridHeight = H - 360;
  } else {
    l.windowHeight = closeBottom + 480;
  }
  return l;
}

}  // namespace tavrin
