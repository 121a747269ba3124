/*
 * Keeps one user's timetable row as a working copy for the editor, along with the sorted drop-down
 * positions, the 1000 day lines, their dates and which days are closed. Load must run first: it
 * fills every vector that the other methods index, and it resets the selection and the chosen
 * marks. Most value changes go through SetDay, which rebuilds the day's line. It does this by
 * cutting the line back to its stored prefix length and appending the new parts. StoreShownDay
 * writes the row directly and leaves the line alone. The Office only sees the edits when WriteBack
 * copies the whole row.
 */
#include "editor/day_lines.h"

#include <algorithm>

#include "base/calendar.h"

namespace tavrin {
namespace {

bool InSlots(int k) { return k >= 0 && k < kSlots; }

int KeepWithin(int value, int lo, int hi) { return std::clamp(value, lo, hi); }

}  // namespace

// UserCount is clamped to 0..kMaxIndex before sorting, so a bad count never asks for names beyond
// the array.
UserChoices::UserChoices(const std::array<std::string, kSlots>& userNames, int userCount)
    : order_(SortIndexesByName(userNames, 1, KeepWithin(userCount, 0, kMaxIndex))) {}

int16_t UserChoices::UserAt(int position) const {
  // A position of -1 is what an empty drop-down reports. It falls into the 0 return, which is the
  // administrator's row.
  if (position < 0 || position >= Count()) return 0;
  return order_[static_cast<size_t>(position)];
}

int16_t LocationPositions::LocationAt(int position) const {
  // Positions run 0..count, with 0 being the special entry, so position == count is still valid.
  if (position < 0 || position > count) return 0;
  return ComboToLocation[static_cast<size_t>(position)];
}

int LocationPositions::PositionOf(int location) const {
  // LocationToCombo is zero-filled and only set for the sorted locations, so any unmapped location
  // in range also gives position 0.
  if (!InSlots(location)) return 0;
  return LocationToCombo[static_cast<size_t>(location)];
}

LocationPositions MapLocations(const std::array<std::string, kSlots>& locations, int locationCount) {
  LocationPositions map;
  map.count = KeepWithin(locationCount, 0, kMaxIndex);
  const std::vector<int16_t> order = SortIndexesByName(locations, 1, map.count);
  // Position 0 is kept for the special entry. For example, if the sorted order is {3,1,2},
  // ComboToLocation[1..3] becomes 3,1,2 and LocationToCombo[3]=1, [1]=2, [2]=3.
  map.ComboToLocation[0] = 0;
  for (size_t p = 1; p <= order.size(); ++p) {
    const int16_t location = order[p - 1];
    map.ComboToLocation[p] = location;
    map.LocationToCombo[static_cast<size_t>(location)] = static_cast<int16_t>(p);
  }
  return map;
}

std::string MakeDayPrefix(int64_t date) {
  std::string prefix(WeekdayAbbrev(date));
  prefix += '\t';
  prefix += ' ';
  prefix += ShortDate(date);
  return prefix;
}

void AppendLocationParts(std::string& line, int am, int pm, const std::array<std::string, kSlots>& locations) {
  if (am > 0) {
    line += " : AM ";
    line += LocationName(locations, am);
  }
  if (pm > 0) {
    line += " : PM ";
    line += LocationName(locations, pm);
  }
}

// An index outside the slots gives target_ -1 and an empty row, so WriteBack does nothing.
void TimetableEdit::Load(const Office& m, int targetUser) {
  target_ = InSlots(targetUser) ? targetUser : -1;
  if (target_ >= 0) {
    dayEntries_ = m.TimeTable[static_cast<size_t>(target_)];
  } else {
    dayEntries_ = TimeTableRow{};
  }
  locations_ = m.Locations;
  positions_ = MapLocations(m.Locations, m.LocationCount);

  lines_.clear();
  lines_.reserve(kDays);
  prefixLength_.clear();
  prefixLength_.reserve(kDays);
  dates_.clear();
  dates_.reserve(kDays);
  closed_.assign(kDays, std::string());
  // Closure lookups are skipped entirely when the calendar has none, and every day then stays
  // open.
  const bool anyClosure = !m.Calendar.closures.empty();
  WorkingDayWalk walk(m.StartDate);
  for (int d = 0; d < kDays; ++d) {
    // DayOnOrAfter and DayOnOrBefore binary-search dates_, so they depend on the walk giving
    // ascending dates.
    dates_.push_back(walk.Next());
    std::string line = MakeDayPrefix(dates_.back());
    // The prefix length is recorded before the parts are appended, so that RebuildLine can cut
    // back to it. closed_ must already be filled here because AppendDayParts checks IsClosed.
    prefixLength_.push_back(line.size());
    if (anyClosure) closed_[static_cast<size_t>(d)] = ClosedText(m.Calendar, dates_.back());
    AppendDayParts(line, d);
    lines_.push_back(std::move(line));
  }
  lastDay_ = 0;
  selected_ = {0};
  chosen_.assign(kDays, {false, false});
}

bool TimetableEdit::IsChosen(int d, int half) const {
  return d >= 0 && static_cast<size_t>(d) < chosen_.size() && (half == kAM || half == kPM) &&
         chosen_[static_cast<size_t>(d)][static_cast<size_t>(half)];
}

// The marks are OR-ed in, so a half stays chosen for the rest of the visit. They are set even when
// SetDay returns false because the value did not change.
bool TimetableEdit::ChooseDay(int d, int16_t am, int16_t pm, bool chooseAm, bool choosePm) {
  if (d >= 0 && static_cast<size_t>(d) < chosen_.size()) {
    auto& marks = chosen_[static_cast<size_t>(d)];
    marks[kAM] = marks[kAM] || chooseAm;
    marks[kPM] = marks[kPM] || choosePm;
  }
  return SetDay(d, am, pm);
}

bool TimetableEdit::IsClosed(int d) const {
  return d >= 0 && static_cast<size_t>(d) < closed_.size() && !closed_[static_cast<size_t>(d)].empty();
}

void TimetableEdit::AppendDayParts(std::string& line, int d) const {
  if (IsClosed(d)) {
    // The values recorded stay in the row, and show again once it opens.
    line += " : ";
    line += closed_[static_cast<size_t>(d)];
    return;
  }
  AppendLocationParts(line, dayEntries_[static_cast<size_t>(d)][kAM], dayEntries_[static_cast<size_t>(d)][kPM],
                      locations_);
}

int64_t TimetableEdit::DateOf(int d) const {
  if (d < 0 || static_cast<size_t>(d) >= dates_.size()) return 0;
  return dates_[static_cast<size_t>(d)];
}

// For dates_ {10,11,14}: a date of 12 gives 2, a date of 20 gives 3 (the size), and a date of 5
// gives 0.
int TimetableEdit::DayOnOrAfter(int64_t date) const {
  return static_cast<int>(std::lower_bound(dates_.begin(), dates_.end(), date) - dates_.begin());
}

// For dates_ {10,11,14}: a date of 12 gives 1, and a date of 5 gives -1.
int TimetableEdit::DayOnOrBefore(int64_t date) const {
  return static_cast<int>(std::upper_bound(dates_.begin(), dates_.end(), date) - dates_.begin()) - 1;
}

int TimetableEdit::DayDated(int64_t date) const {
  const int d = DayOnOrAfter(date);
  return d < static_cast<int>(dates_.size()) && dates_[static_cast<size_t>(d)] == date ? d : -1;
}

// A date before the range gives 0 from lower_bound; a date after it is held to the last line.
int TimetableEdit::TodayLine(int64_t today) const {
  if (dates_.empty()) return 0;
  return std::min(DayOnOrAfter(today), static_cast<int>(dates_.size()) - 1);
}

int TimetableEdit::AmPositionOf(int d) const {
  if (d < 0 || d >= kDays) return 0;
  return positions_.PositionOf(dayEntries_[static_cast<size_t>(d)][kAM]);
}

int TimetableEdit::PmPositionOf(int d) const {
  if (d < 0 || d >= kDays) return 0;
  return positions_.PositionOf(dayEntries_[static_cast<size_t>(d)][kPM]);
}

namespace {

// A selection that changes nothing: the drop-downs keep what they show.
TimetableEdit::Selection Ignored(int amPosition, int pmPosition) {
  TimetableEdit::Selection s;
  s.ignored = true;
  s.amPosition = amPosition;
  s.pmPosition = pmPosition;
  return s;
}

// Drops days outside the range, then sorts and removes duplicates. For example, {5,3,5,-1} becomes
// {3,5}, which lets SelectDays compare with selected_ regardless of order.
std::vector<int> KeepDays(std::vector<int> days) {
  std::erase_if(days, [](int d) { return d < 0 || d >= kDays; });
  std::sort(days.begin(), days.end());
  days.erase(std::unique(days.begin(), days.end()), days.end());
  return days;
}

}  // namespace

TimetableEdit::Selection TimetableEdit::SelectDay(int n, int amPosition, int pmPosition) {
  if (n < 0 || n >= kDays) return Ignored(amPosition, pmPosition);
  return SelectDays({n}, amPosition, pmPosition);
}

TimetableEdit::Selection TimetableEdit::SelectDays(std::vector<int> days, int amPosition, int pmPosition) {
  days = KeepDays(std::move(days));
  // Selecting nothing while nothing is selected is also ignored.
  if (days == selected_) return Ignored(amPosition, pmPosition);
  // This must run before ShowDays, because it reads lastDay_, which ShowDays replaces. In the
  // other order, the old drop-down choices would be stored into the newly selected day.
  const int rebuilt = SettleShownDay(amPosition, pmPosition);
  Selection s = ShowDays(std::move(days));
  s.rebuiltLine = rebuilt;
  return s;
}

TimetableEdit::Selection TimetableEdit::ShowDays(std::vector<int> days) {
  selected_ = KeepDays(std::move(days));
  // With several days or none, lastDay_ is -1, so StoreShownDay and SettleShownDay then do
  // nothing.
  lastDay_ = selected_.size() == 1 ? selected_.front() : -1;
  Selection s;
  if (selected_.empty()) {
    s.amPosition = s.pmPosition = -1;
    return s;
  }
  // Closed days take no choice: the drop-downs speak for the open ones.
  bool first = true;
  s.amPosition = s.pmPosition = -1;
  for (int d : selected_) {
    if (IsClosed(d)) continue;
    if (first) {
      s.amPosition = AmPositionOf(d);
      s.pmPosition = PmPositionOf(d);
      first = false;
    }
    // Once a half is -1 it stays -1, because PositionOf never returns -1. For example, open days
    // with AM positions 2, 2 and 3 leave the AM drop-down blank. If only closed days are selected,
    // both halves stay -1.
    if (AmPositionOf(d) != s.amPosition) s.amPosition = -1;
    if (PmPositionOf(d) != s.pmPosition) s.pmPosition = -1;
  }
  return s;
}

void TimetableEdit::StoreShownDay(int amPosition, int pmPosition) {
  if (lastDay_ < 0 || lastDay_ >= kDays || IsClosed(lastDay_)) return;
  auto& shown = dayEntries_[static_cast<size_t>(lastDay_)];
  // A blank drop-down (-1) stores 0 through LocationAt. Because this writes the row directly, the
  // line is not rebuilt and no half is marked chosen.
  shown[kAM] = positions_.LocationAt(amPosition);
  shown[kPM] = positions_.LocationAt(pmPosition);
}

int TimetableEdit::SettleShownDay(int amPosition, int pmPosition) {
  if (lastDay_ < 0 || lastDay_ >= kDays || IsClosed(lastDay_)) return -1;
  // This goes through SetDay, not ChooseDay, so the line is rebuilt but neither half is marked
  // chosen.
  return SetDay(lastDay_, positions_.LocationAt(amPosition), positions_.LocationAt(pmPosition)) ? lastDay_ : -1;
}

bool TimetableEdit::SetDay(int d, int16_t am, int16_t pm) {
  if (d < 0 || static_cast<size_t>(d) >= dayEntries_.size()) return false;
  auto& day = dayEntries_[static_cast<size_t>(d)];
  // Returning false when nothing changed lets callers list only the days whose lines actually
  // moved.
  if (day[kAM] == am && day[kPM] == pm) return false;
  day[kAM] = am;
  day[kPM] = pm;
  RebuildLine(d);
  return true;
}

std::vector<int> TimetableEdit::SetSelectedHalf(int half, int position) {
  std::vector<int> changed;
  if (position < 0 || position > positions_.count || (half != kAM && half != kPM)) return changed;
  const int16_t value = positions_.LocationAt(position);
  for (int d : selected_) {
    if (d < 0 || static_cast<size_t>(d) >= dayEntries_.size() || IsClosed(d)) continue;
    const auto& day = dayEntries_[static_cast<size_t>(d)];
    const int16_t am = half == kAM ? value : day[kAM];
    const int16_t pm = half == kPM ? value : day[kPM];
    // The other half keeps its value, and only the half picked is marked chosen. For example,
    // picking AM position 2 turns a day {5,0} into {ComboToLocation[2],0}.
    if (ChooseDay(d, am, pm, half == kAM, half == kPM)) changed.push_back(d);
  }
  return changed;
}

TimetableEdit::BulkChange TimetableEdit::Fill(int from, int to, const std::array<bool, 8>& weekdays, int amPosition,
                                              int pmPosition) {
  BulkChange r;
  // A from greater than to, or an empty dates_ (which makes to -1), covers no day at all.
  from = std::max(from, 0);
  to = std::min(to, static_cast<int>(dates_.size()) - 1);
  const int16_t am = positions_.LocationAt(amPosition);
  const int16_t pm = positions_.LocationAt(pmPosition);
  for (int d = from; d <= to; ++d) {
    // Weekday gives 1..7, which is why weekdays has 8 entries and entry 0 is never read.
    if (!weekdays[static_cast<size_t>(Weekday(dates_[static_cast<size_t>(d)]))] || IsClosed(d)) continue;
    r.days.push_back(d);
    if (ChooseDay(d, am, pm)) r.changed.push_back(d);
  }
  return r;
}

int64_t TimetableEdit::WeekMonday(int d) const {
  const int64_t date = DateOf(d);
  const int weekday = Weekday(date);  // Sunday = 1
  // Monday is 2. A Wednesday (4) gives date-2, a Saturday (7) gives date-5, and a Sunday (1) gives
  // date+1.
  return weekday == 1 ? date + 1 : date - (weekday - 2);
}

TimetableEdit::BulkChange TimetableEdit::CopyWeek(int d, int64_t until) {
  BulkChange r;
  if (d < 0 || static_cast<size_t>(d) >= dates_.size()) return r;
  const int64_t monday = WeekMonday(d);
  std::array<int, 5> source{};
  for (int i = 0; i < 5; ++i) {
    // A closed day of the source week has nothing to give.
    const int day = DayDated(monday + i);
    // DayDated returns -1 for a weekday outside the 1000 days. IsClosed(-1) is false, so -1 is
    // kept and that weekday is skipped.
    source[static_cast<size_t>(i)] = IsClosed(day) ? -1 : day;
  }
  // dates_ is non-empty here, because d passed the bounds check above.
  until = std::min(until, dates_.back());
  for (int64_t week = monday + 7; week <= until; week += 7) {
    for (int i = 0; i < 5; ++i) {
      const int from = source[static_cast<size_t>(i)];
      // This stops within the last week. For example, an until that falls on a Wednesday copies
      // only Monday to Wednesday of that week.
      if (from < 0 || week + i > until) continue;
      const int target = DayDated(week + i);
      if (target < 0 || IsClosed(target)) continue;
      r.days.push_back(target);
      // This is a copy of the source day's two values. ChooseDay marks both halves of the target
      // as chosen.
      const auto values = dayEntries_[static_cast<size_t>(from)];
      if (ChooseDay(target, values[kAM], values[kPM])) r.changed.push_back(target);
    }
  }
  return r;
}

void TimetableEdit::WriteBack(Office& m) const {
  if (target_ < 0) return;
  m.TimeTable[static_cast<size_t>(target_)] = dayEntries_;
}

void TimetableEdit::RebuildLine(int d) {
  if (d < 0 || static_cast<size_t>(d) >= lines_.size()) return;
  std::string& line = lines_[static_cast<size_t>(d)];
  // Only the parts after the prefix are dropped; the day and date stay as they were.
  line.resize(prefixLength_[static_cast<size_t>(d)]);
  AppendDayParts(line, d);
}

}  // namespace tavrin
