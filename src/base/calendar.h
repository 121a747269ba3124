// Dates as the program counts them: a date is a number of days after
// 1 January 2000 (a Saturday). The working-day calendar gives the date of each
// of the 1000 timetable days for a start date. Text forms are day-first and
// fixed, whatever the machine's locale.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin {

// The timetable's working days, 0..999.
inline constexpr int kWorkingDays = 1000;

// A moment as the clock gives it: the date (days after 1 January 2000) and
// the seconds since midnight.
struct DateTime {
  int32_t day = 0;
  int32_t seconds = 0;
};

struct CivilDate {
  int64_t year = 2000;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
};

// Days after 1 January 2000 of a date, and back.
int64_t DaysFromCivil(int64_t year, int month, int day);
CivilDate CivilFromDays(int64_t days);
int DaysInMonth(int64_t year, int month);

// Day of the week with Sunday = 1 .. Saturday = 7.
int Weekday(int64_t days);

// The names of the days of the week, Sunday first: kWeekdayNames[Weekday - 1].
inline constexpr std::array<std::string_view, 7> kWeekdayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                                  "Thursday", "Friday", "Saturday"};
// "Sunday" .. "Saturday", the day of the week of `date`.
std::string_view WeekdayName(int64_t date);
// "Sun" .. "Sat": the first three letters of the name.
std::string_view WeekdayAbbrev(int64_t date);

// The working-day calendar: the date of day index d (0..999) for a start date.
// Only Saturdays are skipped (to the Monday); a Sunday can only be day 0.
int64_t WorkingDayDate(int32_t startDate, int d);

// Walks the working days 0, 1, 2, ... in order, carrying the skip count, so a
// list of many days costs one step per day.
class WorkingDayWalk {
 public:
  explicit WorkingDayWalk(int32_t startDate) : start_(startDate) {}
  // The date of the next day index (0 on the first call).
  int64_t Next();
  int index() const { return next_; }  // index that the next call returns

 private:
  int64_t start_;
  int64_t skip_ = 0;
  int next_ = 0;
};

// The working day whose date is `date`, or -1 when none of the 1000 is.
int WorkingDayIndexOf(int32_t startDate, int64_t date);

// "dd/mm/yyyy"
std::string ShortDate(int64_t days);
// "d/m/yyyy" to "dd/mm/yyyy" exactly (one or two digits of day and month,
// four of the year), or nullopt when it is no date of the calendar.
std::optional<int64_t> ParseDayMonthYear(std::string_view text);
// A date typed day first, "d/m/yyyy" to "dd/mm/yyyy" (spaces around it
// ignored), or nullopt when it is no date of the calendar.
std::optional<int64_t> ParseTypedDate(std::string_view text);
// The session log's date and time: "dd/mm/yyyy hh:nn:ss", the date alone at
// exactly midnight.
std::string GeneralDateTime(const DateTime& t);
// "dd-mm-yyyy hh-nn-ss", used inside file names.
std::string FileStamp(const DateTime& t);

}  // namespace tavrin
