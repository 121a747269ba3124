// The office: its users and passwords, its locations, the timetable of every
// user for 1000 working days, the start date and its own calendar (closures,
// teams, kinds of place). A plain value: it is copied
// and compared like any other, and every routine that reads or writes the data
// files is given the office it works on.
//
// Text in the office is bytes in the single-byte code page (Windows-1252).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "model/office_calendar.h"

namespace tavrin {

inline constexpr int kMaxIndex = 99;  // highest user or location index
inline constexpr int kSlots = 100;    // array size of users and locations
inline constexpr int kDays = 1000;    // working days of the timetable
inline constexpr int kAM = 0;
inline constexpr int kPM = 1;

// TimeTable[u][d][h]: location of user row u (0..99) on working day d (0..999),
// half h (0 = AM, 1 = PM); 0 means nothing recorded.
using TimeTableRow = std::array<std::array<int16_t, 2>, kDays>;
using TimeTableData = std::array<TimeTableRow, kSlots>;

struct Office {
  // Users and passwords. UserNames[0] is the administrator "!Admin".
  std::array<std::string, kSlots> UserNames{};
  std::array<std::string, kSlots> Passwords{};
  int16_t UserCount = 0;  // 0..99, highest used user index

  // Locations 1..LocationCount; index 0 is never used.
  std::array<std::string, kSlots> Locations{};
  int16_t LocationCount = 0;  // 0..99

  TimeTableData TimeTable{};  // 400 KB: keep an office on the heap
  int32_t StartDate = 0;      // date of day 0 as days after 1 January 2000
  // Office.Dat: closures, teams, kinds of place (nothing set when missing).
  OfficeCalendar Calendar;

  bool operator==(const Office&) const = default;
};

inline constexpr const char* kAdminName = "!Admin";

// The name of location k as lines, cells and exports show it: Locations(k)
// for 1..99, an empty name for anything else (0 is "no location").
const std::string& LocationName(const std::array<std::string, kSlots>& locations, int k);

}  // namespace tavrin
