#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "base/calendar.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/file_dialog.h"
#include "platform/qt_forms.h"
#include "support/date_typing.h"
#include "support/qt_ui_env.h"
#include "support/small_office.h"
#include "support/window_driving.h"
#include "viewer/frmView.h"
#include "viewer/qt_view_measure.h"
#include "viewer/report.h"

namespace tavrin {
namespace {

int64_t D(int y, int m, int d) { return DaysFromCivil(y, m, d); }

class ViewWindowTest : public test::TavrinUiTest {
 protected:
  void SetUp() override {
    TavrinUiTest::SetUp();
    Office& m = office();
    test::SmallOffice(m);  // starting on Monday 2 December 2024
    m.UserNames[0] = kAdminName;
    m.LocationCount = 2;  // Office and Home only
    m.Locations[3].clear();
    m.TimeTable[2][10] = {1, 2};  // alice, Monday 16 December
    session().CurrentUser = 3;
    clock.now = {static_cast<int32_t>(D(2024, 12, 18)), 9 * 3600};  // a Wednesday
  }

  frmView* Open() {
    ShowForm(FormId::frmView);
    return FindFormAs<frmView>(FormId::frmView);
  }

  static QString Cell(frmView* v, int r, int c) { return test::CellText(v->grdTimTab, r, c); }
  static QStringList Names(frmView* v) {
    QStringList names;
    for (int r = 2; r < v->grdTimTab->model()->rowCount(); ++r) names << Cell(v, r, 0);
    return names;
  }
  static void ClickUser(frmView* v, int position) {
    const QRect r = v->lstUsers->visualItemRect(v->lstUsers->item(position));
    QTest::mouseClick(v->lstUsers->viewport(), Qt::LeftButton, {}, r.center());
  }
};

TEST_F(ViewWindowTest, OpensOnEveryoneForOneWeekAndFollowsItsControls) {
  frmView* v = Open();
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(v->isVisible());

  // Everyone listed alphabetically and selected, from the latest Monday for one week.
  ASSERT_EQ(v->lstUsers->count(), 3);
  EXPECT_EQ(v->lstUsers->item(0)->text(), "alice");
  EXPECT_EQ(v->lstUsers->item(2)->text(), "Carol");
  EXPECT_EQ(v->lstUsers->selectedItems().size(), 3);
  EXPECT_EQ(v->dtpFrom->date(), QDate(2024, 12, 16));
  EXPECT_EQ(v->dtpTo->date(), QDate(2024, 12, 22));
  EXPECT_EQ(v->cmbTime->currentText(), "One Week");
  const QAbstractItemModel* grid = v->grdTimTab->model();
  ASSERT_EQ(grid->rowCount(), 5);
  ASSERT_EQ(grid->columnCount(), 6);  // Monday to Friday
  EXPECT_EQ(Names(v), (QStringList{"alice", "Bob", "Carol"}));
  EXPECT_EQ(Cell(v, 0, 1), "16/12/2024");
  EXPECT_EQ(Cell(v, 1, 5), "Fri");
  EXPECT_EQ(Cell(v, 2, 1), "AM : Office  PM : Home");

  // A click takes one user out and puts him back in his place.
  ClickUser(v, 1);
  EXPECT_EQ(Names(v), (QStringList{"alice", "Carol"}));
  ClickUser(v, 1);
  EXPECT_EQ(Names(v), (QStringList{"alice", "Bob", "Carol"}));

  // "Two Weeks" from the keyboard.
  v->cmbTime->setFocus();
  QTest::keyClick(v->cmbTime, Qt::Key_Down);
  EXPECT_EQ(v->cmbTime->currentText(), "Two Weeks");
  EXPECT_EQ(v->dtpTo->date(), QDate(2024, 12, 29));
  EXPECT_EQ(grid->columnCount(), 11);

  QTest::mouseClick(v->cmdSelNon, Qt::LeftButton);
  EXPECT_EQ(grid->rowCount(), 2);
  ClickUser(v, 2);
  QTest::mouseClick(v->cmdSelInv, Qt::LeftButton);
  EXPECT_EQ(Names(v), (QStringList{"alice", "Bob"}));
  QTest::mouseClick(v->cmdSelAll, Qt::LeftButton);
  EXPECT_EQ(grid->rowCount(), 5);

  // Every column at least "Min Wid" plus 120 twips.
  const int least = Form::Tw(static_cast<int>(MinColumnWidth(v->font())) + kColumnMargin);
  for (int c = 0; c < grid->columnCount(); ++c) EXPECT_GE(v->grdTimTab->columnWidth(c), least) << c;

  // The report is the grid on screen.
  dialogs.ExpectPrompt(std::string(kReportPrompt), "view");
  dialogs.Expect("Done!", Buttons::Ok, Answer::Ok);
  QTest::mouseClick(v->cmdPrint, Qt::LeftButton);
  EXPECT_EQ(ReadAll(PathOf("view.Prn")), MakeReportContents(v->Grid()));

  QTest::mouseClick(v->cmdClose, Qt::LeftButton);
  Settle();
  EXPECT_FALSE(IsLoaded(FormId::frmView));
  ASSERT_NE(FindForm(FormId::frmMain), nullptr);
  EXPECT_TRUE(FindForm(FormId::frmMain)->isVisible());
  EXPECT_EQ(session().CurrentUser, 3);
}

TEST_F(ViewWindowTest, ADateTakesEffectWhenItsCalendarClosesUp) {
  frmView* v = Open();
  ASSERT_NE(v, nullptr);
  v->dtpFrom->setDate(QDate(2024, 12, 10));
  EXPECT_EQ(Cell(v, 0, 1), "16/12/2024");  // not yet
  QWidget* calendar = v->dtpFrom->calendarWidget()->window();
  calendar->show();
  calendar->hide();
  EXPECT_EQ(Cell(v, 0, 1), "10/12/2024");
  EXPECT_EQ(v->grdTimTab->model()->columnCount(), 10);  // the working days of 10 to 22 December

  // Dates outside the range cannot be picked.
  v->dtpTo->setDate(QDate(2020, 1, 1));
  EXPECT_EQ(v->dtpTo->date(), QDate(2024, 12, 2));

  // Esc closes the viewer.
  QTest::keyClick(v, Qt::Key_Escape);
  Settle();
  EXPECT_FALSE(IsLoaded(FormId::frmView));
}

TEST_F(ViewWindowTest, ShrinkingBelowTheMinimumSnapsBack) {
  frmView* v = Open();
  ASSERT_NE(v, nullptr);
  v->resize(40, 40);
  Settle();
  const int extraW = v->frameGeometry().width() - v->width();
  const int extraH = v->frameGeometry().height() - v->height();
  const int minWidth = static_cast<int>((3000.0 + v->Grid().ColumnWidth(1)) * 1.5 + 0.5);
  // The lowest of the controls is the legend at its least height (8580 + 975),
  // below the team choice and the name filter.
  EXPECT_EQ(v->height() + extraH, Form::Tw(10035));
  EXPECT_EQ(v->width() + extraW, Form::Tw(minWidth));
}

// The viewer has no default button: Enter in the list, a date picker or the
// drop-down presses nothing, while a button that has the focus still takes it.
TEST_F(ViewWindowTest, EnterPressesOnlyAFocusedButton) {
  frmView* v = Open();
  ASSERT_NE(v, nullptr);
  const QAbstractItemModel* grid = v->grdTimTab->model();
  for (QWidget* w : std::initializer_list<QWidget*>{v->lstUsers, v->dtpFrom, v->dtpTo, v->cmbTime, v->grdTimTab}) {
    QTest::mouseClick(v->cmdSelNon, Qt::LeftButton);
    ASSERT_EQ(grid->rowCount(), 2);
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Return);
    EXPECT_EQ(grid->rowCount(), 2) << "Enter in " << w->metaObject()->className();
    EXPECT_TRUE(IsLoaded(FormId::frmView));
  }
  v->cmdSelInv->setFocus();
  QTest::keyClick(v->cmdSelInv, Qt::Key_Return);
  EXPECT_EQ(grid->rowCount(), 5);
}

}  // namespace
}  // namespace tavrin

