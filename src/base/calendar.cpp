/*
 * Converts between day counts since 1 January 2000 and civil dates with Gregorian era arithmetic
 * (400-year eras of 146097 days, with years counted from 1 March). The working-day calendar and
 * the fixed text forms are built on top of this. WorkingDayWalk carries the Saturday skips, so
 * WorkingDayDate and WorkingDayIndexOf step forward one day at a time. The parsers check the digit
 * counts and the day and month ranges before converting.
 */
#include "base/calendar.h"

#include <cstdio>

namespace tavrin {
namespace {
// With this shift, DaysFromCivil(2000, 1, 1) is 0: the era sum there is 4*146097 + 146037 =
// 730425, which equals 719468 + 10957.
constexpr int64_t kEpochShift = 719468 + 10957;  // days from 0000-03-01 to 2000-01-01

// Rounds toward minus infinity, unlike /, so dates before year 0 fall in the right era;
// FloorDiv(-1, 400) is -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
}  // namespace

int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years run from 1 March, so the leap day is the last day of the year, and January and February
  // count in the year before.
  y -= m <= 2;
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  // Day of the year counted from 1 March: 1 March (m=3) gives (153*0+2)/5 = 0, and 1 January (m=1)
  // gives (153*10+2)/5 = 306.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - kEpochShift;
}

CivilDate CivilFromDays(int64_t z) {
  z += kEpochShift;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  CivilDate c;
  c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February were counted in the year before, so one is added back.
  c.year = yoe + era * 400 + (c.month <= 2);
  return c;
}

int DaysInMonth(int64_t year, int month) {
  static constexpr int kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
  }
  // Callers pass a month of 1..12; ParseDayMonthYear checks this before it calls.
  return kDaysIn[month - 1];
}

int Weekday(int64_t days) {
  // 1 January 2000 (day 0) was a Saturday (7).
  int64_t r = (days + 6) % 7;
  // C++ % keeps the sign of the dividend, so for day -7 it gives -1, which becomes 6 and then 7
  // (Saturday).
  if (r < 0) r += 7;
  return static_cast<int>(r) + 1;
}

std::string_view WeekdayName(int64_t date) { return kWeekdayNames[static_cast<size_t>(Weekday(date) - 1)]; }

std::string_view WeekdayAbbrev(int64_t date) { return WeekdayName(date).substr(0, 3); }

// A Saturday candidate moves 2 days on to Monday, and the skip carries into every later index; for
// a Thursday start, index 2 is start+4 (Monday) and index 3 is start+5.
int64_t WorkingDayWalk::Next() {
  int64_t candidate = start_ + next_ + skip_;
  if (Weekday(candidate) == 7) {
    skip_ += 2;
    candidate += 2;
  }
  ++next_;
  return candidate;
}

int64_t WorkingDayDate(int32_t startDate, int d) {
  // The walk adds 2 at each Saturday met; with the weekday of the start known
  // this has a closed form, but the walk is the rule and is cheap enough.
  WorkingDayWalk walk(startDate);
  int64_t date = 0;
  // Steps d+1 times, so every Saturday before day d has added its skip.
  for (int e = 0; e <= d; ++e) date = walk.Next();
  return date;
}

int WorkingDayIndexOf(int32_t startDate, int64_t date) {
  // The walk only moves forward from the start, so an earlier date can never be met.
  if (date < startDate) return -1;
  WorkingDayWalk walk(startDate);
  for (int e = 0; e < kWorkingDays; ++e) {
    const int64_t day = walk.Next();
    if (day == date) return e;
    // Dates from the walk only increase, so passing `date` means it was a skipped Saturday or a
    // Sunday after the start.
    if (day > date) return -1;
  }
  return -1;
}

std::string ShortDate(int64_t days) {
  const CivilDate c = CivilFromDays(days);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04lld", c.day, c.month, static_cast<long long>(c.year));
  return buf;
}

std::string GeneralDateTime(const DateTime& t) {
  std::string s = ShortDate(t.day);
  if (t.seconds == 0) return s;
  char buf[40];
  // For example, seconds 3725 gives " 01:02:05".
  std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", t.seconds / 3600, t.seconds / 60 % 60, t.seconds % 60);
  return s + buf;
}

std::string FileStamp(const DateTime& t) {
  const CivilDate c = CivilFromDays(t.day);
  char buf[64];
  // Always includes the time, even at midnight, unlike GeneralDateTime.
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04lld %02d-%02d-%02d", c.day, c.month, static_cast<long long>(c.year),
                t.seconds / 3600, t.seconds / 60 % 60, t.seconds % 60);
  return buf;
}

std::optional<int64_t> ParseDayMonthYear(std::string_view text) {
  int parts[3] = {0, 0, 0};
  size_t digits[3] = {0, 0, 0};
  int part = 0;
  for (char c : text) {
    if (c == '/') {
      // A third '/' rejects the text, which keeps part within 0..2 for the arrays.
      if (++part > 2) return std::nullopt;
    } else if (c >= '0' && c <= '9' && digits[part] < 4) {
      ++digits[part];
      parts[part] = parts[part] * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  // Needs exactly two slashes, one or two digits of day and month, and four of year: "1/2/2024"
  // passes and "01/02/24" fails.
  if (part != 2 || digits[0] < 1 || digits[0] > 2 || digits[1] < 1 || digits[1] > 2 || digits[2] != 4)
    return std::nullopt;
  // The month is checked before DaysInMonth is called, so its table only sees 1..12; "29/02/2023"
  // is refused and "29/02/2024" is accepted.
  if (parts[1] < 1 || parts[1] > 12 || parts[0] < 1 || parts[0] > DaysInMonth(parts[2], parts[1])) return std::nullopt;
  return DaysFromCivil(parts[2], parts[1], parts[0]);
}

std::optional<int64_t> ParseTypedDate(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const auto date = ParseDayMonthYear(text);
  // Refuses dates before 1 January 1900, although ParseDayMonthYear accepts any four-digit year,
  // 0000 included.
  if (!date || *date < DaysFromCivil(1900, 1, 1)) return std::nullopt;
  return date;
}

}  // namespace tavrin
