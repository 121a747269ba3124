// Entering many days at once in the editor's working copy: a choice for
// several selected days, a fill over a date range, a week copied onward and
// the line of today.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "editor/day_lines.h"
#include "model/office.h"
#include "model/session.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

using test::TavrinTest;

int32_t Date(int y, int m, int d) { return static_cast<int32_t>(DaysFromCivil(y, m, d)); }

constexpr int32_t kMonday = 9116;    // 16/12/2024
constexpr int32_t kThursday = 9133;  // 02/01/2025
constexpr int32_t kSunday = 1;       // 02/01/2000

// Weekday masks by Weekday(): Sunday = 1 .. Saturday = 7.
constexpr std::array<bool, 8> kMonToFri{false, false, true, true, true, true, true, false};
constexpr std::array<bool, 8> kFridays{false, false, false, false, false, false, true, false};
constexpr std::array<bool, 8> kEveryDay{false, true, true, true, true, true, true, true};

std::vector<int> Range(int from, int to) {
  std::vector<int> days;
  for (int d = from; d <= to; ++d) days.push_back(d);
  return days;
}

class BulkEditTest : public TavrinTest {
 protected:
  void SetUp() override {
    TavrinTest::SetUp();
    ASSERT_EQ(kMonday, Date(2024, 12, 16));
    ASSERT_EQ(kThursday, Date(2025, 1, 2));
    office().Locations[1] = "Office";
    office().Locations[2] = "Home";
    office().Locations[3] = "Lab";
    office().LocationCount = 3;
  }
  TimetableEdit Load(int32_t start) {
    office().StartDate = start;
    TimetableEdit e;
    e.Load(office(), 1);
    return e;
  }
  static int At(const TimetableEdit& e, int location) { return e.Positions().PositionOf(location); }
  static int Am(const TimetableEdit& e, int d) { return e.DayEntries()[static_cast<size_t>(d)][kAM]; }
  static int Pm(const TimetableEdit& e, int d) { return e.DayEntries()[static_cast<size_t>(d)][kPM]; }
};

