#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "model/office.h"
#include "model/session.h"
#include "publish/view_grid.h"
#include "support/small_office.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

int64_t D(int y, int m, int d) { return DaysFromCivil(y, m, d); }

// Grids over a small office: three users, three locations, the timetable
// starting on Monday 2 December 2024.
class ViewGridTest : public test::TavrinTest {
 protected:
  void SetUp() override {
    TavrinTest::SetUp();
    test::SmallOffice(office());
  }

  // Every text of the grid, row by row.
  static std::vector<std::vector<std::string>> Texts(const ViewGrid& g) {
    std::vector<std::vector<std::string>> t(static_cast<size_t>(g.Rows()));
    for (int r = 0; r < g.Rows(); ++r)
      for (int c = 0; c < g.Cols(); ++c) t[static_cast<size_t>(r)].push_back(g.Text(r, c));
    return t;
  }

  static std::vector<std::string> Row(const ViewGrid& g, int r) { return Texts(g)[static_cast<size_t>(r)]; }

  ViewGrid Grid(std::vector<int> users, int64_t from, int64_t to) {
    ViewGrid g;
    g.Fill(office(), users, from, to);
    return g;
  }
};

TEST_F(ViewGridTest, TheColumnsAreTheWorkingDaysFromFromToTo) {
  office().TimeTable[2][0] = {1, 2};  // alice, Monday 2 December: Office, then Home
  office().TimeTable[2][5] = {3, 0};  // alice, Monday 9 December: Site all day
  office().TimeTable[2][6] = {1, 0};  // alice, Tuesday 10 December: after To, not shown
  office().TimeTable[3][1] = {0, 2};  // Bob, Tuesday 3 December: afternoon at Home
  const int64_t from = D(2024, 12, 2);
  const ViewGrid g = Grid({2, 3}, from, from + 7);  // Monday to the next Monday, both included

  ASSERT_EQ(g.Cols(), 7);
  ASSERT_EQ(g.Rows(), 4);
  EXPECT_EQ(Row(g, 0), (std::vector<std::string>{"", "02/12/2024", "03/12/2024", "04/12/2024", "05/12/2024",
                                                 "06/12/2024", "09/12/2024"}));
  EXPECT_EQ(Row(g, 1), (std::vector<std::string>{"", "Mon", "Tue", "Wed", "Thu", "Fri", "Mon"}));
  EXPECT_EQ(Row(g, 2), (std::vector<std::string>{"alice", "AM : Office  PM : Home", "", "", "", "", "AM : Site  "}));
  EXPECT_EQ(Row(g, 3), (std::vector<std::string>{"Bob", "", "PM : Home", "", "", "", ""}));
  EXPECT_EQ(g.From(), from);
  EXPECT_EQ(g.To(), from + 7);

  // "One Week" from a Monday is Monday to Friday; a To on a Sunday ends the
  // grid on the Friday before it.
  const ViewGrid week = Grid({2}, from, *PresetTo(office().StartDate, from, 1));
  EXPECT_EQ(Row(week, 1), (std::vector<std::string>{"", "Mon", "Tue", "Wed", "Thu", "Fri"}));
  EXPECT_EQ(week.To(), D(2024, 12, 8));
}

