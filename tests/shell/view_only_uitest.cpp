// Looking at the data from a desk that waits for the lock: the holder line of
// the lock window, the view-only login and main menu, the windows following
// the files on disk, and the hand-over when the lock comes free.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "access/frmLock.h"
#include "access/frmLogin.h"
#include "access/session_log.h"
#include "folder/file_paths.h"
#include "platform/dialogs.h"
#include "platform/qt_forms.h"
#include "shell/frmMain.h"
#include "support/lock_holder.h"
#include "support/qt_ui_env.h"
#include "view_only_support.h"
#include "viewer/frmBoard.h"
#include "viewer/frmView.h"
#include "viewer/qt_data_watch.h"

namespace tavrin {
namespace {

using test::OtherHolder;

class ViewOnlyTest : public test::TavrinUiTest {
 protected:
  void SetUp() override {
    TavrinUiTest::SetUp();
    office_ = test::MakeOffice();
    test::WriteOffice(Folder(), *office_);
    // Ann works at the other desk since 11:05 today.
    WriteAll(PathOf("Login.Dat"), LoginAttemptText({9116, 11 * 3600 + 5 * 60}, 77, "Ann") + LoginResultText(true));
  }

  static frmLock* Lock() { return FindFormAs<frmLock>(FormId::frmLock); }
  static frmLogin* Login() { return FindFormAs<frmLogin>(FormId::frmLogin); }
  static frmMain* Main() { return FindFormAs<frmMain>(FormId::frmMain); }
  static frmView* View() { return FindFormAs<frmView>(FormId::frmView); }
  static frmBoard* Board() { return FindFormAs<frmBoard>(FormId::frmBoard); }

  // From the waiting lock window through "View Only" to the view-only menu.
  void LookAs(const QString& name, const QString& password) {
    ASSERT_NE(Lock(), nullptr);
    QTest::mouseClick(Lock()->cmdView, Qt::LeftButton);
    frmLogin* login = Login();
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(login->isVisible());
    login->cmbUsers->setCurrentIndex(login->cmbUsers->findText(name));
    QTest::keyClicks(login->txtPassword, password);
    QTest::mouseClick(login->cmdOK, Qt::LeftButton);
    Settle();
    ASSERT_NE(Main(), nullptr);
  }

  static std::string GridText() {
    std::string s;
    for (int r = 0; r < View()->Grid().Rows(); ++r)
      for (int c = 0; c < View()->Grid().Cols(); ++c) s += View()->Grid().Text(r, c) + "|";
    return s;
  }
  // "Office: 1 Ann / 1 Ann; Home: ..." from the board's table.
  static std::string BoardText() {
    std::string s;
    QTableWidget* t = Board()->grdBoard;
    for (int r = 0; r < t->rowCount(); ++r) {
      s += t->item(r, 0)->text().toStdString() + ": " + t->item(r, 1)->text().toStdString() + " " +
           t->item(r, 2)->text().toStdString() + " / " + t->item(r, 3)->text().toStdString() + " " +
           t->item(r, 4)->text().toStdString() + "; ";
    }
    return s;
  }

  std::unique_ptr<Office> office_;
};

TEST_F(ViewOnlyTest, LockWindowTellsWhoWorksOnTheDataAndEveryTryLooksAgain) {
  OtherHolder other(PathOf("Lock.Dat"));
  ASSERT_TRUE(other.held());
  ShowForm(FormId::frmLock);
  frmLock* w = Lock();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->lblHolder->text(), "In use by Ann since 11:05 on Mon 16/12/2024");
  // The line sits under the two buttons, inside the grown window, and the
  // new button beside it.
  EXPECT_GE(w->lblHolder->y(), w->chkAuto->geometry().bottom());
  EXPECT_LE(w->cmdView->geometry().bottom(), w->height());
  EXPECT_EQ(w->cmdView->text(), "&View Only");

  // Ann leaves, Bob comes: a click reads the log again.
  const std::string log = ReadAll(PathOf("Login.Dat"));
  WriteAll(PathOf("Login.Dat"), log + ExitText({9116, 12 * 3600}, 77, "Ann") +
                                    LoginAttemptText({9116, 12 * 3600 + 60}, 78, "Bob") + LoginResultText(true));
  dialogs.Expect("Lock unsuccessful", Buttons::Ok, Answer::Ok);
  QTest::mouseClick(w->cmdLock, Qt::LeftButton);
  EXPECT_EQ(w->lblHolder->text(), "In use by Bob since 12:01 on Mon 16/12/2024");

