/*
 * Checks how a session ends after another desk has saved in the meantime. On exit, this desk saves
 * only its own unsaved change, laid over what is already on disk, before it writes its log entry
 * and ends the program. On logout with nothing changed, none of the five data files is touched and
 * only an open-ended log entry is appended.
 */
#include "shell/session_end.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "desk/desk_save.h"
#include "folder/save_all.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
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
    // Row 0 is the administrator and row 1 is Ann, who is logged in. The set is saved and then
    // noted as read, so later saves measure this desk's changes against it.
    session().SessionId = 12;
    m.UserCount = 1;
    m.UserNames[0] = kAdminName;
    m.UserNames[1] = "Ann";
    m.LocationCount = 1;
    m.Locations[1] = "Office";
    session().CurrentUser = 1;
    SaveAll(m, session());
    NoteDeskRead(desk(), m);  // as a login does
  }

  std::array<std::string, 5> Ids() {
    std::array<std::string, 5> ids;
    // Takes the opened identity of each of the five files, in save order. Equal arrays before and
    // after a call show that the files were left as they were.
    for (size_t i = 0; i < ids.size(); ++i) Files().OpenedIdentity(PathOf(DataFileName(kSaveAllOrder[i])), ids[i]);
    return ids;
  }

  // Another desk saves a change of its own meanwhile.
  void AnotherDeskSaves() {
    Desk other(Folder());
    ASSERT_TRUE(ReadDeskCopy(Folder(), other.read).ok);
    // Starts from the copy the other desk read and marks the administrator's row, day 9, morning.
    // That row is one this desk never changes.
    auto theirs = std::make_unique<Office>(*other.read.base);
    theirs->TimeTable[0][9][kAM] = 1;
    ASSERT_EQ(SaveDeskChanges(other, *theirs).kind, DeskSaveOutcome::Kind::Saved);
  }
};

TEST_F(SessionEndTest, ExitSavesOnlyThisDesksOwnChangesThenWritesItsEntryThenEnds) {
  AnotherDeskSaves();
  office().TimeTable[1][4][kPM] = 1;  // this desk's change not yet saved
  // The log is busy once; while its retry prompt is up, the change is on disk.
  files.Fail(Op::Append, "Login.Dat", FileFault::InUse);
  dialogs.Expect(test::PermissionDenied(PathOf("Login.Dat")), Buttons::YesNo, Answer::Yes).during = [this] {
    DeskCopy disk;
    ASSERT_TRUE(ReadDeskCopy(Folder(), disk).ok);
    EXPECT_EQ(disk.base->TimeTable[1][4][kPM], 1);
    EXPECT_EQ(disk.base->TimeTable[0][9][kAM], 1) << "never data older than what is on disk";
  };
  try {
    // SaveAndExit leaves only by throwing ProgramEnded, so returning here counts as a failure.
    SaveAndExit(office(), session());
    ADD_FAILURE() << "the program went on";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.exitCode, 0);
  }
  // A single entry ending in CRLF shows that the busy append was retried once and written once.
  EXPECT_EQ(ReadAll(PathOf("Login.Dat")), "16/12/2024 12:00:00  SessionID : 12  User exit : Ann\r\n");
}

TEST_F(SessionEndTest, LogoutWithNothingChangedWritesOnlyAnOpenEndedEntry) {
  AnotherDeskSaves();
  const auto before = Ids();
  EXPECT_TRUE(SaveAndLogOut(office(), session()));
  EXPECT_EQ(Ids(), before);
  // Unlike the exit entry, this one has no CRLF at the end.
  EXPECT_EQ(ReadAll(PathOf("Login.Dat")), "16/12/2024 12:00:00SessionID : 12  User logout : Ann");
  EXPECT_EQ(session().CurrentUser, 1);  // kept until the next login
}

}  // namespace
}  // namespace tavrin
