// The published forms of the timetable: board text and JSON, the long-form
// CSV and the iCalendar files (read back with libical).
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "publish/publish.h"
#include "publish/publish_ics.h"
#include "support/ical_read.h"
#include "support/small_office.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

int64_t D(int y, int m, int d) { return DaysFromCivil(y, m, d); }
bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// The office whose names need quoting, with a fourth location, Lab. The
// timetable starts on Monday 16 December 2024.
class PublishTest : public test::TavrinTest {
 protected:
  void SetUp() override {
    TavrinTest::SetUp();
    Office& m = office();
    test::QuotingOffice(m);
    m.LocationCount = 4;
    m.Locations[4] = "Lab";
    m.StartDate = static_cast<int32_t>(D(2024, 12, 16));
    Set(0, 1, 1, 1);  // the administrator: never published
    Set(3, 1, 1, 0);  // Ann: Office all day (PM as AM)
    Set(2, 1, 2, 3);  // Smith: the café, then home
    Set(3, 2, 0, 2);  // Ann: nothing in the morning, the café after
    Set(2, 2, 3, 7);  // Smith: home, then a value naming no location
    Set(1, 2, 1, 1);  // Zoé: Office
  }
  void Set(int user, int day, int am, int pm) {
    office().TimeTable[static_cast<size_t>(user)][static_cast<size_t>(day)] = {static_cast<int16_t>(am),
                                                                               static_cast<int16_t>(pm)};
  }
};

const std::string kCafe = "Caf\xc3\xa9, \"Le Bar\"";
const std::string kZoe = "Zo\xc3\xa9";

TEST_F(PublishTest, DatesAreReadDayFirstAndOnlyWhenTheyExist) {
  const struct {
    const char* text;
    int64_t want;  // -1: refused
  } cases[] = {
      {"17/12/2026", D(2026, 12, 17)},
      {"1/2/2025", D(2025, 2, 1)},
      {"29/02/2024", D(2024, 2, 29)},
      {"29/02/2025", -1},
      {"31/04/2025", -1},
      {"00/01/2025", -1},
      {"12/13/2025", -1},
      {"2025-01-01", -1},
      {"1/1/25", -1},
      {"1/1/2025/", -1},
      {"", -1},
      {"001/01/2025", -1},
      {" 1/01/2025", -1},
  };
  for (const auto& c : cases) {
    const auto got = ParseShortDate(c.text);
    EXPECT_EQ(got ? *got : -1, c.want) << c.text;
  }
}

TEST_F(PublishTest, BoardAsTextAndJsonInUtf8WithEveryLocation) {
  const DayBoard b = MakeDayBoard(office(), D(2024, 12, 17));
  EXPECT_EQ(BoardJson(office(), b),
            "{\"date\":\"17/12/2024\",\"working_day\":1,\"locations\":["
            "{\"name\":\"Caf\xc3\xa9, \\\"Le Bar\\\"\",\"am\":[\"Smith, \\\"Jo\\\"\"],\"pm\":[]},"
            "{\"name\":\"Home\",\"am\":[],\"pm\":[\"Smith, \\\"Jo\\\"\"]},"
            "{\"name\":\"Lab\",\"am\":[],\"pm\":[]},"
            "{\"name\":\"Office\",\"am\":[\"Ann\"],\"pm\":[\"Ann\"]}],"
            "\"not_recorded\":{\"am\":[\"" +
                kZoe + "\"],\"pm\":[\"" + kZoe +
                "\"]},"
                // Without Office.Dat every location counts as working elsewhere.
                "\"closed\":null,\"headcount\":{"
                "\"am\":{\"in_office\":0,\"desks\":0,\"working_elsewhere\":2,\"away\":0,\"not_recorded\":1,"
                "\"overbooked\":false},"
                "\"pm\":{\"in_office\":0,\"desks\":0,\"working_elsewhere\":2,\"away\":0,\"not_recorded\":1,"
                "\"overbooked\":false}}}\n");
  EXPECT_EQ(BoardText(office(), b),
            "Tuesday 17/12/2024, working day 1\n"
            "  AM: In the office: 0; Working elsewhere: 2; Away: 0; Not recorded: 1\n"
            "  PM: In the office: 0; Working elsewhere: 2; Away: 0; Not recorded: 1\n"
            "\n" +
                kCafe +
                "\n  AM: Smith, \"Jo\"\n  PM: -\n"
                "\nHome\n  AM: -\n  PM: Smith, \"Jo\"\n"
                "\nLab\n  AM: -\n  PM: -\n"
                "\nOffice\n  AM: Ann\n  PM: Ann\n"
                "\nNot recorded\n  AM: " +
                kZoe + "\n  PM: " + kZoe + "\n");
}

