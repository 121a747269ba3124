/*
 * Exercises the editor's day model without any widgets. TimetableEdit loads one user's row of the
 * office timetable and builds one text line per working day from the start date. It maps drop-down
 * positions to locations through the LocationPositions that MapLocations builds. SelectDay leaves
 * the shown day, stores what its drop-downs show if that differs, and returns the positions for
 * the new day. StoreShownDay stores the shown day without rebuilding its line, and WriteBack
 * copies the edited row into the office; UserChoices orders names for the user chooser.
 */
#include "editor/day_lines.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "base/calendar.h"
#include "model/office.h"
#include "model/session.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

using test::TavrinTest;

// The Saturday and Sunday cases below pass 0 and 1 directly, and their expected lines show that
// day 0 is Saturday 01/01/2000.
int32_t Date(int y, int m, int d) { return static_cast<int32_t>(DaysFromCivil(y, m, d)); }

class DayLinesTest : public TavrinTest {
 protected:
  // Names only the listed slots and sets LocationCount on its own, so a test can leave a named
  // slot beyond the count, as slot 7 "Gone" with a count of 2.
  void SetLocations(std::initializer_list<std::pair<int, const char*>> named, int count) {
    for (const auto& [i, name] : named) office().Locations[i] = name;
    office().LocationCount = static_cast<int16_t>(count);
  }
  // Writes both halves of one day in one user's row, user 1 unless another is given.
  void SetDay(int d, int am, int pm, int user = 1) {
    office().TimeTable[user][d][kAM] = static_cast<int16_t>(am);
    office().TimeTable[user][d][kPM] = static_cast<int16_t>(pm);
  }
  // The drop-down position that shows a location.
  int At(const TimetableEdit& e, int location) { return e.Positions().PositionOf(location); }
};

// One start date, with the lines it must yield at chosen day indexes.
struct StartCase {
  const char* what;
  int32_t start;
  std::vector<std::pair<int, std::string>> lines;  // day index, expected line
};

TEST_F(DayLinesTest, DayLinesFollowTheWorkingDaysOfTheStartDate) {
  // Weekends are skipped: from Monday 16/12/2024, day 5 is the next Monday, and day 999 (199 whole
  // weeks and four days on) is Friday 13/10/2028. A Saturday start moves on to the Monday after,
  // while a Sunday start is shown as day 0 itself.
  const StartCase cases[] = {
      {"Monday start",
       Date(2024, 12, 16),
       {{0, "Mon\t 16/12/2024"}, {4, "Fri\t 20/12/2024"}, {5, "Mon\t 23/12/2024"}, {999, "Fri\t 13/10/2028"}}},
      {"Saturday start", 0, {{0, "Mon\t 03/01/2000"}, {1, "Tue\t 04/01/2000"}, {999, "Fri\t 31/10/2003"}}},
      {"Sunday start", 1, {{0, "Sun\t 02/01/2000"}, {1, "Mon\t 03/01/2000"}, {5, "Fri\t 07/01/2000"}}},
      {"Thursday start", Date(2025, 1, 2), {{0, "Thu\t 02/01/2025"}, {1, "Fri\t 03/01/2025"}, {2, "Mon\t 06/01/2025"}}},
  };
  for (const auto& c : cases) {
    office().StartDate = c.start;
    TimetableEdit e;
    e.Load(office(), 1);
    // Every start yields exactly kDays lines, whatever its weekday.
    ASSERT_EQ(e.Lines().size(), static_cast<size_t>(kDays)) << c.what;
    for (const auto& [d, line] : c.lines) EXPECT_EQ(e.Lines()[d], line) << c.what << ", day " << d;
  }
}

