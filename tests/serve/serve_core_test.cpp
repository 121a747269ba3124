// tavrin-serve's core without a socket: pages and JSON of an office whose
// names need escaping, the sessions, the back-off, the feed tokens, and the
// answers of WebApp to requests on a data folder saved by the program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "access/password_hash.h"
#include "base/calendar.h"
#include "folder/save_all.h"
#include "folder/timetable_file.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/settings.h"
#include "publish/board.h"
#include "publish/publish.h"
#include "support/test_env.h"
#include "tavrin-serve/serve_app.h"
#include "tavrin-serve/serve_feeds.h"
#include "tavrin-serve/serve_guard.h"
#include "tavrin-serve/serve_pages.h"
#include "tools/cli_child.h"
#include "viewer/grid_look.h"

namespace tavrin::serve {
namespace {

bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// Users whose names need escaping in HTML: a tag, quotes, an ampersand, an
// accent (Windows-1252 in the model); locations likewise.
void EscapingOffice(Office& m, int64_t today) {
  m.UserNames[0] = kAdminName;
  m.UserNames[1] = "<b>Bold</b>";
  m.UserNames[2] = "O'Brien \"Ob\"";
  m.UserNames[3] = "Fish & Chips";
  m.UserNames[4] = "Zo\xe9";
  m.UserCount = 4;
  m.Locations[1] = "Office";
  m.Locations[2] = "Caf\xe9 <Main>";
  m.Locations[3] = "Site & Yard";
  m.LocationCount = 3;
  m.StartDate = static_cast<int32_t>(today - 30);
  for (int u = 1; u <= 4; ++u)
    for (int d = 0; d < kDays; ++d) m.TimeTable[u][d] = {static_cast<int16_t>(1 + (u + d) % 3), 0};
  m.Passwords[0] = "admin-pass";
  for (int u = 1; u <= 4; ++u) m.Passwords[u] = "pass-" + std::to_string(u);
}

// No name of the office appears unescaped, and each appears escaped.
void ExpectEscaped(const std::string& page) {
  EXPECT_FALSE(Has(page, "<b>Bold")) << page;
  EXPECT_FALSE(Has(page, "<Main>"));
  EXPECT_FALSE(Has(page, "O'Brien"));
  EXPECT_FALSE(Has(page, "\"Ob\""));
  EXPECT_FALSE(Has(page, "Fish & Chips"));
  EXPECT_TRUE(Has(page, "&lt;b&gt;Bold&lt;/b&gt;"));
  EXPECT_TRUE(Has(page, "O&#39;Brien &quot;Ob&quot;"));
  EXPECT_TRUE(Has(page, "Fish &amp; Chips"));
  EXPECT_TRUE(Has(page, "Zo\xc3\xa9"));  // UTF-8
  EXPECT_FALSE(Has(page, "Zo\xe9<"));
  EXPECT_FALSE(Has(page, "style=")) << "inline styles are refused by the pages' own policy";
  EXPECT_FALSE(Has(page, "<script>")) << "inline scripts are refused by the pages' own policy";
}

TEST(ServePagesTest, BoardAndWeekEscapeEveryName) {
  auto m = std::make_unique<Office>();
  const int64_t today = DaysFromCivil(2026, 12, 17);  // a Thursday
  EscapingOffice(*m, today);
  const PageFrame frame{"Zo\xe9", 7, "as of 09:00:00"};

  const std::string board = BoardPage(*m, today, today, frame);
  ExpectEscaped(board);
  EXPECT_TRUE(Has(board, "Caf\xc3\xa9 &lt;Main&gt;"));
  EXPECT_TRUE(Has(board, "Site &amp; Yard"));
  EXPECT_TRUE(Has(board, "class=\"heading today\">Thursday 17/12/2026"));
  EXPECT_TRUE(Has(board, "Not recorded"));
  EXPECT_TRUE(Has(board, "data-gen=\"7\""));
  EXPECT_TRUE(Has(board, "href=\"/?date=2026-12-16\""));  // Previous
  EXPECT_TRUE(Has(board, "href=\"/?date=2026-12-18\""));  // Next
  // A location cell carries its palette colour as a class of the style sheet.
  const LocationColours colours(m->Locations, m->LocationCount);
  EXPECT_TRUE(Has(board, "<th class=\"p" + std::to_string(colours.PaletteIndexOf(1)) + "\">Office</th>"));
  // Another day is not marked today.
  EXPECT_FALSE(Has(BoardPage(*m, today + 1, today, frame), "heading today"));

  const std::string week = WeekPage(*m, today, today, {}, frame);
  ExpectEscaped(week);
  for (const char* day : {"Mon 14/12", "Tue 15/12", "Wed 16/12", "Thu 17/12", "Fri 18/12"})
    EXPECT_TRUE(Has(week, day)) << day;
  EXPECT_FALSE(Has(week, "Sat 19/12"));
  EXPECT_TRUE(Has(week, "<th class=\"today\">Thu 17/12</th>"));
  EXPECT_TRUE(std::regex_search(week, std::regex("<td class=\"pt[0-9] today\"><span class=\"both\">")))
      << "today's cells take the tinted colours";

  // The filter keeps the names that hold it (letter case ignored), and is
  // itself escaped where the page shows it.
  const std::string filtered = WeekPage(*m, today, today, "CHIPS", frame);
  EXPECT_TRUE(Has(filtered, "Fish &amp; Chips"));
  EXPECT_FALSE(Has(filtered, "Zo\xc3\xa9</th>"));
  const std::string hostile = WeekPage(*m, today, today, "\"><script>x</script>", frame);
  EXPECT_FALSE(Has(hostile, "<script>x"));
  EXPECT_TRUE(Has(hostile, "&quot;&gt;&lt;script&gt;"));
}

// The web board leads with the closure and the headcounts, offers the teams,
// and narrows to one team; every name of them escaped.
TEST(ServePagesTest, BoardShowsTheClosureTheHeadcountsAndATeam) {
  auto m = std::make_unique<Office>();
  const int64_t today = DaysFromCivil(2026, 12, 17);
  EscapingOffice(*m, today);
  SetPlace(m->Calendar, "Office", PlaceKind::InOffice, 20);
  ASSERT_TRUE(SetClosure(m->Calendar, today, "<Founders'> day"));
  m->Calendar.teams.push_back({"A & B", {"Fish & Chips"}});
  const PageFrame frame{"Zo\xe9", 7, "as of 09:00:00"};

  const std::string board = BoardPage(*m, today, today, frame);
  ExpectEscaped(board);
  EXPECT_TRUE(Has(board, "Closed: &lt;Founders&#39;&gt; day")) << board;
  EXPECT_TRUE(Has(board, "<li>AM: In the office: 1 of 20 desks"));
  EXPECT_TRUE(Has(board, "<option value=\"A &amp; B\">A &amp; B</option>"));
  const std::string team = BoardPage(*m, today, today, frame, "A & B");
  EXPECT_TRUE(Has(team, "<option value=\"A &amp; B\" selected>"));
  EXPECT_FALSE(Has(team, "&lt;b&gt;Bold"));  // not in the team
  EXPECT_TRUE(Has(team, "Fish &amp; Chips"));
}

// The week's filter matches names as they are typed: letter case and
// accents of the code page aside, in any part of the name.
TEST(ServePagesTest, WeekFilterIgnoresCaseAndAccents) {
  auto m = std::make_unique<Office>();
  const int64_t today = DaysFromCivil(2026, 12, 17);
  EscapingOffice(*m, today);
  m->UserNames[1] = "M\xdcLLER";  // MÜLLER
  m->UserNames[2] =
      "Chlo\xe9 Stra\xdf"
      "e";                                 // Chloé Straße
  m->UserNames[3] = "\xc6sa S\xf8rensen";  // Æsa Sørensen
  const PageFrame frame{"Zo\xe9", 7, ""};
  const struct {
    const char* typed;  // UTF-8, as a browser sends it
    std::vector<std::string> shown;
  } cases[] = {
      {"mu", {"M\xc3\x9cLLER"}},
      {"M\xc3\x9cLLER", {"M\xc3\x9cLLER"}},
      {"m\xc3\xbcller", {"M\xc3\x9cLLER"}},
      {"chloe",
       {"Chlo\xc3\xa9 Stra\xc3\x9f"
        "e"}},
      {"STRASSE",
       {"Chlo\xc3\xa9 Stra\xc3\x9f"
        "e"}},
      {"aesa soren", {"\xc3\x86sa S\xc3\xb8rensen"}},
      {"ZOE", {"Zo\xc3\xa9"}},
      {"s",
       {"Chlo\xc3\xa9 Stra\xc3\x9f"
        "e",
        "\xc3\x86sa S\xc3\xb8rensen"}},
      {"nobody", {}},
  };
  const std::regex name("<th class=\"name\">([^<]*)</th>");
  for (const auto& c : cases) {
    const std::string page = WeekPage(*m, today, today, c.typed, frame);
    std::vector<std::string> shown;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), name); it != std::sregex_iterator(); ++it)
      shown.push_back((*it)[1]);
    EXPECT_EQ(shown, c.shown) << c.typed;
  }
}

