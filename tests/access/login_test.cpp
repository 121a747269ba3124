/*
 * Checks the login logic without any window. SortedUserList must give each listed name the index
 * of the user it stands for, even when names repeat. AttemptLogin must compare the typed password
 * exactly and set the session's user. It must also append one log line per attempt to Login.Dat
 * and turn matching clear passwords into hashes. Each test fills the office's user arrays through
 * SetUsers, calls the function under test and reads the log file back.
 */
#include "access/login.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "access/password_hash.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "support/prompt_texts.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

using Op = test::FaultyFileSystem::Op;

class LoginTest : public test::TavrinTest {
 protected:
  // Slot 0 always holds the administrator, and the given names fill slots 1 to n; UserCount counts
  // only those, so {"Ann"} gives a count of 1 with Ann at index 1.
  void SetUsers(const std::vector<std::string>& names) {
    Office& m = office();
    m.UserCount = static_cast<int16_t>(names.size());
    m.UserNames[0] = kAdminName;
    for (size_t i = 0; i < names.size(); ++i) m.UserNames[i + 1] = names[i];
  }
  std::string Log() { return ReadAll(PathOf("Login.Dat")); }
};

TEST_F(LoginTest, EveryEntryOfTheSortedListMapsToItsOwnUser) {
  // Each case gives the names as stored, the names in listed order and the slot each listed entry
  // came from. For example, "plain" stores Cid, Ann and Bob at slots 1 to 3, so the list Ann, Bob,
  // Cid maps to 2, 3, 1.
  struct Case {
    const char* what;
    std::vector<std::string> users;       // UserNames(1..)
    std::vector<std::string> shownOrder;  // names as listed
    std::vector<int> indexes;             // the index of each listed entry
  } cases[] = {
      {"plain", {"Cid", "Ann", "Bob"}, {"!Admin", "Ann", "Bob", "Cid"}, {0, 2, 3, 1}},
      {"letter case does not decide the order", {"bob", "Ann", "ALF"}, {"!Admin", "ALF", "Ann", "bob"}, {0, 3, 2, 1}},
      {"a name that is another's followed by digits",
       {"Ann1", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "Ann"},
       {"!Admin", "Ann", "Ann1", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x"},
       {0, 12, 1, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"equal names pair in the order of their index texts",
       {"Ann", "Bob", "Ann", "x", "x", "x", "x", "x", "x", "Ann"},
       {"!Admin", "Ann", "Ann", "Ann", "Bob", "x", "x", "x", "x", "x", "x"},
       {0, 1, 10, 3, 2, 4, 5, 6, 7, 8, 9}},
      {"spaces inside names", {"Ann", "Ann 1"}, {"!Admin", "Ann", "Ann 1"}, {0, 1, 2}},
  };
  // In the fourth case, three "Ann" at slots 1, 3 and 10 come out as 1, 10, 3, which is the order
  // of "1", "10", "3" compared as text.
  for (const Case& c : cases) {
    SetUsers(c.users);
    const std::vector<NameEntry> list = SortedUserList(office());
    std::vector<std::string> shown;
    std::vector<int> indexes;
    for (const NameEntry& e : list) {
      shown.push_back(e.name);
      indexes.push_back(e.index);
      // Besides the order, each entry's name must equal the name stored at its own index, so an
      // entry cannot carry one user's name and another's slot.
      EXPECT_EQ(office().UserNames[e.index], e.name) << c.what;
    }
    EXPECT_EQ(shown, c.shownOrder) << c.what;
    EXPECT_EQ(indexes, c.indexes) << c.what;
  }
}

TEST_F(LoginTest, AttemptsCompareExactlyAndLogTheirResult) {
  SetUsers({"Ann", "Bob", "Nobody"});
  Office& m = office();
  session().SessionId = 4711;
  m.Passwords[0] = "Rubek";
  m.Passwords[1] = HashPassword("Secret");
  m.Passwords[2] = "Secret";  // written in the clear by an older program
  m.Passwords[3] = "";
  // Rows run in order against the same session, so IsAdmin after a row depends on the rows before
  // it; the rejected try on user 2 follows the administrator's success and still shows 1.
  struct Case {
    int user;
    const char* typed;
    bool ok;
    int isAdminAfter;
  } cases[] = {
      {1, "secret", false, 0},  // letter case counts
      {1, "Secret ", false, 0}, {1, "Secret", true, 0},
      {0, "Rubek", true, 1},    {2, "Secre", false, 1},  // a rejection leaves IsAdmin as it was
      {2, "Secret", true, 0},   {3, "", true, 0},        // an empty password matches an empty one
      {0, "", false, 0},
  };
  std::string expected;
  for (const Case& c : cases) {
    EXPECT_EQ(AttemptLogin(office(), session(), c.user, c.typed) == LoginResult::Accepted, c.ok)
        << c.user << " " << c.typed;
    EXPECT_EQ(session().CurrentUser, c.user);  // set before the comparison, also when rejected
    EXPECT_EQ(session().IsAdmin, c.isAdminAfter != 0) << c.user << " " << c.typed;
    // Every attempt, accepted or not, adds one line with the session id and the user's stored
    // name, ending in Successful or REJECTED and CR LF.
    expected += "16/12/2024 12:00:00  SessionID : 4711  Login attempt as " + m.UserNames[c.user] + "  " +
                (c.ok ? "Successful\r\n" : "REJECTED\r\n");
  }
  EXPECT_EQ(Log(), expected);
  // Neither typed nor stored passwords may show up in the log.
  EXPECT_EQ(Log().find("Secret"), std::string::npos);
  EXPECT_EQ(Log().find("Rubek"), std::string::npos);
  // Clear passwords that matched are hashes now; they reach the disk with the next save.
  EXPECT_TRUE(IsPasswordHash(m.Passwords[0]));
  EXPECT_TRUE(IsPasswordHash(m.Passwords[2]));
}

TEST_F(LoginTest, TheEntryIsWrittenWholeAfterTheComparison) {
  SetUsers({"Ann"});
  office().Passwords[1] = "pw";
  // One append: another desk's entry never lands between the attempt and
  // its result, and a failure leaves no half entry.
  files.Fail(Op::Append, "Login.Dat", FileFault::Other);
  // The failed append must end the program through the fatal file error, naming the error text,
  // the operation and the path.
  test::ExpectFatalFileError(dialogs, "Input/output error", "open", PathOf("Login.Dat"));
  EXPECT_THROW(AttemptLogin(office(), session(), 1, "pw"), ProgramEnded);
  // Exactly one append is tried, and nothing of the entry is left in the log.
  EXPECT_EQ(files.calls(Op::Append), 1);
  EXPECT_EQ(Log(), "");
}

TEST_F(LoginTest, AnIndexOutsideTheUsersIsNoLogin) {
  SetUsers({"Ann"});
  // Index 2 is past a UserCount of 1, and -1 is below slot 0; both are rejected before anything is
  // written, so Login.Dat is never created.
  EXPECT_EQ(AttemptLogin(office(), session(), 2, ""), LoginResult::Rejected);
  EXPECT_EQ(AttemptLogin(office(), session(), -1, ""), LoginResult::Rejected);
  EXPECT_FALSE(Exists(PathOf("Login.Dat")));
}

}  // namespace
}  // namespace tavrin
