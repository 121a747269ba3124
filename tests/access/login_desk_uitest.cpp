// What the login does for the person at this desk: it starts on the name that
// last logged in here, and it tells the administrator who came in with the
// initial password to change it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "access/frmEditAllPwd.h"
#include "access/frmEditOwnPwd.h"
#include "access/frmLogin.h"
#include "folder/save_all.h"
#include "folder/timetable_file.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/qt_desk_settings.h"
#include "platform/qt_forms.h"
#include "platform/settings.h"
#include "support/office_builder.h"
#include "support/prompt_texts.h"
#include "support/qt_ui_env.h"
#include "support/window_driving.h"

namespace tavrin {
namespace {

using test::kInitialPasswordWarning;

class LoginDeskTest : public test::TavrinUiTest {
 protected:
  void SetUp() override {
    TavrinUiTest::SetUp();
    OverrideInitialAdminPassword("Rubek");
    // Two users of the same name: only the person key tells them apart.
    SetUsers("Rubek", {{"Ann", "first"}, {"Bob", "bob"}, {"Ann", "second"}});
  }
  void TearDown() override {
    OverrideInitialAdminPassword("");
    TavrinUiTest::TearDown();
  }
  void SetUsers(const char* admin, const std::vector<std::pair<std::string, std::string>>& users) {
    test::OfficeBuilder().UsersWithPasswords(admin, users).Into(office());
    SaveAll(office(), session());
  }
  frmLogin* Open() {
    ShowForm(FormId::frmLogin);
    return FindFormAs<frmLogin>(FormId::frmLogin);
  }
  // The login window afresh, as after a logout: the model holds nothing of the
  // last session.
  frmLogin* Reopen() {
    UnloadAllForms();
    Settle();
    const int16_t viewOnly = session().ViewOnly;
    ResetOffice();
    session().ViewOnly = viewOnly;
    return Open();
  }
  // Picks the entry at position p with the keyboard, types the password, Enter.
  static void LogIn(frmLogin* w, int p, const char* password) {
    QTest::keyClick(w->cmbUsers, Qt::Key_Home);
    for (int i = 0; i < p; ++i) QTest::keyClick(w->cmbUsers, Qt::Key_Down);
    QTest::keyClicks(w->txtPassword, QString::fromUtf8(password));
    QTest::keyClick(w->txtPassword, Qt::Key_Return);
  }
  static bool Visible(FormId id) {
    Form* f = FindForm(id);
    return f && f->isVisible();
  }
};

// The list: "!Admin", "Ann" (1), "Ann" (3), "Bob" (2).
TEST_F(LoginDeskTest, StartsOnTheNameThatLastLoggedInHere) {
  frmLogin* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->cmbUsers->currentIndex(), 0) << "nobody has logged in at this desk yet";

  // The second Ann logs in; next time her own entry is selected, not the
  // first Ann's, and the password box has the focus as before.
  LogIn(w, 2, "second");
  ASSERT_EQ(session().CurrentUser, 3);
  w = Reopen();
  EXPECT_EQ(w->cmbUsers->currentIndex(), 2);
  EXPECT_EQ(w->SortedUsers()[2].index, 3);

  // A rejected attempt changes nothing; a good one by Bob does.
  dialogs.Expect("Invalid Password, try again!", Buttons::Ok, Answer::Ok, "Login");
  LogIn(w, 3, "wrong");
  w = Reopen();
  EXPECT_EQ(w->cmbUsers->currentIndex(), 2);
  LogIn(w, 3, "bob");
  ASSERT_EQ(session().CurrentUser, 2);
  w = Reopen();
  EXPECT_EQ(w->cmbUsers->currentIndex(), 3);

