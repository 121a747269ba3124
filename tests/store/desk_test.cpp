// Two desks in one process, each on its own data folder: what one reads,
// sets, saves and finds out stays its own.
#include "desk/desk.h"
#include "platform/dialogs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "desk/desk_save.h"
#include "desk/view_data.h"
#include "filework/data_loads.h"
#include "filework/list_storage.h"
#include "filework/session_saves.h"
#include "folder/file_policy.h"
#include "folder/save_all.h"
#include "folder/timetable_file.h"
#include "folder/whole_set.h"
#include "platform/settings.h"
#include "support/office_builder.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

using Op = test::FaultyFileSystem::Op;

// Answers No to every box: the end of a desk that lost its lock, without
// its texts.
class AnswerNo final : public Dialogs {
 public:
  Answer Message(std::string_view, Buttons, Icon, std::string_view) override { return Answer::No; }
  std::string Prompt(std::string_view, std::string_view, std::string_view) override { return {}; }
};

class DeskStateTest : public test::TavrinTest {
 protected:
  void SetUp() override {
    TavrinTest::SetUp();
    char tmpl[] = "/tmp/tavrin-test-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    other_ = std::make_unique<Desk>(std::string(tmpl) + "/");
    // Desk one: Ann and Bob; desk two: Cy alone, on another folder.
    test::OfficeBuilder().Admin().Users({"Ann", "Bob"}).Locations({"Office", "Home"}).Start(9116).Into(one().office());
    SaveAll(one().office(), one().session());
    test::OfficeBuilder().Admin().Users({"Cy"}).Locations({"Site"}).Start(9116).Into(two().office());
    SaveAll(two().office(), two().session());
    for (Desk* d : {&one(), &two()}) {
      std::string error;
      ASSERT_TRUE(RefreshDesk(d->office(), d->session(), error)) << error;
    }
  }
  void TearDown() override {
    const std::string folder = other_->folder().path();
    other_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    TavrinTest::TearDown();
  }
  Desk& one() { return desk(); }
  Desk& two() { return *other_; }

 private:
  std::unique_ptr<Desk> other_;
};

TEST_F(DeskStateTest, EachDeskKeepsItsOwnBaseChoicesBusyStateReadStampAndTakeOver) {
  EXPECT_EQ(one().read.base->UserNames[1], "Ann");
  EXPECT_EQ(two().read.base->UserNames[1], "Cy");
  const Office* twoBase = two().read.base.get();

  // Desk one sets a half-day and saves it into its own folder.
  one().office().TimeTable[1][3] = {1, 0};
  one().chosen.Add("Ann", WorkingDayDate(9116, 3), kAM);
  two().chosen.Add("Cy", WorkingDayDate(9116, 4), kPM);
  {
    const LockMoment moment(one());
    EXPECT_TRUE(DeskBusy(one()));
    EXPECT_FALSE(DeskBusy(two()));
  }
  EXPECT_FALSE(DeskBusy(one()));
  ASSERT_EQ(SaveDeskChanges(one(), one().office(), kOwnTimeTable).kind, DeskSaveOutcome::Kind::Saved);
  EXPECT_TRUE(one().chosen.empty());
  EXPECT_EQ(one().read.base->TimeTable[1][3][kAM], 1);
  EXPECT_TRUE(two().chosen.Has("Cy", WorkingDayDate(9116, 4), kPM)) << "the other desk's choice stays";
  std::string error;
  ASSERT_TRUE(RefreshDesk(two().office(), two().session(), error)) << error;
  EXPECT_EQ(two().read.base.get(), twoBase) << "nothing changed in the other desk's folder";
  EXPECT_EQ(two().office().TimeTable[1][3][kAM], 0);

  // A desk that only looks notes its own read.
  ASSERT_TRUE(LoadViewData(two(), two().office(), error)) << error;
  EXPECT_EQ(two().readStamp, ReadDataStamp(two().folder().path()));
  EXPECT_EQ(one().readStamp, DataStamp{});

  // Desk one loses its lock while writing: only it was taken over.
  AnswerNo no;
  InstallDialogs(&no);
  one().session().HaveLock = true;
  one().session().heldLock = std::make_shared<LockHandle>(LockHandle::TakeWaiting(one().folder().LockPath(), 5));
  ASSERT_TRUE(one().session().heldLock->held());
  files.Fail(Op::CheckLock, "Lock.Dat", FileFault::InUse);
  EXPECT_THROW(CheckLockBeforeWriting(one().office(), one().session()), ProgramEnded);
  InstallDialogs(&dialogs);
  one().session().heldLock.reset();
  EXPECT_TRUE(one().session().TakenOver);
  EXPECT_FALSE(one().session().Ending) << "over once the end is under way";
  EXPECT_FALSE(two().session().TakenOver);
}

