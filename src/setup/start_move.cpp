#include "setup/start_move.h"

#include <algorithm>
#include <vector>

#include "base/calendar.h"

namespace tavrin {

int64_t NearestMonday(int64_t picked) {
  const int w = Weekday(picked);
  const CivilDate c = CivilFromDays(picked);
  int day = c.day - (w - 2);
  if (day <= 0) day += 7;
  // Only a Sunday on the last day of its month gets past the month's end; it
  // goes on to the Monday after it, in the next month.
  if (day > DaysInMonth(c.year, c.month)) return picked + 1;
  return DaysFromCivil(c.year, c.month, day);
}

int MoveCount(int32_t currentStart, int32_t newStart) {
  if (newStart == currentStart) return 0;
  // Dates of a walk only grow, so the count is the index of the first day that
  // is not before the limit.
  const bool later = newStart > currentStart;
  WorkingDayWalk walk(later ? currentStart : newStart);
  const int64_t limit = later ? newStart : currentStart;
  int n = 0;
  while (n < kDays && walk.Next() < limit) ++n;
  return n;
}

void MoveTimeTable(TimeTableData& table, int n, bool later, int userCount) {
  n = std::clamp(n, 0, kDays);
  if (n == 0) return;
  const int lastRow = std::clamp(userCount, 0, static_cast<int>(table.size()) - 1);
  for (int u = 0; u <= lastRow; ++u) {
    TimeTableRow& row = table[static_cast<size_t>(u)];
    if (later) {
      std::copy(row.begin() + n, row.end(), row.begin());
      std::fill(row.end() - n, row.end(), std::array<int16_t, 2>{0, 0});
    } else {
      std::copy_backward(row.begin(), row.end() - n, row.end());
      std::fill(row.begin(), row.begin() + n, std::array<int16_t, 2>{0, 0});
    }
  }
}

LostDays LostDaysOf(int n, bool later) {
  n = std::clamp(n, 0, kDays);
  return later ? LostDays{0, n} : LostDays{kDays - n, n};
}

std::string BuildLostRecords(const TimeTableData& table, const std::array<std::string, kSlots>& userNames,
                             int userCount, const std::array<std::string, kSlots>& locations, int32_t currentStart,
                             LostDays lost) {
  // The dates are walked from day 0, one day after another.
  std::vector<int64_t> dates;
  dates.reserve(static_cast<size_t>(lost.count));
  WorkingDayWalk walk(currentStart);
  for (int d = 0; d < lost.first + lost.count; ++d) {
    const int64_t date = walk.Next();
    if (d >= lost.first) dates.push_back(date);
  }

  std::string out = "User\t";
  for (int64_t date : dates) out += ShortDate(date) + "\t";
  out += "\r\n\t";
  for (int64_t date : dates) out += std::string(WeekdayName(date)) + "\t";
  out += "\r\n\r\n";

  for (int u = 1; u <= userCount; ++u) {
    out += userNames[u];
    out += '\t';
    const TimeTableRow& row = table[u];
    for (int d = lost.first; d < lost.first + lost.count; ++d) {
      const int am = row[d][kAM];
      const int pm = row[d][kPM];
      if (am != 0) out += "AM : " + LocationName(locations, am) + " ";
      if (pm != 0) out += "PM : " + LocationName(locations, pm) + " ";
      out += '\t';
    }
    out += "\r\n\r\n";
  }
  return out;
}

}  // namespace tavrin
