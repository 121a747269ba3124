// The editor with many days at once: a selection of several days taking one
// choice, Fill, Copy Week and Today, driven with keys and the mouse; and the
// room the window gives its lines.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "editor/frmEdit2.h"
#include "editor/frmFill.h"
#include "platform/qt_forms.h"
#include "base/calendar.h"
#include "store/timetable_file.h"
#include "store/office.h"
#include "store/session.h"
#include "support/qt_ui_env.h"

namespace tavrin {
namespace {

using test::TavrinUiTest;

constexpr int32_t kMonday = 9116;  // 16/12/2024
constexpr int kOffice = 1, kHome = 2, kLab = 3;

class ManyDaysTest : public TavrinUiTest {
 protected:
  void SetUp() override {
    TavrinUiTest::SetUp();
    Office& m = office();
    m.UserNames[0] = kAdminName;
    m.UserNames[1] = "Bob & Co";
    m.UserCount = 1;
    m.Locations[kOffice] = "Office";
    m.Locations[kHome] = "Home";
    m.Locations[kLab] = "Lab";
    m.LocationCount = 3;
    m.StartDate = kMonday;
    m.TimeTable[1][2][kAM] = kOffice;
    m.TimeTable[1][7] = {kLab, kHome};
    session().CurrentUser = 1;
    session().TargetUser = 1;
    SaveTimeTable(office(), session());
  }

