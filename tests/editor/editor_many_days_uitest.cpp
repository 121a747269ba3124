// The editor with many days at once: a selection of several days taking one
// choice, Fill, Copy Week and Today, driven with keys and the mouse; and the
// room the window gives its lines.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include "base/calendar.h"
#include "desk/desk_save.h"
#include "editor/frmEdit2.h"
#include "editor/frmFill.h"
#include "filework/data_loads.h"
#include "folder/timetable_file.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/qt_forms.h"
#include "support/date_typing.h"
#include "support/qt_ui_env.h"
#include "support/window_driving.h"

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
    NoteDeskRead(desk(), office());  // as a login does
  }

  frmEdit2* Open() {
    ShowForm(FormId::frmEdit2);
    Settle();
    auto* e = FindFormAs<frmEdit2>(FormId::frmEdit2);
    if (e) EXPECT_TRUE(test::Activate(e));
    return e;
  }
  static void ClickDay(frmEdit2* e, int d, Qt::KeyboardModifiers keys = {}) { test::ClickRow(e->List1, d, keys); }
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

  // A choice that makes a line longer leaves the window as it is: it was
  // wide enough from the start.
  ClickDay(e, 3);
  const int wide = e->width();
  e->resize(e->minimumWidth(), e->height());
  ASSERT_NO_FATAL_FAILURE(KeyTo(e->cmbWhereAM, "Client site, Northgate"));
  ASSERT_NO_FATAL_FAILURE(KeyTo(e->cmbWherePM, "Client site, Northgate"));
  ASSERT_NO_FATAL_FAILURE(KeyTo(e->cmbWherePM, "!As AM"));
  EXPECT_LE(e->width(), wide);
  EXPECT_GE(e->List1->viewport()->width(), need);
}

// The window takes its width once, as it opens, from the longest line any
// location could make, though no day holds that location yet; choosing it on
// a day, in both halves, then moves nothing under the mouse, and the line
// shows whole.
TEST_F(ManyDaysTest, TheWidthIsTakenOnceForTheLongestLineAnyLocationCouldMake) {
  office().Locations[4] = "Regional head office, second floor";
  office().Locations[5] = "Client site, Northgate";
  office().LocationCount = 5;
  frmEdit2* e = Open();
  ASSERT_NE(e, nullptr);
  const QRect window = e->geometry();
  const QRect ok = e->cmdOk->geometry();
  const QRect cancel = e->cmdCancel->geometry();

  ClickDay(e, 3);
  ASSERT_NO_FATAL_FAILURE(KeyTo(e->cmbWhereAM, "Regional head office, second floor"));
  ASSERT_NO_FATAL_FAILURE(KeyTo(e->cmbWherePM, "Client site, Northgate"));
  ClickDay(e, 4);
  ASSERT_NO_FATAL_FAILURE(KeyTo(e->cmbWhereAM, "Client site, Northgate"));
  ASSERT_NO_FATAL_FAILURE(KeyTo(e->cmbWherePM, "Regional head office, second floor"));
  ClickDay(e, 5);
  Settle();
  EXPECT_EQ(e->List1->item(4)->text(),
            "Fri\t 20/12/2024 : AM Client site, Northgate : PM Regional head office, second floor");
  EXPECT_EQ(e->geometry(), window);
  EXPECT_EQ(e->cmdOk->geometry(), ok);
  EXPECT_EQ(e->cmdCancel->geometry(), cancel);
  for (int d : {3, 4}) {
    const int need = e->List1->sizeHintForIndex(e->List1->model()->index(d, 0)).width();
    EXPECT_GE(e->List1->viewport()->width(), need) << "line " << d << " shows whole";
  }
  EXPECT_FALSE(e->List1->horizontalScrollBar()->isVisible());
}

// A name longer than the screen is wide: the window stops at the screen's
// width and the list scrolls sideways.
TEST_F(ManyDaysTest, TheWidthStopsAtTheScreensWidth) {
  office().Locations[4] = std::string(300, 'W');
  office().LocationCount = 4;
  frmEdit2* e = Open();
  ASSERT_NE(e, nullptr);
  const QScreen* screen = e->screen() ? e->screen() : QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_LE(e->width(), screen->availableGeometry().width());
  EXPECT_GT(e->width(), Form::Tw(120 + 3495 + 105 + 3375 + 120));
}

}  // namespace
}  // namespace tavrin