namespace tavrin {
namespace {

class SuggestedNames final : public FileChooser {
 public:
  std::vector<std::string> suggested;
  std::string SaveFileName(std::string_view, std::string_view s, std::string_view, std::string_view) override {
    suggested.emplace_back(s);
    return {};  // cancelled
  }
};

using test::Activate;
using test::TypeDate;

QString LastHeading(frmView* v) { return test::CellText(v->grdTimTab, 0, v->grdTimTab->model()->columnCount() - 1); }

// Dates typed whole into From and To are taken whole; the grid, the report
// and the CSV end at To; a date outside the range is refused and the box
// keeps its date.
TEST_F(ViewWindowTest, TypedDatesAreTakenWholeAndTheGridEndsAtTo) {
  SuggestedNames chooser;
  InstallFileChooser(&chooser);
  frmView* v = Open();
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(Activate(v));

  TypeDate(v->dtpFrom, "17/12/2024");
  QTest::keyClick(v->dtpFrom, Qt::Key_Tab);
  TypeDate(v->dtpTo, "24122024");
  QTest::keyClick(v->dtpTo, Qt::Key_Return);
  EXPECT_EQ(v->dtpFrom->date(), QDate(2024, 12, 17));
  EXPECT_EQ(v->dtpTo->date(), QDate(2024, 12, 24));
  EXPECT_EQ(Cell(v, 0, 1), "17/12/2024");
  EXPECT_EQ(LastHeading(v), "24/12/2024") << "the grid ends at To, not two days past it";
  EXPECT_EQ(v->grdTimTab->model()->columnCount(), 1 + 6);

  // "Four Weeks" from a Monday ends on the Friday of the fourth week.
  TypeDate(v->dtpFrom, "16/12/2024");
  QTest::keyClick(v->dtpFrom, Qt::Key_Tab);
  v->cmbTime->setFocus();
  QTest::keyClick(v->cmbTime, Qt::Key_Down);
  QTest::keyClick(v->cmbTime, Qt::Key_Down);
  QTest::keyClick(v->cmbTime, Qt::Key_Down);
  ASSERT_EQ(v->cmbTime->currentText(), "Four Weeks");
  EXPECT_EQ(v->dtpTo->date(), QDate(2025, 1, 12));
  EXPECT_EQ(LastHeading(v), "10/01/2025");
  EXPECT_EQ(v->grdTimTab->model()->columnCount(), 1 + 20);

  // The report and the CSV hold the same columns; the CSV is named after the boxes.
  dialogs.ExpectPrompt(std::string(kReportPrompt), "four");
  dialogs.Expect("Done!", Buttons::Ok, Answer::Ok);
  QTest::mouseClick(v->cmdPrint, Qt::LeftButton);
  const std::string report = ReadAll(PathOf("four.Prn"));
  EXPECT_EQ(report, MakeReportContents(v->Grid()));
  EXPECT_NE(report.find("\t10/01/2025\t\r\n"), std::string::npos);
  EXPECT_EQ(report.find("13/01/2025"), std::string::npos);
  QTest::mouseClick(v->cmdSaveCsv, Qt::LeftButton);
  ASSERT_EQ(chooser.suggested.size(), 1u);
  EXPECT_NE(chooser.suggested[0].find("Timetable 16-12-2024 to 12-01-2025.csv"), std::string::npos)
      << chooser.suggested[0];

  // Outside the range (2 December 2024 on): refused when left, the box keeps
  // its date, the grid stays.
  const std::string range = "Please enter a date from 02/12/2024 to " +
                            v->dtpTo->maximumDate().toString(QStringLiteral("dd/MM/yyyy")).toStdString() + ".";
  dialogs.Expect(range, Buttons::Ok, Answer::Ok);
  TypeDate(v->dtpFrom, "29/11/2024");
  QTest::keyClick(v->dtpFrom, Qt::Key_Tab);
  dialogs.VerifyDone();
  EXPECT_EQ(v->dtpFrom->date(), QDate(2024, 12, 16));
  dialogs.Expect(range, Buttons::Ok, Answer::Ok);
  TypeDate(v->dtpTo, "01/01/2040");
  QTest::keyClick(v->dtpTo, Qt::Key_Enter);
  dialogs.VerifyDone();
  EXPECT_EQ(v->dtpTo->date(), QDate(2025, 1, 12));
  EXPECT_EQ(Cell(v, 0, 1), "16/12/2024");
  EXPECT_EQ(LastHeading(v), "10/01/2025");

  // The calendar greys out the days outside the range.
  QTest::mouseClick(v->dtpFrom, Qt::LeftButton, {}, QPoint(v->dtpFrom->width() - 5, v->dtpFrom->height() / 2));
  QCalendarWidget* calendar = v->dtpFrom->calendarWidget();
  ASSERT_TRUE(calendar->isVisible());
  EXPECT_EQ(calendar->minimumDate(), QDate(2024, 12, 2));
  EXPECT_EQ(calendar->maximumDate(), v->dtpFrom->maximumDate());
  QTest::keyClick(calendar->findChild<QTableView*>(), Qt::Key_Escape);
  Settle();
  InstallFileChooser(nullptr);
}

// From and To take a date typed in any way exactly as typed, or refuse it
// with a message and keep theirs; the grid follows the date kept.
TEST_F(ViewWindowTest, FromAndToTakeTypedDatesExactlyOrRefuseThem) {
  frmView* v = Open();
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(Activate(v));
  const auto gridFrom = [v](QDate d) {
    const QString first = d.toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Cell(v, 0, 1) == first; }, 5000)) << Cell(v, 0, 1).toStdString();
  };
  const auto gridTo = [v](QDate d) {
    while (d.dayOfWeek() > 5) d = d.addDays(-1);  // the grid's last working day
    const QString last = d.toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return LastHeading(v) == last; }, 5000)) << LastHeading(v).toStdString();
  };
  {
    SCOPED_TRACE("From");
    test::TypeEveryWayInto({[v] { return v->dtpFrom; }, QDate(2024, 12, 17), QDate(2024, 12, 1), false, {}, gridFrom},
                           dialogs);
  }
  {
    SCOPED_TRACE("To");
    test::TypeEveryWayInto({[v] { return v->dtpTo; }, QDate(2024, 12, 19), QDate(2027, 8, 30), false, {}, gridTo},
                           dialogs);
  }
}

