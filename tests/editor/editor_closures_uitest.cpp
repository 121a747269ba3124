// The editor on an office with closures: a closed day's line names the
// closure and takes no choice, its values stay; Go to (Ctrl+G and the
// button) selects a day by its date.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "base/calendar.h"
#include "desk/desk_save.h"
#include "editor/frmEdit2.h"
#include "folder/save_all.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/qt_forms.h"
#include "platform/qt_platform.h"
#include "platform/seams.h"
#include "support/qt_ui_env.h"
#include "support/window_driving.h"

namespace tavrin {
namespace {

constexpr int32_t kMonday = 9116;  // 16/12/2024; day 7 is Wednesday 25/12/2024

class EditorClosuresTest : public test::TavrinUiTest {
 protected:
  void SetUp() override {
    TavrinUiTest::SetUp();
    Office& m = office();
    m.UserNames[0] = kAdminName;
    m.UserNames[1] = "Bob";
    m.UserCount = 1;
    m.Locations[1] = "Office";
    m.Locations[2] = "Home";
    m.LocationCount = 2;
    m.StartDate = kMonday;
    m.TimeTable[1][7] = {1, 2};
    session().CurrentUser = 1;
    session().TargetUser = 1;
    ASSERT_TRUE(SetClosure(m.Calendar, DaysFromCivil(2024, 12, 25), "Christmas Day"));
    SaveAll(office(), session());
    NoteDeskRead(desk(), office());  // as a login does
  }
  frmEdit2* Open() {
    ShowForm(FormId::frmEdit2);
    Settle();
    auto* e = FindFormAs<frmEdit2>(FormId::frmEdit2);
    if (e) EXPECT_TRUE(test::Activate(e));
    return e;
  }
};

TEST_F(EditorClosuresTest, AClosedDayNamesItsClosureTakesNoChoiceAndKeepsItsValues) {
  frmEdit2* e = Open();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->List1->item(7)->text(), "Wed\t 25/12/2024 : Closed: Christmas Day");
  EXPECT_EQ(e->List1->item(6)->text(), "Tue\t 24/12/2024");

  test::ClickRow(e->List1, 7);
  EXPECT_FALSE(e->cmbWhereAM->isEnabled());
  EXPECT_FALSE(e->cmbWherePM->isEnabled());

  // Moving on to an open day brings the choice back; nothing was stored.
  QTest::keyClick(e->List1, Qt::Key_Down);
  EXPECT_TRUE(e->cmbWhereAM->isEnabled());
  QTest::mouseClick(e->cmdOk, Qt::LeftButton);
  Settle();
  EXPECT_EQ(office().TimeTable[1][7], (std::array<int16_t, 2>{1, 2}));
}

TEST_F(EditorClosuresTest, GoToSelectsTheLineOfADate) {
  frmEdit2* e = Open();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->cmdGoTo->text(), QString::fromUtf8("&Go to\u2026"));
  // A Saturday goes to the Monday after it.
  dialogs.ExpectPrompt("Go to the date (dd/mm/yyyy) :", "28/12/2024").defaultAnswer = "16/12/2024";
  QTest::keyClick(e, Qt::Key_G, Qt::ControlModifier);
  Settle();
  EXPECT_EQ(e->LastDay(), 10);
  EXPECT_EQ(e->List1->currentRow(), 10);

  dialogs.ExpectPrompt("Go to the date (dd/mm/yyyy) :", "1/1/2030");
  dialogs.Expect("01/01/2030 is outside the 1000 working days (16/12/2024 to 13/10/2028).", Buttons::Ok, Answer::Ok);
  QTest::mouseClick(e->cmdGoTo, Qt::LeftButton);
  Settle();
  EXPECT_EQ(e->LastDay(), 10);

  dialogs.ExpectPrompt("Go to the date (dd/mm/yyyy) :", "25/12/2024");
  QTest::mouseClick(e->cmdGoTo, Qt::LeftButton);
  Settle();
  EXPECT_EQ(e->LastDay(), 7);
  EXPECT_FALSE(e->cmbWhereAM->isEnabled());
  dialogs.VerifyDone();
}

// Go to's prompt driven with real keys: the date typed is the date gone to;
// a text that is no date, an impossible date or one outside the 1000 days is
// refused with a message and the selection stays.
TEST_F(EditorClosuresTest, GoToTakesTheDateTypedOrRefusesIt) {
  frmEdit2* e = Open();
  ASSERT_NE(e, nullptr);
  InstallDialogs(&QtMessageBoxes());
  const struct {
    const char* what;
    Qt::Key start;  // Ctrl+A, Home or End then Backspaces
    const char* typed;
    int line;  // the line selected after, -1: the line before
  } cases[] = {
      {"Ctrl+A, a date", Qt::Key_A, "30/12/2024", 10},
      {"Ctrl+A, 31/02", Qt::Key_A, "31/02/2025", -1},
      {"Ctrl+A, 29/02 of a common year", Qt::Key_A, "29/02/2025", -1},
      {"Ctrl+A, a date outside the 1000 days", Qt::Key_A, "01/01/2030", -1},
      {"Home, a date before the one shown", Qt::Key_Home, "23/12/2024", -1},
      {"End, Backspace over it all, a date", Qt::Key_Backspace, "18/12/2024", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = e->LastDay();
    QStringList messages;
    bool typed = false;
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* prompt = qobject_cast<QInputDialog*>(modal); prompt && !typed) {
        typed = true;
        auto* box = prompt->findChild<QLineEdit*>();
        if (c.start == Qt::Key_A) {
          QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        } else if (c.start == Qt::Key_Home) {
          QTest::keyClick(box, Qt::Key_Home);
        } else {
          QTest::keyClick(box, Qt::Key_End);
          for (int i = 0; i < 12; ++i) QTest::keyClick(box, Qt::Key_Backspace);
        }
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        QTest::keyClick(box, Qt::Key_Return);
      } else if (auto* message = qobject_cast<QMessageBox*>(modal)) {
        messages << message->text();
        QTest::keyClick(message, Qt::Key_Return);
      }
    });
    driver.start();
    QTest::mouseClick(e->cmdGoTo, Qt::LeftButton);
    driver.stop();
    Settle();
    EXPECT_TRUE(typed);
    EXPECT_EQ(e->LastDay(), c.line < 0 ? before : c.line);
    EXPECT_EQ(messages.size(), c.line < 0 ? 1 : 0) << messages.join(QStringLiteral(" | ")).toStdString();
  }
  InstallDialogs(&dialogs);
}

}  // namespace
}  // namespace tavrin
