// Moving the start date of the timetable: the Monday suggestion for a picked
// date, how many working days the rows move, the move itself, and the text of
// the lost-records file.
#pragma once

#include <cstdint>
#include <string>

#include "model/office.h"

namespace tavrin {

// The Monday offered for a picked date (days after 1 January 2000): a Sunday
// moves on one day; a Tuesday to Saturday goes back to the Monday of its week,
// unless that Monday lies in the month before, when it goes on to the next
// Monday instead. Only the day of the month changes, except for a Sunday that
// is the last day of its month: that one moves to the Monday after it, the
// first day of the next month.
int64_t NearestMonday(int64_t picked);

// The number of working days (0..1000) the rows move for a new start date:
// for a later date, the days of the current calendar that fall before it; for
// an earlier date, the days of the new calendar that fall before the current
// start date. 0 when the dates are equal.
int MoveCount(int32_t currentStart, int32_t newStart);

// Moves rows 0 (the administrator) to userCount of the table by n working days
// (0..1000): towards day 0 for a later start date (days 0..n-1 drop out, the
// last n days empty), away from it for an earlier one (the last n days drop
// out, days 0..n-1 empty). Rows above userCount keep their values.
void MoveTimeTable(TimeTableData& table, int n, bool later, int userCount);

// The days that a move drops: first and count of day indexes.
struct LostDays {
  int first = 0;
  int count = 0;
};
LostDays LostDaysOf(int n, bool later);

// The lost-records file: dates (under currentStart) and weekday names of the
// lost days, then one line per user 1..userCount with its AM and PM locations
// on those days, each user line followed by an empty line.
std::string BuildLostRecords(const TimeTableData& table, const std::array<std::string, kSlots>& userNames,
                             int userCount, const std::array<std::string, kSlots>& locations, int32_t currentStart,
                             LostDays lost);

}  // namespace tavrin
