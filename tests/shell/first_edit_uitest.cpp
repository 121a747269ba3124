#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <string>

#include "editor/frmEdit2.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/qt_forms.h"
#include "shell/frmMain.h"
#include "support/prompt_texts.h"
#include "support/qt_ui_env.h"

namespace tavrin {
namespace {

using test::CreateNew;
using test::ExpectInitialPasswordWarning;

bool Shown(FormId id) {
  Form* f = FindForm(id);
  return f && f->isVisible();
}

// A first run, as a new office meets it: the administrator logs in on an empty
// folder and opens "Edit A Timetable" before any user exists. The chooser says
// so and opens the editor on the administrator's own row; the main menu stays
// hidden all the while, and a logout never leaves the editor behind.
class FirstEditTest : public test::TavrinUiTest {
 protected:
  std::string NotFound(const std::string& name) { return PathOf(name) + "\r\nFile not found!\r\nRetry opening file?"; }

  void StartAndLogInAsAdministrator() {
    dialogs.Expect(NotFound("Pass.Dat"), Buttons::YesNo, Answer::No);
    dialogs.Expect(CreateNew(), Buttons::YesNo, Answer::Yes);
    dialogs.Expect("Admin's password is 'Rubek'", Buttons::Ok, Answer::Ok);
    dialogs.Expect(NotFound("Users.Dat"), Buttons::YesNo, Answer::No);
    dialogs.Expect(CreateNew(), Buttons::YesNo, Answer::Yes);
    ShowForm(FormId::frmLock);
    ASSERT_TRUE(QTest::qWaitFor([] { return Shown(FormId::frmLogin); }));
    dialogs.Expect(NotFound("TimeTable.Dat"), Buttons::YesNo, Answer::No);
    dialogs.Expect(CreateNew(), Buttons::YesNo, Answer::Yes);
    dialogs.Expect(NotFound("Start.Dat"), Buttons::YesNo, Answer::No);
    dialogs.Expect(CreateNew("Set start time to today and create new file?"), Buttons::YesNo, Answer::Yes);
    dialogs.Expect(NotFound("Where.Dat"), Buttons::YesNo, Answer::No);
    dialogs.Expect(CreateNew(), Buttons::YesNo, Answer::Yes);
    ExpectInitialPasswordWarning(dialogs);
    Form* login = FindForm(FormId::frmLogin);
    ASSERT_EQ(login->findChild<QComboBox*>("cmbUsers")->currentText(), "!Admin");
    QTest::keyClicks(login->findChild<QLineEdit*>("txtPassword"), "Rubek");
    QTest::mouseClick(login->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    Settle();
    ASSERT_TRUE(Shown(FormId::frmMain));
    ASSERT_TRUE(session().IsAdmin);
    ASSERT_EQ(office().UserCount, 0);
    dialogs.VerifyDone();
  }

  // Clicks "Edit A Timetable": "No Users!", then the editor on row 0.
  frmEdit2* EditWithNoUsers() {
    auto* menu = FindFormAs<frmMain>(FormId::frmMain);
    EXPECT_EQ(menu->cmdEdit->text(), "Edit A Timetable");
    dialogs.Expect("No Users!", Buttons::Ok, Answer::Ok);
    QTest::mouseClick(menu->cmdEdit, Qt::LeftButton);
    EXPECT_FALSE(menu->isVisible()) << "main menu beside the editor";
    Settle();
    EXPECT_FALSE(menu->isVisible()) << "main menu beside the editor";
    EXPECT_FALSE(IsLoaded(FormId::frmEdit));
    EXPECT_TRUE(Shown(FormId::frmEdit2));
    EXPECT_EQ(session().TargetUser, 0);
    return FindFormAs<frmEdit2>(FormId::frmEdit2);
  }
};

TEST_F(FirstEditTest, TheMenuStaysHiddenWhileTheEditorIsOpenAndComesBackAfterIt) {
  StartAndLogInAsAdministrator();
  frmEdit2* editor = EditWithNoUsers();
  ASSERT_NE(editor, nullptr);
  QTest::mouseClick(editor->cmdOk, Qt::LeftButton);
  Settle();
  EXPECT_FALSE(IsLoaded(FormId::frmEdit2));
  EXPECT_TRUE(Shown(FormId::frmMain));

  editor = EditWithNoUsers();
  ASSERT_NE(editor, nullptr);
  QTest::mouseClick(editor->cmdCancel, Qt::LeftButton);
  Settle();
  EXPECT_FALSE(IsLoaded(FormId::frmEdit2));
  EXPECT_TRUE(Shown(FormId::frmMain));
}

TEST_F(FirstEditTest, ALogoutNeverLeavesTheEditorOpen) {
  StartAndLogInAsAdministrator();
  ASSERT_NE(EditWithNoUsers(), nullptr);
  // However the logout is reached, the next login finds no editor of the last
  // session, and no main menu of it either.
  FindFormAs<frmMain>(FormId::frmMain)->cmdLogout_Click();
  Settle();
  EXPECT_FALSE(IsLoaded(FormId::frmEdit2));
  EXPECT_FALSE(IsLoaded(FormId::frmMain));
  EXPECT_TRUE(Shown(FormId::frmLogin));
  dialogs.VerifyDone();
}

}  // namespace
}  // namespace tavrin
