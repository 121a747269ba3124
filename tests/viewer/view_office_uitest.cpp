// The viewer on an office with closures and teams: a closed day is a marked
// column of the grid and its CSV while the report keeps its bytes; the team
// choice and the name filter narrow the user list.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include "base/calendar.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/qt_forms.h"
#include "support/qt_ui_env.h"
#include "support/small_office.h"
#include "support/window_driving.h"
#include "viewer/frmBoard.h"
#include "viewer/frmView.h"
#include "viewer/grid_csv.h"
#include "viewer/grid_look.h"
#include "viewer/report.h"

namespace tavrin {
namespace {

int64_t D(int y, int m, int d) { return DaysFromCivil(y, m, d); }

class ViewOfficeTest : public test::TavrinUiTest {
 protected:
  void SetUp() override {
    TavrinUiTest::SetUp();
    Office& m = office();
    test::SmallOffice(m);  // Carol, alice, Bob; from Monday 2 December 2024
    m.UserNames[0] = kAdminName;
    m.TimeTable[2][17] = {1, 2};  // alice, Wednesday 25 December 2024
    m.TimeTable[2][16] = {1, 0};  // alice, Tuesday 24 December
    session().CurrentUser = 3;
    clock.now = {static_cast<int32_t>(D(2024, 12, 23)), 9 * 3600};  // a Monday
    ASSERT_TRUE(SetClosure(m.Calendar, D(2024, 12, 25), "Christmas Day"));
    m.Calendar.teams.push_back({"Field", {"Bob", "Carol"}});
  }
  frmView* Open() {
    ShowForm(FormId::frmView);
    return FindFormAs<frmView>(FormId::frmView);
  }
  static QString Cell(frmView* v, int r, int c) { return test::CellText(v->grdTimTab, r, c); }
  static QStringList Shown(frmView* v) {
    QStringList names;
    for (int p = 0; p < v->lstUsers->count(); ++p)
      if (!v->lstUsers->item(p)->isHidden()) names << v->lstUsers->item(p)->text();
    return names;
  }
};

TEST_F(ViewOfficeTest, AClosedDayIsAMarkedColumnAndTheReportKeepsItsBytes) {
  frmView* v = Open();
  ASSERT_NE(v, nullptr);
  const ViewGrid& g = v->Grid();
  const int c = g.ColumnOfDate(D(2024, 12, 25));
  ASSERT_GE(c, 1);
  const int alice = 2 + 0;  // alice first in name order
  ASSERT_EQ(Cell(v, alice, 0), "alice");
  EXPECT_EQ(Cell(v, alice, c), "Closed: Christmas Day");
  EXPECT_EQ(Cell(v, alice + 1, c), "") << "named once";
  EXPECT_EQ(Cell(v, 0, c), "25/12/2024");
  EXPECT_EQ(Cell(v, alice, c - 1), "AM : Office  ");
  EXPECT_EQ(LookOfCell(g, LocationColours(office().Locations, office().LocationCount), -1, alice, c).background,
            kClosedCell);

  // The CSV says it in both halves; the report writes the values, as before.
  const std::string csv = MakeGridCsv(g);
  EXPECT_NE(csv.find("alice,,,Office,Office,Closed: Christmas Day,Closed: Christmas Day,"), std::string::npos) << csv;
  EXPECT_EQ(g.Text(alice, c), "AM : Office  PM : Home");
  const std::string report = MakeReportContents(g);
  EXPECT_NE(report.find("AM : Office  PM : Home"), std::string::npos);
  EXPECT_EQ(report.find("Closed"), std::string::npos);
}

// A closed day is named once, in one cell over every user, and its column is
// as wide as any other day's; so it stays as users are clicked out.
TEST_F(ViewOfficeTest, AClosedDayIsNamedOnceInAColumnAsWideAsADay) {
  frmView* v = Open();
  ASSERT_NE(v, nullptr);
  const ViewGrid& g = v->Grid();
  const int c = g.ColumnOfDate(D(2024, 12, 25));
  ASSERT_GE(c, 2);
  const int open = c - 1;  // Tuesday 24th, with values
  for (const int users : {3, 2}) {
    SCOPED_TRACE(users);
    ASSERT_EQ(g.Rows(), 2 + users);
    EXPECT_EQ(Cell(v, 2, c), "Closed: Christmas Day");
    for (int r = 3; r < g.Rows(); ++r) EXPECT_EQ(Cell(v, r, c), "") << r;
    EXPECT_EQ(v->grdTimTab->rowSpan(2, c), users);
    EXPECT_LE(g.ColumnWidth(c), g.ColumnWidth(open));
    EXPECT_EQ(v->grdTimTab->columnWidth(c), Form::Tw(g.ColumnWidth(c)));
    EXPECT_EQ(v->grdTimTab->model()->data(v->grdTimTab->model()->index(3, c), Qt::ToolTipRole).toString(),
              "Closed: Christmas Day");
    // Bob out, with a click in the list.
    const QRect bob = v->lstUsers->visualItemRect(v->lstUsers->item(1));
    QTest::mouseClick(v->lstUsers->viewport(), Qt::LeftButton, {}, bob.center());
  }
}

TEST_F(ViewOfficeTest, TheTeamChoiceAndTheNameFilterNarrowTheList) {
  frmView* v = Open();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->cmbTeam->count(), 2);
  EXPECT_EQ(v->cmbTeam->itemText(0), "(Everyone)");
  EXPECT_EQ(Shown(v), (QStringList{"alice", "Bob", "Carol"}));