  // So does the automatic try, and a log cut inside its entry tells nothing.
  WriteAll(PathOf("Login.Dat"), ReadAll(PathOf("Login.Dat")).substr(0, 40));
  w->Timer2_Timer();
  EXPECT_EQ(w->lblHolder->text(), "In use by another desk");
}

TEST_F(ViewOnlyTest, LookingWithClearAndHashedPasswordsWritesNothing) {
  OtherHolder other(PathOf("Lock.Dat"));
  ShowForm(FormId::frmLock);
  const test::FolderRecord before = test::RecordFolder(Folder());

  QTest::mouseClick(Lock()->cmdView, Qt::LeftButton);
  frmLogin* login = Login();
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(login->windowTitle(), "Login (view only)");
  EXPECT_FALSE(Lock()->cmdView->isEnabled());
  ASSERT_EQ(login->cmbUsers->count(), 3);
  EXPECT_EQ(login->cmbUsers->itemText(1), "Ann");

  // A wrong password says so, as the real login does.
  login->cmbUsers->setCurrentIndex(login->cmbUsers->findText("Bob"));
  QTest::keyClicks(login->txtPassword, "ann-pw");
  dialogs.Expect("Invalid Password, try again!", Buttons::Ok, Answer::Ok, "Login");
  QTest::mouseClick(login->cmdOK, Qt::LeftButton);
  ASSERT_TRUE(dialogs.done());

  // Bob's clear password lets him look.
  login->txtPassword->clear();
  QTest::keyClicks(login->txtPassword, "bob-pw");
  QTest::mouseClick(login->cmdOK, Qt::LeftButton);
  Settle();
  frmMain* menu = Main();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->isVisible());
  EXPECT_EQ(menu->windowTitle(), "Main Form (view only)");
  for (QPushButton* b : menu->findChildren<QPushButton*>()) {
    const bool open = b == menu->cmdViewTime || b == menu->cmdWhere || b == menu->cmdLogout || b == menu->cmdExit;
    EXPECT_EQ(b->isEnabled(), open) << b->text().toStdString();
  }
  EXPECT_EQ(menu->cmdWhere->text(), "Who's &Where");

  // The viewer shows the files' data and when it was read; its report, a file
  // in the data folder, is not offered.
  QTest::mouseClick(menu->cmdViewTime, Qt::LeftButton);
  ASSERT_NE(View(), nullptr);
  EXPECT_NE(GridText().find("Office"), std::string::npos);
  EXPECT_EQ(View()->lblAsOf->text(), "as of 12:00:00");
  EXPECT_FALSE(View()->cmdPrint->isEnabled());
  QTest::mouseClick(View()->cmdClose, Qt::LeftButton);
  Settle();

  // The board of today.
  QTest::mouseClick(Main()->cmdWhere, Qt::LeftButton);
  ASSERT_NE(Board(), nullptr);
  EXPECT_EQ(Board()->lblDay->text(), "Monday 16/12/2024");
  EXPECT_EQ(BoardText(), "Home: 1 Bob / 0 ; Lab: 0  / 1 Bob; Office: 1 Ann / 1 Ann; Not recorded: 0  / 0 ; ");
  EXPECT_EQ(Board()->lblAsOf->text(), "as of 12:00:00");

  // Logout goes back to the lock window, saving and logging nothing.
  QTest::mouseClick(Main()->cmdLogout, Qt::LeftButton);
  Settle();
  EXPECT_FALSE(IsLoaded(FormId::frmMain));
  EXPECT_FALSE(IsLoaded(FormId::frmBoard));
  ASSERT_NE(Lock(), nullptr);
  EXPECT_TRUE(Lock()->isVisible());
  EXPECT_TRUE(Lock()->cmdView->isEnabled());
  EXPECT_FALSE(session().ViewOnly);

  // Ann's hashed password works too; Exit ends the program without a word.
  LookAs("Ann", "ann-pw");
  EXPECT_EQ(session().CurrentUser, 1);
  EXPECT_EQ(test::RecordFolder(Folder()), before);
  try {
    Main()->cmdExit_Click();
    ADD_FAILURE() << "Exit did not end the program";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.exitCode, 0);
  }
  EXPECT_EQ(test::RecordFolder(Folder()), before);
}

TEST_F(ViewOnlyTest, UnreadableDataBringsBackTheLockWindow) {
  OtherHolder other(PathOf("Lock.Dat"));
  ::unlink(PathOf("Where.Dat").c_str());
  ShowForm(FormId::frmLock);
  const test::FolderRecord before = test::RecordFolder(Folder());
  dialogs.Expect("The data files cannot be read just now:\r\nWhere.Dat: No such file or directory", Buttons::Ok,
                 Answer::Ok, "Login");
  QTest::mouseClick(Lock()->cmdView, Qt::LeftButton);
  Settle();
  EXPECT_TRUE(dialogs.done());
  EXPECT_FALSE(IsLoaded(FormId::frmLogin));
  EXPECT_TRUE(Lock()->cmdView->isEnabled());
  EXPECT_FALSE(session().ViewOnly);
  EXPECT_EQ(test::RecordFolder(Folder()), before);  // nothing created
}