TEST_F(DayLinesTest, LinesShowTheRecordedHalvesAsTheModelHoldsThem) {
  SetLocations({{1, "Office"}, {2, "Home"}, {7, "Gone"}}, 2);
  struct Case {
    int am, pm;
    std::string tail;
  };
  // A half shows only when its value is above 0, and its name is read from Locations without
  // regard to LocationCount, so 7 prints "Gone" though the count is 2.
  const Case cases[] = {
      {0, 0, ""},           {1, 0, " : AM Office"}, {0, 2, " : PM Home"}, {2, 1, " : AM Home : PM Office"},
      {7, 0, " : AM Gone"},  // beyond LocationCount: whatever Locations holds there
      {0, 250, " : PM "},    // no location slot at all
      {-4, -1, ""},          // nothing above 0 is recorded
  };
  office().StartDate = Date(2024, 12, 16);
  // Each case sits on its own day, 0 to 6, so one Load checks them all.
  for (size_t i = 0; i < std::size(cases); ++i) SetDay(static_cast<int>(i), cases[i].am, cases[i].pm);
  TimetableEdit e;
  e.Load(office(), 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string& line = e.Lines()[i];
    // The date part, as in "Mon\t 16/12/2024", is 3 + 1 + 1 + 10 = 15 characters, so what follows
    // it is the halves' text alone.
    ASSERT_GE(line.size(), 15u);
    EXPECT_EQ(line.substr(15), cases[i].tail) << "am " << cases[i].am << " pm " << cases[i].pm;
  }
}