// The loaders and the saves find their folder through the session: with the
// process's setting on a third folder, each desk reads and writes its own,
// and nothing lands in the other's folder or in the setting's.
TEST_F(DeskStateTest, LoadersAndSavesWorkInTheDesksOwnFolder) {
  char tmpl[] = "/tmp/tavrin-test-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string setting = std::string(tmpl) + "/";
  OverrideDataFolder(setting);
  struct Case {
    Desk* desk;
    const char* first;  // row 1 as the desk's folder has it
    int16_t place;
  };
  for (const Case& c : {Case{&one(), "Ann", 2}, Case{&two(), "Cy", 1}}) {
    SCOPED_TRACE(c.first);
    Office& m = c.desk->office();
    Session& s = c.desk->session();
    m = *std::make_unique<Office>();
    LoadPasswords(m, s);
    LoadUsers(m, s);
    LoadLocations(m, s);
    LoadStartDate(m, s);
    LoadTimeTable(m, s);
    EXPECT_EQ(m.UserNames[1], c.first);
    m.TimeTable[1][5][kAM] = c.place;
    ASSERT_TRUE(SaveOwnChanges(m, s, kOwnTimeTable));
  }
  for (const Case& c : {Case{&one(), "Ann", 2}, Case{&two(), "Cy", 1}}) {
    SCOPED_TRACE(c.first);
    auto read = std::make_unique<Office>();
    ASSERT_TRUE(ReadWholeSet(c.desk->folder().path(), *read).ok);
    EXPECT_EQ(read->UserNames[1], c.first);
    EXPECT_EQ(read->TimeTable[1][5][kAM], c.place);
  }
  std::error_code ec;
  EXPECT_TRUE(std::filesystem::is_empty(setting, ec)) << "nothing in the setting's folder";
  std::filesystem::remove_all(setting, ec);
}

TEST_F(DeskStateTest, DesksThatReadTheSameDataShareOneBase) {
  Desk third(Folder());
  ASSERT_TRUE(ReadDeskCopy(third.folder().path(), third.read).ok);
  EXPECT_FALSE(ShareReadBase(two().read, one().read)) << "other data";
  ASSERT_TRUE(ShareReadBase(third.read, one().read));
  EXPECT_EQ(third.read.base.get(), one().read.base.get());

  // A save gives the saving desk a base of its own; the shared one stays.
  const std::shared_ptr<const Office> shared = third.read.base;
  one().office().TimeTable[2][5] = {2, 2};
  ASSERT_EQ(SaveDeskChanges(one(), one().office()).kind, DeskSaveOutcome::Kind::Saved);
  EXPECT_NE(one().read.base.get(), shared.get());
  EXPECT_EQ(third.read.base.get(), shared.get());
  EXPECT_EQ(shared->TimeTable[2][5][kAM], 0);
  EXPECT_FALSE(ShareReadBase(third.read, one().read)) << "they read different bytes now";
}

}  // namespace
}  // namespace tavrin
