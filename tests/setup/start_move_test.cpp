// Moving the start date: the Monday suggestion, the move count, the move that
// keeps every record on its date, and the lost-records text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/calendar.h"
#include "model/office.h"
#include "model/session.h"
#include "setup/start_move.h"
#include "shell/startup.h"

namespace tavrin {
namespace {

int64_t D(int y, int m, int d) { return DaysFromCivil(y, m, d); }
int32_t D32(int y, int m, int d) { return static_cast<int32_t>(D(y, m, d)); }

const int32_t kMonday = D32(2024, 12, 16);

TEST(MondaySuggestion, Cases) {
  struct Case {
    int64_t picked, expected;
  };
  const Case cases[] = {
      {D(2024, 1, 10), D(2024, 1, 8)},   // Wednesday back to the Monday of its week
      {D(2024, 1, 14), D(2024, 1, 15)},  // Sunday on one day
      {D(2024, 1, 6), D(2024, 1, 1)},    // Saturday back five days, not on two
      {D(2024, 10, 1), D(2024, 10, 7)},  // Tuesday the 1st: that Monday is in September
      {D(2024, 8, 3), D(2024, 8, 5)},    // Saturday the 3rd: on to the Monday of the same month
      {D(2024, 12, 16), D(2024, 12, 16)},
      // A Sunday on the last day of its month goes on to the Monday after it.
      {D(2024, 3, 31), D(2024, 4, 1)},
      {D(2024, 6, 30), D(2024, 7, 1)},
      {D(2023, 12, 31), D(2024, 1, 1)},
      {D(2004, 2, 29), D(2004, 3, 1)},
  };
  for (const Case& c : cases) {
    const CivilDate p = CivilFromDays(c.picked);
    EXPECT_EQ(NearestMonday(c.picked), c.expected) << p.day << "/" << p.month << "/" << p.year;
    EXPECT_EQ(Weekday(NearestMonday(c.picked)), 2);
  }
}

struct MoveCase {
  const char* label;
  int32_t from, to;
  int n;
};

const MoveCase kMoves[] = {
    {"one week later", kMonday, kMonday + 7, 5},
    {"one week earlier", kMonday, kMonday - 7, 5},
    {"Monday to the Saturday before", kMonday, kMonday - 2, 0},
    {"Monday to the Sunday before", kMonday, kMonday - 1, 1},
    {"Monday to Tuesday", kMonday, kMonday + 1, 1},
    {"Friday to the Monday after", kMonday + 4, kMonday + 7, 1},
    {"onto day 999", kMonday, static_cast<int32_t>(WorkingDayDate(kMonday, 999)), 999},
    {"past day 999", kMonday, static_cast<int32_t>(WorkingDayDate(kMonday, 999)) + 1, 1000},
    {"ten years later", kMonday, kMonday + 3653, 1000},
    {"so early that its day 999 is before", kMonday, kMonday - 1500, 1000},
    {"ten years earlier", kMonday, kMonday - 3653, 1000},
};

TEST(StartMove, MoveCounts) {
  for (const MoveCase& c : kMoves) EXPECT_EQ(MoveCount(c.from, c.to), c.n) << c.label;
  EXPECT_EQ(MoveCount(kMonday, kMonday), 0);
}

// Each day of a row holds its own old index + 1; after the move every value
// must stand on the day with the same date, and every other day be empty.
TEST(StartMove, EveryKeptRecordKeepsItsDate) {
  auto table = std::make_unique<TimeTableData>();
  for (const MoveCase& c : kMoves) {
    SCOPED_TRACE(c.label);
    for (int d = 0; d < kDays; ++d) (*table)[3][d] = {static_cast<int16_t>(d + 1), static_cast<int16_t>(-d - 1)};
    const int n = MoveCount(c.from, c.to);
    MoveTimeTable(*table, n, c.to > c.from, 3);
    WorkingDayWalk walk(c.to);
    int kept = 0;
    for (int j = 0; j < kDays; ++j) {
      const int old = WorkingDayIndexOf(c.from, walk.Next());
      const int16_t want = old < 0 ? 0 : static_cast<int16_t>(old + 1);
      ASSERT_EQ((*table)[3][j][kAM], want) << "new day " << j;
      ASSERT_EQ((*table)[3][j][kPM], -want) << "new day " << j;
      if (old >= 0) ++kept;
    }
    EXPECT_EQ(kept, kDays - n);
    const LostDays lost = LostDaysOf(n, c.to > c.from);
    EXPECT_EQ(lost.count, n);
    EXPECT_EQ(lost.first, c.to > c.from ? 0 : kDays - n);
  }
}

TEST(StartMove, UserRowsMoveAndNothingOutsideTheRange) {
  auto table = std::make_unique<TimeTableData>();
  for (auto& row : *table)
    for (auto& day : row) day = {1, 1};
  MoveTimeTable(*table, 1000, true, kSlots - 1);
  for (const auto& row : *table)
    for (const auto& day : row) ASSERT_EQ(day[kAM] + day[kPM], 0);
  for (auto& row : *table)
    for (auto& day : row) day = {1, 1};
  MoveTimeTable(*table, 1000, false, kSlots - 1);
  for (const auto& row : *table)
    for (const auto& day : row) ASSERT_EQ(day[kAM] + day[kPM], 0);
  (*table)[0][999] = {4, 4};
  MoveTimeTable(*table, 5, false, 0);  // the administrator's row moves too
  EXPECT_EQ((*table)[0][999][kAM], 0);
  (*table)[0][0] = {4, 0};
  MoveTimeTable(*table, 5, false, 0);
  EXPECT_EQ((*table)[0][5][kAM], 4);
}

// Rows 0 to the user count move; the rows above it keep every value, for
// either direction and for a count out of range.
TEST(StartMove, RowsAboveTheUserCountStay) {
  const struct {
    int userCount;
    bool later;
    int lastMoved;
  } cases[] = {{3, true, 3},  {3, false, 3},           {0, true, 0}, {kSlots - 1, false, kSlots - 1},
               {-1, true, 0}, {500, false, kSlots - 1}};
  auto table = std::make_unique<TimeTableData>();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "user count " << c.userCount << (c.later ? " later" : " earlier"));
    for (int u = 0; u < kSlots; ++u)
      for (int d = 0; d < kDays; ++d) (*table)[u][d] = {static_cast<int16_t>(d + 1), static_cast<int16_t>(u)};
    MoveTimeTable(*table, 5, c.later, c.userCount);
    for (int u = 0; u < kSlots; ++u) {
      const bool moved = u <= c.lastMoved;
      const int16_t want = !moved ? 1 : c.later ? 6 : 0;  // day 0 after the move
      ASSERT_EQ((*table)[u][0][kAM], want) << "row " << u;
      ASSERT_EQ((*table)[u][999][kAM], !moved ? 1000 : c.later ? 0 : 995) << "row " << u;
    }
  }
}

class LostRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    users[1] = "Ann";
    users[2] = "Bob";
    users[3] = "Cy";
    locations[1] = "Office";
    locations[2] = "Home";
  }
  std::unique_ptr<TimeTableData> table = std::make_unique<TimeTableData>();
  std::array<std::string, kSlots> users{};
  std::array<std::string, kSlots> locations{};
};

TEST_F(LostRecordsTest, OneWeekLaterWithThreeUsers) {
  (*table)[1][0] = {1, 2};
  (*table)[1][4] = {0, 2};
  (*table)[2][2] = {2, 0};
  (*table)[3][5] = {1, 1};  // kept: not in the file
  const std::string text = BuildLostRecords(*table, users, 3, locations, kMonday, LostDaysOf(5, true));
  EXPECT_EQ(text,
            "User\t16/12/2024\t17/12/2024\t18/12/2024\t19/12/2024\t20/12/2024\t\r\n"
            "\tMonday\tTuesday\tWednesday\tThursday\tFriday\t\r\n"
            "\r\n"
            "Ann\tAM : Office PM : Home \t\t\t\tPM : Home \t\r\n"
            "\r\n"
            "Bob\t\t\tAM : Home \t\t\t\r\n"
            "\r\n"
            "Cy\t\t\t\t\t\t\r\n"
            "\r\n");
}

TEST_F(LostRecordsTest, OneWeekEarlierListsTheLastDaysUnderTheOldDates) {
  (*table)[2][999] = {2, 1};
  const std::string text = BuildLostRecords(*table, users, 2, locations, kMonday, LostDaysOf(5, false));
  const std::string first = ShortDate(WorkingDayDate(kMonday, 995));
  EXPECT_EQ(first, "09/10/2028");
  EXPECT_EQ(text,
            "User\t09/10/2028\t10/10/2028\t11/10/2028\t12/10/2028\t13/10/2028\t\r\n"
            "\tMonday\tTuesday\tWednesday\tThursday\tFriday\t\r\n"
            "\r\n"
            "Ann\t\t\t\t\t\t\r\n"
            "\r\n"
            "Bob\t\t\t\t\tAM : Home PM : Office \t\r\n"
            "\r\n");
}

TEST_F(LostRecordsTest, NoLostDaysGivesHeadingsAndOneLinePerUser) {
  EXPECT_EQ(BuildLostRecords(*table, users, 2, locations, kMonday, LostDaysOf(0, false)),
            "User\t\r\n\t\r\n\r\nAnn\t\r\n\r\nBob\t\r\n\r\n");
}

}  // namespace
}  // namespace tavrin
