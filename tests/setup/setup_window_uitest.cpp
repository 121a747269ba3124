// The Setup window driven through its widgets: the layout by role, Cancel,
// the start-date picker, and a whole visit from the main menu to a fresh login.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <memory>

#include "access/frmEditOwnPwd.h"
#include "access/frmLogin.h"
#include "access/password_hash.h"
#include "base/calendar.h"
#include "folder/save_all.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/qt_forms.h"
#include "setup/frmSetup.h"
#include "shell/frmMain.h"
#include "shell/startup.h"
#include "support/data_files.h"
#include "support/date_typing.h"
#include "support/qt_ui_env.h"

namespace tavrin {
namespace {

const int32_t kMonday = static_cast<int32_t>(DaysFromCivil(2024, 12, 16));
const char* const kExportQuestion = "Export current user data to PRN(Tab delimited) file?";

void ClickRow(QListWidget* list, int row) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

QStringList Texts(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text());
  return out;
}

class SetupWindowTest : public test::TavrinUiTest {
 protected:
  void SetUp() override {
    TavrinUiTest::SetUp();
    Office& m = office();
    m.UserNames[0] = kAdminName;
    m.Passwords[0] = HashPassword("admin-pw");
    m.UserCount = 3;
    const char* names[] = {"", "Ann", "Bob", "Cy"};
    for (int u = 1; u <= 3; ++u) {
      m.UserNames[u] = names[u];
      m.Passwords[u] = HashPassword(std::string(names[u]) + "-pw");
    }
    m.LocationCount = 2;
    m.Locations[1] = "Office";
    m.Locations[2] = "Home";
    m.StartDate = kMonday;
    m.TimeTable[1][5] = {1, 2};  // Ann, the second Monday
    m.TimeTable[3][7] = {2, 0};  // Cy
    m.TimeTable[2][9] = {1, 1};  // Bob
    session().IsAdmin = true;
  }

  frmSetup* OpenSetup() {
    ShowForm(FormId::frmSetup);
    auto* f = FindFormAs<frmSetup>(FormId::frmSetup);
    EXPECT_NE(f, nullptr);
    return f;
  }
};

TEST_F(SetupWindowTest, LayoutByRole) {
  struct Case {
    int isAdmin;
    int outer, okTop, frameHeight;
    bool adminControls;
  };
  for (const Case c : {Case{1, 5950, 4815, 4215, true}, Case{0, 4390, 3255, 3015, false}}) {
    SCOPED_TRACE(c.isAdmin ? "administrator" : "user");
    session().IsAdmin = c.isAdmin != 0;
    frmSetup* f = OpenSetup();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Setup Form");
    EXPECT_EQ(f->OuterHeightTwips(), c.outer);
    EXPECT_EQ(f->cmdOk->y(), Form::Tw(c.okTop));
    EXPECT_EQ(f->cmdCancel->y(), Form::Tw(c.okTop));
    EXPECT_EQ(f->fraUsers->height(), Form::Tw(c.frameHeight));
    EXPECT_EQ(f->fraLoc->height(), Form::Tw(c.frameHeight));
    EXPECT_GE(f->height(), f->cmdOk->geometry().bottom());
    for (QWidget* w :
         {static_cast<QWidget*>(f->lstUsers), static_cast<QWidget*>(f->lstWhere), static_cast<QWidget*>(f->cmdAddUsr),
          static_cast<QWidget*>(f->cmdAddLoc), static_cast<QWidget*>(f->cmdOk), static_cast<QWidget*>(f->cmdCancel)})
      EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    for (QWidget* w : {static_cast<QWidget*>(f->cmdEditUser), static_cast<QWidget*>(f->cmdDelUser),
                       static_cast<QWidget*>(f->cmdEditLoc), static_cast<QWidget*>(f->cmdDelLoc),
                       static_cast<QWidget*>(f->dtpStart), static_cast<QWidget*>(f->lblStart)})
      EXPECT_EQ(w->isVisible(), c.adminControls) << w->objectName().toStdString();
    EXPECT_EQ(Texts(f->lstUsers), QStringList({"Ann", "Bob", "Cy"}));
    EXPECT_EQ(Texts(f->lstWhere), QStringList({"Office", "Home"}));
    EXPECT_EQ(f->PickedDate(), kMonday);
    f->cmdCancel_Click();
    Settle();
  }
}

// The administrator's Office frame: a team made and ticked, a location's kind
// and desks, a closure typed in; an ordinary user does not see it.
TEST_F(SetupWindowTest, TheOfficeFrameKeepsTeamsKindsAndClosuresOnOk) {
  frmSetup* f = OpenSetup();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->fraOffice->isVisible());
  dialogs.ExpectPrompt("Enter the name of the new team :", "Field");
  QTest::mouseClick(f->cmdAddTeam, Qt::LeftButton);
  ASSERT_EQ(f->cmbTeam->currentText(), "Field");
  ASSERT_EQ(f->lstMembers->count(), 3);
  f->lstMembers->item(1)->setCheckState(Qt::Checked);  // Bob