  frmEdit2* Open() {
    ShowForm(FormId::frmEdit2);
    Settle();
    auto* e = FindFormAs<frmEdit2>(FormId::frmEdit2);
    // Access keys reach only the active window.
    if (e) {
      e->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(e));
    }
    return e;
  }
  static void ClickDay(frmEdit2* e, int d, Qt::KeyboardModifiers keys = {}) {
    QListWidgetItem* item = e->List1->item(d);
    e->List1->scrollToItem(item);
    QTest::mouseClick(e->List1->viewport(), Qt::LeftButton, keys, e->List1->visualItemRect(item).center());
  }
  // Moves a closed drop-down to an entry with the arrow keys, as a user does.
  static void KeyTo(QComboBox* c, const QString& text) {
    const int target = c->findText(text, Qt::MatchExactly);
    ASSERT_GE(target, 0) << text.toStdString();
    c->setFocus();
    for (int guard = 0; c->currentIndex() != target && guard < 200; ++guard)
      QTest::keyClick(c, c->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(c->currentIndex(), target);
  }
  static std::vector<int> SelectedRows(const frmEdit2* e) {
    std::vector<int> rows;
    for (int r = 0; r < e->List1->count(); ++r)
      if (e->List1->item(r)->isSelected()) rows.push_back(r);
    return rows;
  }
  TimeTableRow OnDisk() {
    const TimeTableData kept = office().TimeTable;
    office().TimeTable = {};
    LoadTimeTable(office(), session());
    const TimeTableRow row = office().TimeTable[1];
    office().TimeTable = kept;
    return row;
  }
};

TEST_F(ManyDaysTest, ThreeDaysTakenWithShiftDownTakeOnePmChoiceAndOkSavesThem) {
  frmEdit2* e = Open();
  ASSERT_NE(e, nullptr);
  ClickDay(e, 1);
  QTest::keyClick(e->List1, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(e->List1, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(SelectedRows(e), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(e->Days().Selected(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(e->cmbWhereAM->currentIndex(), -1) << "day 2 is at the Office, days 1 and 3 nowhere: blank";
  EXPECT_EQ(e->cmbWherePM->currentText(), "!As AM") << "all three agree";

  ASSERT_NO_FATAL_FAILURE(KeyTo(e->cmbWherePM, "Home"));
  EXPECT_EQ(e->List1->item(1)->text(), "Tue\t 17/12/2024 : PM Home") << "the lines follow at once";
  EXPECT_EQ(e->List1->item(2)->text(), "Wed\t 18/12/2024 : AM Office : PM Home");
  EXPECT_EQ(e->List1->item(3)->text(), "Thu\t 19/12/2024 : PM Home");
  EXPECT_EQ(e->cmbWhereAM->currentIndex(), -1);

  // Ctrl with the mouse adds a day that holds something else: PM blank again.
  ClickDay(e, 7, Qt::ControlModifier);
  EXPECT_EQ(SelectedRows(e), (std::vector<int>{1, 2, 3, 7}));
  EXPECT_EQ(e->cmbWherePM->currentText(), "Home") << "day 7 is at home in the afternoon too";
  ClickDay(e, 7, Qt::ControlModifier);
  EXPECT_EQ(SelectedRows(e), (std::vector<int>{1, 2, 3}));

  QTest::mouseClick(e->cmdOk, Qt::LeftButton);
  Settle();
  EXPECT_FALSE(IsLoaded(FormId::frmEdit2));
  const TimeTableRow disk = OnDisk();
  EXPECT_EQ(disk[1], (std::array<int16_t, 2>{0, kHome}));
  EXPECT_EQ(disk[2], (std::array<int16_t, 2>{kOffice, kHome}));
  EXPECT_EQ(disk[3], (std::array<int16_t, 2>{0, kHome}));
  EXPECT_EQ(disk[0], (std::array<int16_t, 2>{0, 0}));
  EXPECT_EQ(disk[4], (std::array<int16_t, 2>{0, 0}));
  EXPECT_EQ(disk[7], (std::array<int16_t, 2>{kLab, kHome}));
}

TEST_F(ManyDaysTest, FillAndCopyWeekChangeTheListButCancelLeavesTheFileAlone) {
  const std::string before = ReadAll(PathOf("TimeTable.Dat"));
  const TimeTableData model = office().TimeTable;
  frmEdit2* e = Open();
  ASSERT_NE(e, nullptr);

  // A Fill dialog left with Esc changes nothing.
  QTest::mouseClick(e->cmdFill, Qt::LeftButton);
  ASSERT_NE(e->FillWindow(), nullptr);
  QTest::keyClick(e->FillWindow(), Qt::Key_Escape);
  Settle();
  EXPECT_EQ(e->FillWindow(), nullptr);
  EXPECT_EQ(e->List1->item(2)->text(), "Wed\t 18/12/2024 : AM Office");

  // Fill days 0 to 9, Wednesdays left out, with Lab all day.
  QTest::keyClick(e->List1, Qt::Key_F, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([e] { return e->FillWindow() != nullptr; }, 5000)) << "Alt+F: Fill";
  frmFill* fill = e->FillWindow();
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->dtpFrom->date(), QDate(2024, 12, 16));
  EXPECT_EQ(fill->dtpFrom->minimumDate(), QDate(2024, 12, 16));
  EXPECT_EQ(fill->dtpTo->maximumDate(), ToQDate(WorkingDayDate(kMonday, kDays - 1)));
  fill->dtpTo->setFocus();
  for (int i = 0; i < 11; ++i) QTest::keyClick(fill->dtpTo, Qt::Key_Up);  // the day: 16 -> 27
  ASSERT_EQ(fill->dtpTo->date(), QDate(2024, 12, 27));
  QTest::mouseClick(fill->chkDay[2], Qt::LeftButton);
  EXPECT_FALSE(fill->chkDay[2]->isChecked());
  ASSERT_NO_FATAL_FAILURE(KeyTo(fill->cmbWhereAM, "Lab"));
  EXPECT_EQ(fill->cmbWherePM->currentText(), "!As AM");
  QTest::mouseClick(fill->cmdOk, Qt::LeftButton);
  Settle();
  EXPECT_EQ(e->FillWindow(), nullptr);
  EXPECT_EQ(SelectedRows(e), (std::vector<int>{0, 1, 3, 4, 5, 6, 8, 9})) << "the filled days are selected";
  EXPECT_EQ(e->List1->item(0)->text(), "Mon\t 16/12/2024 : AM Lab");
  EXPECT_EQ(e->List1->item(2)->text(), "Wed\t 18/12/2024 : AM Office") << "Wednesday not ticked";
  EXPECT_EQ(e->cmbWhereAM->currentText(), "Lab");
  EXPECT_EQ(e->cmbWherePM->currentText(), "!As AM");

  // Copy the first week onto the next and the Monday after it.
  ClickDay(e, 2);
  QTest::keyClick(e->List1, Qt::Key_W, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([e] { return e->CopyWeekWindow() != nullptr; }, 5000)) << "Alt+W: Copy Week";
  frmCopyWeek* copy = e->CopyWeekWindow();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->lblWeek->text(), "Copy the week of 16/12/2024 to 20/12/2024");
  copy->dtpUntil->setFocus();
  EXPECT_EQ(copy->dtpUntil->date(), QDate(2024, 12, 27)) << "one week on";
  for (int i = 0; i < 3; ++i) QTest::keyClick(copy->dtpUntil, Qt::Key_Up);  // a partial last week
  ASSERT_EQ(copy->dtpUntil->date(), QDate(2024, 12, 30));
  QTest::keyClick(copy->dtpUntil, Qt::Key_Return);
  Settle();
  EXPECT_EQ(e->CopyWeekWindow(), nullptr);
  EXPECT_EQ(e->List1->item(7)->text(), "Wed\t 25/12/2024 : AM Office");
  EXPECT_EQ(e->List1->item(9)->text(), "Fri\t 27/12/2024 : AM Lab");
  EXPECT_EQ(e->List1->item(10)->text(), "Mon\t 30/12/2024 : AM Lab");
  EXPECT_EQ(e->List1->item(11)->text(), "Tue\t 31/12/2024");

  QTest::mouseClick(e->cmdCancel, Qt::LeftButton);
  Settle();
  EXPECT_FALSE(IsLoaded(FormId::frmEdit2));
  EXPECT_EQ(ReadAll(PathOf("TimeTable.Dat")), before);
  EXPECT_TRUE(office().TimeTable == model);
}

TEST_F(ManyDaysTest, TodaySelectsTheNextWorkingDayAndShowsIt) {
  clock.now.day = kMonday + 40;  // Saturday 25/01/2025: the Monday after is day 30
  office().TimeTable[1][30] = {kHome, kOffice};
  frmEdit2* e = Open();
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(e->cmdToday->isDefault());
  EXPECT_FALSE(e->cmdFill->isDefault());
  EXPECT_FALSE(e->cmdCopyWeek->isDefault());

  ClickDay(e, 0);
  ASSERT_NO_FATAL_FAILURE(KeyTo(e->cmbWhereAM, "Home"));
  EXPECT_EQ(e->List1->item(0)->text(), "Mon\t 16/12/2024 : AM Home");
  QTest::keyClick(e->List1, Qt::Key_Down, Qt::ShiftModifier);
  // An access key presses its button after a short animation.
  QTest::keyClick(e->List1, Qt::Key_T, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([e] { return e->List1->currentRow() == 30; }, 5000)) << "Alt+T: Today";
  EXPECT_EQ(SelectedRows(e), std::vector<int>{30});
  EXPECT_EQ(e->LastDay(), 30);
  EXPECT_EQ(e->List1->currentRow(), 30);
  EXPECT_EQ(e->cmbWhereAM->currentText(), "Home");
  EXPECT_EQ(e->cmbWherePM->currentText(), "Office");
  EXPECT_TRUE(e->List1->viewport()->rect().contains(e->List1->visualItemRect(e->List1->item(30))));
  EXPECT_TRUE(e->List1->hasFocus());

  // Enter in the list still saves nothing and opens nothing.
  QTest::keyClick(e->List1, Qt::Key_Return);
  Settle();
  EXPECT_TRUE(IsLoaded(FormId::frmEdit2));
  EXPECT_EQ(e->FillWindow(), nullptr);
  EXPECT_EQ(e->CopyWeekWindow(), nullptr);
  QTest::keyClick(e->List1, Qt::Key_Down);
  EXPECT_EQ(e->LastDay(), 31);
}

TEST_F(ManyDaysTest, TheWindowGrowsForItsLinesAndTheListForTheWindow) {
  office().Locations[4] = "Client site, Northgate";
  office().LocationCount = 4;
  office().TimeTable[1][500] = {4, 4};
  frmEdit2* e = Open();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->windowTitle(), "Edit Form");
  EXPECT_EQ(e->lblWho->text(), "&Days of Bob && Co");
  EXPECT_EQ(e->lblWho->buddy(), e->List1);

  const QListWidgetItem* longest = e->List1->item(500);
  const int need = e->List1->sizeHintForIndex(e->List1->indexFromItem(longest)).width();
  EXPECT_GE(e->List1->viewport()->width(), need) << "the longest line shows whole";
  EXPECT_FALSE(e->List1->horizontalScrollBar()->isVisible());

  const QRect list = e->List1->geometry();
  const QPoint okFromList = e->cmdOk->geometry().topLeft() - list.topRight();
  e->resize(e->width() + 150, e->height() + 120);
  Settle();
  EXPECT_EQ(e->List1->width(), list.width() + 150);
  EXPECT_EQ(e->List1->height(), list.height() + 120);
  EXPECT_EQ(e->cmdOk->geometry().topLeft() - e->List1->geometry().topRight(), okFromList);
  EXPECT_GE(e->minimumWidth(), e->List1->x() + need);

  // A choice that makes a line longer widens the window at once.
  ClickDay(e, 3);
  const int wide = e->width();
  e->resize(e->minimumWidth(), e->height());
  ASSERT_NO_FATAL_FAILURE(KeyTo(e->cmbWhereAM, "Client site, Northgate"));
  ASSERT_NO_FATAL_FAILURE(KeyTo(e->cmbWherePM, "Client site, Northgate"));
  ASSERT_NO_FATAL_FAILURE(KeyTo(e->cmbWherePM, "!As AM"));
  EXPECT_LE(e->width(), wide);
  EXPECT_GE(e->List1->viewport()->width(), need);
}

}  // namespace
}  // namespace tavrin
