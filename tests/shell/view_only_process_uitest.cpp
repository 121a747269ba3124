// Two processes on one data folder: one holds the lock and saves, the other
// only looks. The holder is this test program started again, running the
// program's own lock, login and save code (the test below that skips itself
// unless it is that holder); the looker drives the real windows.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "access/frmLock.h"
#include "access/frmLogin.h"
#include "access/lock.h"
#include "access/login.h"
#include "filework/list_storage.h"
#include "folder/timetable_file.h"
#include "platform/qt_forms.h"
#include "platform/settings.h"
#include "shell/frmMain.h"
#include "support/lock_holder.h"
#include "support/qt_ui_env.h"
#include "support/test_child.h"
#include "view_only_support.h"
#include "viewer/frmBoard.h"
#include "viewer/frmView.h"
#include "viewer/qt_data_watch.h"

namespace tavrin {
namespace {

constexpr const char* kHolderFolder = "TAVRIN_TEST_HOLDER_FOLDER";

// The other desk: takes the lock, logs in as Ann, saves the timetable with
// Ann in the Office today, and then on "save" with Ann in the Lab. Pass.Dat
// is never written, so its clear passwords stay.
class ViewOnlyHolder : public test::TavrinTest {};

TEST_F(ViewOnlyHolder, HoldsTheLockAndSavesOnRequest) {
  const char* folder = std::getenv(kHolderFolder);
  if (!folder) GTEST_SKIP() << "runs only as the holder of the two-process test";
  UseDataFolder(folder);
  TryTakeLock(office(), session());
  ASSERT_TRUE(session().HaveLock);
  LoadPasswords(office(), session());
  LoadUsers(office(), session());
  session().SessionId = 4321;
  ASSERT_EQ(AttemptLogin(office(), session(), 1, "ann-pw"), LoginResult::Accepted);
  LoadDataAfterLogin(office(), session());
  office().TimeTable[1][test::kToday] = {1, 0};
  SaveTimeTable(office(), session());
  ASSERT_TRUE(test::WriteLine(test::kChildReplies, "ready"));
  for (std::string order = test::ReadLine(test::kChildOrders); order == "save";
       order = test::ReadLine(test::kChildOrders)) {
    office().TimeTable[1][test::kToday] = {3, 0};
    SaveTimeTable(office(), session());
    ASSERT_TRUE(test::WriteLine(test::kChildReplies, "saved"));
  }
}

// The other desk, started as a child process on the folder given.
test::TestChild Holder(const std::string& folder) {
  return test::TestChild("ViewOnlyHolder.HoldsTheLockAndSavesOnRequest", {std::string(kHolderFolder) + "=" + folder},
                         test::TestChild::Output::Dropped);
}

class TwoDesksTest : public test::TavrinUiTest {
 protected:
  static frmLock* Lock() { return FindFormAs<frmLock>(FormId::frmLock); }
  static frmMain* Main() { return FindFormAs<frmMain>(FormId::frmMain); }
  static frmView* View() { return FindFormAs<frmView>(FormId::frmView); }
  static frmBoard* Board() { return FindFormAs<frmBoard>(FormId::frmBoard); }
  static std::string GridText() {
    std::string s;
    for (int r = 0; r < View()->Grid().Rows(); ++r)
      for (int c = 0; c < View()->Grid().Cols(); ++c) s += View()->Grid().Text(r, c) + "|";
    return s;
  }
  // The board's count and names at `location`.
  static QString BoardRow(const QString& location) {
    QTableWidget* t = Board()->grdBoard;
    for (int r = 0; r < t->rowCount(); ++r)
      if (t->item(r, 0)->text() == location) return t->item(r, 1)->text() + " " + t->item(r, 2)->text();
    return {};
  }
};

TEST_F(TwoDesksTest, TheSecondDeskSeesWhatTheHolderSavedAndChangesNothing) {
  auto office = test::MakeOffice();
  office->TimeTable[1][test::kToday] = {};  // the holder puts Ann in the Office
  test::WriteOffice(Folder(), *office);
  test::TestChild holder = Holder(Folder());
  ASSERT_GT(holder.pid(), 0);
  ASSERT_EQ(holder.Reply(60000), "ready");
  ASSERT_TRUE(test::LockedElsewhere(PathOf("Lock.Dat")));
  const test::FolderRecord before = test::RecordFolder(Folder());

  // This desk waits in the lock window, which names the holder.
  ShowForm(FormId::frmLock);
  ASSERT_NE(Lock(), nullptr);
  EXPECT_FALSE(session().HaveLock);
  EXPECT_EQ(Lock()->lblHolder->text(), "In use by Ann since 12:00 on Mon 16/12/2024");

  // View Only, as Bob whose password is still in the clear on disk.
  QTest::mouseClick(Lock()->cmdView, Qt::LeftButton);
  auto* login = FindFormAs<frmLogin>(FormId::frmLogin);
  ASSERT_NE(login, nullptr);
  login->cmbUsers->setCurrentIndex(login->cmbUsers->findText("Bob"));
  QTest::keyClicks(login->txtPassword, "bob-pw");
  QTest::mouseClick(login->cmdOK, Qt::LeftButton);
  Settle();
  ASSERT_NE(Main(), nullptr);
  EXPECT_EQ(Main()->windowTitle(), "Main Form (view only)");
  QTest::mouseClick(Main()->cmdWhere, Qt::LeftButton);
  QTest::mouseClick(Main()->cmdViewTime, Qt::LeftButton);
  ASSERT_NE(View(), nullptr);
  ASSERT_NE(Board(), nullptr);
  EXPECT_NE(GridText().find("Office"), std::string::npos);
  EXPECT_EQ(BoardRow("Office"), "1 Ann");
  Settle();
  EXPECT_EQ(test::RecordFolder(Folder()), before);

  // The holder saves again: both windows follow, within a second or so (how
  // long is noted in the output, not asserted).
  QElapsedTimer took;
  took.start();
  ASSERT_TRUE(holder.Order("save"));
  ASSERT_EQ(holder.Reply(60000), "saved");
  const qint64 savedAfter = took.elapsed();
  const test::FolderRecord saved = test::RecordFolder(Folder());
  ASSERT_TRUE(QTest::qWaitFor([] { return BoardRow("Lab") == "1 Ann"; }, 35000));
  std::printf("[ NOTE     ] the other desk's save took %lld ms; the board showed it %lld ms after it was done\n",
              static_cast<long long>(savedAfter), static_cast<long long>(took.elapsed() - savedAfter));
  EXPECT_NE(GridText().find("Lab"), std::string::npos);
  EXPECT_EQ(GridText().find("Office"), std::string::npos);
  EXPECT_EQ(test::RecordFolder(Folder()), saved);

  // Once the holder ends, this desk's next try takes the lock and the real
  // login replaces the windows that only looked.
  EXPECT_EQ(holder.End(), 0);
  Lock()->Timer2_Timer();
  ASSERT_TRUE(QTest::qWaitFor([] { return IsLoaded(FormId::frmLogin) && !IsLoaded(FormId::frmLock); }));
  EXPECT_FALSE(session().HaveLock);  // taken, the names read, and let go
  EXPECT_FALSE(IsLoaded(FormId::frmMain));
  EXPECT_FALSE(IsLoaded(FormId::frmView));
  EXPECT_FALSE(IsLoaded(FormId::frmBoard));
}

}  // namespace
}  // namespace tavrin
