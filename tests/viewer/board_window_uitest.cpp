// The "Who's Where" window at the desk that holds the lock: its day, its steps
// and picker, and the redraw after every save.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include "base/calendar.h"
#include "desk/desk_save.h"
#include "folder/save_all.h"
#include "folder/timetable_file.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/qt_forms.h"
#include "shell/frmMain.h"
#include "support/date_typing.h"
#include "support/office_builder.h"
#include "support/qt_ui_env.h"
#include "support/window_driving.h"
#include "viewer/frmBoard.h"
#include "viewer/grid_look.h"

namespace tavrin {
namespace {

class BoardWindowTest : public test::TavrinUiTest {
 protected:
  void SetUp() override {
    TavrinUiTest::SetUp();
    session().HaveLock = true;
    test::OfficeBuilder()
        .Users({"Ann", "Bob"})
        .Locations({"Office", "Lab"})
        .Start(9102)           // Monday 2 December 2024; the clock stands on the 16th, day 10
        .Row(1, {{1, 2}}, 10)  // Ann: Office, then Lab
        .Row(2, {{2, 0}}, 11)  // Bob: Lab all of Tuesday
        .Into(office());
    SaveAll(office(), session());
    NoteDeskRead(desk(), office());  // as a login does
  }
  static frmBoard* Board() { return FindFormAs<frmBoard>(FormId::frmBoard); }
  static std::string Rows() {
    std::string s;
    QTableWidget* t = Board()->grdBoard;
    for (int r = 0; r < t->rowCount(); ++r) {
      for (int c = 0; c < 5; ++c) s += t->item(r, c)->text().toStdString() + (c < 4 ? "," : "; ");
    }
    return s;
  }
};

TEST_F(BoardWindowTest, StepsByWorkingDayAndSaysWhenADayHasNoBoard) {
  ShowForm(FormId::frmBoard);
  frmBoard* b = Board();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->windowTitle(), "Who's Where");
  EXPECT_EQ(b->lblDay->text(), "Monday 16/12/2024");
  EXPECT_EQ(Rows(), "Lab,0,,1,Ann; Office,1,Ann,0,; Not recorded,1,Bob,1,Bob; ");
  EXPECT_TRUE(b->lblAsOf->text().isEmpty());  // the data in memory is the data

  QTest::mouseClick(b->cmdNext, Qt::LeftButton);
  EXPECT_EQ(b->lblDay->text(), "Tuesday 17/12/2024");
  EXPECT_EQ(b->dtpDay->date(), QDate(2024, 12, 17));
  EXPECT_EQ(Rows(), "Lab,1,Bob,1,Bob; Office,0,,0,; Not recorded,1,Ann,1,Ann; ");
  QTest::mouseClick(b->cmdPrev, Qt::LeftButton);
  QTest::mouseClick(b->cmdPrev, Qt::LeftButton);
  EXPECT_EQ(b->lblDay->text(), "Friday 13/12/2024");

  b->dtpDay->setDate(QDate(2024, 12, 14));
  EXPECT_EQ(b->lblDay->text(), "Saturday 14/12/2024 is not a working day.");
  EXPECT_EQ(b->grdBoard->rowCount(), 0);
  QTest::mouseClick(b->cmdNext, Qt::LeftButton);
  EXPECT_EQ(b->lblDay->text(), "Monday 16/12/2024");
  b->dtpDay->setDate(QDate(2031, 1, 1));
  EXPECT_EQ(b->lblDay->text().toStdString(), "01/01/2031 is outside the 1000 working days (02/12/2024 to " +
                                                 ShortDate(WorkingDayDate(office().StartDate, 999)) + ").");
  EXPECT_EQ(b->grdBoard->rowCount(), 0);

  // Esc closes it.
  QTest::keyClick(b, Qt::Key_Escape);
  Settle();
  EXPECT_FALSE(IsLoaded(FormId::frmBoard));
}

TEST_F(BoardWindowTest, OpensBesideTheMenuAndRedrawsAfterEverySave) {
  session().CurrentUser = 1;
  ShowForm(FormId::frmMain);
  auto* menu = FindFormAs<frmMain>(FormId::frmMain);
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->cmdWhere->isEnabled());
  EXPECT_GE(menu->cmdWhere->y(), menu->cmdExit->geometry().bottom());
  QTest::mouseClick(menu->cmdWhere, Qt::LeftButton);
  ASSERT_NE(Board(), nullptr);
  EXPECT_TRUE(Board()->isVisible());
  EXPECT_TRUE(menu->isVisible());

  // Ann's afternoon moves to the Office and is saved.
  office().TimeTable[1][10] = {1, 0};
  menu->cmdSavTim->click();
  // Redrawn at once, without waiting for the file watcher.
  EXPECT_EQ(Rows(), "Lab,0,,0,; Office,1,Ann,1,Ann; Not recorded,1,Bob,1,Bob; ");

