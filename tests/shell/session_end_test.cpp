#include "shell/session_end.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/office.h"
#include "store/session.h"
#include "support/prompt_texts.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

using Op = test::FaultyFileSystem::Op;

class SessionEndTest : public test::TavrinTest {
 protected:
  void SetUp() override {
    TavrinTest::SetUp();
    Office& m = office();
    session().SessionId = 12;
    m.UserCount = 1;
    m.UserNames[0] = kAdminName;
    m.UserNames[1] = "Ann";
    session().CurrentUser = 1;
  }
  // The log is busy once; while its retry prompt is up, every data file must
  // already be on disk.
  void ExpectDataSavedBeforeTheEntry() {
    files.Fail(Op::Append, "Login.Dat", FileFault::InUse);
    dialogs.Expect(test::PermissionDenied(PathOf("Login.Dat")), Buttons::YesNo, Answer::Yes)
        .during = [this] {
      EXPECT_EQ(FilesInFolder(),
                (std::vector<std::string>{"Pass.Dat", "Start.Dat", "TimeTable.Dat", "Users.Dat", "Where.Dat"}));
    };
  }
};

TEST_F(SessionEndTest, ExitSavesEverythingThenWritesItsEntryThenEnds) {
  ExpectDataSavedBeforeTheEntry();
  try {
    SaveAndExit(office(), session());
    ADD_FAILURE() << "the program went on";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.exitCode, 0);
  }
  EXPECT_EQ(ReadAll(PathOf("Login.Dat")), "16/12/2024 12:00:00  SessionID : 12  User exit : Ann\r\n");
}

TEST_F(SessionEndTest, LogoutSavesEverythingThenWritesAnOpenEndedEntry) {
  ExpectDataSavedBeforeTheEntry();
  SaveAndLogOut(office(), session());
  EXPECT_EQ(ReadAll(PathOf("Login.Dat")), "16/12/2024 12:00:00SessionID : 12  User logout : Ann");
  EXPECT_EQ(session().CurrentUser, 1);  // kept until the next login
}

}  // namespace
}  // namespace tavrin
