// The one in-memory model of the program: users and passwords, locations, the
// timetable of every user for 1000 working days, the start date, the calendar
// names and the state of the run. Windows read and change it directly; the
// file routines load it from the data files and rewrite whole files from it.
//
// Text in the model is bytes in the single-byte code page (Windows-1252).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tavrin {

inline constexpr int kMaxIndex = 99;      // highest user or location index
inline constexpr int kSlots = 100;        // array size of users and locations
inline constexpr int kDays = 1000;        // working days of the timetable
inline constexpr int kAM = 0;
inline constexpr int kPM = 1;

// TimeTable[u][d][h]: location of user row u (0..99) on working day d (0..999),
// half h (0 = AM, 1 = PM); 0 means nothing recorded.
using TimeTableRow = std::array<std::array<int16_t, 2>, kDays>;
using TimeTableData = std::array<TimeTableRow, kSlots>;

struct Model {
  // Users and passwords. UserNames[0] is the administrator "!Admin".
  std::array<std::string, kSlots> UserNames{};
  std::array<std::string, kSlots> Passwords{};
  int16_t UserCount = 0;  // 0..99, highest used user index

  // Locations 1..LocationCount; index 0 is never used.
  std::array<std::string, kSlots> Locations{};
  int16_t LocationCount = 0;  // 0..99

  TimeTableData TimeTable{};
  int32_t StartDate = 0;  // date of day 0 as days after 1 January 2000

  // Calendar names, indexed 1..7 with Sunday = 1; index 0 unused.
  std::array<std::string, 8> DayNames{};
  std::array<std::string, 8> DayAbbrevs{};
  std::string TabChar;

  // State of the run. Flags hold -1 for true, except IsAdmin which holds 1.
  int16_t HaveLock = 0;
  int16_t SessionId = 0;  // 0..9998
  int16_t CurrentUser = 0;
  int16_t IsAdmin = 0;
  int16_t TargetUser = 0;
  int16_t NewUserMode = 0;
  // The name of the user just added in Setup (not yet in UserNames), for the
  // password window that takes the first password.
  std::string NewUserName;
  // Data files read (or partly read) from the folder in this run, one bit per
  // DataFile: only those have data worth a recovery copy.
  uint8_t LoadedFiles = 0;
  // What each data file was (SetMemberIdentity, in kSaveAllOrder) when this
  // run last read or wrote it; empty while unknown. A save of the whole set
  // records it beside its note, and commits nothing once a file has changed.
  std::array<std::string, 5> SetBase{};
  // -1 while this desk only looks at the data without the lock: the model then
  // holds a copy of the files read as they are, which is never written back.
  int16_t ViewOnly = 0;
};

// The flags read by name. HaveLock, NewUserMode and ViewOnly hold -1 for true,
// IsAdmin holds 1; 0 is false for all four.
inline bool HoldsLock(const Model& m) { return m.HaveLock == -1; }
inline bool IsAdminSession(const Model& m) { return m.IsAdmin == 1; }
inline bool InNewUserMode(const Model& m) { return m.NewUserMode == -1; }
inline bool IsViewOnly(const Model& m) { return m.ViewOnly == -1; }

// The single instance. Tests reset it with ResetModel().
Model& M();
void ResetModel();

inline constexpr const char* kAdminName = "!Admin";

// The name of location k as lines, cells and exports show it: Locations(k)
// for 1..99, an empty name for anything else (0 is "no location").
const std::string& LocationName(const std::array<std::string, kSlots>& locations, int k);

}  // namespace tavrin
