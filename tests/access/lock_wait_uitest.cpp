// The window of a save that waits for the lock: it shows the holder after a
// second, and its Cancel ends the wait with the edits kept.

#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "desk/desk_save.h"
#include "folder/file_paths.h"
#include "folder/save_all.h"
#include "folder/timetable_file.h"
#include "platform/file_system.h"
#include "support/lock_holder.h"
#include "support/qt_ui_env.h"
#include "support/wait_window.h"

namespace tavrin {
namespace {

// One user, Ann, and one location saved in the folder; a desk's copy of it
// with Ann's first day set, waiting to be saved.
class LockWaitWindowTest : public test::TavrinUiTest {
 protected:
  void SaveAnnsOffice() {
    Office& m = office();
    m.UserCount = 1;
    m.UserNames[0] = kAdminName;
    m.UserNames[1] = "Ann";
    m.LocationCount = 1;
    m.Locations[1] = "Office";
    m.StartDate = 9116;
    SaveAll(office(), session());
  }
  static std::unique_ptr<Office> EditedCopy(const DeskCopy& desk) {
    auto working = std::make_unique<Office>(*desk.base);
    working->TimeTable[1][0] = {1, 1};
    return working;
  }
};

TEST_F(LockWaitWindowTest, NamesTheHolderAndCancelKeepsTheEdits) {
  SaveAnnsOffice();
  WriteAll(PathOf("Login.Dat"), "17/12/2026 08:00:00  SessionID : 5  Login attempt as Zo\xe9  Successful\r\n");
  Desk desk(Folder());
  ASSERT_TRUE(ReadDeskCopy(Folder(), desk.read).ok);
  auto working = EditedCopy(desk.read);

  test::OtherHolder other(folder().LockPath());
  QString shown;
  bool sawButton = false;
  DeskSaveOutcome r;
  {
    const test::WaitWindowWatch watch([&](QWidget* w) {
      shown = w->findChild<QLabel*>(QStringLiteral("lblWaiting"))->text();
      QPushButton* cancel = test::WaitWindowCancel(w);
      sawButton = cancel && cancel->text() == QStringLiteral("&Cancel");
      if (cancel) cancel->click();
    });
    r = SaveDeskChanges(desk, *working);
  }
  EXPECT_EQ(r.kind, DeskSaveOutcome::Kind::Cancelled);
  EXPECT_EQ(shown, QString::fromUtf8("Waiting for Zo\xc3\xa9 to finish\xe2\x80\xa6"));
  EXPECT_TRUE(sawButton);
  EXPECT_EQ(test::VisibleWaitWindow(), nullptr);
  EXPECT_EQ(working->TimeTable[1][0][kAM], 1);
}

// A save that waits for a desk in Setup says so.
TEST_F(LockWaitWindowTest, SaysTheHolderIsInSetup) {
  SaveAnnsOffice();
  // Written and held as a desk in Setup holds its note.
  ASSERT_TRUE(WriteHeldFile(PathOf("Lock.Who"), "Bob Lee (Setup)\r\n17/12/2026 09:12:05\r\n").ok());
  Desk desk(Folder());
  ASSERT_TRUE(ReadDeskCopy(Folder(), desk.read).ok);
  auto working = EditedCopy(desk.read);

  test::OtherHolder other(folder().LockPath());
  QString shown;
  {
    const test::WaitWindowWatch watch([&](QWidget* w) {
      shown = w->findChild<QLabel*>(QStringLiteral("lblWaiting"))->text();
      if (QPushButton* cancel = test::WaitWindowCancel(w)) QTest::mouseClick(cancel, Qt::LeftButton);
    });
    EXPECT_EQ(SaveDeskChanges(desk, *working).kind, DeskSaveOutcome::Kind::Cancelled);
  }
  EXPECT_EQ(shown, QString::fromUtf8("Waiting for Bob Lee to close Setup\xe2\x80\xa6"));
  DropHeldFile(PathOf("Lock.Who"));
}

}  // namespace
}  // namespace tavrin
