/*
 * Holds the Setup window's working copies and keeps them consistent as users and locations are
 * added, renamed and removed. Removal moves the last entry into the freed index, so indexes
 * 1..count stay dense, and timetable values, team members, kinds and desks follow the move.
 * LoadFromModel fills the state, and WriteBack copies it into the office and rebuilds the calendar
 * through ComposeCalendar. Passwords stay out of the copy: each working user has a PasswordSource
 * naming an office slot or a held copy, and overwritten_ keeps what RestoreOverwrittenPasswords
 * puts back.
 */
#include "setup/setup_work.h"

#include <algorithm>
#include <memory>
#include <span>

#include "base/person_key.h"
#include "model/person_keys.h"

namespace tavrin {

// table_ is set here and never reset, and every method dereferences it.
SetupWork::SetupWork() : table_(std::make_unique<TimeTableData>()) {}

void SetupWork::LoadFromModel(const Office& m) {
  // Every array is reset, so a second load keeps nothing from an earlier visit.
  WorkUserNames = {};
  WorkLocations = {};
  passwords_ = {};
  overwritten_ = {};
  WorkLocationCount = m.LocationCount;
  WorkUserCount = m.UserCount;
  // Slots 1..originalUserCount_ belong to users who existed before the visit; only their
  // overwritten passwords are kept for Cancel.
  originalUserCount_ = m.UserCount;
  for (int i = 1; i <= m.LocationCount; ++i) WorkLocations[i] = m.Locations[i];
  for (int i = 1; i <= m.UserCount; ++i) {
    WorkUserNames[i] = m.UserNames[i];
    // Each original user's password starts at that user's own office index.
    passwords_[i].slot = static_cast<int16_t>(i);
  }
  *table_ = m.TimeTable;

  const OfficeCalendar& c = m.Calendar;
  WorkClosures = c.closures;
  // A location with no place setting keeps WorkingElsewhere and 0 desks. If several settings share
  // its name, the last one wins.
  WorkKinds.fill(PlaceKind::WorkingElsewhere);
  WorkDesks.fill(0);
  for (int k = 1; k <= m.LocationCount; ++k) {
    WorkKinds[k] = KindOf(c, m.Locations[k]);
    for (const PlaceSetting& p : c.places)
      if (p.location == m.Locations[k]) WorkDesks[k] = p.desks;
  }
  WorkTeams.clear();
  const std::span<const std::string> names = UserRows(m);
  // The rows include the administrator's row 0, hence the - 1. Membership is copied only for users
  // 1..users, so the administrator is never a member.
  const int users = static_cast<int>(names.size()) - 1;
  for (const Team& t : c.teams) {
    WorkTeam w;
    w.name = t.name;
    const std::vector<bool> in = TeamMembersOf(t, names);
    for (int u = 1; u <= users; ++u) w.members[u] = in[static_cast<size_t>(u)];
    WorkTeams.push_back(std::move(w));
  }
}

bool SetupWork::AddTeam(const std::string& name) {
  if (!OfficeNameFits(name) || WorkTeams.size() >= kMaxTeams) return false;
  // Duplicates are compared on the stored field text, so two names that convert alike count as the
  // same team.
  const std::string text = OfficeFieldText(name);
  for (const WorkTeam& t : WorkTeams)
    if (t.name == text) return false;
  WorkTeams.push_back({text, {}});
  return true;
}

OfficeCalendar SetupWork::ComposeCalendar() const {
  OfficeCalendar c;
  c.closures = WorkClosures;
  // Places are written under the current names, so a renamed location keeps its kind and desks.
  for (int k = 1; k <= WorkLocationCount; ++k) SetPlace(c, WorkLocations[k], WorkKinds[k], WorkDesks[k]);
  // The keys count the administrator's row, as everywhere (model/person_keys.h):
  // a user named like the administrator is that name's second person.
  auto rows = std::make_unique<std::array<std::string, kSlots>>(WorkUserNames);
  (*rows)[0] = kAdminName;
  // keys is indexed like the rows, so keys[u] is working user u's key.
  const std::vector<std::string> keys = PersonKeys(UserRows(*rows, WorkUserCount));
  for (const WorkTeam& w : WorkTeams) {
    Team t;
    t.name = w.name;
    for (int u = 1; u <= WorkUserCount; ++u)
      if (w.members[u]) t.members.push_back(keys[static_cast<size_t>(u)]);
    c.teams.push_back(std::move(t));
  }
  return c;
}

// Suppose the visit began with 3 users and user 2 was deleted. User 3 now sits at index 2 with
// slot 3, so adding a user gives k = 3. Slot 3's value is copied into passwords_[2].held, and
// because 3 is at most 3, into overwritten_[3].
int SetupWork::AppendUser(const std::string& name, Office& m) {
  const int k = WorkUserCount + 1;
  // The first password of the new user goes to m.Passwords[k]. Whoever still
  // needs the value held there keeps a copy of it.
  for (int j = 1; j <= WorkUserCount; ++j) {
    PasswordSource& s = passwords_[j];
    // Only the first copy is taken, because a later overwrite of slot k would hold a new user's
    // password.
    if (!s.held && s.slot == k) s.held = m.Passwords[k];
  }
  // Only the first overwrite is recorded, so Cancel restores the value from before the visit.
  if (k <= originalUserCount_ && !overwritten_[k]) overwritten_[k] = m.Passwords[k];

  WorkUserCount = static_cast<int16_t>(k);
  WorkUserNames[k] = name;
  passwords_[k] = PasswordSource{static_cast<int16_t>(k), std::nullopt};
  // Slot k may hold a former user's membership, so the new user starts in no team.
  for (WorkTeam& t : WorkTeams) t.members[k] = false;
  return k;
}

void SetupWork::RenameUser(int u, const std::string& name) { WorkUserNames[u] = name; }

void SetupWork::RemoveUser(int u) {
  const int last = WorkUserCount;
  TimeTableData& t = *table_;
  if (u != last) {
    t[u] = t[last];
    WorkUserNames[u] = std::move(WorkUserNames[last]);
    passwords_[u] = std::move(passwords_[last]);
  }
  for (WorkTeam& t : WorkTeams) {
    // This also runs when u is the last user, where it clears that user's memberships.
    t.members[u] = t.members[last];
    t.members[last] = false;
  }
  // The freed last entries are emptied, so WriteBack leaves nothing above the new count.
  t[last] = TimeTableRow{};
  WorkUserNames[last].clear();
  passwords_[last] = PasswordSource{};
  WorkUserCount = static_cast<int16_t>(last - 1);
}

int SetupWork::AppendLocation(const std::string& name) {
  const int k = WorkLocationCount + 1;
  WorkLocationCount = static_cast<int16_t>(k);
  WorkLocations[k] = name;
  WorkKinds[k] = PlaceKind::WorkingElsewhere;
  WorkDesks[k] = 0;
  return k;
}

void SetupWork::RenameLocation(int k, const std::string& name) { WorkLocations[k] = name; }

// Every row is scanned, including row 0 and rows above the user count.
bool SetupWork::IsLocationReferenced(int k) const {
  for (const TimeTableRow& row : *table_)
    for (const auto& day : row)
      if (day[kAM] == k || day[kPM] == k) return true;
  return false;
}

void SetupWork::RemoveLocation(int k) {
  const int last = WorkLocationCount;
  // One pass does both steps: the days that used k are cleared before the last
  // location's days are renumbered to k, so the two never mix.
  const int16_t from = static_cast<int16_t>(last);
  const int16_t to = static_cast<int16_t>(k);
  for (TimeTableRow& row : *table_) {
    for (auto& day : row) {
      for (int16_t& v : day) {
        // When k is the last location, from equals to, and this first branch clears its values.
        // With four locations, removing 2 turns 2s into 0 and 4s into 2.
        if (v == to)
          v = 0;
        else if (v == from)
          v = to;
      }
    }
  }
  if (k != last) {
    WorkLocations[k] = std::move(WorkLocations[last]);
    WorkKinds[k] = WorkKinds[last];
    WorkDesks[k] = WorkDesks[last];
  }
  // The last slot goes back to the defaults AppendLocation gives, ready for reuse.
  WorkKinds[last] = PlaceKind::WorkingElsewhere;
  WorkDesks[last] = 0;
  WorkLocations[last].clear();
  WorkLocationCount = static_cast<int16_t>(last - 1);
}

void SetupWork::WriteBack(Office& m) const {
  std::array<std::string, kSlots> passwords{};
  // The administrator's entry at index 0 is kept as it is.
  passwords[0] = m.Passwords[0];
  for (int i = 1; i <= WorkUserCount; ++i) {
    const PasswordSource& s = passwords_[i];
    // A held copy wins over the slot, because that slot now holds another user's password.
    if (s.held)
      passwords[i] = *s.held;
    else if (s.slot >= 0)
      passwords[i] = m.Passwords[s.slot];
  }
  // Entries above the new user count stay empty strings.
  m.Passwords = std::move(passwords);

  m.LocationCount = WorkLocationCount;
  m.UserCount = WorkUserCount;
  // The working entries above the counts are empty, so names of deleted users
  // and locations do not linger in the office either.
  for (int i = 1; i < kSlots; ++i) {
    m.Locations[i] = WorkLocations[i];
    m.UserNames[i] = WorkUserNames[i];
  }
  m.TimeTable = *table_;
  // The calendar is composed from the working names, so it matches the lists just written.
  m.Calendar = ComposeCalendar();
}

void SetupWork::RestoreOverwrittenPasswords(Office& m) const {
  // Only slots 1..originalUserCount_ can hold a saved value, since AppendUser records no others.
  for (int k = 1; k < kSlots; ++k)
    if (overwritten_[k]) m.Passwords[k] = *overwritten_[k];
}

}  // namespace tavrin
