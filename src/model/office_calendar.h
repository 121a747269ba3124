// The office's own calendar, kept in Office.Dat beside the five data files:
// the days the office is closed (each with a name, "Christmas Day"), the
// teams with the users in them, and what kind of place each location is
// ("In the office", "Working elsewhere", "Away") with the desks of an office
// location. A plain value: every routine is given the calendar it works on.
//
// People are named by their person key (base/person_key.h) and places by
// their name, never by an index, so that a deletion in Setup leaves no entry
// pointing at the wrong user or location: an entry whose name is no user or
// location any more is simply not found (and Setup drops it at its Ok).
//
// A missing Office.Dat means nothing set: no closure, no team, every location
// working elsewhere with no desks. Older programs do not read the file.
//
// Text is bytes in the files' code page (Windows-1252). Qt-free.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/person_key.h"

namespace tavrin {

enum class PlaceKind : uint8_t { InOffice, WorkingElsewhere, Away };

// "In the office", "Working elsewhere", "Away".
const char* PlaceKindText(PlaceKind kind);

struct Closure {
  int64_t date = 0;  // days after 1 January 2000
  std::string name;  // "Christmas Day"
  bool operator==(const Closure&) const = default;
};

struct Team {
  std::string name;
  std::vector<std::string> members;  // person keys, in the order added, each once
  bool operator==(const Team&) const = default;
};

// A location whose kind is not the default or that has desks.
struct PlaceSetting {
  std::string location;  // the location's name
  PlaceKind kind = PlaceKind::WorkingElsewhere;
  int desks = 0;  // 0..kMaxDesks; counted for an office location only
  bool operator==(const PlaceSetting&) const = default;
};

struct OfficeCalendar {
  std::vector<Closure> closures;     // ascending by date, one per date
  std::vector<Team> teams;           // each name once, in the order made
  std::vector<PlaceSetting> places;  // each location name once
  bool operator==(const OfficeCalendar&) const = default;
  bool Empty() const { return closures.empty() && teams.empty() && places.empty(); }
};

inline constexpr int kMaxDesks = 9999;
inline constexpr size_t kMaxClosures = 4000;  // four years of every day
inline constexpr size_t kMaxTeams = 99;
inline constexpr size_t kMaxPlaceSettings = 99;
// The longest closure or team name.
inline constexpr size_t kMaxOfficeNameBytes = 255;

// A name as Office.Dat holds it: control characters (tabs, line ends) become
// spaces. OfficeNameFits: a closure or team name that is not empty and not
// longer than kMaxOfficeNameBytes.
std::string OfficeFieldText(std::string_view s);
bool OfficeNameFits(std::string_view name);

// ---- looking things up --------------------------------------------------------

// The closure on `date`, or nullptr when the office is open that day.
const Closure* ClosureOn(const OfficeCalendar& c, int64_t date);
// "Closed: Christmas Day", or empty when the office is open on `date`.
std::string ClosedText(const OfficeCalendar& c, int64_t date);

// The kind of the location named `location` (working elsewhere when unset),
// and its desks (0 for anything but an office location).
PlaceKind KindOf(const OfficeCalendar& c, std::string_view location);
int DesksOf(const OfficeCalendar& c, std::string_view location);

// The team named exactly `name`, or nullptr.
const Team* FindTeam(const OfficeCalendar& c, std::string_view name);
// For each user index 0..names.size()-1, whether that user is in `team`,
// matched by person key (a key that is no user's any more matches nobody).
std::vector<bool> TeamMembersOf(const Team& team, std::span<const std::string> names);

// ---- changing it ----------------------------------------------------------------

// Sets the closure of `date` (replacing one of that date); false when the list
// is full or the name is empty or too long.
bool SetClosure(OfficeCalendar& c, int64_t date, std::string name);
bool RemoveClosure(OfficeCalendar& c, int64_t date);
// Sets the kind and desks of a location; an entry equal to the default is
// dropped.
void SetPlace(OfficeCalendar& c, const std::string& location, PlaceKind kind, int desks);

}  // namespace tavrin