  // The desk's settings, not the shared data folder, hold it.
  EXPECT_TRUE(QFileInfo::exists(DeskSettingsPath()));
  EXPECT_FALSE(folder().Holds(DeskSettingsPath().toStdString()));
  for (const std::string& name : FilesInFolder()) EXPECT_EQ(name.find("desk"), std::string::npos) << name;
}

// A returning user types the password straight away: with the name chosen,
// the keys go to the password box, and Enter logs in. Tab goes from the name
// to the password and on to OK. A desk that remembers nobody starts on the
// name.
TEST_F(LoginDeskTest, AReturningUserTypesThePasswordStraightAway) {
  frmLogin* w = Open();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(test::Activate(w));
  EXPECT_EQ(QApplication::focusWidget(), w->cmbUsers) << "nobody remembered: the name first";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), w->txtPassword);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), w->cmdOK);
  LogIn(w, 2, "second");
  ASSERT_EQ(session().CurrentUser, 3);

  for (const bool viewOnly : {false, true}) {
    SCOPED_TRACE(viewOnly ? "looking only" : "working");
    session().ViewOnly = viewOnly;
    session().CurrentUser = -1;
    w = Reopen();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(test::Activate(w));
    ASSERT_EQ(w->cmbUsers->currentIndex(), 2);
    ASSERT_EQ(QApplication::focusWidget(), w->txtPassword);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("second"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(session().CurrentUser, 3);
    EXPECT_TRUE(Visible(FormId::frmMain));
  }
  session().ViewOnly = false;
  EXPECT_EQ(ReadAll(PathOf("Login.Dat")).find("REJECTED"), std::string::npos);
}

TEST_F(LoginDeskTest, UserWhoIsGoneOrRenamedIsNotSelectedForAnother) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> users;  // after the second Ann logged in
    int position;
  };
  const Case cases[] = {
      // The first Ann deleted: the second becomes the only "Ann", another person.
      {"first Ann deleted", {{"Bob", "bob"}, {"Ann", "second"}}, 0},
      {"second Ann deleted", {{"Ann", "first"}, {"Bob", "bob"}}, 0},
      {"second Ann renamed", {{"Ann", "first"}, {"Bob", "bob"}, {"Cid", "second"}}, 0},
      {"a user added after her", {{"Ann", "first"}, {"Bob", "bob"}, {"Ann", "second"}, {"Abe", "a"}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUsers("Rubek", {{"Ann", "first"}, {"Bob", "bob"}, {"Ann", "second"}});
    frmLogin* w = Reopen();
    LogIn(w, 2, "second");
    ASSERT_EQ(session().CurrentUser, 3);
    UnloadAllForms();
    Settle();
    SetUsers("Rubek", c.users);
    w = Reopen();
    EXPECT_EQ(w->cmbUsers->currentIndex(), c.position);
  }
}

TEST_F(LoginDeskTest, AnotherDataFolderStartsOnTheFirstName) {
  frmLogin* w = Open();
  LogIn(w, 3, "bob");
  ASSERT_EQ(session().CurrentUser, 2);
  UnloadAllForms();
  Settle();
  // The same names in another folder are other people.
  char other[] = "/tmp/tavrin-other-XXXXXX";
  ASSERT_NE(::mkdtemp(other), nullptr);
  UseDataFolder(other);
  session().SetBase = {};  // nothing of the other folder was read yet, as in a new run
  SetUsers("Rubek", {{"Ann", "first"}, {"Bob", "bob"}, {"Ann", "second"}});
  w = Reopen();
  EXPECT_EQ(w->cmbUsers->currentIndex(), 0);
  UnloadAllForms();
  Settle();
  UseDataFolder(Folder());
  std::filesystem::remove_all(other);
  EXPECT_EQ(Reopen()->cmbUsers->currentIndex(), 3);
}

TEST_F(LoginDeskTest, ViewOnlyLoginStartsOnTheLastNameToo) {
  session().ViewOnly = true;
  frmLogin* w = Reopen();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->cmbUsers->currentIndex(), 0);
  LogIn(w, 2, "second");
  ASSERT_TRUE(Visible(FormId::frmMain));
  ASSERT_EQ(session().CurrentUser, 3);
  w = Reopen();
  EXPECT_EQ(w->cmbUsers->currentIndex(), 2);
  // Nothing asked of an administrator who only looks, initial password or not.
  LogIn(w, 0, "Rubek");
  EXPECT_TRUE(Visible(FormId::frmMain));
  EXPECT_FALSE(IsLoaded(FormId::frmEditAllPwd));
  session().ViewOnly = false;
}