// A long name shows whole in the list: the column of controls grows and the
// grid moves right, beside it; a click on the name takes that user out.
TEST_F(ViewWindowTest, ALongNameShowsWholeInTheList) {
  office().UserNames[2] = "Bartholomew Fitzgerald-Montgomery of Ballymacarbry";
  frmView* v = Open();
  ASSERT_NE(v, nullptr);
  QListWidget* list = v->lstUsers;
  int row = -1;
  for (int r = 0; r < list->count(); ++r)
    if (list->item(r)->text().startsWith(QStringLiteral("Bartholomew"))) row = r;
  ASSERT_GE(row, 0);
  EXPECT_LE(list->fontMetrics().horizontalAdvance(list->item(row)->text()) + 6, list->viewport()->width());
  EXPECT_GT(v->grdTimTab->x(), list->geometry().right()) << "the grid beside the list, not over it";
  EXPECT_EQ(v->cmdClose->geometry().right(), list->geometry().right()) << "the column grows as one";
  EXPECT_EQ(v->dtpTo->geometry().right(), list->geometry().right());
  EXPECT_LE(std::abs(v->dtpFrom->width() - v->dtpTo->width()), 2) << "From and To share the column";
  EXPECT_LT(v->dtpFrom->geometry().right(), v->dtpTo->geometry().left() + 2);
  ASSERT_EQ(Names(v).size(), 3);
  ClickUser(v, row);
  EXPECT_EQ(Names(v).size(), 2);
  EXPECT_FALSE(Names(v).contains(list->item(row)->text()));
}

// With no Monday between the start date and today, the viewer opens on the
// start date, so today is in view.
TEST_F(ViewWindowTest, OpensOnTheStartDateWhenNoMondayLiesBeforeToday) {
  office().StartDate = static_cast<int32_t>(D(2024, 12, 18));  // a Wednesday
  clock.now.day = static_cast<int32_t>(D(2024, 12, 20));       // the Friday after it
  frmView* v = Open();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->dtpFrom->date(), QDate(2024, 12, 18));
  EXPECT_EQ(v->dtpTo->date(), QDate(2024, 12, 24));
  EXPECT_EQ(v->TodayColumn(), 3);
  EXPECT_EQ(Cell(v, 0, 3), "20/12/2024");
}

}  // namespace
}  // namespace tavrin