// The board leads with the headcount by kind of place: the office's desks,
// working elsewhere, away and not recorded; a closure is named; a team
// narrows the people and their counts but not the desks.
TEST_F(PublishTest, BoardJsonCountsByKindOfPlaceWithDesksClosuresAndTeams) {
  OfficeCalendar& c = office().Calendar;
  SetPlace(c, "Office", PlaceKind::InOffice, 20);
  SetPlace(c, "Lab", PlaceKind::InOffice, 4);
  SetPlace(c, "Home", PlaceKind::Away, 7);       // desks count for office locations only
  SetPlace(c, "Gone", PlaceKind::InOffice, 50);  // no such location: not counted
  ASSERT_TRUE(SetClosure(c, D(2024, 12, 18), "Caf\xe9 day"));
  c.teams.push_back({"Sales", {"Ann", "Zo\xe9"}});

  const std::string tail = "\"not_recorded\":{";
  struct Case {
    const char* what;
    int64_t date;
    const char* team;
    std::string want;  // from "closed" on
  };
  const Case cases[] = {
      {"everyone", D(2024, 12, 17), nullptr,
       "\"closed\":null,\"headcount\":{"
       "\"am\":{\"in_office\":1,\"desks\":24,\"working_elsewhere\":1,\"away\":0,\"not_recorded\":1,\"overbooked\":"
       "false},"
       "\"pm\":{\"in_office\":1,\"desks\":24,\"working_elsewhere\":0,\"away\":1,\"not_recorded\":1,\"overbooked\":"
       "false}}}\n"},
      {"a team", D(2024, 12, 17), "Sales",
       "\"closed\":null,\"headcount\":{"
       "\"am\":{\"in_office\":1,\"desks\":24,\"working_elsewhere\":0,\"away\":0,\"not_recorded\":1,\"overbooked\":"
       "false},"
       "\"pm\":{\"in_office\":1,\"desks\":24,\"working_elsewhere\":0,\"away\":0,\"not_recorded\":1,\"overbooked\":"
       "false}}}\n"},
      // Nobody is missing on a closed day.
      {"a closed day", D(2024, 12, 18), nullptr,
       "\"closed\":\"Caf\xc3\xa9 day\",\"headcount\":{"
       "\"am\":{\"in_office\":1,\"desks\":24,\"working_elsewhere\":0,\"away\":1,\"not_recorded\":0,\"overbooked\":"
       "false},"
       "\"pm\":{\"in_office\":1,\"desks\":24,\"working_elsewhere\":1,\"away\":0,\"not_recorded\":0,\"overbooked\":"
       "false}}}\n"},
  };
  for (const Case& k : cases) {
    const auto team = k.team ? TeamFilter(office(), k.team) : std::nullopt;
    const DayBoard b = MakeDayBoard(office(), k.date, team ? &*team : nullptr);
    const std::string json = BoardJson(office(), b);
    const size_t at = json.find("\"closed\":");
    ASSERT_NE(at, std::string::npos) << k.what;
    EXPECT_EQ(json.substr(at), k.want) << k.what;
    EXPECT_NE(json.find(tail), std::string::npos) << k.what;  // the keys before stay
  }
  EXPECT_FALSE(TeamFilter(office(), "Nobody"));
  EXPECT_EQ(
      HeadcountLines(MakeDayBoard(office(), D(2024, 12, 17)).headcountAm),
      (std::vector<std::string>{"In the office: 1 of 24 desks", "Working elsewhere: 1", "Away: 0", "Not recorded: 1"}));
  EXPECT_EQ(
      BoardText(office(), MakeDayBoard(office(), D(2024, 12, 18)))
          .rfind("Wednesday 18/12/2024, working day 2\nClosed: Caf\xc3\xa9 day\n  AM: In the office: 1 of 24 desks;",
                 0),
      0u);
  // Closed days are left out of the long CSV.
  EXPECT_EQ(LongFormCsv(office(), {3}, D(2024, 12, 17), D(2024, 12, 19)),
            "Name,Date,Weekday,AM,PM\r\nAnn,17/12/2024,Tue,Office,Office\r\nAnn,19/12/2024,Thu,,\r\n");
  // The office with one desk: two in it over-book it all day, and a team
  // with one of them sees the office's flag, in the JSON and the text.
  SetPlace(c, "Office", PlaceKind::InOffice, 1);
  SetPlace(c, "Lab", PlaceKind::InOffice, 0);
  Set(3, 3, 1, 0);  // Ann: Office, Thursday 19 December
  Set(1, 3, 1, 4);  // Zoé: Office, then Lab
  Set(2, 3, 0, 0);  // Smith: nothing
  c.teams.push_back({"Jo", {"Smith, \"Jo\""}});
  const auto jo = TeamFilter(office(), "Jo");
  ASSERT_TRUE(jo);
  const DayBoard over = MakeDayBoard(office(), D(2024, 12, 19), &*jo);
  const std::string overJson = BoardJson(office(), over);
  EXPECT_EQ(
      overJson.substr(overJson.find("\"headcount\":")),
      "\"headcount\":{"
      "\"am\":{\"in_office\":0,\"desks\":1,\"working_elsewhere\":0,\"away\":0,\"not_recorded\":1,\"overbooked\":true},"
      "\"pm\":{\"in_office\":0,\"desks\":1,\"working_elsewhere\":0,\"away\":0,\"not_recorded\":1,\"overbooked\":true}}}"
      "\n");
  EXPECT_TRUE(Has(BoardText(office(), over),
                  "  PM: In the office: 0 of 1 desks; Working elsewhere: 0; Away: 0; Not recorded: 1\n"
                  "  Over-booked all day: 2 in the office for 1 desk\n\n"))
      << BoardText(office(), over);
}