  ClickRow(f->lstWhere, 0);  // Office
  EXPECT_FALSE(f->spnDesks->isEnabled());
  f->cmbKind->setCurrentIndex(f->cmbKind->findText("In the office"));
  EXPECT_TRUE(f->spnDesks->isEnabled());
  f->spnDesks->setValue(12);

  dialogs.ExpectPrompt("Enter the date of the closure (dd/mm/yyyy) :", "25/12/2024");
  dialogs.ExpectPrompt("Enter the name of the closure on 25/12/2024 :", "Christmas Day");
  QTest::mouseClick(f->cmdAddClosure, Qt::LeftButton);
  EXPECT_EQ(Texts(f->lstClosed), (QStringList{"25/12/2024  Christmas Day"}));

  QTest::mouseClick(f->cmdOk, Qt::LeftButton);
  Settle();
  dialogs.VerifyDone();
  const OfficeCalendar& c = office().Calendar;
  ASSERT_EQ(c.teams.size(), 1u);
  EXPECT_EQ(c.teams[0].members, (std::vector<std::string>{"Bob"}));
  EXPECT_EQ(c.places, (std::vector<PlaceSetting>{{"Office", PlaceKind::InOffice, 12}}));
  ASSERT_EQ(c.closures.size(), 1u);
  EXPECT_EQ(c.closures[0].name, "Christmas Day");
  EXPECT_TRUE(Exists(PathOf("Office.Dat")));

  session().IsAdmin = false;
  f = OpenSetup();
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->fraOffice->isVisible());
}

TEST_F(SetupWindowTest, EscAfterAnExportKeepsTheFileAndBringsTheUserBack) {
  frmSetup* f = OpenSetup();
  ClickRow(f->lstUsers, 1);
  dialogs.Expect(kExportQuestion, Buttons::YesNoCancel, Answer::Yes);
  QTest::mouseClick(f->cmdDelUser, Qt::LeftButton);
  EXPECT_EQ(Texts(f->lstUsers), QStringList({"Ann", "Cy"}));
  EXPECT_TRUE(f->lstUsers->selectedItems().isEmpty());

  // Nothing selected any more.
  dialogs.Expect("No user selected", Buttons::Ok, Answer::Ok);
  QTest::mouseClick(f->cmdDelUser, Qt::LeftButton);

  QTest::keyClick(f, Qt::Key_Escape);
  Settle();
  EXPECT_FALSE(IsLoaded(FormId::frmSetup));
  EXPECT_TRUE(Exists(PathOf("Bob.Prn")));
  EXPECT_EQ(office().UserCount, 3);
  EXPECT_EQ(office().UserNames[2], "Bob");
  EXPECT_EQ(office().TimeTable[2][9][kAM], 1);
  EXPECT_FALSE(Exists(PathOf("Users.Dat")));

  // The next visit starts again from the model.
  f = OpenSetup();
  EXPECT_EQ(Texts(f->lstUsers), QStringList({"Ann", "Bob", "Cy"}));
}

TEST_F(SetupWindowTest, EnterInAListPressesNoButton) {
  frmSetup* f = OpenSetup();
  ClickRow(f->lstWhere, 0);
  QTest::keyClick(f->lstWhere, Qt::Key_Return);
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->Work().WorkLocationCount, 2);
}

