// What the program, tavrin-cli set and tavrin-serve decide alike: whether a
// typed password lets a person in (access/authenticate.h), and which person
// a person key names (model/person_keys.h), a user named like the
// administrator included.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "access/authenticate.h"
#include "access/login.h"
#include "access/own_days.h"
#include "access/password_hash.h"
#include "base/calendar.h"
#include "base/text.h"
#include "desk/desk.h"
#include "folder/save_all.h"
#include "folder/whole_set.h"
#include "format/file_contents.h"
#include "model/person_keys.h"
#include "platform/settings.h"
#include "publish/board.h"
#include "publish/publish.h"
#include "publish/publish_ics.h"
#include "setup/setup_work.h"
#include "support/test_env.h"
#include "tavrin-serve/serve_app.h"
#include "tavrin-serve/serve_feeds.h"
#include "tools/cli_child.h"

namespace tavrin {
namespace {

using Result = Authentication::Result;

// Each test writes one folder and checks it three ways: by the shared authentication and key
// functions, by the desk's login and tavrin-cli set, and by an in-process server over the same
// folder.
class SharedRulesTest : public test::TavrinTest {
 protected:
  // The administrator, users in a row, and the passwords as Pass.Dat holds
  // them: hashes, and clear passwords of an older file.
  void Save(const std::vector<std::string>& names, const std::vector<std::string>& stored) {
    Office& m = office();
    // Row 0 always holds the administrator's name, whatever names[0] holds.
    m.UserNames[0] = kAdminName;
    for (size_t i = 1; i < names.size(); ++i) m.UserNames[i] = names[i];
    // The count leaves out row 0, so a list of six names gives five users.
    m.UserCount = static_cast<int16_t>(names.size() - 1);
    m.Locations[1] = "Office";
    m.LocationCount = 1;
    // The timetable begins 30 days before the test clock's day.
    m.StartDate = static_cast<int32_t>(clock.now.day - 30);
    SaveAll(office(), session());
    std::array<std::string, kSlots> passwords{};
    for (size_t i = 0; i < stored.size(); ++i) passwords[i] = stored[i];
    // Pass.Dat is written after SaveAll, so the stored texts given here, hashes or clear text, are
    // what it holds at the end.
    WriteAll(PathOf("Pass.Dat"), ComposePasswords(m.UserCount, passwords));
  }
  std::unique_ptr<Office> Read() {
    // A fresh model on each call, so no case sees changes left in memory by an earlier one.
    auto m = std::make_unique<Office>();
    EXPECT_TRUE(ReadWholeSet(Folder(), *m).ok);
    return m;
  }
  void StartServer() {
    // Feed keys are kept in a scratch state folder and must be refreshed before the app is built
    // on them.
    feeds_ = std::make_unique<serve::FeedKeys>(state_.path());
    std::string error;
    ASSERT_TRUE(feeds_->Refresh(error)) << error;
    serve::WebApp::Settings s;
    s.dataFolder = Folder();
    // The clock lambda reads now_ on every call, so the time WebLogIn moves forward is seen by the
    // app.
    app_ = std::make_unique<serve::WebApp>(s, *feeds_, [this] { return now_; });
    ASSERT_TRUE(app_->Refresh()) << app_->DataError();
  }
  // A log-in from a client of its own, long after the last one: no back-off.
  bool WebLogIn(const std::string& utf8Name, const std::string& password) {
    // Ten minutes later and from a client address not used before, so no earlier failed log-in
    // slows this one down.
    now_ += 600;
    const std::string client = "10.0.0." + std::to_string(++clients_);
    return app_->Handle({"POST", "/login", {{"name", utf8Name}, {"password", password}}, {}, client, "h"}).status ==
           303;
  }
  OwnDaysOutcome Set(const std::string& utf8Key, const std::string& password) {
    OwnDaysRequest r;
    r.user = utf8Key;
    r.password = password;
    // One half-day, the morning of the third working day, at location 1 ("Office", set by Save).
    r.from = r.to = WorkingDayDate(office().StartDate, 3);
    r.am = "Office";
    r.wait = 0;
    Desk desk(DataFolder());
    return SetOwnDays(desk, r);
  }
  void TearDown() override {
    // The app holds a reference to the feed keys, so it is reset first.
    app_.reset();
    feeds_.reset();
    // Clears the initial password that a test may override, so later tests start without it.
    OverrideInitialAdminPassword("");
    TavrinTest::TearDown();
  }