// An over-booked office is flagged in the colour of the page's warnings, with
// the office's figures whether everyone or a team is shown; a closed day
// counts nobody as not recorded.
TEST(ServePagesTest, BoardFlagsAnOverbookedOfficeAndCountsNobodyMissingWhenClosed) {
  auto m = std::make_unique<Office>();
  const int64_t today = DaysFromCivil(2026, 12, 17);
  EscapingOffice(*m, today);
  SetPlace(m->Calendar, "Office", PlaceKind::InOffice, 1);
  SetPlace(m->Calendar, "Caf\xe9 <Main>", PlaceKind::InOffice, 1);
  m->Calendar.teams.push_back({"A & B", {"Fish & Chips"}});
  const int d = WorkingDayIndexOf(m->StartDate, today);
  ASSERT_GE(d, 0);
  auto day = [&](int at, std::array<int16_t, 4> am) {
    for (int u = 1; u <= 4; ++u) m->TimeTable[u][at] = {am[u - 1], 0};
  };
  day(d, {1, 3, 2, 1});  // three in the office and the café, one at the site
  const PageFrame frame{"Zo\xe9", 7, ""};
  const std::string flag =
      "<p class=\"msg overbooked\"><strong>Over-booked all day: 3 in the office for 2 desks</strong></p>";
  EXPECT_TRUE(Has(BoardPage(*m, today, today, frame), flag)) << BoardPage(*m, today, today, frame);
  const std::string team = BoardPage(*m, today, today, frame, "A & B");
  EXPECT_TRUE(Has(team, flag)) << team;
  EXPECT_TRUE(Has(team, "<li>AM: In the office: 1 of 2 desks"));
  EXPECT_TRUE(Has(StyleSheet(), ".msg{color:"));  // the flag's colour

  // The next day no more come than there are desks: no flag.
  day(d + 1, {3, 3, 2, 1});
  EXPECT_FALSE(Has(BoardPage(*m, today + 1, today, frame), "overbooked"));

  // Nobody recorded anything on a day the office is closed.
  ASSERT_TRUE(SetClosure(m->Calendar, today + 1, "Boxing <Day>"));
  day(d + 1, {0, 0, 0, 0});
  const std::string closed = BoardPage(*m, today + 1, today, frame);
  EXPECT_TRUE(Has(closed, "Closed: Boxing &lt;Day&gt;")) << closed;
  EXPECT_TRUE(Has(closed,
                  "<li>AM: In the office: 0 of 2 desks \u00b7 Working elsewhere: 0 \u00b7 Away: 0 \u00b7 "
                  "Not recorded: 0</li>"))
      << closed;
  EXPECT_TRUE(Has(closed, "<tr class=\"none\"><th>Not recorded</th><td class=\"n\">0</td>")) << closed;
}