// Names that share a beginning or are equal must still map each drop-down
// entry to its own location.
TEST_F(DayLinesTest, EachDropDownEntryMapsToItsOwnLocation) {
  struct Case {
    std::vector<const char*> names;  // Locations 1..n
    std::vector<int> expectedOrder;  // ComboToLocation(1..n)
  };
  // The expected orders compare letters without case, put a shorter name before one it begins, put
  // a space before a digit ("Lab 2" before "Lab2") and an uppercase letter before the same
  // lowercase one, and keep equal names in index order.
  const Case cases[] = {
      {{"A", "A1"}, {1, 2}},
      {{"A1", "A"}, {2, 1}},
      {{"Lab2", "Office", "Lab"}, {3, 1, 2}},
      {{"Lab", "Lab2", "Lab 2"}, {1, 3, 2}},
      {{"Room 1", "Room"}, {2, 1}},
      {{"b", "A", "a", "B"}, {2, 3, 4, 1}},  // letters without regard to case
      {{"Same", "Same", "Same"}, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    // Slot 0 stays empty; the names fill slots 1 to n, as in an office.
    std::array<std::string, kSlots> locations{};
    for (size_t i = 0; i < c.names.size(); ++i) locations[i + 1] = c.names[i];
    const int count = static_cast<int>(c.names.size());
    const LocationPositions map = MapLocations(locations, count);
    ASSERT_EQ(map.count, count);
    // Position 0 is the special first entry and maps to location 0.
    EXPECT_EQ(map.ComboToLocation[0], 0);
    for (int p = 1; p <= count; ++p) {
      EXPECT_EQ(map.ComboToLocation[p], c.expectedOrder[p - 1]) << c.names[0] << "... position " << p;
      // PositionOf must undo ComboToLocation even for equal names, which a lookup by name could
      // not tell apart.
      EXPECT_EQ(map.PositionOf(map.ComboToLocation[p]), p);
    }
  }
}

TEST_F(DayLinesTest, ChooserOffersUsersSortedWithTheirOwnIndexes) {
  // "Bob" at 31 and "Bob3" at 1 would both read "Bob31" if name and index
  // were run together.
  for (int i = 1; i <= 31; ++i) office().UserNames[i] = "User" + std::to_string(100 + i);
  office().UserNames[0] = kAdminName;
  office().UserNames[1] = "Bob3";
  office().UserNames[31] = "Bob";
  office().UserNames[7] = "alice";
  // Only indexes 1 to 31 are offered. The order alice (7), Bob (31), Bob3 (1) shows names compared
  // without case, with "Bob" before the longer "Bob3".
  const UserChoices users(office().UserNames, 31);
  ASSERT_EQ(users.Count(), 31);
  EXPECT_EQ(users.UserAt(0), 7);
  EXPECT_EQ(users.UserAt(1), 31);
  EXPECT_EQ(users.UserAt(2), 1);
  for (int p = 0; p < users.Count(); ++p) EXPECT_NE(users.UserAt(p), 0) << "the administrator is never offered";
  EXPECT_EQ(users.UserAt(-1), 0);  // nothing chosen
  // A position equal to Count is past the end and also gives 0.
  EXPECT_EQ(users.UserAt(31), 0);
  EXPECT_EQ(UserChoices(office().UserNames, 0).Count(), 0);
  // Counts are clamped: 0 gives an empty chooser and 500 stops at kMaxIndex.
  EXPECT_EQ(UserChoices(office().UserNames, 500).Count(), kMaxIndex);
}

// Leaving a day: what the drop-downs show is compared with the day's values;
// a difference in either half stores both and rebuilds the line.
TEST_F(DayLinesTest, LeavingADayStoresWhatTheDropDownsShow) {
  // Slot 9 is named but lies beyond the count of 3, so it has no drop-down entry.
  SetLocations({{1, "Office"}, {2, "Home"}, {3, "Lab"}, {9, "Gone"}}, 3);
  office().StartDate = Date(2024, 12, 16);
  struct Case {
    const char* what;
    int am, pm;              // the day's values at load
    int chooseAm, choosePm;  // locations chosen in the drop-downs (0 = special entry)
    bool untouched;          // the drop-downs are left as loaded
    int storedAm, storedPm;
    bool rebuilt;
    std::string tail;
  };
  // In the last case the untouched AM drop-down shows position 0 for the loaded 9, so leaving
  // counts as a change: 0 is stored and the line loses its AM part.
  const Case cases[] = {
      {"only PM changed", 1, 0, 1, 2, false, 1, 2, true, " : AM Office : PM Home"},
      {"both back to the special entries", 1, 3, 0, 0, false, 0, 0, true, ""},
      {"AM set, PM left as AM", 0, 0, 3, 0, false, 3, 0, true, " : AM Lab"},
      {"no change", 2, 3, 2, 3, true, 2, 3, false, " : AM Home : PM Lab"},
      {"beyond LocationCount, untouched", 9, 2, 0, 2, true, 0, 2, true, " : PM Home"},
  };
  for (const auto& c : cases) {
    SetDay(0, c.am, c.pm);
    // Day 6 is never shown, so its 9s must survive both SelectDay and WriteBack.
    SetDay(6, 9, 9);  // never visited
    TimetableEdit e;
    e.Load(office(), 1);
    const std::string before = e.Lines()[0];
    int amPosition = e.AmPositionOf(0);
    int pmPosition = e.PmPositionOf(0);
    if (!c.untouched) {
      amPosition = At(e, c.chooseAm);
      pmPosition = At(e, c.choosePm);
    }
    // The editor starts on day 0, so moving to day 4 leaves day 0 and either stores or keeps its
    // values.
    const TimetableEdit::Selection s = e.SelectDay(4, amPosition, pmPosition);
    EXPECT_FALSE(s.ignored) << c.what;
    EXPECT_EQ(e.DayEntries()[0][kAM], c.storedAm) << c.what;
    EXPECT_EQ(e.DayEntries()[0][kPM], c.storedPm) << c.what;
    // rebuiltLine is the index of the line rebuilt, here 0, or -1 when nothing changed.
    EXPECT_EQ(s.rebuiltLine, c.rebuilt ? 0 : -1) << c.what;
    // The date prefix stays; only the text after its 15 characters is rebuilt.
    EXPECT_EQ(e.Lines()[0], before.substr(0, 15) + c.tail) << c.what;
    EXPECT_EQ(e.LastDay(), 4) << c.what;
    EXPECT_EQ(e.DayEntries()[6][kAM], 9) << c.what;

    e.WriteBack(office());
    EXPECT_EQ(office().TimeTable[1][0][kAM], c.storedAm) << c.what;
    EXPECT_EQ(office().TimeTable[1][0][kPM], c.storedPm) << c.what;
    EXPECT_EQ(office().TimeTable[1][6][kAM], 9) << c.what << ": days never visited keep their values";
  }
}

TEST_F(DayLinesTest, SelectionShowsTheNewDayAndIgnoresTheSameDay) {
  SetLocations({{1, "Office"}, {2, "Home"}, {3, "Lab"}}, 3);
  SetDay(2, 3, 1);
  SetDay(3, 7, 0);  // no drop-down entry for 7
  TimetableEdit e;
  e.Load(office(), 1);

  // Day 0 is already shown, so the positions passed are not stored even though they name Home.
  const auto same = e.SelectDay(0, At(e, 2), At(e, 2));
  EXPECT_TRUE(same.ignored);
  EXPECT_EQ(e.DayEntries()[0][kAM], 0) << "clicking the day shown stores nothing";

  // Leaving day 0 with positions 0 and 0 matches its values 0 and 0, so no line is rebuilt; the
  // positions returned are those of day 2's locations 3 and 1.
  const auto s = e.SelectDay(2, 0, 0);
  EXPECT_EQ(s.rebuiltLine, -1);
  EXPECT_EQ(e.Positions().LocationAt(s.amPosition), 3);
  EXPECT_EQ(e.Positions().LocationAt(s.pmPosition), 1);

  // Day 3's AM value 7 lies past the count of 3 and has no entry.
  const auto beyond = e.SelectDay(3, s.amPosition, s.pmPosition);
  EXPECT_EQ(beyond.amPosition, 0) << "shown as the special first entry";
  EXPECT_EQ(e.DayEntries()[3][kAM], 7) << "only leaving the day replaces the value";
}

TEST_F(DayLinesTest, OkRightAfterAChangeStoresItWithoutRebuildingTheLine) {
  SetLocations({{1, "Office"}, {2, "Home"}}, 2);
  // A value in user 2's row checks that WriteBack touches only the loaded user's row.
  office().TimeTable[2][5][kAM] = 2;  // another user's row stays as it is
  TimetableEdit e;
  e.Load(office(), 1);
  e.SelectDay(3, 0, 0);
  const std::string line = e.Lines()[3];
  // Stores Home and Office into day 3, the day shown, but leaves its line as it was.
  e.StoreShownDay(At(e, 2), At(e, 1));
  EXPECT_EQ(e.Lines()[3], line);
  e.WriteBack(office());
  EXPECT_EQ(office().TimeTable[1][3][kAM], 2);
  EXPECT_EQ(office().TimeTable[1][3][kPM], 1);
  EXPECT_EQ(office().TimeTable[2][5][kAM], 2);
  EXPECT_EQ(office().TimeTable[2][3][kAM], 0);
}

TEST_F(DayLinesTest, WithoutLocationsEveryEditedDayBecomesNothing) {
  // With a count of 0 the drop-downs hold only the special entry, so every shown position is 0,
  // while the lines still print the names held in Locations.
  SetLocations({{1, "Office"}}, 0);
  SetDay(0, 1, 1);
  SetDay(1, 1, 0);
  TimetableEdit e;
  e.Load(office(), 1);
  EXPECT_EQ(e.Positions().count, 0);
  EXPECT_EQ(e.AmPositionOf(0), 0);
  EXPECT_EQ(e.Lines()[0].substr(15), " : AM Office : PM Office");
  // Day 0 (1, 1) is left with positions 0 and 0 and so becomes (0, 0); StoreShownDay then does the
  // same to day 1's (1, 0).
  e.SelectDay(1, e.AmPositionOf(0), e.PmPositionOf(0));
  e.StoreShownDay(e.AmPositionOf(1), e.PmPositionOf(1));
  e.WriteBack(office());
  EXPECT_EQ(office().TimeTable[1][0], (std::array<int16_t, 2>{0, 0}));
  EXPECT_EQ(office().TimeTable[1][1], (std::array<int16_t, 2>{0, 0}));
}

TEST_F(DayLinesTest, OutOfRangeCountsAndPositionsStayWithinTheArrays) {
  SetLocations({{1, "Office"}}, 1);
  // Counts of -5 and 150 must both come out within 0 to kMaxIndex.
  for (int count : {-5, 150}) {
    const LocationPositions map = MapLocations(office().Locations, count);
    EXPECT_GE(map.count, 0);
    EXPECT_LE(map.count, kMaxIndex);
  }
  TimetableEdit e;
  e.Load(office(), 1);
  EXPECT_EQ(e.Positions().LocationAt(-1), 0);
  EXPECT_EQ(e.Positions().LocationAt(50), 0);
  EXPECT_EQ(e.Positions().PositionOf(-3), 0);
  EXPECT_EQ(e.Positions().PositionOf(32000), 0);
  // Day indexes outside 0 to kDays - 1 are ignored.
  EXPECT_TRUE(e.SelectDay(-1, 1, 1).ignored);
  EXPECT_TRUE(e.SelectDay(kDays, 1, 1).ignored);

  // A target outside the user rows is never written.
  office().TimeTable[0][0][kAM] = 1;
  TimetableEdit lost;
  // User 100 lies beyond the user rows, so WriteBack writes no row, not even row 0, which was set
  // to 1 above to catch such a write.
  lost.Load(office(), 100);
  lost.WriteBack(office());
  EXPECT_EQ(office().TimeTable[0][0][kAM], 1);
}

}  // namespace
}  // namespace tavrin