TEST_F(SetupWindowTest, PickerOffersTheNearestMonday) {
  frmSetup* f = OpenSetup();
  const std::string q = "It is recommended StartDate is a Monday. Change to nearest Monday?";
  f->SetPickedDate(DaysFromCivil(2024, 3, 31));  // a Sunday at the end of its month
  dialogs.Expect(q, Buttons::YesNo, Answer::Yes);
  f->dtpStart_CloseUp();
  EXPECT_EQ(f->dtpStart->date(), QDate(2024, 4, 1));

  f->SetPickedDate(DaysFromCivil(2024, 1, 10));
  dialogs.Expect(q, Buttons::YesNo, Answer::No);
  f->dtpStart_CloseUp();
  EXPECT_EQ(f->dtpStart->date(), QDate(2024, 1, 10));

  f->SetPickedDate(kMonday);  // the current start: no question
  f->dtpStart_CloseUp();

  // Picked in the drop-down calendar: the question comes when it closes.
  QTest::mouseClick(f->dtpStart, Qt::LeftButton, {}, QPoint(f->dtpStart->width() - 5, f->dtpStart->height() / 2));
  QCalendarWidget* calendar = f->dtpStart->calendarWidget();
  ASSERT_TRUE(calendar->isVisible());
  calendar->setSelectedDate(QDate(2024, 12, 18));
  dialogs.Expect(q, Buttons::YesNo, Answer::Yes);
  QTest::keyClick(calendar->findChild<QTableView*>(), Qt::Key_Return);
  Settle();
  EXPECT_FALSE(calendar->isVisible());
  EXPECT_EQ(f->dtpStart->date(), QDate(2024, 12, 16));
}

// A start date that the picker cannot show (Start.Dat holds any whole number)
// is not a pick: Ok asks nothing and moves nothing unless a date is picked.
TEST_F(SetupWindowTest, StartDateBeyondThePickerIsKeptByOk) {
  struct Case {
    int isAdmin;
    int64_t start;
  };
  for (const Case c : {Case{0, DaysFromCivil(1700, 1, 1)}, Case{1, DaysFromCivil(1700, 1, 1)},
                       Case{0, DaysFromCivil(12000, 6, 7)}, Case{1, 2147483647}}) {
    SCOPED_TRACE(std::to_string(c.isAdmin) + " " + std::to_string(c.start));
    session().IsAdmin = c.isAdmin != 0;
    office().StartDate = static_cast<int32_t>(c.start);
    frmSetup* f = OpenSetup();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->PickedDate(), office().StartDate);
    f->dtpStart_CloseUp();  // the start date itself: no Monday question
    f->cmdOk_Click();
    Settle();
    dialogs.VerifyDone();
    EXPECT_FALSE(IsLoaded(FormId::frmSetup));
    EXPECT_EQ(office().StartDate, static_cast<int32_t>(c.start));
    EXPECT_EQ(office().TimeTable[1][5][kAM], 1);
    EXPECT_EQ(office().TimeTable[3][7][kAM], 2);
  }
  // A date picked in the window is still taken.
  session().IsAdmin = true;
  frmSetup* f = OpenSetup();
  f->SetPickedDate(kMonday);
  f->dtpStart->setDate(QDate(2024, 12, 23));
  EXPECT_EQ(f->PickedDate(), kMonday + 7);
}

