#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "access/frmLogin.h"
#include "base/calendar.h"
#include "desk/desk_save.h"
#include "editor/frmEdit2.h"
#include "filework/data_loads.h"
#include "folder/save_all.h"
#include "folder/timetable_file.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/qt_forms.h"
#include "shell/frmMain.h"
#include "support/qt_ui_env.h"
#include "support/window_driving.h"

namespace tavrin {
namespace {

using test::TavrinUiTest;

constexpr int kBob = 2;

class EditorRoundTripTest : public TavrinUiTest {
 protected:
  void SetUp() override {
    TavrinUiTest::SetUp();
    // The data files of an office with two users and three locations.
    Office& m = office();
    m.UserNames[0] = kAdminName;
    m.Passwords[0] = "Rubek";
    m.UserNames[1] = "Ann";
    m.Passwords[1] = "ann-pass";
    m.UserNames[kBob] = "Bob";
    m.Passwords[kBob] = "bob-pass";
    m.UserCount = 2;
    m.Locations[1] = "Office";
    m.Locations[2] = "Home";
    m.Locations[3] = "Lab";
    m.LocationCount = 3;
    m.StartDate = static_cast<int32_t>(DaysFromCivil(2024, 12, 16));  // a Monday
    m.TimeTable[kBob][0][kAM] = 1;
    m.TimeTable[1][3][kAM] = 2;
    SaveAll(office(), session());
    // What the login window and the loads after it must bring back.
    m.UserNames = {};
    m.Passwords = {};
    m.UserCount = 0;
    m.Locations = {};
    m.LocationCount = 0;
    m.StartDate = 0;
    m.TimeTable = {};
  }

  void LogInAsBob() {
    ShowForm(FormId::frmLogin);
    auto* login = FindFormAs<frmLogin>(FormId::frmLogin);
    ASSERT_NE(login, nullptr);
    const int bob = login->cmbUsers->findText("Bob");
    ASSERT_GE(bob, 0);
    login->cmbUsers->setCurrentIndex(bob);
    QTest::keyClicks(login->txtPassword, "bob-pass");
    QTest::mouseClick(login->cmdOK, Qt::LeftButton);
    Settle();
    ASSERT_EQ(session().CurrentUser, kBob);
    ASSERT_NE(FindForm(FormId::frmMain), nullptr);
  }

  frmEdit2* OpenOwnTimetable() {
    auto* menu = FindFormAs<frmMain>(FormId::frmMain);
    if (!menu) return nullptr;
    QTest::mouseClick(menu->cmdEdit, Qt::LeftButton);
    Settle();
    return FindFormAs<frmEdit2>(FormId::frmEdit2);
  }

  static void ClickDay(frmEdit2* editor, int d) {
    test::ClickRow(editor->List1, d);
    ASSERT_EQ(editor->LastDay(), d);
  }

  static void Choose(QComboBox* c, const char* text) {
    const int i = c->findText(QString::fromLatin1(text), Qt::MatchExactly);
    ASSERT_GE(i, 0) << text;
    c->setCurrentIndex(i);
  }
};

// An ordinary user edits two days of his own timetable and presses Ok; the
// timetable file holds them, and after logging out and in again the editor
// shows them.
TEST_F(EditorRoundTripTest, TwoEditedDaysSurviveOkLogoutAndAFreshLogin) {
  ASSERT_NO_FATAL_FAILURE(LogInAsBob());
  frmEdit2* editor = OpenOwnTimetable();
  ASSERT_NE(editor, nullptr);
  EXPECT_FALSE(FindForm(FormId::frmMain)->isVisible());
  EXPECT_EQ(editor->List1->item(0)->text(), "Mon\t 16/12/2024 : AM Office");

  ASSERT_NO_FATAL_FAILURE(ClickDay(editor, 2));
  Choose(editor->cmbWhereAM, "Lab");
  Choose(editor->cmbWherePM, "Home");
  ASSERT_NO_FATAL_FAILURE(ClickDay(editor, 6));
  Choose(editor->cmbWhereAM, "Home");
  QTest::mouseClick(editor->cmdOk, Qt::LeftButton);  // day 6 is still selected
  Settle();

  EXPECT_FALSE(IsLoaded(FormId::frmEdit2));
  ASSERT_NE(FindForm(FormId::frmMain), nullptr);
  EXPECT_TRUE(FindForm(FormId::frmMain)->isVisible());

  // The file on disk, read back into an emptied timetable.
  office().TimeTable = {};
  LoadTimeTable(office(), session());
  EXPECT_EQ(office().TimeTable[kBob][2], (std::array<int16_t, 2>{3, 2}));
  EXPECT_EQ(office().TimeTable[kBob][6], (std::array<int16_t, 2>{2, 0}));
  EXPECT_EQ(office().TimeTable[kBob][0], (std::array<int16_t, 2>{1, 0}));
  EXPECT_EQ(office().TimeTable[1][3], (std::array<int16_t, 2>{2, 0})) << "another user's row";

  QTest::mouseClick(FindFormAs<frmMain>(FormId::frmMain)->cmdLogout, Qt::LeftButton);
  Settle();
  // Forgotten by this desk: the login reads the days afresh from the file.
  office().TimeTable = {};
  desk().read = DeskCopy{};
  ASSERT_NO_FATAL_FAILURE(LogInAsBob());
  editor = OpenOwnTimetable();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->List1->item(2)->text(), "Wed\t 18/12/2024 : AM Lab : PM Home");
  EXPECT_EQ(editor->List1->item(6)->text(), "Tue\t 24/12/2024 : AM Home");
  ASSERT_NO_FATAL_FAILURE(ClickDay(editor, 2));
  EXPECT_EQ(editor->cmbWhereAM->currentText(), "Lab");
  EXPECT_EQ(editor->cmbWherePM->currentText(), "Home");
}

}  // namespace
}  // namespace tavrin