  const test::ScratchFolder state_{"tavrin-shared-rules"};
  std::unique_ptr<serve::FeedKeys> feeds_;
  std::unique_ptr<serve::WebApp> app_;
  double now_ = 1000;
  int clients_ = 0;
};

TEST_F(SharedRulesTest, OnePasswordDecisionForTheDeskTheCliAndTheServer) {
  // "Rubek" becomes the initial administrator password, and Cy's stored clear password is the same
  // text, so the case for Cy shows the server refusing it while the others accept it.
  OverrideInitialAdminPassword("Rubek");
  Save({kAdminName, "Ann", "Bob", kAdminName, "Cy", "Dee"},
       {HashPassword("root-pw"), HashPassword("ann-pw"), "bob-pw", HashPassword("twin-pw"), "Rubek", ""});
  StartServer();
  const struct Case {
    const char* key;
    const char* typed;
    Result result;
    int row;
    bool inClear;
    bool set;  // tavrin-cli set also takes the administrator's password
    bool web;  // the server refuses an empty password and the initial one
  } cases[] = {
      {"!Admin", "root-pw", Result::Accepted, 0, false, true, true},
      {"!Admin", "twin-pw", Result::Rejected, 0, false, false, false},
      {"!Admin (2)", "twin-pw", Result::Accepted, 3, false, true, true},
      {"!Admin (2)", "root-pw", Result::Rejected, 3, false, true, false},
      {"Ann", "ann-pw", Result::Accepted, 1, false, true, true},
      {"Ann", "Ann-pw", Result::Rejected, 1, false, false, false},
      {"Bob", "bob-pw", Result::Accepted, 2, true, true, true},
      {"Bob", "bob-pw ", Result::Rejected, 2, true, false, false},
      {"Cy", "Rubek", Result::Accepted, 4, true, true, false},
      {"Dee", "", Result::Accepted, 5, true, true, false},
      {"Dee", "x", Result::Rejected, 5, true, false, false},
      {"Nobody", "ann-pw", Result::UnknownPerson, -1, false, false, false},
  };
  // "!Admin (2)" is row 3, the second user named like the administrator. Typing the
  // administrator's password for it is rejected by Authenticate yet saved by set, which also takes
  // that password.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " / " + c.typed);
    // Set may save the folder, so each case reads it afresh from disk.
    const std::unique_ptr<Office> m = Read();
    const Authentication a = Authenticate(*m, c.key, c.typed);
    EXPECT_EQ(a.result, c.result);
    EXPECT_EQ(a.row, c.row);
    EXPECT_EQ(a.isAdmin, c.row == 0);
    EXPECT_EQ(a.storedInClear, c.inClear);
    // Every accepted clear password yields a renewed entry, and only those do; IsSealOf then
    // checks that the entry seals the clear text that was stored.
    EXPECT_EQ(a.renewedEntry.has_value(), a.accepted() && c.inClear);
    if (a.renewedEntry) {
      EXPECT_TRUE(IsSealOf(m->Passwords[static_cast<size_t>(c.row)], *a.renewedEntry));
    }

    // The unknown person has no row, so only Set and the server check it.
    if (c.row >= 0) {
      EXPECT_EQ(CheckPasswordOnly(*m, session(), c.row, c.typed), a.accepted());
      // The desk login runs on its own freshly read model, apart from the one CheckPasswordOnly
      // was given.
      const std::unique_ptr<Office> desk = Read();
      EXPECT_EQ(AttemptLogin(*desk, session(), c.row, c.typed) == LoginResult::Accepted, a.accepted());
      if (a.accepted()) {
        EXPECT_EQ(session().IsAdmin, c.row == 0);
      }
    }
    const OwnDaysOutcome set = Set(c.key, c.typed);
    EXPECT_EQ(set.result, c.set ? OwnDaysOutcome::Result::Saved : OwnDaysOutcome::Result::Refused);
    EXPECT_EQ(WebLogIn(c.key, c.typed), c.web);
  }
}

// Two lowercase hex digits per byte, high nibble first: "!A" gives "2141".
std::string Hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) out += {kHex[b >> 4], kHex[b & 15]};
  return out;
}