TEST(ServePagesTest, OtherPagesAndTheStyleSheet) {
  const std::string login = LoginPage("Wrong <name>");
  EXPECT_TRUE(Has(login, "action=\"/login\""));
  EXPECT_TRUE(Has(login, "name=\"name\""));
  EXPECT_TRUE(Has(login, "name=\"password\""));
  EXPECT_TRUE(Has(login, "Wrong &lt;name&gt;"));
  EXPECT_FALSE(Has(login, "/live.js")) << "no live refresh before the log-in";
  // A name typed before a refusal stays in its field, escaped.
  const std::string again = LoginPage("Wrong name or password.", "Ann \"<x>\" ");
  EXPECT_TRUE(Has(again, "name=\"name\" autocomplete=\"username\" value=\"Ann &quot;&lt;x&gt;&quot; \""));
  const std::string cal = CalendarPage("http://h/feeds/t/A%26B.ics", "http://h/feeds/u/team.ics", {"A&B", 1, ""});
  EXPECT_TRUE(Has(cal, "value=\"http://h/feeds/t/A%26B.ics\""));
  EXPECT_TRUE(Has(cal, "A&amp;B"));
  const std::string css = StyleSheet();
  for (size_t i = 0; i < kLocationPalette.size(); ++i) EXPECT_TRUE(Has(css, ".p" + std::to_string(i) + "{")) << i;
  EXPECT_TRUE(Has(css, "@media"));
}

TEST(ServePagesTest, DatesAndAddresses) {
  struct Case {
    const char* text;
    bool ok;
  };
  for (const Case& c :
       {Case{"2026-12-17", true}, Case{"2024-02-29", true}, Case{"2025-02-29", false}, Case{"2026-13-01", false},
        Case{"2026-1-01", false}, Case{"17/12/2026", false}, Case{"2026-12-1x", false}, Case{"", false}}) {
    const auto d = ParseIsoDate(c.text);
    EXPECT_EQ(d.has_value(), c.ok) << c.text;
    if (d) {
      EXPECT_EQ(IsoDate(*d), c.text);
    }
  }
  EXPECT_EQ(UrlEncode("Ann (2)"), "Ann%20%282%29");
  EXPECT_EQ(UrlEncode("Zo\xc3\xa9/.."), "Zo%C3%A9%2F..");
  EXPECT_EQ(HtmlEscape("a\x01"), "a\xEF\xBF\xBD");
  EXPECT_EQ(CookieValue("a=1; tavrin_session=xyz; b=2", "tavrin_session"), "xyz");
  EXPECT_EQ(CookieValue("xtavrin_session=1", "tavrin_session"), "");
  EXPECT_EQ(LoggedPath("/feeds/0123abcd/Ann.ics"), "/feeds/-/Ann.ics");
  EXPECT_EQ(LoggedPath("/a b\n"), "/a%20b%0A");
}

TEST(ServeGuardTest, SessionsEndWhenIdleAtCloseAndCapStreams) {
  SessionTable t;
  const std::string a = t.Open("Ann", "seal", 0);
  const std::string b = t.Open("Bob", "seal", 0);
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, b);
  ASSERT_TRUE(t.Use(a, 7 * 3600));
  EXPECT_EQ(t.Use(a, 7 * 3600)->userKey, "Ann");
  // b was not used for more than 8 hours; a was used an hour ago.
  EXPECT_FALSE(t.Use(b, 8 * 3600 + 1));
  EXPECT_TRUE(t.Use(a, 8 * 3600 + 1));
  for (int i = 0; i < kMaxStreamsPerSession; ++i) EXPECT_TRUE(t.AddStream(a));
  EXPECT_FALSE(t.AddStream(a));
  t.RemoveStream(a);
  EXPECT_TRUE(t.AddStream(a));
  t.Close(a);
  EXPECT_FALSE(t.Use(a, 8 * 3600 + 2));
  EXPECT_FALSE(t.AddStream(a));
  EXPECT_FALSE(t.Use("", 0));
}

TEST(ServeGuardTest, BackOffSlowsDownAtMostAMinuteAndStaysBounded) {
  BackOff b(3);
  for (int i = 0; i < BackOff::kFreeFailures; ++i) {
    EXPECT_EQ(b.WaitFor("ann", 10), 0);
    b.Failed("ann", 10);
  }
  // Then 1, 2, 4, ... seconds after the last failure, never more than 60.
  EXPECT_DOUBLE_EQ(b.WaitFor("ann", 10), 1);
  EXPECT_EQ(b.WaitFor("ann", 11), 0);
  for (int i = 0; i < 20; ++i) b.Failed("ann", 100);
  EXPECT_DOUBLE_EQ(b.WaitFor("ann", 100), 60);
  EXPECT_EQ(b.WaitFor("ann", 160), 0) << "never locked out";
  EXPECT_EQ(b.WaitFor("bob", 100), 0);
  b.Succeeded("ann");
  EXPECT_EQ(b.WaitFor("ann", 100), 0);
  // The table keeps at most its capacity.
  for (int i = 0; i < 50; ++i) b.Failed("name" + std::to_string(i), 200 + i);
  EXPECT_LE(b.size(), 3u);
}

