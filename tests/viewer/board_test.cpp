/*
 * Checks how a day's board is built from the office timetable and calendar: which users show at
 * which location in the morning and afternoon, who counts as not recorded, closures, over-booked
 * offices, the administrator's exclusion, days with no board, and the date picking, stepping and
 * heading text around it. The fixture loads a small office before each test. Set writes one
 * timetable cell. Describe flattens a board into one line, so each table-driven case compares a
 * single expected string. In these cases location 1 is Office, 2 Home and 3 Site, and users 1, 2
 * and 3 are Carol, alice and Bob.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "publish/board.h"
#include "support/small_office.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

// Turns a civil date into the day number that the board functions and WorkingDayDate take, so the
// case tables can be written as plain dates.
int64_t D(int y, int m, int d) { return DaysFromCivil(y, m, d); }

// Three users and three locations; the timetable starts on Monday 2 December 2024.
class BoardTest : public test::TavrinTest {
 protected:
  // The base fixture runs first so that office() exists before SmallOffice fills it with the
  // users, locations and start date these tests assume.
  void SetUp() override {
    TavrinTest::SetUp();
    test::SmallOffice(office());
  }
  // The day is a working-day index counted from StartDate, not a date; am and pm are location
  // numbers stored as int16_t.
  void Set(int user, int day, int am, int pm) {
    office().TimeTable[static_cast<size_t>(user)][static_cast<size_t>(day)] = {static_cast<int16_t>(am),
                                                                               static_cast<int16_t>(pm)};
  }
  // "Home: am[alice] pm[] | Office: ... | ? am[..] pm[..]"
  std::string Describe(const DayBoard& b) {
    // Joins users' names with bare commas, looked up by index into UserNames.
    auto names = [this](const std::vector<int16_t>& users) {
      std::string s = "[";
      for (size_t i = 0; i < users.size(); ++i) s += (i ? "," : "") + office().UserNames[static_cast<size_t>(users[i])];
      return s + "]";
    };
    std::string s;
    // Locations come out in the board's own order, which the expected strings show is by name
    // (Home, Office, Site) rather than by index; the "?" group of not-recorded users always closes
    // the line.
    for (const BoardLocation& l : b.locations)
      s += office().Locations[static_cast<size_t>(l.location)] + ": am" + names(l.am) + " pm" + names(l.pm) + " | ";
    return s + "? am" + names(b.notRecordedAm) + " pm" + names(b.notRecordedPm);
  }
};

// Worked case: on day 3 Carol has {1,0}, so a pm of 0 takes her morning's Office for the afternoon
// too. alice has {2,1}: Home, then Office. Bob has {0,3}: not recorded in the morning, Site in the
// afternoon.
TEST_F(BoardTest, CountsEachHalfWithPmAsAmAndUnrecordedDays) {
  const struct {
    const char* name;
    int day;
    int64_t date;
    std::vector<std::array<int, 3>> entries;  // user, am, pm
    const char* want;
  } cases[] = {
      {"nothing recorded",
       0,
       D(2024, 12, 2),
       {},
       "Home: am[] pm[] | Office: am[] pm[] | Site: am[] pm[] | ? am[alice,Bob,Carol] pm[alice,Bob,Carol]"},
      {"PM of 0 is the morning's place",
       3,
       D(2024, 12, 5),
       {{1, 1, 0}, {2, 2, 1}, {3, 0, 3}},
       "Home: am[alice] pm[] | Office: am[Carol] pm[alice,Carol] | Site: am[] pm[Bob] | ? am[Bob] pm[]"},
      {"a value naming no location is not recorded",
       4,
       D(2024, 12, 6),
       {{1, 7, 0}, {2, 99, 2}},
       "Home: am[] pm[alice] | Office: am[] pm[] | Site: am[] pm[] | ? am[alice,Bob,Carol] pm[Bob,Carol]"},
      {"the last working day",
       999,
       WorkingDayDate(office().StartDate, 999),
       {{3, 3, 0}},
       "Home: am[] pm[] | Office: am[] pm[] | Site: am[Bob] pm[Bob] | ? am[alice,Carol] pm[alice,Carol]"},
  };
  // The timetable is not reset between cases, so each case writes to a different day to keep
  // earlier entries out of later boards.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : c.entries) Set(e[0], c.day, e[1], e[2]);
    const DayBoard b = MakeDayBoard(office(), c.date);
    // workingDay is the date's index among working days, which must match the day the entries were
    // written to.
    EXPECT_EQ(b.workingDay, c.day);
    EXPECT_EQ(Describe(b), c.want);
  }
}

// On a day the office is closed nobody is missing: the closure is named, the
// places people did record are shown and counted, and nobody is "Not
// recorded", for everyone or a team. The open day before still counts them.
TEST_F(BoardTest, AClosedDayCountsNobodyAsNotRecorded) {
  // Making Office an in-office place with desks is what lets Carol's entry count towards
  // headcountAm.inOffice on the closed day.
  OfficeCalendar& c = office().Calendar;
  SetPlace(c, "Office", PlaceKind::InOffice, 4);
  ASSERT_TRUE(SetClosure(c, D(2024, 12, 25), "Christmas Day"));
  c.teams.push_back({"Crew", {"alice", "Carol"}});
  // Working day 17 is 25 December: 2 December is day 0, five working days a week, so the 24th is
  // day 16.
  Set(1, 17, 1, 0);  // Carol recorded the office on the 25th before it was closed
  // The Crew filter holds alice and Carol, so Carol's entry still shows when the board is limited
  // to the team.
  const auto crew = TeamFilter(office(), "Crew");
  ASSERT_TRUE(crew);
  const struct {
    const char* name;
    int64_t date;
    const std::vector<bool>* team;
    const char* want;
    int notRecorded;
  } cases[] = {
      {"closed, everyone", D(2024, 12, 25), nullptr,
       "Home: am[] pm[] | Office: am[Carol] pm[Carol] | Site: am[] pm[] | ? am[] pm[]", 0},
      {"closed, a team", D(2024, 12, 25), &*crew,
       "Home: am[] pm[] | Office: am[Carol] pm[Carol] | Site: am[] pm[] | ? am[] pm[]", 0},
      {"open the day before", D(2024, 12, 24), nullptr,
       "Home: am[] pm[] | Office: am[] pm[] | Site: am[] pm[] | ? am[alice,Bob,Carol] pm[alice,Bob,Carol]", 3},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const DayBoard b = MakeDayBoard(office(), k.date, k.team);
    // closed carries the closure's name and is empty on an open day.
    EXPECT_EQ(b.closed, k.date == D(2024, 12, 25) ? "Christmas Day" : "");
    EXPECT_EQ(Describe(b), k.want);
    EXPECT_EQ(b.headcountAm.notRecorded, k.notRecorded);
    EXPECT_EQ(b.headcountPm.notRecorded, k.notRecorded);
    // Carol is the only one in the office on the 25th; on the 24th nobody recorded anything, so
    // inOffice is 0.
    EXPECT_EQ(b.headcountAm.inOffice, k.notRecorded == 0 ? 1 : 0);
    EXPECT_EQ(HeadcountLines(b.headcountPm).back(), "Not recorded: " + std::to_string(k.notRecorded));
  }
}

// An office holds more people than desks: the flag and its figures are the
// whole office's, whatever team the board counts; a full office is not
// over-booked, nor one that counts no desks.
TEST_F(BoardTest, AnOverbookedOfficeIsFlaggedWithTheOfficesFigures) {
  // inOffice counts only the chosen team, while officeInOffice always counts the whole office.
  struct Half {
    int inOffice, officeInOffice;
    bool overbooked;
  };
  const struct {
    const char* name;
    int desks;
    std::vector<std::array<int, 3>> entries;  // user, am, pm on Tuesday 3 December
    bool team;                                // only Bob (user 3)
    Half am, pm;
    const char* flag;
  } cases[] = {
      {"full, not over", 2, {{1, 1, 0}, {2, 1, 0}, {3, 2, 0}}, false, {2, 2, false}, {2, 2, false}, ""},
      {"over in the morning",
       2,
       {{1, 1, 0}, {2, 1, 0}, {3, 1, 2}},
       false,
       {3, 3, true},
       {2, 2, false},
       "Over-booked in the morning: 3 in the office for 2 desks"},
      {"over in the afternoon",
       2,
       {{1, 2, 1}, {2, 1, 0}, {3, 1, 0}},
       false,
       {2, 2, false},
       {3, 3, true},
       "Over-booked in the afternoon: 3 in the office for 2 desks"},
      {"over all day",
       2,
       {{1, 1, 0}, {2, 1, 0}, {3, 1, 0}},
       false,
       {3, 3, true},
       {3, 3, true},
       "Over-booked all day: 3 in the office for 2 desks"},
      {"more in the morning",
       1,
       {{1, 1, 0}, {2, 1, 0}, {3, 1, 2}},
       false,
       {3, 3, true},
       {2, 2, true},
       "Over-booked: 3 in the office in the morning and 2 in the afternoon, for 1 desk"},
      {"a team sees the office's flag",
       2,
       {{1, 1, 0}, {2, 1, 0}, {3, 1, 0}},
       true,
       {1, 3, true},
       {1, 3, true},
       "Over-booked all day: 3 in the office for 2 desks"},
      {"a team out of an over-booked office",
       1,
       {{1, 1, 0}, {2, 1, 0}, {3, 2, 0}},
       true,
       {0, 2, true},
       {0, 2, true},
       "Over-booked all day: 2 in the office for 1 desk"},
      {"no desks counted", 0, {{1, 1, 0}, {2, 1, 0}, {3, 1, 0}}, false, {3, 3, false}, {3, 3, false}, ""},
  };
  // Every case writes to the same Tuesday, so the timetable and calendar are cleared first and the
  // desks are set again for that case.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    office().TimeTable = {};
    office().Calendar = {};
    SetPlace(office().Calendar, "Office", PlaceKind::InOffice, k.desks);
    for (const auto& e : k.entries) Set(e[0], 1, e[1], e[2]);
    // The team mask is indexed by user slot. Only Bob is set, and in "a team out of an over-booked
    // office" he is at Home, giving inOffice 0 while the office holds 2 for 1 desk.
    std::vector<bool> bob(kSlots, false);
    bob[3] = true;
    const DayBoard b = MakeDayBoard(office(), D(2024, 12, 3), k.team ? &bob : nullptr);
    // Checks the morning pair and then the afternoon pair with the same assertions. In "more in
    // the morning" 3 and 2 are both over 1 desk, so the flag gives both figures.
    for (auto [got, want] : {std::pair{b.headcountAm, k.am}, std::pair{b.headcountPm, k.pm}}) {
      EXPECT_EQ(got.inOffice, want.inOffice);
      EXPECT_EQ(got.officeInOffice, want.officeInOffice);
      EXPECT_EQ(got.overbooked, want.overbooked);
      EXPECT_EQ(got.desks, k.desks);
    }
    EXPECT_EQ(OverbookedText(b), k.flag);
  }
}

// User 0 is the administrator: the office entry written for them lists them nowhere, and
// not-recorded still holds only the three other users.
TEST_F(BoardTest, TheAdministratorIsNeverListed) {
  Set(0, 0, 1, 1);
  const DayBoard b = MakeDayBoard(office(), D(2024, 12, 2));
  for (const BoardLocation& l : b.locations) EXPECT_TRUE(l.am.empty() && l.pm.empty());
  EXPECT_EQ(b.notRecordedAm.size(), 3u);
}

// A Saturday, a Sunday, the day before the start and a day past the last working day all give
// workingDay -1 and an empty board.
TEST_F(BoardTest, DaysThatAreNoWorkingDayHaveNoBoard) {
  const int64_t last = WorkingDayDate(office().StartDate, 999);
  for (int64_t date : {D(2024, 12, 7), D(2024, 12, 8), D(2024, 12, 1), last + 3}) {
    const DayBoard b = MakeDayBoard(office(), date);
    EXPECT_EQ(b.workingDay, -1) << ShortDate(date);
    EXPECT_TRUE(b.locations.empty());
  }
}

// A non-working "today" moves on to the next working day, and one before the start moves to the
// first day. A date past the end is left as it is, for the heading to report.
TEST_F(BoardTest, DefaultDateAndStepsKeepToWorkingDays) {
  const int32_t start = office().StartDate;
  const int64_t last = WorkingDayDate(start, 999);
  const struct {
    int64_t today, want;
  } defaults[] = {
      {D(2024, 12, 4), D(2024, 12, 4)},  // a working day
      {D(2024, 12, 7), D(2024, 12, 9)},  // Saturday: the Monday after
      {D(2024, 12, 8), D(2024, 12, 9)},  // Sunday
      {D(2024, 11, 1), D(2024, 12, 2)},  // before the first day
      {last + 5, last + 5},              // after the last: stays, and is reported as outside
  };
  for (const auto& c : defaults) EXPECT_EQ(ShortDate(DefaultBoardDate(start, c.today)), ShortDate(c.want));

  const struct {
    int64_t from;
    int step;
    int64_t want;
  } steps[] = {
      {D(2024, 12, 6), +1, D(2024, 12, 9)}, {D(2024, 12, 9), -1, D(2024, 12, 6)},
      {D(2024, 12, 7), -1, D(2024, 12, 6)}, {D(2024, 12, 7), +1, D(2024, 12, 9)},
      {D(2024, 12, 2), -1, D(2024, 12, 2)}, {last, +1, last},
      {D(2020, 1, 1), +1, D(2024, 12, 2)},  {last + 30, -1, last},
  };
  // Steps skip weekends and stop at the ends: -1 from the first day and +1 from the last stay put,
  // and a date far outside the range steps to the nearest end.
  for (const auto& c : steps)
    EXPECT_EQ(ShortDate(StepBoardDate(start, c.from, c.step)), ShortDate(c.want)) << ShortDate(c.from) << c.step;
}

TEST_F(BoardTest, HeadingNamesTheDayOrSaysWhyThereIsNoBoard) {
  const int32_t start = office().StartDate;
  const int64_t last = WorkingDayDate(start, 999);
  // The range quotes the first and last working days and ends with a full stop, as the
  // out-of-range heading does.
  const std::string range = "(02/12/2024 to " + ShortDate(last) + ").";
  const struct {
    int64_t date;
    std::string want;
  } cases[] = {
      {D(2024, 12, 3), "Tuesday 03/12/2024"},
      {D(2024, 12, 2), "Monday 02/12/2024"},
      {D(2024, 12, 7), "Saturday 07/12/2024 is not a working day."},
      {D(2024, 12, 8), "Sunday 08/12/2024 is not a working day."},
      {D(2024, 12, 1), "01/12/2024 is outside the 1000 working days " + range},
      {last + 3, ShortDate(last + 3) + " is outside the 1000 working days " + range},
  };
  for (const auto& c : cases) EXPECT_EQ(BoardHeading(start, c.date), c.want);
  // The last working day has its board.
  const std::string atLast = BoardHeading(start, last);
  // A board heading ends with the dd/mm/yyyy date, which is 10 characters long.
  EXPECT_EQ(atLast.substr(atLast.size() - 10), ShortDate(last));
  // Neither refusal message appears, since both contain "working day".
  EXPECT_EQ(atLast.find("working day"), std::string::npos);
}

}  // namespace
}  // namespace tavrin
