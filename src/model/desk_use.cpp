/*
 * Counts the users at office locations on one half-day. The constructor caches an office flag per
 * location index and a desk total once, and InOfficeOn checks each user row against that cache.
 */
#include "model/desk_use.h"

#include <algorithm>

namespace tavrin {

DeskUse::DeskUse(const Office& m) : m_(m) {
  const int count = std::clamp<int>(m.LocationCount, 0, kMaxIndex);
  for (int k = 1; k <= count; ++k) {
    const std::string& name = m.Locations[static_cast<size_t>(k)];
    inOffice_[static_cast<size_t>(k)] = KindOf(m.Calendar, name) == PlaceKind::InOffice;
    desks_ += DesksOf(m.Calendar, name);
  }
}

int DeskUse::InOfficeOn(int day, int half, int user, const TimeTableRow* row) const {
  if (day < 0 || day >= kDays) return 0;
  const int users = std::clamp<int>(m_.UserCount, 0, kMaxIndex);
  int n = 0;
  for (int u = 1; u <= users; ++u) {
    // Only user `user`'s row is swapped for the editor's copy; the default -1 matches no user.
    const TimeTableRow& r = row && u == user ? *row : m_.TimeTable[static_cast<size_t>(u)];
    if (InOffice(PlaceOfHalf(r[static_cast<size_t>(day)], half))) ++n;
  }
  return n;
}

}  // namespace tavrin
