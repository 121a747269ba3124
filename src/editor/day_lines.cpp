#include "editor/day_lines.h"

#include <algorithm>

#include "base/calendar.h"

namespace tavrin {
namespace {

bool InSlots(int k) { return k >= 0 && k < kSlots; }

int KeepWithin(int value, int lo, int hi) { return std::clamp(value, lo, hi); }

}  // namespace

UserChoices::UserChoices(const std::array<std::string, kSlots>& userNames, int userCount)
    : order_(SortIndexesByName(userNames, 1, KeepWithin(userCount, 0, kMaxIndex))) {}

int16_t UserChoices::UserAt(int position) const {
  if (position < 0 || position >= Count()) return 0;
  return order_[static_cast<size_t>(position)];
}

int16_t LocationPositions::LocationAt(int position) const {
  if (position < 0 || position > count) return 0;
  return ComboToLocation[static_cast<size_t>(position)];
}

int LocationPositions::PositionOf(int location) const {
  if (!InSlots(location)) return 0;
  return LocationToCombo[static_cast<size_t>(location)];
}

LocationPositions MapLocations(const std::array<std::string, kSlots>& locations, int locationCount) {
  LocationPositions map;
  map.count = KeepWithin(locationCount, 0, kMaxIndex);
  const std::vector<int16_t> order = SortIndexesByName(locations, 1, map.count);
  map.ComboToLocation[0] = 0;
  for (size_t p = 1; p <= order.size(); ++p) {
    const int16_t location = order[p - 1];
    map.ComboToLocation[p] = location;
    map.LocationToCombo[static_cast<size_t>(location)] = static_cast<int16_t>(p);
  }
  return map;
}

std::string MakeDayPrefix(int64_t date, const std::array<std::string, 8>& dayAbbrevs, std::string_view tab) {
  std::string prefix = dayAbbrevs[static_cast<size_t>(Weekday(date))];
  prefix += tab;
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

void TimetableEdit::Load(const Model& m, int targetUser) {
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
  WorkingDayWalk walk(m.StartDate);
  for (int d = 0; d < kDays; ++d) {
    std::string line = MakeDayPrefix(walk.Next(), m.DayAbbrevs, m.TabChar);
    prefixLength_.push_back(line.size());
    AppendLocationParts(line, dayEntries_[d][kAM], dayEntries_[d][kPM], locations_);
    lines_.push_back(std::move(line));
  }
  lastDay_ = 0;
}

int TimetableEdit::AmPositionOf(int d) const {
  if (d < 0 || d >= kDays) return 0;
  return positions_.PositionOf(dayEntries_[static_cast<size_t>(d)][kAM]);
}

int TimetableEdit::PmPositionOf(int d) const {
  if (d < 0 || d >= kDays) return 0;
  return positions_.PositionOf(dayEntries_[static_cast<size_t>(d)][kPM]);
}

TimetableEdit::Selection TimetableEdit::SelectDay(int n, int amPosition, int pmPosition) {
  Selection s;
  if (n == lastDay_ || n < 0 || n >= kDays) {
    s.ignored = true;
    s.amPosition = amPosition;
    s.pmPosition = pmPosition;
    return s;
  }
  auto& left = dayEntries_[static_cast<size_t>(lastDay_)];
  const int16_t am = positions_.LocationAt(amPosition);
  const int16_t pm = positions_.LocationAt(pmPosition);
  if (pm != left[kPM] || am != left[kAM]) {
    left[kAM] = am;
    left[kPM] = pm;
    RebuildLine(lastDay_);
    s.rebuiltLine = lastDay_;
  }
  s.amPosition = AmPositionOf(n);
  s.pmPosition = PmPositionOf(n);
  lastDay_ = n;
  return s;
}

void TimetableEdit::StoreShownDay(int amPosition, int pmPosition) {
  auto& shown = dayEntries_[static_cast<size_t>(lastDay_)];
  shown[kAM] = positions_.LocationAt(amPosition);
  shown[kPM] = positions_.LocationAt(pmPosition);
}

void TimetableEdit::WriteBack(Model& m) const {
  if (target_ < 0) return;
  m.TimeTable[static_cast<size_t>(target_)] = dayEntries_;
}

void TimetableEdit::RebuildLine(int d) {
  if (d < 0 || static_cast<size_t>(d) >= lines_.size()) return;
  std::string& line = lines_[static_cast<size_t>(d)];
  line.resize(prefixLength_[static_cast<size_t>(d)]);
  AppendLocationParts(line, dayEntries_[static_cast<size_t>(d)][kAM], dayEntries_[static_cast<size_t>(d)][kPM],
                      locations_);
}

}  // namespace tavrin
