/*
 * Checks that session log entries have exact text and are appended to Login.Dat for the current
 * user. A write that finds the log in use is retried for as long as the user answers Yes to the
 * prompt. A No ends the program with code 1, and any other failure brings the fatal file error.
 * The fixture sets a session id and a current user, then reads the whole log back to compare it
 * byte for byte.
 */
#include "access/session_log.h"

#include <gtest/gtest.h>

#include <string>

#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/settings.h"
#include "support/prompt_texts.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

using Op = test::FaultyFileSystem::Op;

class SessionLogTest : public test::TavrinTest {
 protected:
  void SetUp() override {
    TavrinTest::SetUp();
    // 4711 is the id that shows after "SessionID : " in every entry written through session().
    session().SessionId = 4711;
    office().UserCount = 1;
    office().UserNames[0] = kAdminName;
    office().UserNames[1] = "Ren\xE9 \"the\" 'boss'";  // stored bytes, written unchanged
    // User 1 rather than the admin, so each entry must name UserNames[1] with its quotes and
    // non-ASCII byte kept as stored.
    session().CurrentUser = 1;
  }
  std::string Log() { return ReadAll(PathOf("Login.Dat")); }
  // The text the retry prompt must show; the dialog expectations below match it exactly.
  std::string RetryText() { return test::PermissionDenied(PathOf("Login.Dat")); }
};

TEST_F(SessionLogTest, EntriesHaveTheirExactCharacters) {
  // 14*3600 + 5*60 + 9 = 50709 seconds into the day, which is written as 14:05:09.
  const DateTime afternoon{9116, 14 * 3600 + 5 * 60 + 9};  // 16/12/2024 14:05:09
  // Zero seconds makes the time part disappear, leaving only the date before the two spaces.
  const DateTime midnight{9116, 0};
  const std::string user = "Ann";
  struct Case {
    const char* what;
    std::string text, expected;
  } cases[] = {
      {"login attempt", LoginAttemptText(afternoon, 4711, user),
       "16/12/2024 14:05:09  SessionID : 4711  Login attempt as Ann  "},
      {"at midnight only the date", LoginAttemptText(midnight, 7, user),
       "16/12/2024  SessionID : 7  Login attempt as Ann  "},
      {"success", LoginResultText(true), "Successful\r\n"},
      {"rejection", LoginResultText(false), "REJECTED\r\n"},
      {"logout: no leading spaces, no line end", LogoutText(afternoon, 4711, user),
       "16/12/2024 14:05:09SessionID : 4711  User logout : Ann"},
      {"exit", ExitText(afternoon, 0, user), "16/12/2024 14:05:09  SessionID : 0  User exit : Ann\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected) << c.what;
}

TEST_F(SessionLogTest, EntriesOfTheCurrentUserAppendToAMissingLog) {
  ASSERT_FALSE(Exists(PathOf("Login.Dat")));
  // Passing false writes a rejected attempt; the first append creates the missing log.
  WriteLoginEntry(office(), session(), Now(), false);
  WriteLogoutEntry(office(), session());
  WriteExitEntry(office(), session());
  const std::string u = "Ren\xE9 \"the\" 'boss'";
  // The logout entry has no line end, so the exit entry follows it on the same line.
  EXPECT_EQ(Log(), "16/12/2024 12:00:00  SessionID : 4711  Login attempt as " + u + "  REJECTED\r\n" +
                       "16/12/2024 12:00:00SessionID : 4711  User logout : " + u +
                       "16/12/2024 12:00:00  SessionID : 4711  User exit : " + u + "\r\n");
}

TEST_F(SessionLogTest, LogInUseIsRetriedWhileTheUserSaysYes) {
  // The first two appends fail as in use, so the third call is the one that succeeds.
  files.Fail(Op::Append, "Login.Dat", FileFault::InUse, 2);
  dialogs.Expect(RetryText(), Buttons::YesNo, Answer::Yes);
  dialogs.Expect(RetryText(), Buttons::YesNo, Answer::Yes);
  WriteExitEntry(office(), session());
  // Three append calls: one for each Yes answer, plus the final successful one.
  EXPECT_EQ(files.calls(Op::Append), 3);
  EXPECT_EQ(Log(), "16/12/2024 12:00:00  SessionID : 4711  User exit : Ren\xE9 \"the\" 'boss'\r\n");
}

TEST_F(SessionLogTest, DecliningTheRetryEndsTheProgramAtOnce) {
  files.Fail(Op::Append, "Login.Dat", FileFault::InUse);
  dialogs.Expect(RetryText(), Buttons::YesNo, Answer::No);
  // Ending the program shows up here as a thrown ProgramEnded that carries the exit code.
  try {
    WriteLogoutEntry(office(), session());
    ADD_FAILURE() << "the program went on";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.exitCode, 1);
  }
  // After a No, nothing reaches the log.
  EXPECT_FALSE(Exists(PathOf("Login.Dat")));
  // Nothing saved on the way out: only the empty lock file the append took.
  EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"Lock.Dat"});
}

TEST_F(SessionLogTest, AnyOtherFailureIsFatalAndNamesTheLog) {
  files.Fail(Op::Append, "Login.Dat", FileFault::Other);
  // The fatal dialog must name the error text, the "open" operation and the log's path.
  test::ExpectFatalFileError(dialogs, "Input/output error", "open", PathOf("Login.Dat"));
  EXPECT_THROW(WriteLoginEntry(office(), session(), Now(), true), ProgramEnded);
}

}  // namespace
}  // namespace tavrin