// The start date shows its weekday, yet a date typed into it is taken whole
// when the box is left or Enter is pressed, and then meets the same Monday
// question as a date picked in the calendar; a date the box cannot take is
// refused with its range named, and the pick stays.
TEST_F(SetupWindowTest, TypedStartDateIsTakenWholeOrRefused) {
  frmSetup* f = OpenSetup();
  ASSERT_NE(f, nullptr);
  f->activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([f] { return QApplication::activeWindow() == f; }, 5000));
  DateField* box = f->dtpStart;
  const std::string monday = "It is recommended StartDate is a Monday. Change to nearest Monday?";
  const std::string range = "Please enter a date from 14/09/1752 to 31/12/9999.";
  struct Case {
    const char* typed;
    Qt::Key leave;
    std::string asked;  // what is asked once the date is judged
    Answer answer;
    QDate shown;
  };
  const Case cases[] = {
      {"23/12/2024", Qt::Key_Tab, "", Answer::Ok, QDate(2024, 12, 23)},      // a Monday: nothing asked
      {"08012025", Qt::Key_Return, monday, Answer::Yes, QDate(2025, 1, 6)},  // a Wednesday, to its Monday
      {"01/01/1700", Qt::Key_Tab, range, Answer::Ok, QDate(2025, 1, 6)},     // refused, the pick stays
      {"29/02/1600", Qt::Key_Enter, range, Answer::Ok, QDate(2025, 1, 6)},
      {"29/02/2028", Qt::Key_Tab, monday, Answer::No, QDate(2028, 2, 29)},    // a leap day, kept
      {"31/01/2025", Qt::Key_Tab, monday, Answer::Yes, QDate(2025, 1, 27)},   // a Friday, to its Monday
      {"14/01/2025", Qt::Key_Enter, monday, Answer::No, QDate(2025, 1, 14)},  // a Tuesday, kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    box->setFocus(Qt::TabFocusReason);  // as Tab into the box: its first part is selected
    ASSERT_TRUE(box->hasFocus());
    if (!c.asked.empty()) dialogs.Expect(c.asked, c.asked == range ? Buttons::Ok : Buttons::YesNo, c.answer);
    QTest::keyClicks(box, QString::fromLatin1(c.typed));
    QTest::keyClick(QApplication::focusWidget(), c.leave);
    Settle();
    dialogs.VerifyDone();
    EXPECT_EQ(box->date(), c.shown);
    EXPECT_EQ(f->PickedDate(), DaysFromCivil(c.shown.year(), c.shown.month(), c.shown.day()));
    EXPECT_EQ(box->displayFormat(), "dddd dd/MM/yyyy") << "the weekday is shown again";
    EXPECT_TRUE(f->isVisible()) << "Enter in the box presses no button";
  }
}

// The start date takes a date typed in any way exactly as typed (a Monday:
// nothing is asked), or refuses it with a message and keeps the pick.
TEST_F(SetupWindowTest, TheStartDateTakesTypedDatesExactlyOrRefusesThem) {
  frmSetup* f = OpenSetup();
  ASSERT_NE(f, nullptr);
  f->activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([f] { return QApplication::activeWindow() == f; }, 5000));
  const auto picked = [f](QDate d) {
    EXPECT_EQ(f->PickedDate(), FromQDate(d));
    EXPECT_TRUE(f->isVisible());
  };
  test::TypeEveryWayInto({[f] { return f->dtpStart; }, QDate(2027, 3, 1), QDate(1700, 1, 1), false, {}, picked},
                         dialogs);
}