TEST_F(ViewGridTest, DateRangesOfTheEdges) {
  for (int d = 0; d < kDays; ++d) office().TimeTable[1][d] = {1, 0};  // Carol at the Office every day
  struct Case {
    const char* what;
    int64_t from, to;
    int columns;
    std::string firstDate, firstAbbrev, firstCell, secondAbbrev;
  };
  const Case cases[] = {
      {"From = To", D(2024, 12, 4), D(2024, 12, 4), 1, "04/12/2024", "Wed", "AM : Office  ", ""},
      {"a Saturday From starts on the Monday", D(2024, 12, 7), D(2024, 12, 10), 2, "09/12/2024", "Mon", "AM : Office  ",
       "Tue"},
      {"a weekend from its Saturday holds no working day", D(2024, 12, 7), D(2024, 12, 8), 0, "", "", "", ""},
      {"a Sunday From shows that Sunday, empty", D(2024, 12, 8), D(2024, 12, 10), 3, "08/12/2024", "Sun", "", "Mon"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const ViewGrid g = Grid({1}, k.from, k.to);
    ASSERT_EQ(g.Cols(), k.columns + 1);
    EXPECT_EQ(g.Text(0, 1), k.firstDate);
    EXPECT_EQ(g.Text(1, 1), k.firstAbbrev);
    EXPECT_EQ(g.Text(2, 1), k.firstCell);
    EXPECT_EQ(g.Text(1, 2), k.secondAbbrev);
  }
}

TEST_F(ViewGridTest, SundayAsDayZeroShowsItsEntries) {
  office().StartDate = static_cast<int32_t>(D(2024, 12, 1));  // a Sunday: day 0 is that Sunday
  office().TimeTable[1][0] = {2, 1};
  office().TimeTable[1][1] = {3, 0};
  const ViewGrid g = Grid({1}, D(2024, 12, 1), D(2024, 12, 2));
  EXPECT_EQ(Row(g, 2), (std::vector<std::string>{"Carol", "AM : Home  PM : Office", "AM : Site  "}));
  EXPECT_EQ(g.WorkingDayOf(1), 0);
  EXPECT_EQ(g.WorkingDayOf(2), 1);
}

TEST_F(ViewGridTest, ToBeforeFromIsTheSwappedRange) {
  for (int d = 0; d < kDays; ++d) office().TimeTable[2][d] = {static_cast<int16_t>(d % 4), static_cast<int16_t>(d % 3)};
  const ViewGrid forward = Grid({1, 2}, D(2024, 12, 5), D(2024, 12, 19));
  const ViewGrid backward = Grid({1, 2}, D(2024, 12, 19), D(2024, 12, 5));
  EXPECT_EQ(forward.Cols(), 12);  // Thursday to Thursday two weeks on: 11 working days
  EXPECT_EQ(Texts(backward), Texts(forward));
}

TEST_F(ViewGridTest, NoUserSelectedLeavesTheHeadingRows) {
  const ViewGrid g = Grid({}, D(2024, 12, 2), D(2024, 12, 9));
  EXPECT_EQ(g.Rows(), 2);
  EXPECT_EQ(g.Cols(), 7);
}

// Over many ranges and start dates, each cell holds the entries recorded for
// that user on the working day that bears the column's date, found here
// directly from WorkingDayDate.
TEST_F(ViewGridTest, CellsMatchTheTimetableUnderWorkingDayDates) {
  Office& m = office();
  for (int u = 1; u <= 3; ++u)
    for (int d = 0; d < kDays; ++d)
      m.TimeTable[u][d] = {static_cast<int16_t>((d * 7 + u) % 4), static_cast<int16_t>((d * 5 + 2 * u) % 4)};
  const std::vector<int> users = {2, 3, 1};

  for (int32_t start : {static_cast<int32_t>(D(2024, 12, 2)), static_cast<int32_t>(D(2024, 11, 30)),
                        static_cast<int32_t>(D(2024, 12, 1)), static_cast<int32_t>(D(2024, 12, 4))}) {
    m.StartDate = start;
    std::map<int64_t, int> dayOf;  // date -> working day
    for (int w = 0; w < kDays; ++w) dayOf[WorkingDayDate(start, w)] = w;

    for (int64_t from :
         {int64_t{start}, int64_t{start} + 3, int64_t{start} + 6, int64_t{start} + 500, int64_t{start} + 960}) {
      SCOPED_TRACE("start " + ShortDate(start) + " from " + ShortDate(from));
      const ViewGrid g = Grid(users, from, from + 30);
      std::vector<int64_t> dates;  // the working days from From to To (the range's last date at most)
      for (int64_t d = from; d <= std::min<int64_t>(from + 30, start + kDays - 1); ++d) {
        if (Weekday(d) != 7 && (Weekday(d) != 1 || d == from)) dates.push_back(d);
      }
      ASSERT_EQ(g.Cols(), 1 + static_cast<int>(dates.size()));
      for (int c = 1; c < g.Cols(); ++c) {
        const int64_t date = g.ColumnDate(c);
        ASSERT_EQ(date, dates[static_cast<size_t>(c - 1)]);
        ASSERT_EQ(g.Text(0, c), ShortDate(date));
        ASSERT_EQ(g.Text(1, c), WeekdayAbbrev(date));
        const auto it = dayOf.find(date);
        for (int r = 2; r < g.Rows(); ++r) {
          const int u = users[static_cast<size_t>(r - 2)];
          std::string expected;
          if (it != dayOf.end()) {
            const auto& day = m.TimeTable[u][it->second];
            if (day[0] > 0) expected += "AM : " + m.Locations[day[0]] + "  ";
            if (day[1] > 0) expected += "PM : " + m.Locations[day[1]];
          }
          ASSERT_EQ(g.Text(r, c), expected) << "user " << u << " on " << ShortDate(date);
        }
      }
    }
  }
}

TEST_F(ViewGridTest, StoredValuesOutsideTheLocationsAreHarmless) {
  office().TimeTable[1][0] = {-4, 150};  // nothing for AM; PM names no location
  office().TimeTable[1][1] = {7, 0};     // above LocationCount: whatever Locations holds there
  office().Locations[7] = "Old";
  const ViewGrid g = Grid({1, -1, 100, 3}, D(2024, 12, 2), D(2024, 12, 3));
  ASSERT_EQ(g.Rows(), 4);  // the users outside 0..99 are skipped
  EXPECT_EQ(Row(g, 2), (std::vector<std::string>{"Carol", "PM : ", "AM : Old  "}));
}

TEST_F(ViewGridTest, DatesAreKeptWithinThePickersRange) {
  const int64_t start = office().StartDate;
  const ViewGrid g = Grid({1}, start - 40, start + 5000);
  EXPECT_EQ(g.From(), start);
  EXPECT_EQ(g.To(), start + kDays - 1);
  EXPECT_EQ(g.ColumnDate(1), start);
  EXPECT_EQ(Weekday(start + kDays - 1), 7) << "the last date is a Saturday";
  EXPECT_EQ(g.ColumnDate(g.Cols() - 1), start + kDays - 2) << "the Friday before it ends the grid";
  // From a Monday the columns are the working days themselves, one by one.
  for (int c = 1; c < g.Cols(); ++c) ASSERT_EQ(g.WorkingDayOf(c), c - 1);
}

TEST_F(ViewGridTest, ColumnsAreAsWideAsTheirWidestTextAndAtLeastMinWid) {
  office().TimeTable[1][0] = {1, 2};
  ViewGrid g = Grid({1}, D(2024, 12, 2), D(2024, 12, 3));
  // 40 twips a character; "Min Wid" is 600 twips wide in the window's font.
  const auto fixedWidth = [](std::string_view t) { return 40.0 * static_cast<double>(t.size()); };
  g.FitColumns(fixedWidth, 600.0);
  ASSERT_EQ(g.ColumnWidths().size(), 3u);
  EXPECT_EQ(g.ColumnWidth(0), 600 + 120);      // "Carol" is narrower than "Min Wid"
  EXPECT_EQ(g.ColumnWidth(1), 22 * 40 + 120);  // "AM : Office  PM : Home"
  EXPECT_EQ(g.ColumnWidth(2), 600 + 120);      // dates of 400 twips, an empty cell
  office().UserNames[2] = "Alexandrina Smith";
  g.Fill(office(), {1, 2}, D(2024, 12, 2), D(2024, 12, 3));
  g.FitColumns(fixedWidth, 600.0);
  EXPECT_EQ(g.ColumnWidth(0), 17 * 40 + 120);
  // Widths are whole twips, rounded.
  g.FitColumns([](std::string_view t) { return 100.4 * static_cast<double>(t.size()); }, 0.0);
  EXPECT_EQ(g.ColumnWidth(2), 1004 + 120);
}

TEST(ViewDates, InitialDatesStayWithinTheRange) {
  const int32_t monday = static_cast<int32_t>(D(2024, 12, 2));
  const int32_t wednesday = static_cast<int32_t>(D(2024, 12, 4));
  struct Case {
    const char* what;
    int32_t start;
    int64_t today, from, to;
  };
  const int64_t lastOfWednesday = wednesday + kDays - 1;  // a Monday: 2 December 2024 + 1001 days
  const Case cases[] = {
      {"today a Thursday", monday, D(2024, 12, 19), D(2024, 12, 16), D(2024, 12, 22)},
      {"today a Monday", monday, D(2024, 12, 16), D(2024, 12, 16), D(2024, 12, 22)},
      {"no Monday from the start to today: the start, so today shows", wednesday, D(2024, 12, 6), D(2024, 12, 4),
       D(2024, 12, 10)},
      {"today before the range: its first date", wednesday, D(2020, 1, 1), D(2024, 12, 4), D(2024, 12, 10)},
      {"today after the range", wednesday, D(2040, 1, 1), lastOfWednesday, lastOfWednesday},
      {"To past the last date", wednesday, lastOfWednesday, lastOfWednesday, lastOfWednesday},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const ViewDates d = MakeInitialDates(k.start, k.today);
    EXPECT_EQ(ShortDate(d.from), ShortDate(k.from));
    EXPECT_EQ(ShortDate(d.to), ShortDate(k.to));
  }
}

TEST(ViewDates, PresetsSetToFromFrom) {
  const int32_t start = static_cast<int32_t>(D(2024, 12, 2));
  EXPECT_FALSE(PresetTo(start, start, 0));  // Custom changes nothing
  EXPECT_FALSE(PresetTo(start, start, 5));
  EXPECT_EQ(PresetTo(start, start + 3, 1), start + 9);  // k whole weeks, From included
  EXPECT_EQ(PresetTo(start, start + 3, 2), start + 16);
  EXPECT_EQ(PresetTo(start, start + 3, 4), start + 30);
  EXPECT_EQ(PresetTo(start, start + kDays - 10, 3), start + kDays - 1);  // kept within the range
}

TEST(ViewLayout, FitsTheGridOrSnapsTheWindowBack) {
  // Designed: grid at 3000, cmdClose bottom at 6255.
  const ViewLayout wide = LayoutViewWindow(12000, 9000, 3000, 1500, 6255);
  EXPECT_EQ(wide.gridWidth, 12000 - 3000 - 120);
  EXPECT_EQ(wide.gridHeight, 9000 - 360);
  EXPECT_FALSE(wide.windowWidth || wide.windowHeight);

  const ViewLayout small = LayoutViewWindow(6000, 3000, 3000, 1500, 6255);
  EXPECT_EQ(small.windowWidth, 6750);  // (3000 + 1500) * 1.5
  EXPECT_EQ(small.windowHeight, 6735);
  EXPECT_FALSE(small.gridWidth || small.gridHeight);

  // Exactly at the minimum is still the minimum.
  const ViewLayout edge = LayoutViewWindow(6750, 6735, 3000, 1500, 6255);
  EXPECT_EQ(edge.windowWidth, 6750);
  EXPECT_EQ(edge.windowHeight, 6735);
}

TEST_F(ViewGridTest, UserListIsAlphabeticalWithoutTheAdministrator) {
  office().UserNames[0] = kAdminName;
  EXPECT_EQ(MakeListToUser(office()), (std::vector<int16_t>{2, 3, 1}));  // alice, Bob, Carol
  office().UserCount = 0;
  EXPECT_TRUE(MakeListToUser(office()).empty());
}

// Find matches names as the web does: letter case and accents of the code
// page ignored, in any part of the name.
TEST(ViewFind, TheFilterIgnoresCaseAndAccents) {
  EXPECT_TRUE(NameHolds("M\xfcller", "MU"));      // Müller
  EXPECT_TRUE(NameHolds("M\xdcLLER", "m\xfcl"));  // MÜLLER, mül
  EXPECT_TRUE(
      NameHolds("Chlo\xeb Stra\xdf"
                "e",
                "chloe strasse"));
  EXPECT_TRUE(NameHolds("Carol", ""));
  EXPECT_FALSE(NameHolds("Carol", "carl"));
}

}  // namespace
}  // namespace tavrin
