// A desk's own changes saved under the lock for a moment: nothing pending
// takes no lock, a wait past a second is shown and can be cancelled, and a
// save keeps what another desk saved meanwhile.

#include "desk/desk_save.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "access/lock.h"
#include "base/calendar.h"
#include "filework/session_saves.h"
#include "folder/file_paths.h"
#include "folder/save_all.h"
#include "folder/timetable_file.h"
#include "platform/file_system.h"
#include "support/lock_holder.h"
#include "support/office_builder.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

class ScriptedWait final : public LockWaitView {
 public:
  void Show(const Folder& folder) override { shown = WaitingText(CurrentLockHolderName(folder)); }
  bool Cancelled() override {
    ++asked;
    return cancel;
  }
  void Close() override { ++closed; }
  std::string shown;
  bool cancel = false;
  int asked = 0, closed = 0;
};

class DeskSaveTest : public test::TavrinTest {
 protected:
  void SetUp() override {
    TavrinTest::SetUp();
    test::OfficeBuilder().Admin().Users({"Ann", "Bob"}).Locations({"Office", "Home"}).Start(9116).Into(office());
    SaveAll(office(), session());
    desk_ = std::make_unique<Desk>(Folder());
    ASSERT_TRUE(ReadDeskCopy(Folder(), desk_->read).ok);
    working_ = std::make_unique<Office>(*desk_->read.base);
    InstallLockWaitView(&wait_);
  }
  void TearDown() override {
    InstallLockWaitView(nullptr);
    TavrinTest::TearDown();
  }
  std::string Id(const std::string& path) {
    std::string id;
    Files().OpenedIdentity(path, id);
    return id;
  }

  std::unique_ptr<Desk> desk_;
  std::unique_ptr<Office> working_;
  ScriptedWait wait_;
};

TEST_F(DeskSaveTest, NothingPendingTakesNoLockAndWritesNothing) {
  const std::string before = Id(folder().Path(DataFile::TimeTable));
  test::OtherHolder other(folder().LockPath());  // would make any lock-taking save wait
  EXPECT_EQ(SaveDeskChanges(*desk_, *working_).kind, DeskSaveOutcome::Kind::NothingToSave);
  EXPECT_EQ(Id(folder().Path(DataFile::TimeTable)), before);
  EXPECT_EQ(wait_.asked, 0);
}

TEST_F(DeskSaveTest, ASaveKeepsAnotherDesksChangesAndLetsGoOfTheLock) {
  Desk other(Folder());
  ASSERT_TRUE(ReadDeskCopy(Folder(), other.read).ok);
  auto theirs = std::make_unique<Office>(*other.read.base);
  theirs->TimeTable[2][3] = {2, 2};
  ASSERT_EQ(SaveDeskChanges(other, *theirs).kind, DeskSaveOutcome::Kind::Saved);

  working_->TimeTable[1][3] = {1, 0};
  const DeskSaveOutcome r = SaveDeskChanges(*desk_, *working_);
  ASSERT_EQ(r.kind, DeskSaveOutcome::Kind::Saved) << r.status.description;
  EXPECT_EQ(working_->TimeTable[2][3][kAM], 2) << "the desk now shows what is on disk";
  EXPECT_EQ(working_->TimeTable[1][3][kAM], 1);
  EXPECT_FALSE(LockHeldOn(folder().LockPath()));
}

TEST_F(DeskSaveTest, AWaitPastASecondIsShownAndCancelKeepsTheEdits) {
  WriteAll(PathOf("Login.Dat"), "17/12/2026 08:00:00  SessionID : 5  Login attempt as Bob  Successful\r\n");
  test::OtherHolder other(folder().LockPath());
  const std::string before = Id(folder().Path(DataFile::TimeTable));
  working_->TimeTable[1][3] = {1, 0};
  wait_.cancel = true;
  const DeskSaveOutcome r = SaveDeskChanges(*desk_, *working_);
  EXPECT_EQ(r.kind, DeskSaveOutcome::Kind::Cancelled);
  EXPECT_EQ(wait_.shown, "Waiting for Bob to finish\x85");
  EXPECT_EQ(wait_.closed, 1);
  EXPECT_EQ(Id(folder().Path(DataFile::TimeTable)), before);
  EXPECT_EQ(working_->TimeTable[1][3][kAM], 1) << "the edits stay";

  // Not cancelled, the save goes through once the holder lets go.
  wait_ = ScriptedWait();
  std::thread letGo([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    other.Release();
  });
  const DeskSaveOutcome later = SaveDeskChanges(*desk_, *working_);
  letGo.join();
  EXPECT_EQ(later.kind, DeskSaveOutcome::Kind::Saved);
  EXPECT_EQ(wait_.closed, 1);
  DeskCopy check;
  ASSERT_TRUE(ReadDeskCopy(Folder(), check).ok);
  EXPECT_EQ(check.base->TimeTable[1][3][kAM], 1);
}

