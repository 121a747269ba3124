#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "model/office.h"
#include "model/session.h"
#include "publish/view_grid.h"
#include "support/test_env.h"
#include "viewer/grid_look.h"

namespace tavrin {
namespace {

int64_t D(int y, int m, int d) { return DaysFromCivil(y, m, d); }

std::array<std::string, kSlots> Places(const std::vector<std::string>& names) {
  std::array<std::string, kSlots> a{};
  for (size_t i = 0; i < names.size(); ++i) a[i + 1] = names[i];
  return a;
}

TEST(LocationColours, ThePaletteKeepsBlackTextReadable) {
  for (const Rgb& c : kLocationPalette) EXPECT_GE(ContrastRatio(c, Rgb{0, 0, 0}), 10.9);
  EXPECT_GE(ContrastRatio(kHeadingCell, Rgb{0, 0, 0}), 7.0);
}

// The colour difference against the published test pairs of the formula
// (Sharma, Wu and Dalal 2005): hue wrapping at 0/360 degrees, the mean hue
// across it, a neutral colour, and the blue region where the rotation term
// counts.
TEST(LocationColours, Ciede2000MatchesItsTestData) {
  const struct {
    Lab x, y;
    double difference;
  } pairs[] = {
      {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
      {{50.0, -1.3802, -84.2814}, {50.0, 0.0, -82.7485}, 1.0000},
      {{50.0, 2.5, 0.0}, {50.0, 0.0, -2.5}, 4.3065},
      {{50.0, -0.001, 2.49}, {50.0, 0.0011, -2.49}, 4.7461},
      {{50.0, 2.5, 0.0}, {58.0, 24.0, 15.0}, 19.4535},
      {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
      {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
      {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
      {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
      {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
  };
  for (const auto& p : pairs) {
    EXPECT_NEAR(ColourDifference2000(p.x, p.y), p.difference, 1e-4) << p.x.l << "," << p.x.a << "," << p.x.b;
    EXPECT_NEAR(ColourDifference2000(p.y, p.x), p.difference, 1e-4);  // symmetric
  }
  EXPECT_EQ(ColourDifference2000(Lab{70, 10, -20}, Lab{70, 10, -20}), 0.0);
}

// Every pair of palette colours is told apart at a glance, and each from the
// plain and the heading cells behind an empty half.
TEST(LocationColours, EveryPairOfColoursDiffersClearly) {
  for (size_t i = 0; i < kLocationPalette.size(); ++i) {
    for (size_t j = i + 1; j < kLocationPalette.size(); ++j) {
      EXPECT_GE(ColourDistance(kLocationPalette[i], kLocationPalette[j]), kClearDifference) << i << " and " << j;
    }
    EXPECT_GE(ColourDistance(kLocationPalette[i], kPlainCell), kClearDifference) << i;
    EXPECT_GE(ColourDistance(kLocationPalette[i], kHeadingCell), kClearDifference) << i;
  }
  EXPECT_GE(kClearDifference, 15.0);
}

// The colours come from the names alone: the same names under other numbers,
// or computed again, give the same colours; and a name's own colour is fixed
// from one version of the program to the next.
TEST(LocationColours, AreStableForTheirNames) {
  EXPECT_EQ(PaletteIndexOfName("Office"), PaletteIndexOfName(std::string("Office")));
  EXPECT_EQ(PaletteIndexOfName("Office"), 1);
  EXPECT_EQ(PaletteIndexOfName("Home"), 6);

  const LocationColours a(Places({"Office", "Home", "Site visit", "Leave"}), 4);
  const LocationColours b(Places({"Leave", "Site visit", "Home", "Office"}), 4);
  EXPECT_EQ(a.Of(1), b.Of(4));  // Office
  EXPECT_EQ(a.Of(2), b.Of(3));  // Home
  EXPECT_EQ(a.Of(3), b.Of(2));  // Site visit
  EXPECT_EQ(a.Of(4), b.Of(1));  // Leave
  const LocationColours again(Places({"Office", "Home", "Site visit", "Leave"}), 4);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(a.Of(k), again.Of(k));

  // No location: 0, a number past the list, an empty name.
  EXPECT_FALSE(a.Of(0));
  EXPECT_FALSE(a.Of(5));
  EXPECT_FALSE(a.Of(100));
  EXPECT_FALSE(LocationColours(Places({"A", ""}), 2).Of(2));
  EXPECT_EQ(a.Legend(), (std::vector<int16_t>{2, 4, 1, 3}));  // name order
}

TEST(LocationColours, NeighboursInNameOrderDifferClearly) {
  const std::vector<std::vector<std::string>> offices = {
      {"Office", "Home", "Lab 2", "Leave", "Site visit", "Training"},
      {"A", "A", "A", "A"},  // equal names still differ from their neighbours
      {"Room 1", "Room 2", "Room 3", "Room 4", "Room 5", "Room 6", "Room 7", "Room 8", "Room 9", "Room 10"},
  };
  std::vector<std::string> many;
  for (int i = 1; i <= kMaxIndex; ++i) many.push_back("Place " + std::to_string(i * 7919 % 1000));
  for (const std::vector<std::string>& names :
       std::vector<std::vector<std::string>>{offices[0], offices[1], offices[2], many}) {
    const int count = static_cast<int>(names.size());
    const LocationColours colours(Places(names), count);
    const std::vector<int16_t>& order = colours.Legend();
    ASSERT_EQ(order.size(), names.size());
    for (size_t i = 1; i < order.size(); ++i) {
      EXPECT_GE(ColourDistance(*colours.Of(order[i - 1]), *colours.Of(order[i])), kClearDifference)
          << names[0] << " list, neighbours " << order[i - 1] << " and " << order[i];
    }
    // Up to eight locations all get colours of their own.
    if (count <= static_cast<int>(kLocationPalette.size())) {
      std::set<int> used;
      for (int16_t k : order) used.insert(colours.PaletteIndexOf(k));
      EXPECT_EQ(used.size(), names.size()) << names[0] << " list";
    }
  }
}

class GridLookTest : public test::TavrinTest {
 protected:
  void SetUp() override {
    TavrinTest::SetUp();
    Office& m = office();
    m.UserCount = 1;
    m.UserNames[1] = "Ann";
    m.LocationCount = 2;
    m.Locations[1] = "Office";
    m.Locations[2] = "Home";
    m.StartDate = static_cast<int32_t>(D(2024, 12, 2));  // a Monday
    colours = LocationColours(m.Locations, m.LocationCount);
  }
  LocationColours colours;
};

// The two halves of a cell in their locations' colours, by the values stored.
TEST_F(GridLookTest, EachHalfTakesItsLocationsColour) {
  const Rgb office = *colours.Of(1);
  const Rgb home = *colours.Of(2);
  struct Case {
    int16_t am, pm;
    std::optional<Rgb> amColour, pmColour;
    size_t amLength;  // of "AM : Office  PM : Home" and the like
  };
  const Case cases[] = {
      {1, 2, office, home, 13},               // "AM : Office  " | "PM : Home"
      {1, 0, office, office, 13},             // a PM left at 0 is the same as the AM
      {0, 2, kPlainCell, home, 0},            // nothing in the morning
      {0, 0, std::nullopt, std::nullopt, 0},  // nothing at all
      {1, 99, office, kPlainCell, 13},        // a PM with no name: "AM : Office  " | "PM : "
      {-3, 1, kPlainCell, office, 0},
  };
  for (const Case& k : cases) {
    this->office().TimeTable[1][0] = {k.am, k.pm};
    ViewGrid g;
    g.Fill(this->office(), {1}, this->office().StartDate, this->office().StartDate);
    const CellLook look = LookOfCell(g, colours, -1, 2, 1);
    EXPECT_FALSE(look.heading);
    EXPECT_EQ(look.am, k.amColour) << k.am << "/" << k.pm;
    EXPECT_EQ(look.pm, k.pmColour) << k.am << "/" << k.pm;
    EXPECT_EQ(look.amLength, k.amLength) << k.am << "/" << k.pm << ": " << g.Text(2, 1);
  }
}

TEST_F(GridLookTest, TodaysColumnIsFramedAndItsHeadingBoldItsColoursUntouched) {
  office().TimeTable[1][2] = {1, 0};  // Wednesday 4 December
  office().TimeTable[1][1] = {1, 0};
  ViewGrid g;
  const int64_t from = office().StartDate;
  g.Fill(office(), {1}, from, from + 4);
  const int today = g.ColumnOfDate(from + 2);
  ASSERT_EQ(today, 3);
  EXPECT_EQ(g.ColumnOfDate(from - 1), -1);
  EXPECT_EQ(g.ColumnOfDate(from + 5), -1);  // Saturday: no column

  for (int r : {0, 1}) {
    EXPECT_TRUE(LookOfCell(g, colours, today, r, 3).bold) << r;
    EXPECT_FALSE(LookOfCell(g, colours, today, r, 2).bold) << r;
    EXPECT_EQ(LookOfCell(g, colours, today, r, 3).background, kHeadingCell);
  }
  EXPECT_FALSE(LookOfCell(g, colours, today, 2, 0).bold);  // the name
  // The frame: both sides of every cell of the column, the top of the first
  // row and the bottom of the last; nowhere else.
  for (int r = 0; r < g.Rows(); ++r) {
    for (int c = 0; c < g.Cols(); ++c) {
      const CellLook look = LookOfCell(g, colours, today, r, c);
      EXPECT_EQ(look.today, c == 3) << r << "," << c;
      EXPECT_EQ(look.todayTop, c == 3 && r == 0) << r << "," << c;
      EXPECT_EQ(look.todayBottom, c == 3 && r == g.Rows() - 1) << r << "," << c;
    }
  }
  // The location's own colour, as on any other day.
  const CellLook marked = LookOfCell(g, colours, today, 2, 3);
  EXPECT_EQ(marked.am, *colours.Of(1));
  EXPECT_EQ(marked.am, LookOfCell(g, colours, today, 2, 2).am);
  EXPECT_EQ(marked.background, kPlainCell);
  EXPECT_EQ(LookOfCell(g, colours, -1, 2, 3).am, *colours.Of(1));
  EXPECT_FALSE(LookOfCell(g, colours, -1, 0, 3).today);
}

// A line before the first column of every week after the first: From on a
// Thursday to a Monday two and a half weeks on crosses three weekends.
TEST_F(GridLookTest, AWeekLineStartsEveryNewWeek) {
  ViewGrid g;
  const int64_t thursday = D(2024, 12, 5);
  g.Fill(office(), {1}, thursday, thursday + 18);
  std::vector<int> starts;
  for (int c = 0; c < g.Cols(); ++c) {
    if (g.StartsWeek(c)) starts.push_back(c);
    for (int r = 0; r < g.Rows(); ++r) EXPECT_EQ(LookOfCell(g, colours, -1, r, c).weekLine, g.StartsWeek(c));
  }
  EXPECT_EQ(starts, (std::vector<int>{3, 8, 13}));  // Mondays 9, 16 and 23 December
  EXPECT_EQ(g.Text(0, 3), "09/12/2024");

  // From a Sunday: the Sunday and the Monday after are in different weeks.
  ViewGrid s;
  s.Fill(office(), {1}, D(2024, 12, 8), D(2024, 12, 9));
  EXPECT_TRUE(s.StartsWeek(2));
}

TEST_F(GridLookTest, ThisWeekIsMondayToFridayOfTodaysWeekWithinTheRange) {
  const int32_t start = office().StartDate;  // Monday 2 December 2024
  struct Case {
    int64_t today, from, to;
  };
  const Case cases[] = {
      {D(2024, 12, 18), D(2024, 12, 16), D(2024, 12, 20)},         // a Wednesday
      {D(2024, 12, 16), D(2024, 12, 16), D(2024, 12, 20)},         // a Monday
      {D(2024, 12, 22), D(2024, 12, 16), D(2024, 12, 20)},         // a Sunday ends its week
      {D(2024, 12, 21), D(2024, 12, 16), D(2024, 12, 20)},         // a Saturday
      {D(2024, 11, 27), start, start},                             // before the range
      {start + kDays + 30, start + kDays - 1, start + kDays - 1},  // after it
  };
  for (const Case& k : cases) {
    const ViewDates d = ThisWeek(start, k.today);
    EXPECT_EQ(d.from, k.from) << ShortDate(k.today);
    EXPECT_EQ(d.to, k.to) << ShortDate(k.today);
  }
  // The preset at the end of the list.
  EXPECT_STREQ(kPresetNames.back(), "This Week");
  const std::optional<ViewDates> p = PresetDates(start, start + 3, D(2024, 12, 18), kThisWeekPreset);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->from, D(2024, 12, 16));
  EXPECT_FALSE(PresetTo(start, start, kThisWeekPreset));
  EXPECT_EQ(PresetDates(start, start + 3, 0, 2)->to, start + 16);
  EXPECT_EQ(PresetDates(start, start + 3, 0, 2)->from, start + 3);
  EXPECT_FALSE(PresetDates(start, start + 3, 0, 0));
}

TEST(ChartPages, EveryCellIsPrintedOnceWithTheNamesAndHeadingsOnEveryPage) {
  // Names 30 wide, day columns 10 to 40 wide; pages 100 by 60 with rows of 10:
  // four user rows a page below the two heading rows.
  std::vector<int> widths{30};
  for (int c = 1; c <= 25; ++c) widths.push_back(10 + (c * 7) % 31);
  const int rows = 2 + 11;
  const std::vector<ChartPage> pages = PlanChartPages(widths, rows, 10, 100, 60);
  std::vector<std::vector<int>> printed(static_cast<size_t>(rows), std::vector<int>(widths.size()));
  for (const ChartPage& p : pages) {
    int width = widths[0];
    for (int c = p.firstCol; c < p.endCol; ++c) width += widths[static_cast<size_t>(c)];
    EXPECT_TRUE(width <= 100 || p.endCol == p.firstCol + 1);
    EXPECT_LE(p.endRow - p.firstRow, 4);
    for (int r = p.firstRow; r < p.endRow; ++r)
      for (int c = p.firstCol; c < p.endCol; ++c) ++printed[static_cast<size_t>(r)][static_cast<size_t>(c)];
  }
  for (int r = 2; r < rows; ++r)
    for (size_t c = 1; c < widths.size(); ++c) EXPECT_EQ(printed[static_cast<size_t>(r)][c], 1) << r << "," << c;
  // A span of dates runs through all its row bands first: bands of 4, 4 and 3.
  ASSERT_GE(pages.size(), 3u);
  EXPECT_EQ(pages[0].firstCol, pages[2].firstCol);
  EXPECT_EQ(pages[2].endRow, rows);
  EXPECT_EQ(pages.size() % 3, 0u);

  // A column wider than a page gets a page of its own; no user gives one band.
  const std::vector<ChartPage> wide = PlanChartPages({30, 200, 10}, 2, 10, 100, 60);
  ASSERT_EQ(wide.size(), 2u);
  EXPECT_EQ(wide[0].endCol, 2);
  EXPECT_EQ(wide[1].firstRow, wide[1].endRow);
}

TEST(ChartLegend, FlowsIntoLines) {
  EXPECT_EQ(FlowIntoLines({30, 30, 30, 50, 120, 10}, 10, 100), (std::vector<int>{0, 0, 1, 1, 2, 3}));
  EXPECT_TRUE(FlowIntoLines({}, 10, 100).empty());
}

}  // namespace
}  // namespace tavrin
