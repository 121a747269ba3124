#include <gtest/gtest.h>

#include "base/calendar.h"
#include "model/office.h"
#include "model/session.h"

namespace tavrin {
namespace {

int64_t D(int y, int m, int d) { return DaysFromCivil(y, m, d); }

TEST(Calendar, DaysAndDatesAgree) {
  EXPECT_EQ(D(2000, 1, 1), 0);
  EXPECT_EQ(D(2000, 1, 2), 1);
  EXPECT_EQ(D(1999, 12, 31), -1);
  EXPECT_EQ(D(2024, 12, 16), 9116);
  for (int64_t n = -800000; n <= 800000; n += 997) {
    const CivilDate c = CivilFromDays(n);
    EXPECT_EQ(D(static_cast<int>(c.year), c.month, c.day), n);
  }
  EXPECT_EQ(Weekday(0), 7);                // Saturday
  EXPECT_EQ(Weekday(1), 1);                // Sunday
  EXPECT_EQ(Weekday(D(2026, 12, 16)), 4);  // a Wednesday
  EXPECT_EQ(Weekday(-1), 6);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2023, 12), 31);
}

struct WorkingDayCase {
  int32_t start;
  int index;
  int year, month, day;
};

TEST(Calendar, WorkingDayDateCases) {
  const WorkingDayCase cases[] = {
      {0, 0, 2000, 1, 3}, {0, 5, 2000, 1, 10}, {0, 999, 2003, 10, 31},  // Saturday start
      {1, 0, 2000, 1, 2}, {1, 1, 2000, 1, 3},                           // Sunday start
      {3, 3, 2000, 1, 7}, {3, 4, 2000, 1, 10},                          // Tuesday start
      {2, 4, 2000, 1, 7}, {2, 5, 2000, 1, 10},                          // Monday start
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WorkingDayDate(c.start, c.index), D(c.year, c.month, c.day)) << "start " << c.start << " day " << c.index;
  }
}

TEST(Calendar, MondayStartFollowsTheClosedForm) {
  const int32_t monday = static_cast<int32_t>(D(2024, 12, 16));
  for (int d = 0; d < kDays; d += 37) EXPECT_EQ(WorkingDayDate(monday, d), monday + d + 2 * (d / 5));
}

TEST(Calendar, WalkAgreesWithTheRuleForAYearOfStartDates) {
  // The rule stated the other way round: day 0 is the start date, moved on to
  // the Monday if it is a Saturday; each later day is the day before plus one,
  // moved on to the Monday if that is a Saturday.
  for (int32_t start = 9000; start < 9000 + 366; ++start) {
    WorkingDayWalk walk(start);
    int64_t expected = Weekday(start) == 7 ? start + 2 : start;
    for (int d = 0; d < kDays; ++d) {
      if (d > 0) {
        ++expected;
        if (Weekday(expected) == 7) expected += 2;
      }
      const int64_t date = walk.Next();
      ASSERT_EQ(date, expected) << "start " << start << " day " << d;
      if (d % 97 == 0 || d == kDays - 1) {
        ASSERT_EQ(WorkingDayDate(start, d), expected) << "start " << start << " day " << d;
        ASSERT_EQ(WorkingDayIndexOf(start, date), d);
      }
    }
  }
}

TEST(Calendar, IndexOfADateThatIsNoWorkingDay) {
  const int32_t monday = static_cast<int32_t>(D(2024, 12, 16));
  EXPECT_EQ(WorkingDayIndexOf(monday, monday - 1), -1);
  EXPECT_EQ(WorkingDayIndexOf(monday, monday + 5), -1);  // Saturday
  EXPECT_EQ(WorkingDayIndexOf(monday, monday + 6), -1);  // Sunday
  EXPECT_EQ(WorkingDayIndexOf(monday, WorkingDayDate(monday, 999) + 3), -1);
  EXPECT_EQ(WorkingDayIndexOf(1, 1), 0);  // a Sunday start holds its Sunday
}

TEST(Calendar, TextForms) {
  EXPECT_EQ(ShortDate(D(2003, 10, 31)), "31/10/2003");
  EXPECT_EQ(ShortDate(D(2000, 1, 3)), "03/01/2000");
  EXPECT_EQ(GeneralDateTime({static_cast<int32_t>(D(2003, 12, 15)), 14 * 3600 + 5 * 60 + 9}), "15/12/2003 14:05:09");
  EXPECT_EQ(GeneralDateTime({static_cast<int32_t>(D(2003, 12, 15)), 0}), "15/12/2003");
  EXPECT_EQ(GeneralDateTime({static_cast<int32_t>(D(2003, 12, 15)), 1}), "15/12/2003 00:00:01");
  EXPECT_EQ(FileStamp({static_cast<int32_t>(D(2024, 12, 16)), 14 * 3600 + 5 * 60 + 9}), "16-12-2024 14-05-09");
  EXPECT_EQ(FileStamp({static_cast<int32_t>(D(2004, 1, 5)), 14 * 3600 + 30 * 60}), "05-01-2004 14-30-00");
}

// Dates typed day first: exactly "d/m/yyyy" to "dd/mm/yyyy"; a typed one may
// have spaces around it and is never before 1900.
TEST(Calendar, DatesReadDayFirst) {
  const struct {
    const char* text;
    int64_t exact;  // ParseDayMonthYear; -1: refused
    int64_t typed;  // ParseTypedDate
  } cases[] = {
      {"1/2/2025", D(2025, 2, 1), D(2025, 2, 1)},
      {"29/02/2024", D(2024, 2, 29), D(2024, 2, 29)},
      {" 3/04/2025 ", -1, D(2025, 4, 3)},
      {"31/12/1899", D(1899, 12, 31), -1},
      {"29/02/2025", -1, -1},
      {"00/01/2025", -1, -1},
      {"12/13/2025", -1, -1},
      {"1/1/25", -1, -1},
      {"001/01/2025", -1, -1},
      {"1/1/20255", -1, -1},
      {"1/1/2025/", -1, -1},
      {"", -1, -1},
  };
  for (const auto& c : cases) {
    const auto exact = ParseDayMonthYear(c.text);
    EXPECT_EQ(exact ? *exact : -1, c.exact) << c.text;
    const auto typed = ParseTypedDate(c.text);
    EXPECT_EQ(typed ? *typed : -1, c.typed) << c.text;
  }
}

// The one table of weekday names, Sunday first (2 January 2000 was a Sunday),
// and the three-letter forms of the lines, grid and holder line.
TEST(Calendar, WeekdayNames) {
  EXPECT_EQ(WeekdayName(1), "Sunday");
  EXPECT_EQ(WeekdayName(7), "Saturday");
  EXPECT_EQ(WeekdayAbbrev(4), "Wed");
  EXPECT_EQ(WeekdayAbbrev(7), "Sat");
  EXPECT_EQ(kWeekdayNames.size(), 7u);
}

}  // namespace
}  // namespace tavrin