  // A window of the menu saves and closes: the menu comes back and the board
  // follows.
  menu->hide();
  office().TimeTable[2][10] = {2, 0};
  SaveTimeTable(office(), session());
  menu->show();
  EXPECT_EQ(Rows(), "Lab,1,Bob,1,Bob; Office,1,Ann,1,Ann; Not recorded,0,,0,; ");
}

// Opened from the menu, the board stands beside it, never over it, both
// whole on the screen (the menu moves aside only on a screen too small to
// hold them side by side where it stands).
TEST_F(BoardWindowTest, OpensBesideTheMenuNotOverIt) {
  session().CurrentUser = 1;
  ShowForm(FormId::frmMain);
  auto* menu = FindFormAs<frmMain>(FormId::frmMain);
  ASSERT_NE(menu, nullptr);
  QTest::mouseClick(menu->cmdWhere, Qt::LeftButton);
  ASSERT_NE(Board(), nullptr);
  ASSERT_TRUE(Board()->isVisible());
  const QRect m = menu->frameGeometry();
  const QRect b = Board()->frameGeometry();
  EXPECT_FALSE(m.intersects(b)) << m.x() << "," << m.y() << " " << b.x() << "," << b.y();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(screen.contains(m));
  EXPECT_TRUE(screen.contains(b));
}

// Today (Alt+O) comes back to today from any day; Previous cannot leave the
// first day of the timetable, nor Next the last.
TEST_F(BoardWindowTest, TodayComesBackAndPreviousRestsOnTheFirstDay) {
  ShowForm(FormId::frmBoard);
  frmBoard* b = Board();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->cmdToday->text(), "T&oday");
  QTest::mouseClick(b->cmdNext, Qt::LeftButton);
  QTest::mouseClick(b->cmdNext, Qt::LeftButton);
  ASSERT_EQ(b->lblDay->text(), "Wednesday 18/12/2024");
  b->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(b));
  // An access key presses its button after a short animation.
  QTest::keyClick(b->cmdNext, Qt::Key_O, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([b] { return b->lblDay->text() == "Monday 16/12/2024"; }, 5000))
      << b->lblDay->text().toStdString();

  // Day 10 back to day 0, Monday 2 December.
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(b->cmdPrev->isEnabled()) << i;
    QTest::mouseClick(b->cmdPrev, Qt::LeftButton);
  }
  EXPECT_EQ(b->lblDay->text(), "Monday 02/12/2024");
  EXPECT_FALSE(b->cmdPrev->isEnabled());
  QTest::mouseClick(b->cmdPrev, Qt::LeftButton);
  EXPECT_EQ(b->lblDay->text(), "Monday 02/12/2024");
  QTest::mouseClick(b->cmdNext, Qt::LeftButton);
  EXPECT_EQ(b->lblDay->text(), "Tuesday 03/12/2024");
  EXPECT_TRUE(b->cmdPrev->isEnabled());
  QTest::mouseClick(b->cmdToday, Qt::LeftButton);
  EXPECT_EQ(b->lblDay->text(), "Monday 16/12/2024");

  b->ShowDay(WorkingDayDate(office().StartDate, kDays - 1));
  EXPECT_FALSE(b->cmdNext->isEnabled());
  EXPECT_TRUE(b->cmdPrev->isEnabled());
  QTest::mouseClick(b->cmdPrev, Qt::LeftButton);
  EXPECT_TRUE(b->cmdNext->isEnabled());
}

// Each location on the board in the colour the viewer's grid gives it.
TEST_F(BoardWindowTest, ShowsEachLocationInItsGridColour) {
  ShowForm(FormId::frmBoard);
  frmBoard* b = Board();
  ASSERT_NE(b, nullptr);
  const LocationColours grid(office().Locations, office().LocationCount);
  ASSERT_EQ(b->grdBoard->item(0, 0)->text(), "Lab");
  ASSERT_EQ(b->grdBoard->item(1, 0)->text(), "Office");
  auto colour = [](int k, const LocationColours& c) { return QColor(c.Of(k)->r, c.Of(k)->g, c.Of(k)->b); };
  EXPECT_EQ(b->grdBoard->item(0, 0)->background().color(), colour(2, grid));
  EXPECT_EQ(b->grdBoard->item(1, 0)->background().color(), colour(1, grid));
  EXPECT_NE(colour(1, grid), colour(2, grid));
  EXPECT_EQ(b->grdBoard->item(2, 0)->background().style(), Qt::NoBrush);  // "Not recorded"
}

