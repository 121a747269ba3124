/*
 * Drives the timetable editors through their windows: the user chooser (frmEdit) and the day
 * editor (frmEdit2). Each test fills the shared office and session, shows a form, acts on it with
 * keys and mouse clicks, and calls Settle so queued events run before the checks. The tests check
 * the chooser's sorted user list, which user becomes the session's TargetUser, and the return to
 * the main menu. They also check that the editor stores a day's choice only when another day is
 * selected, and that Esc leaves both the model and TimeTable.Dat as they were.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "base/calendar.h"
#include "editor/frmEdit.h"
#include "editor/frmEdit2.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/qt_forms.h"
#include "support/qt_ui_env.h"

namespace tavrin {
namespace {

using test::TavrinUiTest;

class EditorWindowTest : public TavrinUiTest {
 protected:
  void SetUp() override {
    TavrinUiTest::SetUp();
    Office& m = office();
    m.StartDate = static_cast<int32_t>(DaysFromCivil(2024, 12, 16));  // a Monday
    m.UserNames[0] = kAdminName;
    m.UserNames[1] = "Zed";
    m.UserNames[2] = "amy";
    m.UserNames[3] = "Bob";
    // Slot 0 holds the administrator and is not counted: the three users are at indices 1 to 3.
    m.UserCount = 3;
    m.Locations[1] = "Office";
    m.Locations[2] = "Home";
    // The tests expect this name shown as U+00E9, so the byte is decoded when the lists are built.
    m.Locations[3] = "Caf\xE9";  // Windows-1252 e acute
    m.LocationCount = 3;
  }

  static QStringList Items(const QComboBox* c) {
    QStringList items;
    for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
    return items;
  }
  // Returns -1 when no entry matches.
  static int IndexOf(const QComboBox* c, const QString& text) { return c->findText(text, Qt::MatchExactly); }
};

TEST_F(EditorWindowTest, ChooserOffersTheUsersSortedAndOpensTheEditorOnTheChoice) {
  session().IsAdmin = true;
  // Bob is user 3 but sits at index 1 of the sorted list. His Monday morning at Home (location 2)
  // proves that the editor opened on user 3.
  office().TimeTable[3][0][kAM] = 2;
  ShowForm(FormId::frmEdit);
  auto* chooser = FindFormAs<frmEdit>(FormId::frmEdit);
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->windowTitle(), "Edit Form - Select");
  EXPECT_EQ(chooser->Label1->text(), "Whos timetable would you like to edit?");
  EXPECT_EQ(Items(chooser->cmbUsers), (QStringList{"amy", "Bob", "Zed"}));
  // Index 0 is "amy", user 2, so one Down key reaches Bob.
  EXPECT_EQ(chooser->cmbUsers->currentIndex(), 0);

  QTest::keyClick(chooser->cmbUsers, Qt::Key_Down);
  ASSERT_EQ(chooser->cmbUsers->currentText(), "Bob");
  QTest::mouseClick(chooser->cmdOk, Qt::LeftButton);
  Settle();

  EXPECT_EQ(session().TargetUser, 3);
  EXPECT_FALSE(IsLoaded(FormId::frmEdit));
  auto* editor = FindFormAs<frmEdit2>(FormId::frmEdit2);
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->List1->item(0)->text(), "Mon\t 16/12/2024 : AM Home");
  EXPECT_EQ(editor->cmbWhereAM->currentText(), "Home");
}

TEST_F(EditorWindowTest, ChooserWithNoUsersOpensTheAdministratorsOwnTimetable) {
  session().IsAdmin = true;
  office().UserCount = 0;
  // Preset so the test can see the chooser reset it to 0.
  session().TargetUser = 2;
  office().TimeTable[0][1][kPM] = 1;
  // Registered before ShowForm, because the message appears while the form is being shown.
  dialogs.Expect("No Users!", Buttons::Ok, Answer::Ok);
  ShowForm(FormId::frmEdit);
  Settle();

  EXPECT_FALSE(IsLoaded(FormId::frmEdit));
  EXPECT_EQ(session().TargetUser, 0);
  auto* editor = FindFormAs<frmEdit2>(FormId::frmEdit2);
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->List1->item(1)->text(), "Tue\t 17/12/2024 : PM Office");
}

TEST_F(EditorWindowTest, ChooserEscLeavesTargetUserAndReturnsToTheMainMenu) {
  session().IsAdmin = true;
  session().TargetUser = 2;
  ShowForm(FormId::frmEdit);
  auto* chooser = FindFormAs<frmEdit>(FormId::frmEdit);
  ASSERT_NE(chooser, nullptr);
  // Changes the selection so that the test can check Esc does not write it to TargetUser.
  QTest::keyClick(chooser->cmbUsers, Qt::Key_Down);
  QTest::keyClick(chooser, Qt::Key_Escape);
  Settle();
  EXPECT_FALSE(IsLoaded(FormId::frmEdit));
  EXPECT_FALSE(IsLoaded(FormId::frmEdit2));
  EXPECT_EQ(session().TargetUser, 2);
  ASSERT_TRUE(IsLoaded(FormId::frmMain));
  EXPECT_TRUE(FindForm(FormId::frmMain)->isVisible());
}

// Arrow keys move through the days and run the day selection; Esc drops every
// change and leaves both the model and the timetable file as they were.
TEST_F(EditorWindowTest, ArrowKeysMoveThroughTheDaysAndEscDropsTheChanges) {
  session().CurrentUser = 1;
  session().TargetUser = 1;
  office().TimeTable[1][0][kAM] = 1;
  office().TimeTable[1][2][kAM] = 3;
  office().TimeTable[1][2][kPM] = 2;
  // Not timetable data: only a byte-for-byte comparison after Esc is made.
  const std::string onDisk = "whatever the timetable file held\r\n";
  WriteAll(PathOf("TimeTable.Dat"), onDisk);
  const TimeTableData before = office().TimeTable;

  ShowForm(FormId::frmEdit2);
  auto* editor = FindFormAs<frmEdit2>(FormId::frmEdit2);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->windowTitle(), "Edit Form");
  EXPECT_EQ(editor->List1->count(), kDays);
  EXPECT_EQ(editor->List1->currentRow(), 0);
  // Index 0 of each drop-down is the "!" entry, the one shown for a location of 0. The real
  // locations follow in sorted order.
  EXPECT_EQ(Items(editor->cmbWhereAM), (QStringList{"!UnKnown", "Caf\u00e9", "Home", "Office"}));
  EXPECT_EQ(Items(editor->cmbWherePM), (QStringList{"!As AM", "Caf\u00e9", "Home", "Office"}));
  EXPECT_EQ(editor->cmbWhereAM->currentText(), "Office");
  // Day 0 has no PM location (0), so the PM drop-down shows "!As AM".
  EXPECT_EQ(editor->cmbWherePM->currentIndex(), 0);

  // Only the PM half of day 0 changes; moving on stores it and rebuilds line 0.
  editor->cmbWherePM->setCurrentIndex(IndexOf(editor->cmbWherePM, "Home"));
  // Moving to day 1 writes the PM choice into day 0 and loads day 1, which is empty, so both
  // drop-downs drop back to index 0.
  QTest::keyClick(editor->List1, Qt::Key_Down);
  EXPECT_EQ(editor->LastDay(), 1);
  EXPECT_EQ(editor->List1->item(0)->text(), "Mon\t 16/12/2024 : AM Office : PM Home");
  EXPECT_EQ(editor->cmbWhereAM->currentIndex(), 0);
  EXPECT_EQ(editor->cmbWherePM->currentIndex(), 0);

  QTest::keyClick(editor->List1, Qt::Key_Down);
  EXPECT_EQ(editor->LastDay(), 2);
  // Passing through day 1 without a change leaves its line as the bare date.
  EXPECT_EQ(editor->List1->item(1)->text(), "Tue\t 17/12/2024") << "day 1 was left unchanged";
  EXPECT_EQ(editor->cmbWhereAM->currentText(), "Caf\u00e9");
  EXPECT_EQ(editor->cmbWherePM->currentText(), "Home");

  QTest::keyClick(editor->List1, Qt::Key_Up);
  EXPECT_EQ(editor->LastDay(), 1);
  QTest::keyClick(editor->List1, Qt::Key_Return);
  EXPECT_TRUE(IsLoaded(FormId::frmEdit2)) << "Enter in the day list saves nothing";

  // Esc on the list closes the editor without saving anything.
  QTest::keyClick(editor->List1, Qt::Key_Escape);
  Settle();
  EXPECT_FALSE(IsLoaded(FormId::frmEdit2));
  EXPECT_TRUE(office().TimeTable == before);
  EXPECT_EQ(ReadAll(PathOf("TimeTable.Dat")), onDisk);
  ASSERT_TRUE(IsLoaded(FormId::frmMain));
  EXPECT_TRUE(FindForm(FormId::frmMain)->isVisible());
}

}  // namespace
}  // namespace tavrin