TEST(ServeGuardTest, GateLetsAFixedNumberIn) {
  Gate g(2);
  EXPECT_TRUE(g.Enter(0));
  EXPECT_TRUE(g.Enter(0));
  EXPECT_FALSE(g.Enter(0.01));
  g.Leave();
  EXPECT_TRUE(g.Enter(0));
}

class ServeStateTest : public ::testing::Test {
 protected:
  const test::ScratchFolder folder_{"tavrin-serve-state"};
  const std::string dir_ = folder_.path();
};

TEST_F(ServeStateTest, FeedTokensRenewOnRevokeOnReturnAndWithANewSecret) {
  FeedKeys keys(dir_);
  std::string error;
  ASSERT_TRUE(keys.Refresh(error)) << error;
  struct stat st {};
  ASSERT_EQ(::stat((dir_ + "secret").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_TRUE(keys.Sync({"Ann", "Ann (2)", "Zo\xe9"}, error)) << error;
  ASSERT_EQ(::stat((dir_ + "feeds").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const std::string ann = keys.PersonToken("Ann"), ann2 = keys.PersonToken("Ann (2)"), team = keys.TeamToken();
  EXPECT_TRUE(std::regex_match(ann, std::regex("[0-9a-f]{64}")));
  EXPECT_NE(ann, ann2);
  EXPECT_NE(ann, team);
  EXPECT_TRUE(keys.PersonMatches("Ann", ann));
  EXPECT_FALSE(keys.PersonMatches("Ann (2)", ann));
  EXPECT_FALSE(keys.PersonMatches("Ann", ann.substr(0, 63) + (ann.back() == '0' ? "1" : "0")));
  EXPECT_FALSE(keys.PersonMatches("Nobody", std::string(64, '-')));
  EXPECT_TRUE(keys.TeamMatches(team));
  EXPECT_FALSE(keys.TeamMatches(ann));

  // Another process (tavrin-serve --revoke) renews one person's value.
  FeedKeys other(dir_);
  ASSERT_TRUE(other.Refresh(error));
  ASSERT_TRUE(other.Revoke("Ann", error)) << error;
  ASSERT_TRUE(keys.Refresh(error));
  EXPECT_NE(keys.PersonToken("Ann"), ann);
  EXPECT_FALSE(keys.PersonMatches("Ann", ann));
  EXPECT_EQ(keys.PersonToken("Ann (2)"), ann2);
  EXPECT_EQ(keys.TeamToken(), team);

  // Deleted, then added again: a new token.
  const std::string zoe = keys.PersonToken("Zo\xe9");
  ASSERT_TRUE(keys.Sync({"Ann", "Ann (2)"}, error));
  EXPECT_EQ(keys.PersonToken("Zo\xe9"), "");
  EXPECT_FALSE(keys.PersonMatches("Zo\xe9", zoe));
  ASSERT_TRUE(keys.Sync({"Ann", "Ann (2)", "Zo\xe9"}, error));
  EXPECT_NE(keys.PersonToken("Zo\xe9"), zoe);

  // Deleting the secret renews every address.
  const std::string ann2Before = keys.PersonToken("Ann (2)");
  std::filesystem::remove(dir_ + "secret");
  ASSERT_TRUE(keys.Refresh(error)) << error;
  EXPECT_NE(keys.PersonToken("Ann (2)"), ann2Before);
  EXPECT_NE(keys.TeamToken(), team);
  EXPECT_FALSE(keys.TeamMatches(team));
}

// The server syncs four times a second: with nothing to change the values
// file is not locked (nor read) again.
TEST_F(ServeStateTest, SyncWithNothingToChangeLeavesTheFileAlone) {
  FeedKeys keys(dir_);
  std::string error;
  ASSERT_TRUE(keys.Refresh(error)) << error;
  ASSERT_TRUE(keys.Sync({"Ann", "Bob"}, error)) << error;
  std::filesystem::remove(dir_ + "feeds.lock");
  std::filesystem::create_directory(dir_ + "feeds.lock");  // no lock can be taken now
  EXPECT_TRUE(keys.Sync({"Bob", "Ann"}, error)) << error;
  EXPECT_FALSE(keys.Sync({"Ann"}, error));
  EXPECT_TRUE(Has(error, "feeds.lock")) << error;
}

TEST_F(ServeStateTest, ASecretThatIsNoSecretIsRefused) {
  std::ofstream(dir_ + "secret") << "not hex\n";
  FeedKeys keys(dir_);
  std::string error;
  EXPECT_FALSE(keys.Refresh(error));
  EXPECT_TRUE(Has(error, "secret")) << error;
}

// WebApp on a data folder the program saved.
class ServeAppTest : public test::TavrinTest {
 protected:
  void SetUp() override {
    TavrinTest::SetUp();
    today_ = clock.now.day;
    EscapingOffice(office(), today_);
    SaveAll(office(), session());
    OverrideInitialAdminPassword("Rubek");
    feeds_ = std::make_unique<FeedKeys>(state_);
    std::string error;
    ASSERT_TRUE(feeds_->Refresh(error)) << error;
    WebApp::Settings s;
    s.dataFolder = Folder();
    s.passwordWaitSeconds = 0.5;
    app_ = std::make_unique<WebApp>(s, *feeds_, [this] { return now_; });
    ASSERT_TRUE(app_->Refresh()) << app_->DataError();
    SyncFeeds();
  }
  void TearDown() override {
    app_.reset();
    feeds_.reset();
    OverrideInitialAdminPassword("");
    TavrinTest::TearDown();
  }
  void SyncFeeds() {
    const auto data = app_->Data();
    std::string error;
    ASSERT_TRUE(feeds_->Sync({data->keys.begin() + 1, data->keys.end()}, error)) << error;
  }
  WebResponse Get(const std::string& path, std::map<std::string, std::string> params = {},
                  const std::string& cookies = {}) {
    return app_->Handle({"GET", path, std::move(params), cookies, "10.0.0.1", "tavrin.example"});
  }
  WebResponse LogIn(const std::string& name, const std::string& password, const std::string& client = "10.0.0.1",
                    const std::string& cookies = {}) {
    return app_->Handle({"POST", "/login", {{"name", name}, {"password", password}}, cookies, client, "h"});
  }
  static std::string Header(const WebResponse& r, const std::string& name, int nth = 0) {
    for (const auto& [k, v] : r.headers)
      if (k == name && nth-- == 0) return v;
    return {};
  }
  // The session cookie of a good log-in, as a Cookie header.
  std::string SessionCookie(const std::string& name, const std::string& password) {
    const WebResponse r = LogIn(name, password);
    EXPECT_EQ(r.status, 303) << r.body;
    const std::string set = Header(r, "Set-Cookie");
    return set.substr(0, set.find(';'));
  }

  const test::ScratchFolder stateFolder_{"tavrin-serve-app"};
  const std::string state_ = stateFolder_.path();
  int64_t today_ = 0;
  double now_ = 1000;
  std::unique_ptr<FeedKeys> feeds_;
  std::unique_ptr<WebApp> app_;
};

TEST_F(ServeAppTest, PagesNeedASessionAndTheJsonIsTavrinCliToday) {
  for (const char* path : {"/", "/week", "/calendar", "/api/today", "/events"})
    EXPECT_EQ(Get(path).status, 401) << path;
  EXPECT_EQ(Get("/api/today").contentType, "application/json; charset=utf-8");

  const std::string cookie = SessionCookie("Zo\xc3\xa9", "pass-4");
  const WebResponse board = Get("/", {}, cookie);
  EXPECT_EQ(board.status, 200);
  ExpectEscaped(board.body);
  EXPECT_EQ(Header(board, "Cache-Control"), "no-store");
  ExpectEscaped(Get("/week", {}, cookie).body);

  const int64_t day = today_ + 1;
  const WebResponse json = Get("/api/today", {{"date", IsoDate(day)}}, cookie);
  EXPECT_EQ(json.status, 200);
  EXPECT_EQ(json.body, BoardJson(office(), MakeDayBoard(office(), day)));
  EXPECT_TRUE(Has(json.body, "\"<b>Bold</b>\""));
  EXPECT_TRUE(Has(json.body, "\"O'Brien \\\"Ob\\\"\""));
  EXPECT_EQ(Get("/api/today", {{"date", "17/12/2026"}}, cookie).status, 400);
  EXPECT_EQ(Get("/api/today", {{"date", IsoDate(today_ - 400)}}, cookie).status, 404);

  const WebResponse events = Get("/events", {}, cookie);
  EXPECT_TRUE(events.stream);
  EXPECT_EQ(events.contentType, "text/event-stream");
  app_->EndStream(events.streamSession);

  // Logging out ends the session.
  const WebResponse out = app_->Handle({"POST", "/logout", {}, cookie, "10.0.0.1", "h"});
  EXPECT_EQ(out.status, 303);
  EXPECT_TRUE(Has(Header(out, "Set-Cookie"), "Max-Age=0"));
  EXPECT_EQ(Get("/", {}, cookie).status, 401);
}

TEST_F(ServeAppTest, RefusalsHaveTheirStatus) {
  EXPECT_EQ(Get("/nothing").status, 404);
  EXPECT_EQ(Get("/feeds/x").status, 404);
  for (const char* method : {"PUT", "DELETE", "HEAD", "OPTIONS", "PATCH"}) {
    const WebResponse r = app_->Handle({method, "/", {}, {}, "10.0.0.1", "h"});
    EXPECT_EQ(r.status, 405) << method;
    EXPECT_EQ(Header(r, "Allow"), "GET, POST");
  }
  EXPECT_EQ(Get("/logout").status, 405);
  EXPECT_EQ(app_->Handle({"POST", "/week", {}, {}, "10.0.0.1", "h"}).status, 405);
  EXPECT_EQ(Get("/style.css").status, 200);
}

TEST_F(ServeAppTest, LogInAnswersTheSameForAWrongNameAndAWrongPassword) {
  // Each costs one check against a stored hash, the slow step: a wrong name
  // takes as long as a wrong password (measured in bench/bench_serve.cpp).
  const uint64_t checks = PasswordHashChecks();
  const WebResponse wrongPassword = LogIn("Zo\xc3\xa9", "pass-3");
  EXPECT_EQ(PasswordHashChecks(), checks + 1);
  const WebResponse wrongName = LogIn("Nobody", "pass-3");
  EXPECT_EQ(PasswordHashChecks(), checks + 2);
  EXPECT_EQ(wrongPassword.status, 401);
  EXPECT_EQ(wrongName.status, wrongPassword.status);
  // The same page, but for the name typed, which stays in its field.
  EXPECT_EQ(wrongName.body, LoginPage("Wrong name or password.", "Nobody"));
  EXPECT_EQ(wrongPassword.body, LoginPage("Wrong name or password.", "Zo\xc3\xa9"));
  EXPECT_EQ(wrongName.headers, wrongPassword.headers);

  const WebResponse good = LogIn("<b>Bold</b>", "pass-1");
  EXPECT_EQ(good.status, 303);
  const std::string cookie = Header(good, "Set-Cookie");
  EXPECT_TRUE(std::regex_search(cookie, std::regex("^tavrin_session=[0-9a-f]{64}; Path=/; HttpOnly; SameSite=Strict$")))
      << cookie;
  // A new id at every log-in.
  EXPECT_NE(Header(LogIn("<b>Bold</b>", "pass-1"), "Set-Cookie"), cookie);
}

// A name is found as people type it: exactly first, then the one person whose
// name it matches folded, with spaces around it dropped. Spellings of one
// person share that person's back-off.
TEST_F(ServeAppTest, LogInTakesTheNameAsTypedOnAPhone) {
  office().UserNames[5] = "Chlo\xe9";  // Chloé
  office().UserNames[6] = "CHLOE";
  office().Passwords[5] = "pass-5";
  office().Passwords[6] = "pass-6";
  office().UserCount = 6;
  SaveAll(office(), session());
  now_ += 1;
  ASSERT_TRUE(app_->Refresh());
  const struct {
    const char* typed;
    const char* password;
    const char* who;  // the person logged in as (UTF-8); empty: refused
  } cases[] = {
      {"Zo\xc3\xa9", "pass-4", "Zo\xc3\xa9"},
      {"zoe", "pass-4", "Zo\xc3\xa9"},
      {"ZO\xc3\x89 ", "pass-4", "Zo\xc3\xa9"},
      {"  fish & chips", "pass-3", "Fish &amp; Chips"},
      {"o\xe2\x80\x99"
       "brien \"ob\"",
       "pass-2", "O&#39;Brien &quot;Ob&quot;"},  // a phone's apostrophe
      {"Chlo\xc3\xa9", "pass-5", "Chlo\xc3\xa9"},
      {"CHLOE", "pass-6", "CHLOE"},
      {"chloe", "pass-5", ""},  // either of two: neither
      {"chloe", "pass-6", ""},
      {"zo", "pass-4", ""},  // no part of a name
      {"zoe", "pass-3", ""},
  };
  for (const auto& c : cases) {
    const WebResponse r = LogIn(c.typed, c.password, std::string("10.1.0.") + c.password);
    if (*c.who == '\0') {
      EXPECT_EQ(r.status, 401) << c.typed;
      continue;
    }
    ASSERT_EQ(r.status, 303) << c.typed << " " << r.body;
    const std::string set = Header(r, "Set-Cookie");
    const WebResponse board = Get("/", {}, set.substr(0, set.find(';')));
    EXPECT_TRUE(Has(board.body, std::string("<span class=\"who\">") + c.who + "</span>")) << c.typed;
  }

  // Wrong passwords from many addresses under several spellings of one name
  // count as one name's failures.
  const char* spellings[] = {"Fish & Chips", "fish & chips", "FISH & CHIPS ", " Fish & chips"};
  for (int i = 0; i < BackOff::kFreeFailures; ++i)
    EXPECT_EQ(LogIn(spellings[i % 4], "wrong", "10.2.0." + std::to_string(i)).status, 401);
  EXPECT_EQ(LogIn("fIsH & cHiPs", "pass-3", "10.3.0.1").status, 429);
  EXPECT_EQ(LogIn("Fish & Chips", "pass-3", "10.3.0.2").status, 429);
  // The name stays in the form of the refusal.
  EXPECT_TRUE(Has(LogIn("fIsH & cHiPs", "pass-3", "10.3.0.3").body, "value=\"fIsH &amp; cHiPs\""));
  EXPECT_EQ(LogIn("Zo\xc3\xa9", "pass-4", "10.3.0.4").status, 303);  // another person is not held back
  now_ += 1.5;
  EXPECT_EQ(LogIn("fish & chips", "pass-3", "10.3.0.5").status, 303);
}

TEST_F(ServeAppTest, EmptyAndInitialPasswordsAreRefused) {
  // Even where they are the stored password.
  office().Passwords[1] = "";
  office().Passwords[2] = "Rubek";
  SaveAll(office(), session());
  now_ += 1;
  ASSERT_TRUE(app_->Refresh());
  EXPECT_EQ(LogIn("<b>Bold</b>", "").status, 401);
  EXPECT_TRUE(Has(LogIn("<b>Bold</b>", "").body, "empty password"));
  EXPECT_EQ(LogIn("O'Brien \"Ob\"", "Rubek").status, 401);
  EXPECT_TRUE(Has(LogIn("O'Brien \"Ob\"", "Rubek").body, "first password"));
}

TEST_F(ServeAppTest, FailuresBackOffPerClientAndPerNameButNeverLockOut) {
  for (int i = 0; i < BackOff::kFreeFailures; ++i) EXPECT_EQ(LogIn("Fish & Chips", "wrong").status, 401);
  const WebResponse slowed = LogIn("Fish & Chips", "pass-3");
  EXPECT_EQ(slowed.status, 429);
  EXPECT_EQ(Header(slowed, "Retry-After"), "1");
  // Another address is held back for the name too ...
  EXPECT_EQ(LogIn("Fish & Chips", "pass-3", "10.0.0.2").status, 429);
  // ... but not for another name.
  EXPECT_EQ(LogIn("Zo\xc3\xa9", "pass-4", "10.0.0.2").status, 303);
  // The wait is over after a second; a good password then logs in.
  now_ += 1.5;
  EXPECT_EQ(LogIn("Fish & Chips", "pass-3").status, 303);

  // A flood of guesses keeps the name slowed down, but a browser that has
  // logged in as that name before passes the name's back-off.
  const WebResponse good = LogIn("Zo\xc3\xa9", "pass-4", "10.0.0.3");
  const std::string known = Header(good, "Set-Cookie", 1);
  ASSERT_TRUE(Has(known, "tavrin_known=")) << known;
  for (int i = 0; i < 20; ++i) LogIn("Zo\xc3\xa9", "guess", "10.9.0." + std::to_string(i));
  EXPECT_EQ(LogIn("Zo\xc3\xa9", "pass-4", "10.0.0.3").status, 429);
  EXPECT_EQ(LogIn("Zo\xc3\xa9", "pass-4", "10.0.0.3", known.substr(0, known.find(';'))).status, 303);
}

TEST_F(ServeAppTest, SessionsEndWhenThePasswordChangesOrTheUserGoes) {
  const std::string zoe = SessionCookie("Zo\xc3\xa9", "pass-4");
  const std::string bold = SessionCookie("<b>Bold</b>", "pass-1");
  const std::string fish = SessionCookie("Fish & Chips", "pass-3");
  // Zoé's password changes; Fish & Chips is deleted; the desk saves.
  auto saved = std::make_unique<Office>();
  office().Passwords[4] = HashPassword("new");
  office().UserNames[3] = office().UserNames[4];
  office().Passwords[3] = office().Passwords[4];
  office().UserCount = 3;
  SaveAll(office(), session());
  now_ += 1;
  ASSERT_TRUE(app_->Refresh());
  EXPECT_EQ(Get("/", {}, zoe).status, 401);
  EXPECT_EQ(Get("/", {}, fish).status, 401);
  EXPECT_EQ(Get("/", {}, bold).status, 200);
  EXPECT_EQ(LogIn("Zo\xc3\xa9", "new").status, 303);
}

TEST_F(ServeAppTest, FeedsAnswerTheRightTokenOnly) {
  const std::string cookie = SessionCookie("Zo\xc3\xa9", "pass-4");
  const WebResponse page = Get("/calendar", {}, cookie);
  std::smatch own, team;
  ASSERT_TRUE(
      std::regex_search(page.body, own, std::regex("http://tavrin\\.example(/feeds/([0-9a-f]{64})/Zo%C3%A9\\.ics)")))
      << page.body;
  ASSERT_TRUE(
      std::regex_search(page.body, team, std::regex("http://tavrin\\.example(/feeds/([0-9a-f]{64})/team\\.ics)")));
  const std::string token = own[2], teamToken = team[2];

  const WebResponse mine = Get("/feeds/" + token + "/Zo\xc3\xa9.ics");
  EXPECT_EQ(mine.status, 200);
  EXPECT_EQ(mine.contentType, "text/calendar; charset=utf-8");
  EXPECT_TRUE(Has(mine.body, "BEGIN:VCALENDAR"));
  EXPECT_TRUE(Has(mine.body, "Tavrin: Zo\xc3\xa9"));
  const WebResponse all = Get("/feeds/" + teamToken + "/team.ics");
  EXPECT_EQ(all.status, 200);
  EXPECT_TRUE(Has(all.body, "Fish & Chips: ")) << "the team calendar names each person";

  // Wrong tokens, another person's name, the team token for a person: 404.
  std::string wrong = token;
  wrong[10] = wrong[10] == 'a' ? 'b' : 'a';
  for (const std::string& path :
       {"/feeds/" + wrong + "/Zo\xc3\xa9.ics", "/feeds/" + token + "/Fish & Chips.ics",
        "/feeds/" + teamToken + "/Zo\xc3\xa9.ics", "/feeds/" + token + "/team.ics", "/feeds/" + token + "/Zo\xc3\xa9",
        "/feeds/" + token.substr(0, 32) + "/Zo\xc3\xa9.ics"})
    EXPECT_EQ(Get(path).status, 404) << path;

  // Revoked: the old address answers 404, the calendar page shows the new one.
  std::string error;
  ASSERT_TRUE(feeds_->Revoke("Zo\xe9", error)) << error;
  EXPECT_EQ(Get("/feeds/" + token + "/Zo\xc3\xa9.ics").status, 404);
  EXPECT_FALSE(Has(Get("/calendar", {}, cookie).body, token));
  EXPECT_EQ(Get("/feeds/" + teamToken + "/team.ics").status, 200);
}

// The answer of every route to every way of asking: the order of the checks
// (method, path, data, session, date, team) shows in which refusal comes.
TEST_F(ServeAppTest, EveryRouteAnswersEachWayOfAskingInItsOrder) {
  struct Row {
    const char* method;
    const char* path;
    std::map<std::string, std::string> params;
    bool signedIn;
    int status;
    const char* contentType;
    const char* allow;      // the Allow header ("": none)
    const char* extra;      // "Name: value" of another header ("": none)
    const char* bodyPiece;  // a piece of the body
  };
  constexpr const char* kHtml = "text/html; charset=utf-8";
  constexpr const char* kJson = "application/json; charset=utf-8";
  constexpr const char* kText = "text/plain; charset=utf-8";
  const Row rows[] = {
      {"PUT", "/nothing", {}, false, 405, kHtml, "GET, POST", "", "Only GET and POST are answered here."},
      {"HEAD", "/login", {}, true, 405, kHtml, "GET, POST", "", "Only GET and POST are answered here."},
      {"GET", "/nothing", {}, true, 404, kHtml, "", "", "There is no such page."},
      {"POST", "/nothing", {}, false, 404, kHtml, "", "", "There is no such page."},
      {"GET", "/style.css/", {}, false, 404, kHtml, "", "", "There is no such page."},
      {"GET", "/feeds", {}, false, 404, kHtml, "", "", "There is no such page."},
      {"GET", "/style.css", {}, false, 200, "text/css; charset=utf-8", "", "Cache-Control: max-age=300", ""},
      {"GET", "/live.js", {}, false, 200, "text/javascript; charset=utf-8", "", "Cache-Control: max-age=300", ""},
      {"POST", "/style.css", {}, false, 405, kHtml, "GET", "Cache-Control: no-store", "Use GET here."},
      {"POST", "/live.js", {}, true, 405, kHtml, "GET", "", "Use GET here."},
      {"GET", "/login", {}, false, 200, kHtml, "", "Cache-Control: no-store", "password"},
      {"GET", "/login", {}, true, 303, kHtml, "", "Location: /", "Go on"},
      {"GET", "/logout", {}, true, 405, kHtml, "POST", "", "Log out with the button of the page."},
      {"POST", "/feeds/x", {}, false, 405, kHtml, "GET", "", "Use GET here."},
      {"GET", "/feeds/x", {}, false, 404, kHtml, "", "", "There is no such calendar."},
      {"GET", "/feeds/", {}, false, 404, kHtml, "", "", "There is no such calendar."},
      {"POST", "/", {}, true, 405, kHtml, "GET", "", "Use GET here."},
      {"POST", "/events", {}, true, 405, kHtml, "GET", "", "Use GET here."},
      {"POST", "/api/today", {}, true, 405, kHtml, "GET", "", "Use GET here."},
      {"GET", "/", {}, false, 401, kHtml, "", "", "password"},
      {"GET", "/calendar", {{"date", "bad"}}, false, 401, kHtml, "", "", "password"},
      {"GET", "/api/today", {{"date", "bad"}}, false, 401, kJson, "", "", "{\"error\":\"log in first\"}\n"},
      {"GET", "/events", {}, false, 401, kText, "", "Cache-Control: no-store", "log in first\n"},
      {"GET", "/week", {{"date", "bad"}, {"team", "Nope"}}, true, 400, kHtml, "", "", "The date must be of the form"},
      {"GET", "/calendar", {{"date", "bad"}}, true, 400, kHtml, "", "", "The date must be of the form"},
      {"GET",
       "/api/today",
       {{"date", "bad"}},
       true,
       400,
       kJson,
       "",
       "",
       "{\"error\":\"date is not of the form YYYY-MM-DD\"}\n"},
      {"GET", "/events", {{"date", "bad"}}, true, 400, kHtml, "", "", "The date must be of the form"},
      {"GET", "/", {{"team", "Nope"}}, true, 404, kHtml, "", "", "There is no team of that name."},
      {"GET", "/calendar", {{"team", "Nope"}}, true, 404, kHtml, "", "", "There is no team of that name."},
      {"GET", "/api/today", {{"team", "Nope"}}, true, 404, kJson, "", "", "{\"error\":\"there is no such team\"}\n"},
      {"GET", "/events", {{"team", "Nope"}}, true, 200, "text/event-stream", "", "Cache-Control: no-store", ""},
      {"GET", "/calendar", {}, true, 200, kHtml, "", "Cache-Control: no-store", "/feeds/"},
      {"GET", "/week", {{"q", "zo"}}, true, 200, kHtml, "", "Cache-Control: no-store", "Zo\xc3\xa9"},
  };
  const std::string cookie = SessionCookie("Zo\xc3\xa9", "pass-4");
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.method) + " " + row.path + (row.signedIn ? " signed in" : ""));
    const WebResponse r =
        app_->Handle({row.method, row.path, row.params, row.signedIn ? cookie : "", "10.0.0.1", "tavrin.example"});
    if (r.stream) app_->EndStream(r.streamSession);
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.contentType, row.contentType);
    EXPECT_EQ(Header(r, "Allow"), row.allow);
    if (*row.extra) {
      const std::string extra = row.extra;
      const size_t colon = extra.find(": ");
      EXPECT_EQ(Header(r, extra.substr(0, colon)), extra.substr(colon + 2));
    }
    EXPECT_TRUE(Has(r.body, row.bodyPiece)) << r.body;
  }

  // Before the data files could be read: 503 where data is needed, after
  // the method and the path.
  WebApp::Settings s;
  s.dataFolder = state_ + "no-data/";
  WebApp unread(s, *feeds_, [this] { return now_; });
  const Row early[] = {
      {"GET", "/feeds/x", {}, false, 503, kHtml, "", "Retry-After: 5", "The data files cannot be read just now."},
      {"GET", "/", {}, true, 503, kHtml, "", "Retry-After: 5", "The data files cannot be read just now."},
      {"GET", "/events", {}, false, 503, kHtml, "", "Retry-After: 5", "The data files cannot be read just now."},
      {"GET", "/api/today", {}, false, 503, kHtml, "", "Cache-Control: no-store", "cannot be read just now"},
      {"POST", "/feeds/x", {}, false, 405, kHtml, "GET", "", "Use GET here."},
      {"GET", "/nothing", {}, false, 404, kHtml, "", "", "There is no such page."},
      {"GET", "/login", {}, false, 200, kHtml, "", "", "password"},
      {"GET", "/style.css", {}, false, 200, "text/css; charset=utf-8", "", "", ""},
  };
  for (const Row& row : early) {
    SCOPED_TRACE(std::string(row.method) + " " + row.path + " before the data");
    const WebResponse r = unread.Handle({row.method, row.path, row.params, "", "10.0.0.1", "tavrin.example"});
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.contentType, row.contentType);
    EXPECT_EQ(Header(r, "Allow"), row.allow);
    if (*row.extra) {
      const std::string extra = row.extra;
      const size_t colon = extra.find(": ");
      EXPECT_EQ(Header(r, extra.substr(0, colon)), extra.substr(colon + 2));
    }
    EXPECT_TRUE(Has(r.body, row.bodyPiece)) << r.body;
  }
}

}  // namespace
}  // namespace tavrin::serve
