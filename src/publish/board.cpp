/*
 * Builds the one-day board from an Office. The date is mapped to a working day, and locations are
 * sorted by name and given slots. Each listed user's morning and afternoon place then goes into a
 * slot or into the not-recorded lists, while the headcounts are kept by the kind of each place.
 * Desk use is taken last, from the whole office. The date helpers share one binary search over
 * working-day dates, which grow with the index.
 */
#include "publish/board.h"

#include <algorithm>
#include <span>

#include "base/calendar.h"
#include "base/name_order.h"
#include "model/desk_use.h"
#include "model/person_keys.h"
#include "publish/view_grid.h"

namespace tavrin {
namespace {

// The first working day whose date is on or after `date`, or kDays when none is.
int FirstDayOnOrAfter(int32_t startDate, int64_t date) {
  // A lower bound: it returns 0 for a date before the first working day, and kDays for one after
  // the last.
  int lo = 0, hi = kDays;  // dates grow with the day index
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (WorkingDayDate(startDate, mid) < date)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Clamping keeps location numbers used as indexes within 0..kMaxIndex, even when the stored count
// is out of range.
int LocationCountOf(const Office& m) { return std::clamp<int>(m.LocationCount, 0, kMaxIndex); }

}  // namespace

DayPlaces PlacesOf(const Office& m, int user, int day) {
  const auto& v = m.TimeTable[static_cast<size_t>(user)][static_cast<size_t>(day)];
  const int am = v[kAM];
  // A PM of 0 takes the morning's value. For example, am=3 and pm=0 give {3,3}, while am=0 and
  // pm=5 give {0,5}.
  const int pm = v[kPM] == 0 ? am : v[kPM];
  // Negative values and numbers above the location count both become 0, meaning nothing recorded.
  auto place = [&](int k) { return k >= 1 && k <= LocationCountOf(m) ? k : 0; };
  return {place(am), place(pm)};
}

std::vector<std::string> HeadcountLines(const Headcount& h) {
  std::string office = "In the office: " + std::to_string(h.inOffice);
  if (h.desks > 0) office += " of " + std::to_string(h.desks) + " desks";
  return {office, "Working elsewhere: " + std::to_string(h.workingElsewhere), "Away: " + std::to_string(h.away),
          "Not recorded: " + std::to_string(h.notRecorded)};
}

std::optional<std::vector<bool>> TeamFilter(const Office& m, std::string_view team) {
  const Team* t = FindTeam(m.Calendar, team);
  if (!t) return std::nullopt;
  std::vector<bool> in = TeamMembersOf(*t, UserRows(m));
  in.resize(kSlots, false);
  // Entry 0 is forced false so the administrator is never listed, even if the team names that row.
  in[0] = false;
  return in;
}

DayBoard MakeDayBoard(const Office& m, int64_t date, const std::vector<bool>* onlyUsers) {
  DayBoard b;
  b.date = date;
  b.workingDay = WorkingDayIndexOf(m.StartDate, date);
  // A date that is not a working day returns an empty board, with closed left empty as well.
  if (b.workingDay < 0) return b;
  if (const Closure* c = ClosureOn(m.Calendar, date)) b.closed = c->name;

  const std::vector<int16_t> locations = SortIndexesByName(m.Locations, 1, LocationCountOf(m));
  std::vector<int> slotOf(kSlots, -1);
  for (size_t i = 0; i < locations.size(); ++i) {
    // slotOf maps a location number to its position in b.locations. Index 0 and any unlisted
    // number keep -1.
    slotOf[static_cast<size_t>(locations[i])] = static_cast<int>(i);
    b.locations.push_back({locations[i], {}, {}});
  }
  // The kind of each location, and the desks of the office.
  std::vector<PlaceKind> kindOf(kSlots, PlaceKind::WorkingElsewhere);
  int desks = 0;
  for (int16_t k : locations) {
    const std::string& name = m.Locations[static_cast<size_t>(k)];
    kindOf[static_cast<size_t>(k)] = KindOf(m.Calendar, name);
    // Desks are summed over every location. The desks one adds are whatever DesksOf gives for it.
    desks += DesksOf(m.Calendar, name);
  }
  b.headcountAm.desks = b.headcountPm.desks = desks;
  // On a day the office is closed nobody is expected anywhere, so nobody is
  // missing: only the places people did record are shown and counted.
  const bool closed = !b.closed.empty();
  auto count = [&](Headcount& h, int k) {
    if (k == 0) {
      // On a closed day, an unrecorded half is counted nowhere, so the four figures may sum to
      // less than the users listed.
      if (!closed) ++h.notRecorded;
      return;
    }
    switch (kindOf[static_cast<size_t>(k)]) {
      case PlaceKind::InOffice: ++h.inOffice; break;
      case PlaceKind::Away: ++h.away; break;
      case PlaceKind::WorkingElsewhere: ++h.workingElsewhere; break;
    }
  };
  for (int16_t u : MakeListToUser(m)) {
    // A user whose index lies beyond the filter's size counts as unmarked and is skipped.
    if (onlyUsers && (static_cast<size_t>(u) >= onlyUsers->size() || !(*onlyUsers)[static_cast<size_t>(u)])) continue;
    const DayPlaces p = PlacesOf(m, u, b.workingDay);  // 0 has no slot
    const int amSlot = slotOf[static_cast<size_t>(p.am)];
    const int pmSlot = slotOf[static_cast<size_t>(p.pm)];
    if (amSlot >= 0)
      b.locations[static_cast<size_t>(amSlot)].am.push_back(u);
    else if (!closed)
      b.notRecordedAm.push_back(u);
    if (pmSlot >= 0)
      b.locations[static_cast<size_t>(pmSlot)].pm.push_back(u);
    else if (!closed)
      b.notRecordedPm.push_back(u);
    count(b.headcountAm, amSlot < 0 ? 0 : p.am);
    count(b.headcountPm, pmSlot < 0 ? 0 : p.pm);
  }
  // The desks are the office's, and so is their use, whoever is listed.
  const DeskUse desksInUse(m);
  // These two figures ignore onlyUsers: they come from every user's bookings, so a team board
  // still flags the office's over-booking.
  for (auto [h, half] : {std::pair<Headcount*, int>{&b.headcountAm, kAM}, {&b.headcountPm, kPM}}) {
    h->officeInOffice = desksInUse.InOfficeOn(b.workingDay, half);
    h->overbooked = desksInUse.Overbooked(h->officeInOffice);
  }
  return b;
}

std::string OverbookedText(const DayBoard& b) {
  const Headcount& am = b.headcountAm;
  const Headcount& pm = b.headcountPm;
  // The desks are taken from the morning only, which is safe because both halves were given the
  // same total. A total of 1 reads "desk".
  const std::string desks = " for " + std::to_string(am.desks) + (am.desks == 1 ? " desk" : " desks");
  auto people = [](int n) { return std::to_string(n) + " in the office"; };
  if (am.overbooked && pm.overbooked) {
    // Equal counts give one line. For example, 7 and 7 for 6 desks gives "Over-booked all day: 7
    // in the office for 6 desks".
    if (am.officeInOffice == pm.officeInOffice) return "Over-booked all day: " + people(am.officeInOffice) + desks;
    return "Over-booked: " + people(am.officeInOffice) + " in the morning and " + std::to_string(pm.officeInOffice) +
           " in the afternoon," + desks;
  }
  if (am.overbooked) return "Over-booked in the morning: " + people(am.officeInOffice) + desks;
  if (pm.overbooked) return "Over-booked in the afternoon: " + people(pm.officeInOffice) + desks;
  return {};
}

int64_t DefaultBoardDate(int32_t startDate, int64_t today) {
  const int d = FirstDayOnOrAfter(startDate, today);
  return d < kDays ? WorkingDayDate(startDate, d) : today;
}

int64_t StepBoardDate(int32_t startDate, int64_t date, int step) {
  const int onOrAfter = FirstDayOnOrAfter(startDate, date);
  const bool isWorkingDay = onOrAfter < kDays && WorkingDayDate(startDate, onOrAfter) == date;
  // Any step not above zero moves back. For a Saturday between day i and day i+1, onOrAfter is
  // i+1: +1 gives i+1 and -1 gives i. On working day i, the result is i+1 or i-1.
  int d = step > 0 ? (isWorkingDay ? onOrAfter + 1 : onOrAfter) : onOrAfter - 1;
  // Clamping means stepping back from day 0, or forward from the last day, returns that same day.
  if (d < 0) d = 0;
  if (d >= kDays) d = kDays - 1;
  return WorkingDayDate(startDate, d);
}

std::string BoardHeading(int32_t startDate, int64_t date) {
  const std::string day = std::string(WeekdayName(date)) + " " + ShortDate(date);
  const int64_t first = WorkingDayDate(startDate, 0);
  const int64_t last = WorkingDayDate(startDate, kDays - 1);
  // The range is checked first, so a weekend outside the 1000 days reads as outside rather than as
  // not a working day.
  if (date < first || date > last) {
    return ShortDate(date) + " is outside the 1000 working days (" + ShortDate(first) + " to " + ShortDate(last) + ").";
  }
  if (WorkingDayIndexOf(startDate, date) < 0) return day + " is not a working day.";
  return day;
}

}  // namespace tavrin