TEST_F(ViewOnlyTest, WindowsFollowTheFilesAndKeepTheUsersChoices) {
  OtherHolder other(PathOf("Lock.Dat"));
  ShowForm(FormId::frmLock);
  LookAs("Bob", "bob-pw");
  QTest::mouseClick(Main()->cmdWhere, Qt::LeftButton);
  QTest::mouseClick(Main()->cmdViewTime, Qt::LeftButton);
  ASSERT_NE(View(), nullptr);
  ASSERT_NE(Board(), nullptr);

  // Bob is taken out of the grid, the range and the board's day are chosen.
  View()->lstUsers->item(1)->setSelected(false);
  const QDate from(2024, 12, 9), to(2024, 12, 20);
  View()->dtpFrom->setDate(from);
  View()->dtpTo->setDate(to);
  View()->RefillGrid();
  QTest::mouseClick(Board()->cmdNext, Qt::LeftButton);
  QTest::mouseClick(Board()->cmdPrev, Qt::LeftButton);
  EXPECT_EQ(Board()->lblDay->text(), "Monday 16/12/2024");

  // The other desk saves: Ann is in the Lab today, and Cy joins the office.
  clock.now.seconds = 12 * 3600 + 34 * 60 + 56;
  office_->TimeTable[1][test::kToday] = {3, 0};
  office_->UserCount = 3;
  office_->UserNames[3] = "Cy";
  office_->Passwords[3] = "cy";
  test::WriteOffice(Folder(), *office_);
  ASSERT_TRUE(QTest::qWaitFor([] { return View()->lblAsOf->text() == "as of 12:34:56"; }, 35000));
  EXPECT_NE(GridText().find("Lab"), std::string::npos);
  EXPECT_EQ(GridText().find("Home"), std::string::npos);  // Bob is still left out
  ASSERT_EQ(View()->lstUsers->count(), 3);
  EXPECT_TRUE(View()->lstUsers->item(0)->isSelected());   // Ann
  EXPECT_FALSE(View()->lstUsers->item(1)->isSelected());  // Bob
  EXPECT_EQ(View()->dtpFrom->date(), from);
  EXPECT_EQ(View()->dtpTo->date(), to);
  EXPECT_EQ(Board()->lblDay->text(), "Monday 16/12/2024");
  EXPECT_EQ(BoardText(), "Home: 1 Bob / 0 ; Lab: 1 Ann / 2 Ann, Bob; Office: 0  / 0 ; Not recorded: 1 Cy / 1 Cy; ");
  EXPECT_EQ(Board()->lblAsOf->text(), "as of 12:34:56");

  // A set caught in the middle of a save is not shown: what was read stays.
  WriteAll(PathOf("TimeTable.Dat"), "damaged");
  watch().CheckNow();
  EXPECT_NE(GridText().find("Lab"), std::string::npos);
}

TEST_F(ViewOnlyTest, TakingTheLockWhileLookingOpensTheRealLogin) {
  auto other = std::make_unique<OtherHolder>(PathOf("Lock.Dat"));
  ShowForm(FormId::frmLock);
  LookAs("Bob", "bob-pw");
  QTest::mouseClick(Main()->cmdWhere, Qt::LeftButton);
  QTest::mouseClick(Main()->cmdViewTime, Qt::LeftButton);
  ASSERT_NE(View(), nullptr);

  // The automatic try after the other desk has gone.
  other.reset();
  Lock()->Timer2_Timer();
  ASSERT_TRUE(QTest::qWaitFor([] { return Login() && Login()->isVisible(); }));
  Settle();
  EXPECT_FALSE(session().HaveLock);  // taken, the names read, and let go
  EXPECT_FALSE(session().ViewOnly);
  for (FormId id : {FormId::frmLock, FormId::frmMain, FormId::frmView, FormId::frmBoard})
    EXPECT_FALSE(IsLoaded(id)) << static_cast<int>(id);
  EXPECT_EQ(Login()->windowTitle(), "Login");

  // The real login: it is logged, and the menu offers everything.
  Login()->cmbUsers->setCurrentIndex(Login()->cmbUsers->findText("Bob"));
  QTest::keyClicks(Login()->txtPassword, "bob-pw");
  QTest::mouseClick(Login()->cmdOK, Qt::LeftButton);
  Settle();
  ASSERT_NE(Main(), nullptr);
  EXPECT_EQ(Main()->windowTitle(), "Main Form");
  EXPECT_TRUE(Main()->cmdEdit->isEnabled());
  EXPECT_TRUE(Main()->cmdSavAll->isEnabled());
  EXPECT_NE(ReadAll(PathOf("Login.Dat")).find("Login attempt as Bob  Successful"), std::string::npos);
}

}  // namespace
}  // namespace tavrin