  v->cmbTeam->setCurrentIndex(1);
  v->cmbTeam_Click();
  EXPECT_EQ(Shown(v), (QStringList{"Bob", "Carol"}));
  EXPECT_EQ(v->Grid().Rows(), 4);  // the team, selected and shown

  QTest::keyClicks(v->txtFind, "CAR");
  EXPECT_EQ(Shown(v), (QStringList{"Carol"}));
  EXPECT_EQ(v->Grid().Rows(), 4);  // the filter leaves the selection alone

  v->txtFind->clear();
  v->cmbTeam->setCurrentIndex(0);
  v->cmbTeam_Click();
  QTest::keyClicks(v->txtFind, "b");
  EXPECT_EQ(Shown(v), (QStringList{"Bob"}));
  v->cmdSelNon_Click();  // only the users shown
  EXPECT_EQ(v->Grid().Rows(), 3);
  EXPECT_TRUE(v->lstUsers->item(2)->isSelected());  // Carol, hidden, stays selected
}

// The board leads with the closure and the headcounts, and its team choice
// narrows the people and their counts.
TEST_F(ViewOfficeTest, TheBoardCountsByKindOfPlaceForEveryoneOrATeam) {
  SetPlace(office().Calendar, "Office", PlaceKind::InOffice, 20);
  office().TimeTable[3][16] = {3, 0};  // Bob at the site on 24 December
  ShowForm(FormId::frmBoard);
  auto* b = FindFormAs<frmBoard>(FormId::frmBoard);
  ASSERT_NE(b, nullptr);
  b->ShowDay(D(2024, 12, 24));
  EXPECT_EQ(b->lblClosed->text(), "");
  EXPECT_EQ(b->lblCounts->text(),
            "AM:  In the office: 1 of 20 desks   Working elsewhere: 1   Away: 0   Not recorded: 1\n"
            "PM:  In the office: 1 of 20 desks   Working elsewhere: 1   Away: 0   Not recorded: 1");
  ASSERT_EQ(b->cmbTeam->count(), 2);
  b->cmbTeam->setCurrentIndex(1);
  b->Redraw();
  EXPECT_EQ(b->cmbTeam->currentText(), "Field");
  EXPECT_TRUE(
      b->lblCounts->text().startsWith("AM:  In the office: 0 of 20 desks   Working elsewhere: 1   Away: 0   "
                                      "Not recorded: 1\n"))
      << b->lblCounts->text().toStdString();
  b->ShowDay(D(2024, 12, 25));
  EXPECT_EQ(b->lblClosed->text(), "Closed: Christmas Day");
  EXPECT_EQ(b->cmbTeam->currentText(), "Field");  // the team stays chosen
}

}  // namespace
}  // namespace tavrin