TEST_F(SetupWindowTest, WholeVisitThenTheNewUserLogsIn) {
  SaveAll(office(), session());  // the data files of the office
  session().CurrentUser = 0;
  ShowForm(FormId::frmMain);
  auto* menu = FindFormAs<frmMain>(FormId::frmMain);
  ASSERT_NE(menu, nullptr);
  QTest::mouseClick(menu->cmdSetup, Qt::LeftButton);
  auto* f = FindFormAs<frmSetup>(FormId::frmSetup);
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->isVisible());

  // Add a user: the window hides, the password window takes the first password.
  dialogs.ExpectPrompt("Enter new user to add :", "Dee");
  QTest::mouseClick(f->cmdAddUsr, Qt::LeftButton);
  EXPECT_FALSE(f->isVisible());
  EXPECT_TRUE(session().NewUserMode);
  EXPECT_EQ(session().TargetUser, 4);
  auto* pwd = FindFormAs<frmEditOwnPwd>(FormId::frmEditOwnPwd);
  ASSERT_NE(pwd, nullptr);
  ASSERT_TRUE(pwd->isVisible());
  EXPECT_TRUE(pwd->lblUser->isVisible());
  EXPECT_EQ(pwd->lblUser->text(), "Password for: Dee");  // whose first password it is
  QTest::keyClicks(pwd->txtNew1, "dee-secret");
  QTest::keyClicks(pwd->txtNew2, "dee-secret");
  QTest::mouseClick(pwd->cmdOk, Qt::LeftButton);
  Settle();
  ASSERT_EQ(FindFormAs<frmSetup>(FormId::frmSetup), f);  // the same visit goes on
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(Texts(f->lstUsers), QStringList({"Ann", "Bob", "Cy", "Dee"}));

  // Rename a location.
  ClickRow(f->lstWhere, 0);
  dialogs.ExpectPrompt("Enter new location description for Office:", "Head Office").defaultAnswer = "Office";
  QTest::mouseClick(f->cmdEditLoc, Qt::LeftButton);
  EXPECT_EQ(Texts(f->lstWhere), QStringList({"Head Office", "Home"}));

  // Delete Bob: Dee takes index 2.
  ClickRow(f->lstUsers, 1);
  dialogs.Expect(kExportQuestion, Buttons::YesNoCancel, Answer::No);
  QTest::mouseClick(f->cmdDelUser, Qt::LeftButton);
  EXPECT_EQ(Texts(f->lstUsers), QStringList({"Ann", "Dee", "Cy"}));

  // One week later, with the lost records written out.
  f->SetPickedDate(kMonday + 7);
  f->dtpStart_CloseUp();  // a Monday: nothing asked
  dialogs.Expect("Output any lost records from changed startdate to '16-12-2024 12-00-00.Prn'?", Buttons::YesNoCancel,
                 Answer::Yes);
  QTest::mouseClick(f->cmdOk, Qt::LeftButton);
  Settle();
  EXPECT_FALSE(IsLoaded(FormId::frmSetup));
  EXPECT_TRUE(menu->isVisible());
  dialogs.VerifyDone();

  const Office& m = office();
  EXPECT_EQ(m.StartDate, kMonday + 7);
  EXPECT_EQ(m.UserCount, 3);
  EXPECT_EQ(m.UserNames[2], "Dee");
  EXPECT_EQ(m.Locations[1], "Head Office");
  EXPECT_EQ(m.TimeTable[1][0][kAM], 1);  // Ann's record kept its date
  EXPECT_EQ(m.TimeTable[3][2][kAM], 2);
  EXPECT_EQ(m.TimeTable[2][4][kAM], 0);  // Bob's rows went with Bob
  EXPECT_EQ(m.Passwords[4], "");
  {
    std::string stored = m.Passwords[1];
    EXPECT_TRUE(PasswordMatches("Ann-pw", stored));
    stored = m.Passwords[3];
    EXPECT_TRUE(PasswordMatches("Cy-pw", stored));
    for (int u = 0; u < kSlots; ++u) {
      std::string s = m.Passwords[u];
      EXPECT_FALSE(!s.empty() && PasswordMatches("Bob-pw", s)) << "Bob's password at " << u;
    }
  }
  EXPECT_TRUE(Exists(PathOf("16-12-2024 12-00-00.Prn")));
  test::ExpectDataFilesHoldOffice(office(), session());

  // A fresh start: the new user logs in with the password typed in the visit.
  UnloadAllForms();
  Settle();
  ResetOffice();
  ShowForm(FormId::frmLogin);
  auto* login = FindFormAs<frmLogin>(FormId::frmLogin);
  ASSERT_NE(login, nullptr);
  const int entry = login->cmbUsers->findText("Dee");
  ASSERT_GE(entry, 0);
  EXPECT_EQ(login->cmbUsers->findText("Bob"), -1);
  login->cmbUsers->setCurrentIndex(entry);
  QTest::keyClicks(login->txtPassword, "dee-secret");
  QTest::mouseClick(login->cmdOK, Qt::LeftButton);
  Settle();
  ASSERT_NE(FindForm(FormId::frmMain), nullptr);
  EXPECT_TRUE(FindForm(FormId::frmMain)->isVisible());
  EXPECT_EQ(session().CurrentUser, 2);
  EXPECT_FALSE(session().IsAdmin);
  EXPECT_EQ(office().StartDate, kMonday + 7);
  EXPECT_EQ(office().Locations[1], "Head Office");
}

}  // namespace
}  // namespace tavrin