namespace tavrin {
namespace {

// Keys sent to whatever has the focus, one after the other, with no pause
// and no event processing between them.
void KeyToFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
  QWidget* w = QApplication::focusWidget();
  ASSERT_NE(w, nullptr);
  QTest::keyClick(w, key, modifiers);
}

using test::Activate;
using test::TypeDate;

// A date typed whole into Fill is taken whole, not bent section by section to
// the range; one outside the range is refused, whether the box is left with
// Tab or Enter is pressed, and the box keeps its date.
TEST_F(ManyDaysTest, FillTakesTypedDatesWholeAndRefusesThoseOutsideItsRange) {
  frmEdit2* e = Open();
  ASSERT_NE(e, nullptr);
  QTest::keyClick(e->List1, Qt::Key_F, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([e] { return e->FillWindow() != nullptr; }, 5000));
  frmFill* fill = e->FillWindow();
  ASSERT_NE(fill, nullptr);
  ASSERT_TRUE(Activate(fill));
  ASSERT_EQ(fill->dtpFrom->minimumDate(), QDate(2024, 12, 16));

  // Day 06 alone would lie before the first date, 16/12/2024.
  TypeDate(fill->dtpFrom, "06/01/2025");
  QTest::keyClick(fill->dtpFrom, Qt::Key_Tab);
  EXPECT_EQ(fill->dtpFrom->date(), QDate(2025, 1, 6));
  EXPECT_EQ(fill->dtpTo->minimumDate(), QDate(2025, 1, 6)) << "To follows From";
  TypeDate(fill->dtpTo, "26032025");
  QTest::keyClick(fill->dtpTo, Qt::Key_Tab);
  EXPECT_EQ(fill->dtpTo->date(), QDate(2025, 3, 26));

  // Before From: refused when left, with the range named; To keeps its date.
  const std::string range = "Please enter a date from 06/01/2025 to " +
                            fill->dtpTo->maximumDate().toString(QStringLiteral("dd/MM/yyyy")).toStdString() + ".";
  dialogs.Expect(range, Buttons::Ok, Answer::Ok);
  TypeDate(fill->dtpTo, "01/01/2025");
  QTest::keyClick(fill->dtpTo, Qt::Key_Tab);
  dialogs.VerifyDone();
  EXPECT_EQ(fill->dtpTo->date(), QDate(2025, 3, 26));

  // Enter on a refused date: the message, and the dialog stays open.
  dialogs.Expect("Please enter a date from 16/12/2024 to " +
                     fill->dtpFrom->maximumDate().toString(QStringLiteral("dd/MM/yyyy")).toStdString() + ".",
                 Buttons::Ok, Answer::Ok);
  TypeDate(fill->dtpFrom, "01/12/2024");
  QTest::keyClick(fill->dtpFrom, Qt::Key_Return);
  dialogs.VerifyDone();
  EXPECT_EQ(fill->dtpFrom->date(), QDate(2025, 1, 6));
  ASSERT_EQ(e->FillWindow(), fill);
  EXPECT_TRUE(fill->isVisible());

  // The calendar greys out the days outside the range.
  QTest::mouseClick(fill->dtpTo, Qt::LeftButton, {}, QPoint(fill->dtpTo->width() - 5, fill->dtpTo->height() / 2));
  QCalendarWidget* calendar = fill->dtpTo->calendarWidget();
  ASSERT_TRUE(calendar->isVisible());
  EXPECT_EQ(calendar->minimumDate(), QDate(2025, 1, 6));
  EXPECT_EQ(calendar->maximumDate(), fill->dtpTo->maximumDate());
  QTest::keyClick(calendar->findChild<QTableView*>(), Qt::Key_Escape);
  Settle();

  // Enter on good dates fills them: 6 January to 26 March.
  TypeDate(fill->dtpFrom, "07/01/2025");
  QTest::keyClick(fill->dtpFrom, Qt::Key_Return);
  Settle();
  EXPECT_EQ(e->FillWindow(), nullptr);
  const std::vector<int> filled = SelectedRows(e);
  ASSERT_FALSE(filled.empty());
  EXPECT_EQ(e->Days().DateOf(filled.front()), WorkingDayDate(kMonday, filled.front()));
  EXPECT_EQ(ToQDate(e->Days().DateOf(filled.front())), QDate(2025, 1, 7));
  EXPECT_EQ(ToQDate(e->Days().DateOf(filled.back())), QDate(2025, 3, 26));
}

// Fill's From and To and Copy Week's date take a date typed in any way
// exactly as typed, or refuse it with a message and keep theirs; the dialog
// stays open.
TEST_F(ManyDaysTest, FillAndCopyWeekTakeTypedDatesExactlyOrRefuseThem) {
  frmEdit2* e = Open();
  ASSERT_NE(e, nullptr);
  QTest::keyClick(e->List1, Qt::Key_F, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([e] { return e->FillWindow() != nullptr; }, 5000));
  frmFill* fill = e->FillWindow();
  ASSERT_TRUE(Activate(fill));
  const auto fillStays = [e, fill](QDate) { EXPECT_EQ(e->FillWindow(), fill); };
  {
    SCOPED_TRACE("Fill's To");
    test::TypeEveryWayInto(
        {[fill] { return fill->dtpTo; }, QDate(2025, 3, 21), QDate(2024, 12, 13), true, {}, fillStays}, dialogs);
  }
  {
    SCOPED_TRACE("Fill's From");
    test::TypeEveryWayInto(
        {[fill] { return fill->dtpFrom; }, QDate(2025, 1, 7), QDate(2024, 12, 1), true, {}, fillStays}, dialogs);
  }
  QTest::mouseClick(fill->cmdCancel, Qt::LeftButton);
  Settle();
  ASSERT_EQ(e->FillWindow(), nullptr);

  ASSERT_TRUE(Activate(e));
  ClickDay(e, 2);
  QTest::keyClick(e->List1, Qt::Key_W, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([e] { return e->CopyWeekWindow() != nullptr; }, 5000));
  frmCopyWeek* copy = e->CopyWeekWindow();
  ASSERT_TRUE(Activate(copy));
  {
    SCOPED_TRACE("Copy Week's date");
    test::TypeEveryWayInto({[copy] { return copy->dtpUntil; },
                            QDate(2025, 1, 10),
                            QDate(2024, 12, 1),
                            true,
                            {},
                            [e, copy](QDate) { EXPECT_EQ(e->CopyWeekWindow(), copy); }},
                           dialogs);
  }
  QTest::mouseClick(copy->cmdCancel, Qt::LeftButton);
  Settle();
}

// After a selection of many days, Today then Tab, Tab and a letter in the PM
// drop-down, sent with no pause between them, set the PM of today alone: the
// one line shown as selected.
TEST_F(ManyDaysTest, AChoiceRightAfterTodayTakesOnlyTodaysLine) {
  clock.now.day = kMonday + 11;  // Friday 27/12/2024: day 9
  struct Case {
    const char* what;
    bool fill;        // 70 days by Fill, else 9 days by Shift+Down
    bool clickToday;  // a click on Today, else Alt+T
  };
  for (const Case k :
       {Case{"9 days by Shift+Down, Alt+T", false, false}, Case{"9 days by Shift+Down, a click on Today", false, true},
        Case{"70 days filled, Alt+T", true, false}}) {
    SCOPED_TRACE(k.what);
    frmEdit2* e = Open();
    ASSERT_NE(e, nullptr);
    if (k.fill) {
      QTest::keyClick(e->List1, Qt::Key_F, Qt::AltModifier);
      ASSERT_TRUE(QTest::qWaitFor([e] { return e->FillWindow() != nullptr; }, 5000));
      frmFill* fill = e->FillWindow();
      ASSERT_NE(fill, nullptr);
      ASSERT_TRUE(Activate(fill));
      TypeDate(fill->dtpTo, "21/03/2025");
      ASSERT_NO_FATAL_FAILURE(KeyTo(fill->cmbWhereAM, "Office"));
      QTest::keyClick(fill->cmbWhereAM, Qt::Key_Return);
      Settle();
      ASSERT_EQ(e->FillWindow(), nullptr);
      ASSERT_TRUE(Activate(e));
      ASSERT_EQ(SelectedRows(e).size(), 70u);
    } else {
      ClickDay(e, 15);
      for (int i = 0; i < 8; ++i) QTest::keyClick(e->List1, Qt::Key_Down, Qt::ShiftModifier);
      ASSERT_EQ(SelectedRows(e).size(), 9u);
    }
    if (k.clickToday) {
      QTest::mouseClick(e->cmdToday, Qt::LeftButton);
    } else {
      KeyToFocus(Qt::Key_T, Qt::AltModifier);
    }
    KeyToFocus(Qt::Key_Tab);
    KeyToFocus(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), e->cmbWherePM);
    KeyToFocus(Qt::Key_H);
    Settle();
    EXPECT_EQ(SelectedRows(e), std::vector<int>{9});
    EXPECT_EQ(e->Days().Selected(), std::vector<int>{9});
    for (int d = 0; d < 80; ++d) {
      // Day 7 is at home in the afternoon, unless the fill (PM as AM) covered it.
      const int pm = d == 9 ? kHome : d == 7 && !k.fill ? kHome : 0;
      ASSERT_EQ(e->Days().DayEntries()[static_cast<size_t>(d)][kPM], pm) << "day " << d;
    }
    QTest::mouseClick(e->cmdCancel, Qt::LeftButton);
    Settle();
    ASSERT_FALSE(IsLoaded(FormId::frmEdit2));
  }
}

}  // namespace
}  // namespace tavrin
