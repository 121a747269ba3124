/*
 * Reads and edits an office calendar. Closures stay sorted by date and are found by binary search,
 * which SetClosure and RemoveClosure reuse to replace, insert in order or erase. Place kinds and
 * desks are found by a linear scan by name, and SetPlace drops entries equal to the default.
 */
#include "model/office_calendar.h"

#include <algorithm>

namespace tavrin {

// A name as the file holds it: control characters (tabs, line ends) become
// spaces so that no name can split a line or a field.
std::string OfficeFieldText(std::string_view s) {
  std::string out(s);
  for (char& ch : out)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = ' ';
  return out;
}

bool OfficeNameFits(std::string_view name) { return !name.empty() && name.size() <= kMaxOfficeNameBytes; }

const char* PlaceKindText(PlaceKind kind) {
  switch (kind) {
    case PlaceKind::InOffice: return "In the office";
    case PlaceKind::Away: return "Away";
    case PlaceKind::WorkingElsewhere: break;
  }
  // WorkingElsewhere and any value outside the enum get this text.
  return "Working elsewhere";
}

namespace {

// Where the closure of `date` is or would go: the closures are kept in date
// order, and the grid, the editor and the calendars ask once per day.
template <class Closures>
auto ClosureAt(Closures& closures, int64_t date) {
  // Gives the first closure whose date is not before `date`. That is the matching closure if there
  // is one, else the place to insert that keeps dates ascending.
  return std::lower_bound(closures.begin(), closures.end(), date,
                          [](const Closure& cl, int64_t d) { return cl.date < d; });
}

}  // namespace

const Closure* ClosureOn(const OfficeCalendar& c, int64_t date) {
  const auto it = ClosureAt(c.closures, date);
  return it != c.closures.end() && it->date == date ? &*it : nullptr;
}

std::string ClosedText(const OfficeCalendar& c, int64_t date) {
  const Closure* cl = ClosureOn(c, date);
  return cl ? "Closed: " + cl->name : std::string();
}

PlaceKind KindOf(const OfficeCalendar& c, std::string_view location) {
  for (const PlaceSetting& p : c.places)
    if (p.location == location) return p.kind;
  return PlaceKind::WorkingElsewhere;
}

int DesksOf(const OfficeCalendar& c, std::string_view location) {
  // A location that is not InOffice may still hold desks in its entry, but this reports 0 for it.
  for (const PlaceSetting& p : c.places)
    if (p.location == location) return p.kind == PlaceKind::InOffice ? p.desks : 0;
  return 0;
}

const Team* FindTeam(const OfficeCalendar& c, std::string_view name) {
  for (const Team& t : c.teams)
    if (t.name == name) return &t;
  return nullptr;
}

std::vector<bool> TeamMembersOf(const Team& team, std::span<const std::string> names) {
  std::vector<bool> in(names.size(), false);
  const std::vector<std::string> keys = PersonKeys(names);
  for (size_t u = 0; u < keys.size(); ++u)
    in[u] = std::find(team.members.begin(), team.members.end(), keys[u]) != team.members.end();
  return in;
}

bool SetClosure(OfficeCalendar& c, int64_t date, std::string name) {
  // The length is checked on the name as given; replacing control characters keeps the length.
  if (!OfficeNameFits(name)) return false;
  name = OfficeFieldText(name);
  const auto at = ClosureAt(c.closures, date);
  if (at != c.closures.end() && at->date == date) {
    at->name = std::move(name);
    return true;
  }
  // Only a new date counts against kMaxClosures; renaming an existing closure succeeds even when
  // the list is full.
  if (c.closures.size() >= kMaxClosures) return false;
  c.closures.insert(at, {date, std::move(name)});
  return true;
}

bool RemoveClosure(OfficeCalendar& c, int64_t date) {
  const auto it = ClosureAt(c.closures, date);
  if (it == c.closures.end() || it->date != date) return false;
  c.closures.erase(it);
  return true;
}

void SetPlace(OfficeCalendar& c, const std::string& location, PlaceKind kind, int desks) {
  desks = std::clamp(desks, 0, kMaxDesks);
  auto it =
      std::find_if(c.places.begin(), c.places.end(), [&](const PlaceSetting& p) { return p.location == location; });
  // Example: SetPlace(c, "Home", WorkingElsewhere, 0) erases Home's entry, since a missing entry
  // already reads as that.
  const bool isDefault = kind == PlaceKind::WorkingElsewhere && desks == 0;
  if (it == c.places.end()) {
    // A location at the default, an empty name, or a full list of kMaxPlaceSettings adds nothing,
    // and no failure is reported.
    if (!isDefault && !location.empty() && c.places.size() < kMaxPlaceSettings)
      c.places.push_back({location, kind, desks});
    return;
  }
  if (isDefault) {
    c.places.erase(it);
  } else {
    it->kind = kind;
    it->desks = desks;
  }
}

}  // namespace tavrin