// An over-booked office is flagged in red below the counts, with the office's
// figures whatever team is chosen; a closed day names its closure and counts
// nobody as not recorded.
TEST_F(BoardWindowTest, FlagsAnOverbookedOfficeAndCountsNobodyMissingOnAClosedDay) {
  SetPlace(office().Calendar, "Office", PlaceKind::InOffice, 1);
  office().Calendar.teams.push_back({"Solo", {"Bob"}});
  office().TimeTable[2][10] = {1, 2};  // Bob joins Ann in the office on the 16th, then the lab
  ASSERT_TRUE(SetClosure(office().Calendar, DaysFromCivil(2024, 12, 18), "Staff day"));
  SaveAll(office(), session());
  NoteDeskRead(desk(), office());
  ShowForm(FormId::frmBoard);
  frmBoard* b = Board();
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->lblDay->text(), "Monday 16/12/2024");
  const QString flag = "Over-booked in the morning: 2 in the office for 1 desk";
  EXPECT_EQ(b->lblOverbooked->text(), flag);
  EXPECT_TRUE(b->lblOverbooked->isVisible());
  EXPECT_GT(b->lblOverbooked->palette().color(QPalette::WindowText).red(), 150);
  EXPECT_EQ(b->lblOverbooked->palette().color(QPalette::WindowText).green(), 0);
  EXPECT_GE(b->lblOverbooked->y(), b->lblCounts->geometry().bottom());
  EXPECT_GE(b->grdBoard->y(), b->lblOverbooked->geometry().bottom());
  EXPECT_GE(b->lblOverbooked->width(), b->lblOverbooked->sizeHint().width());
  // Bob's team: his count, the office's flag.
  b->cmbTeam->setCurrentIndex(1);
  b->Redraw();
  ASSERT_EQ(b->cmbTeam->currentText(), "Solo");
  EXPECT_TRUE(b->lblCounts->text().startsWith("AM:  In the office: 1 of 1 desks"))
      << b->lblCounts->text().toStdString();
  EXPECT_EQ(b->lblOverbooked->text(), flag);
  b->cmbTeam->setCurrentIndex(0);
  b->Redraw();

  // Tuesday one is in the office: no flag.
  QTest::mouseClick(b->cmdNext, Qt::LeftButton);
  EXPECT_EQ(b->lblOverbooked->text(), "");

  // Wednesday the office is closed and nobody recorded anything.
  QTest::mouseClick(b->cmdNext, Qt::LeftButton);
  ASSERT_EQ(b->lblDay->text(), "Wednesday 18/12/2024");
  EXPECT_EQ(b->lblClosed->text(), "Closed: Staff day");
  EXPECT_EQ(Rows(), "Lab,0,,0,; Office,0,,0,; Not recorded,0,,0,; ");
  EXPECT_EQ(b->lblCounts->text(),
            "AM:  In the office: 0 of 1 desks   Working elsewhere: 0   Away: 0   Not recorded: 0\n"
            "PM:  In the office: 0 of 1 desks   Working elsewhere: 0   Away: 0   Not recorded: 0");
}

}  // namespace
}  // namespace tavrin

namespace tavrin {
namespace {

// A day typed whole with its separators is the day shown.
TEST_F(BoardWindowTest, ADayTypedWholeIsTheDayShown) {
  ShowForm(FormId::frmBoard);
  frmBoard* b = Board();
  ASSERT_NE(b, nullptr);
  b->activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([b] { return QApplication::activeWindow() == b; }, 5000));
  b->dtpDay->setFocus();
  b->dtpDay->setSelectedSection(QDateTimeEdit::DaySection);
  QTest::keyClicks(b->dtpDay, QStringLiteral("17/12/2024"));
  QTest::keyClick(b->dtpDay, Qt::Key_Tab);
  EXPECT_EQ(b->dtpDay->date(), QDate(2024, 12, 17));
  EXPECT_EQ(b->lblDay->text(), "Tuesday 17/12/2024");
}

// The day box takes a day typed in any way exactly as typed, or refuses it
// with a message and keeps its day; Enter takes the day and presses no
// button (not "< Previous").
TEST_F(BoardWindowTest, TheDayBoxTakesTypedDaysExactlyAndEnterPressesNothing) {
  ShowForm(FormId::frmBoard);
  frmBoard* b = Board();
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(test::Activate(b));
  const auto shows = [b](QDate d) {
    EXPECT_EQ(b->Day(), FromQDate(d));
    EXPECT_TRUE(b->lblDay->text().contains(d.toString(QStringLiteral("dd/MM/yyyy"))))
        << b->lblDay->text().toStdString();
  };
  test::TypeEveryWayInto({[b] { return b->dtpDay; }, QDate(2026, 12, 24), QDate(1700, 1, 1), false, {}, shows},
                         dialogs);

  // Alt+Down drops the calendar down; a day picked there with the keys is shown.
  const QDate before = b->dtpDay->date();
  b->dtpDay->setFocus();
  QTest::keyClick(b->dtpDay, Qt::Key_Down, Qt::AltModifier);
  QCalendarWidget* calendar = b->dtpDay->calendarWidget();
  ASSERT_TRUE(QTest::qWaitFor([calendar] { return calendar->isVisible(); }, 5000));
  QWidget* days = calendar->findChild<QTableView*>();
  ASSERT_NE(days, nullptr);
  QTest::keyClick(days, Qt::Key_Right);
  QTest::keyClick(days, Qt::Key_Return);
  EXPECT_FALSE(calendar->isVisible());
  shows(before.addDays(1));
}

}  // namespace
}  // namespace tavrin
