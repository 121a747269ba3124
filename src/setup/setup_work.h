// The working state of the Setup window: copies of the user and location
// lists and of the whole timetable, changed only by the window's buttons and
// written back into the office by Ok. Cancel simply drops it.
//
// Passwords are not copied. The state only remembers, for each working user,
// where that user's password is to be found at Ok: an index of the office's
// Passwords (the user's index when the visit began, or the index a new user's
// first password was stored at), or a copy taken before that entry was
// overwritten by a later new user's first password.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/office.h"

namespace tavrin {

class SetupWork {
 public:
  SetupWork();

  // Fills the working state from the office (users, locations, counts and all
  // 100 timetable rows).
  void LoadFromModel(const Office& m);

  std::array<std::string, kSlots> WorkUserNames{};
  int16_t WorkUserCount = 0;
  std::array<std::string, kSlots> WorkLocations{};
  int16_t WorkLocationCount = 0;
  TimeTableData& WorkTimeTable() { return *table_; }
  const TimeTableData& WorkTimeTable() const { return *table_; }

  // The user count of the office when the visit began.
  int16_t OriginalUserCount() const { return originalUserCount_; }

  // ---- users ------------------------------------------------------------------
  // Appends a user (the caller has checked the limit and the name is not
  // empty) and returns its index. The office's Passwords entry at that index is
  // about to receive the new user's first password: a password still needed
  // by a working user that lives there is copied aside first.
  int AppendUser(const std::string& name, Office& m);
  void RenameUser(int u, const std::string& name);
  // Removes user u (1..WorkUserCount): the last user takes over index u with
  // its timetable rows and its password; the last row is cleared.
  void RemoveUser(int u);

  // ---- locations --------------------------------------------------------------
  int AppendLocation(const std::string& name);
  void RenameLocation(int k, const std::string& name);
  // True when any AM or PM value of any of the 100 rows is k.
  bool IsLocationReferenced(int k) const;
  // Removes location k (1..WorkLocationCount): every value k becomes 0, then
  // the last location takes over index k and its values follow it.
  void RemoveLocation(int k);

  // ---- the office's calendar (Office.Dat) ----------------------------------------
  // Closures as they are; the kind and desks of each working location and the
  // members of each team by working user, so that they follow renames and
  // deletions (a deleted user leaves every team, a deleted location its kind).
  std::vector<Closure> WorkClosures;
  std::array<PlaceKind, kSlots> WorkKinds{};
  std::array<int, kSlots> WorkDesks{};
  struct WorkTeam {
    std::string name;
    std::array<bool, kSlots> members{};  // by working user index
  };
  std::vector<WorkTeam> WorkTeams;
  // Adds a team; false when the name is empty, too long, taken, or the list full.
  bool AddTeam(const std::string& name);
  // The calendar as WriteBack stores it: people by their new person keys,
  // places by their new names, entries of users and locations gone left out.
  OfficeCalendar ComposeCalendar() const;

  // ---- commit -------------------------------------------------------------------
  // Writes the lists, the counts, the timetable and the passwords into the office:
  // each remaining user gets its own password at its own index, entries above
  // the new user count become empty, the administrator's stays.
  void WriteBack(Office& m) const;

  // Cancel: puts back the office's password entries of the visit's original
  // users that a new user's first password overwrote during the visit.
  void RestoreOverwrittenPasswords(Office& m) const;

 private:
  // Where the password of a working user is found at Ok.
  struct PasswordSource {
    int16_t slot = -1;                // index in Office::Passwords, or -1
    std::optional<std::string> held;  // copy taken before that entry was overwritten
  };

  std::unique_ptr<TimeTableData> table_;
  std::array<PasswordSource, kSlots> passwords_{};
  // Entries 1..originalUserCount_ of the office's Passwords as they were before
  // the visit first overwrote them.
  std::array<std::optional<std::string>, kSlots> overwritten_{};
  int16_t originalUserCount_ = 0;
};

}  // namespace tavrin
