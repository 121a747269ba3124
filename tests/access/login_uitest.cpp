/*
 * Drives the real login window with keys and clicks. It covers the name list with its repeated
 * names, Enter and Esc, rejection with retry, the rereading of users at each opening and the fixed
 * layout. SetUp saves the users to the data folder through OfficeBuilder and SaveAll. Each test
 * opens the window through the form registry, then checks the session, which forms are loaded and
 * the lines written to Login.Dat.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "access/frmLogin.h"
#include "folder/save_all.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/qt_forms.h"
#include "support/office_builder.h"
#include "support/qt_ui_env.h"

namespace tavrin {
namespace {

class LoginWindowTest : public test::TavrinUiTest {
 protected:
  void SetUp() override {
    TavrinUiTest::SetUp();
    // Two users of the same name, and one whose name is another's with digits.
    SetUsers({{"Ann", "first"}, {"Bob", "bob"}, {"Ann", "second"}, {"Bob2", "b2"}});
  }
  // Replaces the users in the model and saves them to the folder, so a window opened afterwards
  // finds them on disk; the administrator's password is Rubek throughout.
  void SetUsers(const std::vector<std::pair<std::string, std::string>>& users) {
    test::OfficeBuilder().UsersWithPasswords("Rubek", users).Into(office());
    SaveAll(office(), session());
  }
  frmLogin* Open() {
    ShowForm(FormId::frmLogin);
    return FindFormAs<frmLogin>(FormId::frmLogin);
  }
  // Picks the entry at position p of the list with the keyboard.
  static void Pick(frmLogin* w, int p) {
    // Pressing Home first makes the number of Down presses an absolute position, whatever entry
    // was selected before.
    QTest::keyClick(w->cmbUsers, Qt::Key_Home);
    for (int i = 0; i < p; ++i) QTest::keyClick(w->cmbUsers, Qt::Key_Down);
  }
  // Collects the combo's texts in order, so the listed names can be compared as a whole.
  static QStringList Entries(frmLogin* w) {
    QStringList l;
    for (int i = 0; i < w->cmbUsers->count(); ++i) l << w->cmbUsers->itemText(i);
    return l;
  }
  std::string Log() { return ReadAll(PathOf("Login.Dat")); }
};

// The list reads !Admin, Ann, Ann, Bob, Bob2, so position 2 is the second Ann; she is stored at
// index 3, and only her password "second" logs her in.
TEST_F(LoginWindowTest, EachEntryLogsInItsOwnUser) {
  frmLogin* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Entries(w), (QStringList{"!Admin", "Ann", "Ann", "Bob", "Bob2"}));
  EXPECT_EQ(w->cmbUsers->currentIndex(), 0);
  // The second "Ann" is user 3, with her own password.
  Pick(w, 2);
  // Choosing a name moves the focus to the password box.
  EXPECT_EQ(w->focusWidget(), w->txtPassword);
  QTest::keyClicks(w->txtPassword, "second");
  QTest::keyClick(w->txtPassword, Qt::Key_Return);  // Enter presses OK
  // A success unloads the login window and shows the main form, non-admin here.
  EXPECT_FALSE(IsLoaded(FormId::frmLogin));
  EXPECT_EQ(session().CurrentUser, 3);
  EXPECT_FALSE(session().IsAdmin);
  ASSERT_TRUE(IsLoaded(FormId::frmMain));
  EXPECT_TRUE(FindForm(FormId::frmMain)->isVisible());
  EXPECT_EQ(Log(), "16/12/2024 12:00:00  SessionID : 0  Login attempt as Ann  Successful\r\n");
}

TEST_F(LoginWindowTest, WrongPasswordIsRejectedAndMayBeTypedAgain) {
  frmLogin* w = Open();
  ASSERT_NE(w, nullptr);
  Pick(w, 4);  // Bob2
  // Each wrong attempt differs from b2 only by letter case or a trailing space. Each one shows the
  // message, still sets the user to 4 and leaves the typed text selected in the box.
  for (const char* typed : {"B2", "b2 "}) {
    dialogs.Expect("Invalid Password, try again!", Buttons::Ok, Answer::Ok, "Login");
    QTest::keyClicks(w->txtPassword, typed);
    QTest::mouseClick(w->cmdOK, Qt::LeftButton);
    ASSERT_TRUE(dialogs.done());
    EXPECT_EQ(session().CurrentUser, 4);
    EXPECT_EQ(w->focusWidget(), w->txtPassword);
    EXPECT_EQ(w->txtPassword->selectedText(), QString::fromUtf8(typed));  // typing replaces it
  }
  EXPECT_TRUE(IsLoaded(FormId::frmLogin));
  EXPECT_FALSE(IsLoaded(FormId::frmMain));
  QTest::keyClicks(w->txtPassword, "b2");
  // The keypad's Enter works like Return.
  QTest::keyClick(w->txtPassword, Qt::Key_Enter);
  EXPECT_TRUE(IsLoaded(FormId::frmMain));
  // The log holds one line per attempt, in order.
  EXPECT_EQ(Log(),
            "16/12/2024 12:00:00  SessionID : 0  Login attempt as Bob2  REJECTED\r\n"
            "16/12/2024 12:00:00  SessionID : 0  Login attempt as Bob2  REJECTED\r\n"
            "16/12/2024 12:00:00  SessionID : 0  Login attempt as Bob2  Successful\r\n");
}

TEST_F(LoginWindowTest, UsersAndPasswordsAreReadAgainAtEveryOpening) {
  frmLogin* w = Open();
  ASSERT_NE(w, nullptr);
  UnloadForm(FormId::frmLogin);
  Settle();
  // Another session changed the files meanwhile.
  SetUsers({{"Cid", "c"}});
  // With the model reset, the list can only come from the files saved just before, and it must
  // show Cid alone.
  ResetOffice();
  w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Entries(w), (QStringList{"!Admin", "Cid"}));
  Pick(w, 1);
  QTest::keyClicks(w->txtPassword, "c");
  QTest::keyClick(w->txtPassword, Qt::Key_Return);
  EXPECT_EQ(session().CurrentUser, 1);
  EXPECT_TRUE(IsLoaded(FormId::frmMain));
}

TEST_F(LoginWindowTest, EscPressesExitWhichEndsWithoutSavingOrLogging) {
  frmLogin* w = Open();
  ASSERT_NE(w, nullptr);
  // Esc anywhere presses Exit; the ending itself is reached below.
  QObject::disconnect(w->cmdCancel, &QPushButton::clicked, nullptr, nullptr);
  QSignalSpy pressed(w->cmdCancel, &QPushButton::clicked);
  QTest::keyClick(w->txtPassword, Qt::Key_Escape);
  QTest::keyClick(w->cmbUsers, Qt::Key_Escape);
  // Esc pressed in the password box and in the name list each reaches Exit.
  EXPECT_EQ(pressed.count(), 2);

  const std::string pass = ReadAll(PathOf("Pass.Dat"));
  const auto before = FilesInFolder();
  // This change in the model must not be saved by Exit.
  office().UserNames[1] = "Changed";
  // Exit ends the program by throwing ProgramEnded. The unchanged file list, the same Pass.Dat
  // bytes and the absent Login.Dat show that nothing was written.
  EXPECT_THROW(w->cmdCancel_Click(), ProgramEnded);
  EXPECT_EQ(FilesInFolder(), before);
  EXPECT_EQ(ReadAll(PathOf("Pass.Dat")), pass);
  EXPECT_FALSE(Exists(PathOf("Login.Dat")));
}

TEST_F(LoginWindowTest, LayoutFollowsItsTable) {
  frmLogin* w = Open();
  ASSERT_NE(w, nullptr);
  // Positions are given in twips and converted through Form::Tw, so these checks follow the same
  // conversion the window uses.
  auto twips = [](int l, int t, int wd, int h) { return QRect(Form::Tw(l), Form::Tw(t), Form::Tw(wd), Form::Tw(h)); };
  EXPECT_EQ(w->windowTitle(), "Login");
  EXPECT_EQ(w->size(), QSize(Form::Tw(3750), Form::Tw(1545)));
  // Equal minimum and maximum sizes keep the window from being resized.
  EXPECT_EQ(w->minimumSize(), w->maximumSize());
  EXPECT_EQ(w->lblLabels[0]->geometry(), twips(105, 150, 1080, 270));
  EXPECT_EQ(w->cmbUsers->geometry(), twips(1320, 120, 2295, 315));
  EXPECT_EQ(w->lblLabels[1]->geometry(), twips(105, 540, 1080, 270));
  EXPECT_EQ(w->txtPassword->geometry(), twips(1290, 525, 2325, 345));
  EXPECT_EQ(w->cmdOK->geometry(), twips(495, 1020, 1140, 390));
  EXPECT_EQ(w->cmdCancel->geometry(), twips(2100, 1020, 1140, 390));
  EXPECT_EQ(w->lblLabels[0]->text(), "&User Name:");
  // The & marks the mnemonic, and the buddy is the control that gets the focus when it is pressed.
  EXPECT_EQ(w->lblLabels[0]->buddy(), w->cmbUsers);
  EXPECT_EQ(w->lblLabels[1]->text(), "&Password:");
  EXPECT_EQ(w->lblLabels[1]->buddy(), w->txtPassword);
  EXPECT_EQ(w->cmdOK->text(), "OK");
  EXPECT_TRUE(w->cmdOK->isDefault());
  EXPECT_EQ(w->cmdCancel->text(), "Exit");
  EXPECT_EQ(w->txtPassword->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(w->cmbUsers->isEditable());
  EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
}

}  // namespace
}  // namespace tavrin