TEST_F(BulkEditTest, SeveralSelectedDaysShowWhatTheyShareAndTakeAChoiceAtOnce) {
  office().TimeTable[1][1] = {1, 2};
  office().TimeTable[1][2] = {1, 0};
  office().TimeTable[1][3] = {1, 9};  // 9 has no drop-down entry: shown as the special entry
  TimetableEdit e = Load(kMonday);

  // Day 0 was changed in the drop-downs only; extending the selection leaves
  // it, which stores the change as moving to another day does.
  TimetableEdit::Selection s = e.SelectDays({0, 1, 2}, At(e, 3), 0);
  EXPECT_EQ(s.rebuiltLine, 0);
  EXPECT_EQ(Am(e, 0), 3);
  EXPECT_EQ(e.LastDay(), -1);
  EXPECT_EQ(s.amPosition, -1) << "Lab, Office, Office disagree";
  EXPECT_EQ(s.pmPosition, -1);

  s = e.SelectDays({3, 2, 1, 2}, -1, -1);
  EXPECT_EQ(e.Selected(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(s.rebuiltLine, -1) << "several days left: nothing stored";
  EXPECT_EQ(s.amPosition, At(e, 1)) << "all three are at the Office in the morning";
  EXPECT_EQ(s.pmPosition, -1);

  EXPECT_TRUE(e.SetSelectedHalf(kPM, -1).empty()) << "a blank choice sets nothing";
  EXPECT_EQ(e.SetSelectedHalf(kAM, At(e, 1)), std::vector<int>{}) << "they hold it already";
  EXPECT_EQ(e.SetSelectedHalf(kPM, 0), (std::vector<int>{1, 3}));
  EXPECT_EQ(e.Lines()[1].substr(15), " : AM Office");
  EXPECT_EQ(e.Lines()[3].substr(15), " : AM Office");
  EXPECT_EQ(e.SetSelectedHalf(kAM, At(e, 2)), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(e.Lines()[2].substr(15), " : AM Home");

  e.StoreShownDay(At(e, 3), At(e, 3));  // Ok with several days: nothing more to store
  EXPECT_EQ(Am(e, 2), 2);

  // Back to one day: that day shows, and a choice changes its line at once.
  s = e.SelectDays({2}, -1, -1);
  EXPECT_EQ(e.LastDay(), 2);
  EXPECT_EQ(s.amPosition, At(e, 2));
  EXPECT_EQ(s.pmPosition, 0);
  EXPECT_EQ(e.SetSelectedHalf(kPM, At(e, 3)), std::vector<int>{2});
  EXPECT_EQ(e.Lines()[2].substr(15), " : AM Home : PM Lab");
  EXPECT_TRUE(e.SelectDays({2}, At(e, 2), At(e, 3)).ignored);

  e.WriteBack(office());
  EXPECT_EQ(office().TimeTable[1][0], (std::array<int16_t, 2>{3, 0}));
  EXPECT_EQ(office().TimeTable[1][2], (std::array<int16_t, 2>{2, 3}));
  EXPECT_EQ(office().TimeTable[1][4], (std::array<int16_t, 2>{0, 0}));
}

TEST_F(BulkEditTest, FillSetsTheTickedWeekdaysOfTheRange) {
  struct Case {
    const char* what;
    int32_t start;
    int from, to;
    std::array<bool, 8> weekdays;
    int am, pm;  // locations
    std::vector<int> days;
    std::string tail;  // of every filled line
  };
  const Case cases[] = {
      {"Fridays over three weeks", kMonday, 0, 14, kFridays, 2, 0, {4, 9, 14}, " : AM Home"},
      {"a range across a weekend", kThursday, 0, 3, kMonToFri, 1, 3, {0, 1, 2, 3}, " : AM Office : PM Lab"},
      {"the Sunday of day 0 is no Monday to Friday", kSunday, 0, 3, kMonToFri, 3, 3, {1, 2, 3}, " : AM Lab : PM Lab"},
      {"Sunday ticked as well", kSunday, 0, 1, kEveryDay, 3, 0, {0, 1}, " : AM Lab"},
      {"the range runs past both ends", kMonday, -20, 5000, kMonToFri, 1, 2, Range(0, 999), " : AM Office : PM Home"},
      {"the last day alone", kMonday, 999, 999, kFridays, 0, 1, {999}, " : PM Office"},
      {"from after to", kMonday, 8, 3, kMonToFri, 1, 1, {}, ""},
      {"no weekday ticked", kMonday, 0, 9, {}, 1, 1, {}, ""},
  };
  for (const auto& c : cases) {
    TimetableEdit e = Load(c.start);
    const TimetableEdit::BulkChange r = e.Fill(c.from, c.to, c.weekdays, At(e, c.am), At(e, c.pm));
    EXPECT_EQ(r.days, c.days) << c.what;
    EXPECT_EQ(r.changed, c.days) << c.what << ": every filled day was empty";
    for (int d : c.days) {
      EXPECT_EQ(Am(e, d), c.am) << c.what << ", day " << d;
      EXPECT_EQ(Pm(e, d), c.pm) << c.what << ", day " << d << " (0: as AM)";
      EXPECT_EQ(e.Lines()[static_cast<size_t>(d)].substr(15), c.tail) << c.what << ", day " << d;
    }
    int filled = 0;
    for (int d = 0; d < kDays; ++d) filled += Am(e, d) != 0 || Pm(e, d) != 0;
    EXPECT_EQ(filled, static_cast<int>(c.tail.empty() ? 0 : c.days.size())) << c.what << ": nothing else changed";
  }
}

TEST_F(BulkEditTest, AFillThatChangesNothingRebuildsNoLine) {
  for (int d = 0; d < 10; ++d) office().TimeTable[1][d] = {2, 0};
  office().TimeTable[1][7] = {2, 1};
  TimetableEdit e = Load(kMonday);
  const std::vector<std::string> before = e.Lines();

  const TimetableEdit::BulkChange same = e.Fill(0, 6, kMonToFri, At(e, 2), 0);
  EXPECT_EQ(same.days, Range(0, 6));
  EXPECT_TRUE(same.changed.empty());
  EXPECT_EQ(e.Lines(), before);

  // Only the day that differed changes, also when the fill is "as AM".
  const TimetableEdit::BulkChange one = e.Fill(0, 9, kMonToFri, At(e, 2), 0);
  EXPECT_EQ(one.changed, std::vector<int>{7});
  EXPECT_EQ(e.Lines()[7].substr(15), " : AM Home");
}

TEST_F(BulkEditTest, CopyWeekRepeatsTheWeekOnwardUpToTheDate) {
  struct Case {
    const char* what;
    int32_t start;
    int day;                   // a day of the week copied
    int untilDay;              // the date given: that day's date, plus
    int plusDays;              // this many calendar days
    std::vector<int> sources;  // by target, in order: the day copied onto it
    std::vector<int> targets;
  };
  const Case cases[] = {
      {"two whole weeks", kMonday, 2, 14, 0, {0, 1, 2, 3, 4, 0, 1, 2, 3, 4}, Range(5, 14)},
      {"the date on a Wednesday: a partial last week", kMonday, 4, 12, 0, {0, 1, 2, 3, 4, 0, 1, 2}, Range(5, 12)},
      {"the date on a Saturday counts the whole week", kMonday, 0, 9, 1, {0, 1, 2, 3, 4}, Range(5, 9)},
      {"the date before the next week", kMonday, 1, 4, 2, {}, {}},
      // With a Thursday start, day 999 is a Wednesday: the last week is cut by
      // the end of the range, whatever date is given.
      {"a partial last week at the end", kThursday, 994, 999, 40, {992, 993, 994}, {997, 998, 999}},
      // The first week has only Thursday and Friday: the other weekdays of
      // the following weeks stay as they are.
      {"a partial first week", kThursday, 1, 11, 0, {0, 1, 0, 1}, {5, 6, 10, 11}},
      {"a Sunday belongs to the week after it", kSunday, 0, 10, 0, {1, 2, 3, 4, 5}, Range(6, 10)},
  };
  for (const auto& c : cases) {
    office().TimeTable[1] = TimeTableRow{};
    for (int d = 0; d < kDays; ++d) office().TimeTable[1][d] = {static_cast<int16_t>(1 + d % 3), 0};
    for (int s : c.sources) office().TimeTable[1][s][kPM] = static_cast<int16_t>(1 + (s + 1) % 3);
    TimetableEdit e = Load(c.start);
    const TimeTableRow before = e.DayEntries();
    const TimetableEdit::BulkChange r = e.CopyWeek(c.day, e.DateOf(c.untilDay) + c.plusDays);
    EXPECT_EQ(r.days, c.targets) << c.what;
    for (size_t i = 0; i < c.targets.size(); ++i) {
      EXPECT_EQ(e.DayEntries()[c.targets[i]], before[c.sources[i]]) << c.what << ", day " << c.targets[i];
      EXPECT_EQ(Weekday(e.DateOf(c.targets[i])), Weekday(e.DateOf(c.sources[i]))) << c.what;
    }
    for (int d = 0; d < kDays; ++d) {
      if (std::find(c.targets.begin(), c.targets.end(), d) == c.targets.end()) {
        EXPECT_EQ(e.DayEntries()[d], before[d]) << c.what << ": day " << d << " is no target";
      }
    }
    for (int d : r.changed) {
      std::string line = e.Lines()[static_cast<size_t>(d)].substr(0, 15);
      AppendLocationParts(line, Am(e, d), Pm(e, d), office().Locations);
      EXPECT_EQ(e.Lines()[static_cast<size_t>(d)], line) << c.what;
    }
  }
}

TEST_F(BulkEditTest, TodayIsTheLineOfTodayOrOfTheNextWorkingDay) {
  const TimetableEdit e = Load(kMonday);
  const struct {
    int64_t today;
    int line;
  } cases[] = {
      {kMonday - 30, 0},         // before the first day
      {kMonday, 0},              // a Monday
      {kMonday + 3, 3},          // Thursday
      {kMonday + 5, 5},          // Saturday: the Monday after
      {kMonday + 6, 5},          // Sunday
      {e.DateOf(999), 999},      // the last day
      {e.DateOf(999) + 1, 999},  // after the range: the last day
      {e.DateOf(999) + 400, 999},
  };
  for (const auto& c : cases) EXPECT_EQ(e.TodayLine(c.today), c.line) << ShortDate(c.today);
  EXPECT_EQ(e.DayOnOrBefore(kMonday + 5), 4);
  EXPECT_EQ(e.DayOnOrBefore(kMonday - 1), -1);
  EXPECT_EQ(e.DayOnOrAfter(e.DateOf(999) + 1), kDays);
}

// Days the office is closed keep their values, say so in their lines, take
// no choice, and are passed by when filling and copying weeks.
TEST_F(BulkEditTest, ClosedDaysKeepTheirValuesAndArePassedByByFillAndCopyWeek) {
  office().TimeTable[1][7] = {2, 3};  // Wednesday 25/12/2024, recorded before it was closed
  ASSERT_TRUE(SetClosure(office().Calendar, Date(2024, 12, 25), "Christmas Day"));
  ASSERT_TRUE(SetClosure(office().Calendar, Date(2024, 12, 26), "Boxing Day"));
  ASSERT_TRUE(SetClosure(office().Calendar, Date(2025, 1, 1), "New Year's Day"));
  TimetableEdit e = Load(kMonday);
  ASSERT_EQ(e.DateOf(7), Date(2024, 12, 25));
  EXPECT_TRUE(e.IsClosed(7));
  EXPECT_FALSE(e.IsClosed(6));
  EXPECT_EQ(e.Lines()[7], "Wed\t 25/12/2024 : Closed: Christmas Day");

  // Selected alone, a closed day shows no choice and takes none.
  const auto shown = e.SelectDay(7, 0, 0);
  EXPECT_EQ(shown.amPosition, -1);
  EXPECT_EQ(shown.pmPosition, -1);
  EXPECT_TRUE(e.SetSelectedHalf(kAM, At(e, 1)).empty());
  e.StoreShownDay(At(e, 1), At(e, 1));
  EXPECT_EQ(Am(e, 7), 2);
  EXPECT_EQ(Pm(e, 7), 3);

  struct Case {
    const char* what;
    std::function<TimetableEdit::BulkChange(TimetableEdit&)> run;
    std::vector<int> open;  // days the operation must cover
  };
  const Case cases[] = {
      {"fill", [&](TimetableEdit& t) { return t.Fill(5, 9, kMonToFri, At(t, 1), 0); }, {5, 6, 9}},
      // From the week of 16/12 to 03/01: 25/12, 26/12 and 01/01 stay.
      {"copy week", [&](TimetableEdit& t) { return t.CopyWeek(0, Date(2025, 1, 3)); }, {5, 6, 9, 10, 11, 13, 14}},
  };
  for (const Case& c : cases) {
    office().TimeTable[1][0] = {1, 0};
    office().TimeTable[1][1] = {1, 0};
    office().TimeTable[1][2] = {1, 0};
    office().TimeTable[1][3] = {1, 0};
    office().TimeTable[1][4] = {1, 0};
    TimetableEdit t = Load(kMonday);
    const TimetableEdit::BulkChange r = c.run(t);
    EXPECT_EQ(r.days, c.open) << c.what;
    EXPECT_EQ(Am(t, 7), 2) << c.what;
    EXPECT_EQ(Pm(t, 7), 3) << c.what;
    EXPECT_EQ(Am(t, 8), 0) << c.what;
    EXPECT_EQ(Am(t, 12), 0) << c.what;  // 01/01/2025
    EXPECT_EQ(t.Lines()[7], "Wed\t 25/12/2024 : Closed: Christmas Day") << c.what;
  }

  // A closed day of the source week is left alone in the weeks it is copied to.
  office().TimeTable[1][12] = {3, 0};
  TimetableEdit t = Load(kMonday);
  const TimetableEdit::BulkChange r = t.CopyWeek(10, Date(2025, 1, 10));
  EXPECT_EQ(r.days, (std::vector<int>{15, 16, 18, 19}));

  // Once the closure is removed, the values show again.
  ASSERT_TRUE(RemoveClosure(office().Calendar, Date(2024, 12, 25)));
  EXPECT_EQ(Load(kMonday).Lines()[7], "Wed\t 25/12/2024 : AM Home : PM Lab");
}

// What the user set in this visit is marked as chosen, even where the value
// stayed; selecting days, closed days and untouched halves are not.
TEST_F(BulkEditTest, ChoicesFillsAndCopiesMarkTheHalvesTheySetEvenToTheSameValue) {
  for (int d = 0; d < 15; ++d) office().TimeTable[1][d] = {1, 2};
  ASSERT_TRUE(SetClosure(office().Calendar, Date(2024, 12, 25), "Christmas Day"));  // day 7
  struct Case {
    const char* what;
    std::function<void(TimetableEdit&)> run;
    std::vector<std::pair<int, int>> chosen;  // day, half
  };
  const Case cases[] = {
      {"selecting days chooses nothing",
       [&](TimetableEdit& t) {
         t.SelectDays({1, 2}, At(t, 1), At(t, 2));
         t.SelectDay(3, -1, -1);
         t.StoreShownDay(At(t, 1), At(t, 2));
       },
       {}},
      {"a morning choice of the value there marks the mornings of the open selected days",
       [&](TimetableEdit& t) {
         t.SelectDays({6, 7, 8}, -1, -1);
         EXPECT_TRUE(t.SetSelectedHalf(kAM, At(t, 1)).empty());
       },
       {{6, kAM}, {8, kAM}}},
      {"an afternoon choice of \"as AM\"",
       [&](TimetableEdit& t) {
         t.SelectDay(2, At(t, 1), At(t, 2));
         t.SetSelectedHalf(kPM, 0);
       },
       {{2, kPM}}},
      {"a fill of the values there",
       [&](TimetableEdit& t) { EXPECT_TRUE(t.Fill(5, 8, kMonToFri, At(t, 1), At(t, 2)).changed.empty()); },
       {{5, kAM}, {5, kPM}, {6, kAM}, {6, kPM}, {8, kAM}, {8, kPM}}},
      {"a week copied onto the same values",
       [&](TimetableEdit& t) { EXPECT_TRUE(t.CopyWeek(0, Date(2024, 12, 24)).changed.empty()); },
       {{5, kAM}, {5, kPM}, {6, kAM}, {6, kPM}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TimetableEdit t = Load(kMonday);
    c.run(t);
    std::vector<std::pair<int, int>> chosen;
    for (int d = 0; d < kDays; ++d)
      for (int h : {kAM, kPM})
        if (t.IsChosen(d, h)) chosen.emplace_back(d, h);
    EXPECT_EQ(chosen, c.chosen);
  }
}

}  // namespace
}  // namespace tavrin
