// The merge of a save: what this desk changed since it read the data, laid
// over what the data folder holds now. Every desk reads the data, works on its
// own copy, and at a save re-reads the folder under the lock; only the
// half-days and passwords it changed itself are carried over, so a save never
// writes back what another desk changed meanwhile.
//
// Changes are matched by person key (base/person_key.h: the name, and the
// order among users of that name), location name and calendar date, never by
// index: Setup may have deleted, renamed or reordered users and locations, or
// moved the start date, since this desk read the data. Pure functions over
// values; no file is touched here.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/data_files.h"
#include "model/office.h"
#include "model/same_person.h"

namespace tavrin {

// Why a change of this desk found no place in the data on disk.
enum class LostReason {
  UserGone,       // the user was deleted, or renamed (a different person for the key)
  UserChanged,    // the key holds another password entry (a new password, or another person)
  UserUncertain,  // namesakes changed and their entries (equal, or in the clear) cannot tell them apart
  LocationGone,   // the location was deleted (no location of that name any more)
  DateGone,       // the date is no longer one of the 1000 working days
};

struct LostChange {
  LostReason reason = LostReason::UserGone;
  std::string user;      // the user's name as this desk knew it
  std::string location;  // the location's name (LocationGone)
  int64_t date = 0;      // the calendar date (timetable changes); -1 for a password
};

// A half-day changed at another desk since this desk read it, now holding
// this desk's value.
struct ReplacedValue {
  std::string user;  // the user's name as this desk knew it
  int64_t date = 0;  // the calendar date
  int half = kAM;
  std::string was;  // what the other desk had saved: "Home", "(nothing)", "(as AM)"
  std::string now;  // this desk's value, named the same way
};

struct MergeReport {
  std::vector<LostChange> lost;
  // Half-days changed on disk since this desk read them, which now hold this
  // desk's value.
  int overwritten = 0;
  // The first of them (at most kReplacedListed), in the order of the users'
  // rows and then of the dates: the ones the message names.
  std::vector<ReplacedValue> replaced;
  static constexpr size_t kReplacedListed = 3;
  // Half-days and passwords carried over.
  int applied = 0;
  // Which files' contents change: one bit per DataFile (as DataFileBit).
  unsigned changedFiles = 0;
  // Where each user row of base is in the result (model/same_person.h).
  std::vector<PersonPlace> people;

  bool Changes(DataFile file) const;
  // The one message for the user: which changes were not saved and why, and
  // how many half-days changed elsewhere now hold this desk's values, naming
  // up to three ("17/12/2024 AM: Home -> Office", the user's name first when
  // they are of several users) and "and N more". Empty when there is nothing
  // to tell. Names are in the files' code page.
  std::string Message() const;
};

inline constexpr unsigned DataFileBit(DataFile file) { return 1u << static_cast<unsigned>(file); }

// SealCheck (model/same_person.h) also tells, for a password of this desk
// that differs from what it read, that the new value is only the old clear
// password sealed as a hash (which must never win over a password changed
// elsewhere).

// The half-days a desk set itself (a choice in the editor, a fill, a week
// copied, a set of tavrin-cli), whatever they held before: each is this
// desk's change even where it holds the value the desk read, so that it wins
// over a change made elsewhere meanwhile. Kept by person key (in the files'
// code page) and calendar date, so that they keep their meaning over a fresh
// read of the folder.
class ChosenHalfDays {
 public:
  void Add(const std::string& personKey, int64_t date, int half);
  void Add(const ChosenHalfDays& more);
  bool Has(const std::string& personKey, int64_t date, int half) const;
  // Whether any half-day of that person is chosen.
  bool HasAny(const std::string& personKey) const { return chosen_.contains(personKey); }
  bool empty() const { return chosen_.empty(); }
  void clear() { chosen_.clear(); }
  bool operator==(const ChosenHalfDays&) const = default;

 private:
  std::map<std::string, std::set<std::pair<int64_t, int>>, std::less<>> chosen_;
};

// Lays the changes of `mine` over `disk` and puts the result in `out` (which
// may be `disk` itself).
//   base  what this desk read (the users, locations and start date it shows);
//   mine  base with this desk's edits of the timetable and of passwords;
//   disk  the data folder as it is now.
// A half-day counts as changed when its value in mine differs from base; a
// password when its text differs. A user is found by the rule of
// model/same_person.h (person key confirmed by the password entry as base
// and disk hold it); a change of anyone not the same person is left out. The users, locations and start date of the
// result are disk's. Changes without a place are left out and listed; a
// half-day changed on both sides takes mine's value and is counted. A
// half-day in `chosen` (by the person keys and dates of mine) counts as
// changed even where mine holds base's value.
MergeReport MergeOffice(const Office& base, const Office& mine, const Office& disk, Office& out,
                        const SealCheck& sealOnly = {}, const ChosenHalfDays& chosen = {});

// True when mine holds anything to save over base: a changed half-day of a
// user row, or a changed password; or any chosen half-day.
bool HasPendingChanges(const Office& base, const Office& mine, const ChosenHalfDays& chosen = {});

}  // namespace tavrin