// The program's desk reads the folder again only when something was saved
// since it last read or wrote the files: after its own save nothing, after
// another desk's save the new set, with its own pending change kept.
TEST_F(DeskSaveTest, ARefreshReadsOnlyWhenAnotherDeskSavedSince) {
  using Op = test::FaultyFileSystem::Op;
  ASSERT_TRUE(ReadDeskCopy(Folder(), desk().read).ok);
  office() = *desk().read.base;
  office().TimeTable[1][3] = {1, 0};
  ASSERT_TRUE(SaveOwnChanges(office(), session(), kOwnTimeTable));
  std::string error;
  int reads = files.calls(Op::Read);
  EXPECT_TRUE(RefreshDesk(office(), session(), error)) << error;
  // Only an identical file counts as unchanged: each of the five is read
  // once to compare its bytes, and nothing is read as a set.
  EXPECT_EQ(files.calls(Op::Read), reads + 5) << "its own save is in the office already";
  EXPECT_EQ(office().TimeTable[1][3][kAM], 1);

  Desk other(Folder());
  ASSERT_TRUE(ReadDeskCopy(Folder(), other.read).ok);
  auto theirs = std::make_unique<Office>(*other.read.base);
  theirs->TimeTable[2][4] = {2, 0};
  ASSERT_EQ(SaveDeskChanges(other, *theirs).kind, DeskSaveOutcome::Kind::Saved);
  office().TimeTable[1][5] = {2, 2};  // pending, not saved yet
  reads = files.calls(Op::Read);
  EXPECT_TRUE(RefreshDesk(office(), session(), error)) << error;
  EXPECT_GT(files.calls(Op::Read), reads);
  EXPECT_EQ(office().TimeTable[2][4][kAM], 2);
  EXPECT_EQ(office().TimeTable[1][5][kAM], 2) << "the desk's own pending change";
  EXPECT_EQ(office().TimeTable[1][3][kAM], 1);
}

// A half-day this desk chose (its save cancelled) at the value it read stays
// its own over a fresh read that brings another desk's change, goes only with
// a save of the timetable, and is forgotten once saved.
TEST_F(DeskSaveTest, AChosenHalfDayStaysThisDesksOverARefreshUntilItIsSaved) {
  ASSERT_TRUE(ReadDeskCopy(Folder(), desk().read).ok);
  office() = *desk().read.base;
  desk().chosen.Add("Ann", WorkingDayDate(9116, 3), kAM);  // chosen empty, as it was read

  Desk other(Folder());
  ASSERT_TRUE(ReadDeskCopy(Folder(), other.read).ok);
  auto theirs = std::make_unique<Office>(*other.read.base);
  theirs->TimeTable[1][3] = {2, 1};
  ASSERT_EQ(SaveDeskChanges(other, *theirs).kind, DeskSaveOutcome::Kind::Saved);
  std::string error;
  ASSERT_TRUE(RefreshDesk(office(), session(), error)) << error;
  EXPECT_EQ(office().TimeTable[1][3][kAM], 0) << "this desk's choice";
  EXPECT_EQ(office().TimeTable[1][3][kPM], 1) << "the other desk's change beside it";

  ASSERT_TRUE(SaveOwnChanges(office(), session(), kOwnPasswords));
  EXPECT_FALSE(desk().chosen.empty()) << "a save of passwords only leaves it pending";
  ASSERT_TRUE(SaveOwnChanges(office(), session(), kOwnTimeTable));
  EXPECT_TRUE(desk().chosen.empty());
  DeskCopy check;
  ASSERT_TRUE(ReadDeskCopy(Folder(), check).ok);
  EXPECT_EQ(check.base->TimeTable[1][3], (std::array<int16_t, 2>{0, 1}));
}

}  // namespace
}  // namespace tavrin