TEST_F(PublishTest, LongFormCsvQuotesResolvesAsAmAndLeavesUnrecordedEmpty) {
  const std::vector<int16_t> all = UsersInNameOrder(office());
  ASSERT_EQ(all, (std::vector<int16_t>{3, 2, 1}));
  const std::string header = "Name,Date,Weekday,AM,PM\r\n";
  const struct {
    const char* what;
    std::vector<int16_t> users;
    int64_t from, to;
    std::string want;
  } cases[] = {
      {"two days, everyone", all, D(2024, 12, 17), D(2024, 12, 18),
       header +
           "Ann,17/12/2024,Tue,Office,Office\r\n"
           "Ann,18/12/2024,Wed,,\"Caf\xc3\xa9, \"\"Le Bar\"\"\"\r\n"
           "\"Smith, \"\"Jo\"\"\",17/12/2024,Tue,\"Caf\xc3\xa9, \"\"Le Bar\"\"\",Home\r\n"
           "\"Smith, \"\"Jo\"\"\",18/12/2024,Wed,Home,\r\n" +
           kZoe + ",17/12/2024,Tue,,\r\n" + kZoe + ",18/12/2024,Wed,Office,Office\r\n"},
      {"a weekend holds no working day", {3}, D(2024, 12, 21), D(2024, 12, 22), header},
      {"a range across the weekend",
       {1},
       D(2024, 12, 20),
       D(2024, 12, 23),
       header + kZoe + ",20/12/2024,Fri,,\r\n" + kZoe + ",23/12/2024,Mon,,\r\n"},
      {"no users", {}, INT64_MIN, INT64_MAX, header},
  };
  for (const auto& c : cases) EXPECT_EQ(LongFormCsv(office(), c.users, c.from, c.to), c.want) << c.what;

  // The whole timetable: a header and one line per user and working day.
  const std::string whole = LongFormCsv(office(), all, INT64_MIN, INT64_MAX);
  size_t lines = 0;
  for (size_t at = 0; (at = whole.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, 1 + 3u * kDays);
  EXPECT_TRUE(whole.ends_with(kZoe + ",13/10/2028,Fri,,\r\n"));  // 200 weeks after the start
}

TEST_F(PublishTest, EventSummariesAndFileNames) {
  const struct {
    DayPlaces p;
    const char* want;
  } summaries[] = {
      {{1, 1}, "Office"}, {{1, 3}, "AM Office / PM Home"}, {{1, 0}, "AM Office"}, {{0, 3}, "PM Home"}, {{0, 0}, ""},
  };
  for (const auto& c : summaries) EXPECT_EQ(EventSummary(office(), c.p), c.want);

  // Names that come out as one file, or as the team's file, are told apart.
  Office& m = office();
  m.UserCount = 7;
  m.UserNames[4] = "A/B";
  m.UserNames[5] = "a_b";
  m.UserNames[6] = "Team";
  m.UserNames[7] = "A:B";
  const std::vector<std::string> names = CalendarFileNames(m);
  EXPECT_EQ(names[1], kZoe);
  EXPECT_EQ(names[2], "Smith, _Jo_");
  EXPECT_EQ(names[3], "Ann");
  // In name order: "A/B" (index 4), "A:B" (7), "a_b" (5).
  EXPECT_EQ(names[4], "A_B");
  EXPECT_EQ(names[7], "A_B (2)");
  EXPECT_EQ(names[5], "a_b (3)");
  EXPECT_EQ(names[6], "Team (2)");
}

using test::ParsedCalendar;
using test::ParsedEvent;
using test::ReadCalendar;

TEST_F(PublishTest, CalendarsReadBackWithStableUidsPerPersonAndDate) {
  const std::vector<int16_t> all = UsersInNameOrder(office());
  const int64_t from = D(2024, 12, 1), to = D(2024, 12, 31);
  const std::string smithText = BuildCalendar(office(), {2}, false, from, to, 1734000000, "Tavrin: Smith, \"Jo\" \\ 2");
  EXPECT_TRUE(Has(smithText, "\r\nX-WR-CALNAME:Tavrin: Smith, \"Jo\" ")) << smithText.substr(0, 300);
  EXPECT_TRUE(Has(smithText, "\r\nNAME:Tavrin: Smith\\, \"Jo\" \\\\ 2\r\n"));
  const ParsedCalendar smith = ReadCalendar(smithText);
  EXPECT_EQ(smith.prodid, "-//Tavrin//Tavrin 1.0.0//EN");
  EXPECT_EQ(smith.name, "Tavrin: Smith, \"Jo\" \\ 2");
  ASSERT_EQ(smith.events.size(), 2u);
  std::map<int64_t, std::string> byDate;
  for (const auto& [uid, e] : smith.events) {
    byDate[e.date] = e.summary;
    EXPECT_EQ(e.end, e.date + 1);
  }
  EXPECT_EQ(byDate, (std::map<int64_t, std::string>{{D(2024, 12, 17), "AM " + kCafe + " / PM Home"},
                                                    {D(2024, 12, 18), "AM Home"}}));

  const ParsedCalendar team = ReadCalendar(BuildCalendar(office(), all, true, from, to, 1734000000, "Tavrin: team"));
  std::multiset<std::string> summaries;
  for (const auto& [uid, e] : team.events) summaries.insert(ShortDate(e.date) + " " + e.summary);
  EXPECT_EQ(summaries, (std::multiset<std::string>{"17/12/2024 Ann: Office",
                                                   "17/12/2024 Smith, \"Jo\": AM " + kCafe + " / PM Home",
                                                   "18/12/2024 Ann: PM " + kCafe, "18/12/2024 Smith, \"Jo\": AM Home",
                                                   "18/12/2024 " + kZoe + ": Office"}));

  // Another run, later and over another window, with the timetable changed:
  // the same person and date keep their UID; the team's differ from the person's.
  Set(2, 2, 1, 1);
  const ParsedCalendar again = ReadCalendar(BuildCalendar(office(), {2}, false, D(2024, 12, 18), to, 1735000000, "x"));
  ASSERT_EQ(again.events.size(), 1u);
  const ParsedEvent& e = again.events.begin()->second;
  EXPECT_EQ(e.summary, "Office");
  ASSERT_TRUE(smith.events.count(e.uid)) << e.uid;
  EXPECT_EQ(smith.events.at(e.uid).date, D(2024, 12, 18));
  for (const auto& [uid, ev] : team.events) EXPECT_FALSE(smith.events.count(uid)) << uid;

  // A window with nothing recorded is still a calendar.
  EXPECT_TRUE(
      ReadCalendar(BuildCalendar(office(), all, true, D(2025, 1, 1), D(2025, 2, 1), 0, "empty")).events.empty());
}

}  // namespace
}  // namespace tavrin