TEST_F(LoginDeskTest, InitialAdministratorPasswordIsToBeChangedAtOnce) {
  frmLogin* w = Open();
  dialogs.Expect(kInitialPasswordWarning, Buttons::YesNo, Answer::Yes, "Login");
  LogIn(w, 0, "Rubek");
  dialogs.VerifyDone();
  Settle();

  // The password editor, on the administrator's own entry; the main menu waits.
  auto* editor = FindFormAs<frmEditAllPwd>(FormId::frmEditAllPwd);
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->isVisible());
  ASSERT_TRUE(IsLoaded(FormId::frmMain));
  EXPECT_FALSE(Visible(FormId::frmMain));
  const QList<QListWidgetItem*> selected = editor->lstUsers->selectedItems();
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected.front()->text(), "!Admin");

  // Straight on to the change.
  QTest::mouseClick(editor->cmdChange, Qt::LeftButton);
  EXPECT_EQ(session().TargetUser, 0);
  auto* pwd = FindFormAs<frmEditOwnPwd>(FormId::frmEditOwnPwd);
  ASSERT_TRUE(pwd && pwd->isVisible());
  QTest::keyClicks(pwd->txtOld, "Rubek");
  QTest::keyClicks(pwd->txtNew1, "Long and new");
  QTest::keyClicks(pwd->txtNew2, "Long and new");
  dialogs.Expect("Password changed.", Buttons::Ok, Answer::Ok);
  QTest::mouseClick(pwd->cmdOk, Qt::LeftButton);
  Settle();
  ASSERT_TRUE(Visible(FormId::frmEditAllPwd));
  QTest::mouseClick(FindFormAs<frmEditAllPwd>(FormId::frmEditAllPwd)->cmdOK, Qt::LeftButton);
  Settle();
  EXPECT_TRUE(Visible(FormId::frmMain));

  // Changed: the next login asks nothing.
  w = Reopen();
  LogIn(w, 0, "Long and new");
  EXPECT_TRUE(Visible(FormId::frmMain));
  EXPECT_FALSE(IsLoaded(FormId::frmEditAllPwd));
}

TEST_F(LoginDeskTest, NoGoesOnToTheMainMenuAndOnlyTheInitialPasswordAsks) {
  struct Case {
    const char* initial;  // the configured initial password
    const char* admin;    // the administrator's password
    bool asked;
  };
  const Case cases[] = {
      {"Rubek", "Rubek", true},
      {"Zebra-42", "Zebra-42", true},  // whatever the setting says
      {"Zebra-42", "Rubek", false},
      {"Rubek", "rubek", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.initial) + " / " + c.admin);
    OverrideInitialAdminPassword(c.initial);
    SetUsers(c.admin, {{"Ann", "first"}});
    frmLogin* w = Reopen();
    if (c.asked) dialogs.Expect(kInitialPasswordWarning, Buttons::YesNo, Answer::No, "Login");
    LogIn(w, 0, c.admin);
    dialogs.VerifyDone();
    EXPECT_TRUE(session().IsAdmin);
    EXPECT_TRUE(Visible(FormId::frmMain));
    EXPECT_FALSE(IsLoaded(FormId::frmEditAllPwd));
  }
  // Nor does another user whose password happens to be the initial one.
  SetUsers("Rubek", {{"Ann", "Rubek"}});
  frmLogin* w = Reopen();
  LogIn(w, 1, "Rubek");
  EXPECT_EQ(session().CurrentUser, 1);
  EXPECT_TRUE(Visible(FormId::frmMain));
}

}  // namespace
}  // namespace tavrin
