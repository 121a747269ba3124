#include <gtest/gtest.h>

#include <QDate>

#include "platform/qt_date_field.h"

namespace tavrin {
namespace {

// The one table between the program's days and Qt's dates: day 0 is
// 1 January 2000, leap days count, and the two directions agree.
TEST(DayTableTest, DaysAndDatesAgree) {
  const struct {
    int64_t day;
    QDate date;
  } cases[] = {
      {0, QDate(2000, 1, 1)},    {59, QDate(2000, 2, 29)},    {366, QDate(2001, 1, 1)},    {-1, QDate(1999, 12, 31)},
      {9191, QDate(2025, 3, 1)}, {10286, QDate(2028, 2, 29)}, {-80353, QDate(1780, 1, 1)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToQDate(c.day), c.date) << c.day;
    EXPECT_EQ(FromQDate(c.date), c.day) << c.day;
  }
  EXPECT_EQ(FromQDate(QDate()), 0);  // no date counts as day 0, as QDate::daysTo has it
}

}  // namespace
}  // namespace tavrin