TEST_F(SharedRulesTest, EveryUserOfPersonKeysNamesTheSameRow) {
  // Row 3 is a second "Ann", but row 4 is a user really named "Ann (2)", so row 3 takes the key
  // "Ann (3)"; row 2, the second user named like the administrator, takes "!Admin (2)".
  const std::vector<std::string> names = {kAdminName, "Ann", kAdminName, "Ann", "Ann (2)"};
  const std::vector<std::string> keys = {"!Admin", "Ann", "!Admin (2)", "Ann (3)", "Ann (2)"};
  Save(names, {"a", "b", "twin-pw", "d", "e"});
  std::unique_ptr<Office> m = Read();
  // The team lists keys, not names, so it must pick out rows 2 and 3 and not row 4.
  m->Calendar.teams.push_back({"T", {"!Admin (2)", "Ann (3)"}});
  StartServer();

  EXPECT_EQ(PersonKeysOf(*m), keys);
  // The server builds the same keys when it reads the folder.
  EXPECT_EQ(app_->Data()->keys, keys);
  const std::vector<std::string> utf8Keys = Utf8PersonKeysOf(*m);
  const std::vector<NameEntry> sorted = SortedUserList(*m);
  for (int row = 0; row < static_cast<int>(keys.size()); ++row) {
    const std::string& key = keys[static_cast<size_t>(row)];
    SCOPED_TRACE(key);
    EXPECT_EQ(PersonKeyOf(*m, row), key);
    EXPECT_EQ(RowOfPersonKey(*m, key), row);
    EXPECT_EQ(sorted[static_cast<size_t>(PositionOfPerson(sorted, *m, key))].index, row);
    // Row 0, the administrator, has no key in the UTF-8 list used by the outputs and cannot be
    // found with FindUser.
    if (row == 0) continue;  // the outputs name users only
    EXPECT_EQ(utf8Keys[static_cast<size_t>(row)], key);
    EXPECT_EQ(FindUser(*m, key), std::optional<int16_t>(row));
  }
  EXPECT_EQ(FindUser(*m, "!Admin"), std::nullopt);

  EXPECT_EQ(TeamFilter(*m, "T")->at(2), true);
  EXPECT_EQ(TeamFilter(*m, "T")->at(3), true);
  EXPECT_EQ(TeamFilter(*m, "T")->at(4), false);
  SetupWork work;
  work.LoadFromModel(*m);
  EXPECT_EQ(work.ComposeCalendar().teams.at(0).members, (std::vector<std::string>{"!Admin (2)", "Ann (3)"}));

  // Row 2's stored password is "twin-pw"; the morning Set books must land on row 2 and leave row 0
  // untouched.
  ASSERT_EQ(Set("!Admin (2)", "twin-pw").result, OwnDaysOutcome::Result::Saved);
  m = Read();
  const int day = 3;
  // 1 is the index of the location "Office".
  EXPECT_EQ(m->TimeTable[2][day][kAM], 1);
  EXPECT_EQ(m->TimeTable[0][day][kAM], 0);
  const int64_t date = WorkingDayDate(m->StartDate, day);
  const std::string calendar = BuildCalendar(*m, {2}, false, date, date, 0, "x");
  // The event's UID is built from the hex of the person's key, so the second administrator-named
  // user gets a UID of its own.
  EXPECT_NE(calendar.find(Hex("!Admin (2)") + "@tavrin"), std::string::npos) << calendar;
}

}  // namespace
}  // namespace tavrin
