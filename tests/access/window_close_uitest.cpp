#include <gtest/gtest.h>

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "folder/save_all.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/qt_forms.h"
#include "platform/seams.h"
#include "support/lock_holder.h"
#include "support/qt_ui_env.h"

namespace tavrin {
namespace {

// The windows without a control box (the login window, the main menu, the
// password windows, the chooser, the editor, the viewer, Who's Where and
// Setup) ask for no close button. A close request that comes all the same
// (Alt+F4, a window manager that draws the button anyway, close()) is the
// window's own way out: Cancel or Close, Exit on the main menu (as on Login,
// where Esc is Exit too), Done in the password editor. The progress window
// has none and stays. Esc does nothing in a window without a cancel button.
// The lock window alone has a close button, which ends the program.
class WindowCloseTest : public test::TavrinUiTest {
 protected:
  void SetUp() override {
    TavrinUiTest::SetUp();
    Office& m = office();
    m.UserCount = 1;
    m.UserNames[1] = "Ann";
    m.LocationCount = 1;
    m.Locations[1] = "Office";
    m.StartDate = 9114;
    m.Passwords[0] = "Rubek";
    m.Passwords[1] = "pw";
    SaveAll(office(), session());
    session().CurrentUser = 0;
    session().IsAdmin = true;
  }
  static void AskToClose(QWidget* w) {
    QCloseEvent e;
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(w, &e);  // as the window system delivers it (sendEvent would clear the flag)
  }
};

TEST_F(WindowCloseTest, ACloseRequestPressesTheWindowsOwnWayOut) {
  const struct {
    const char* name;
    FormId id;
    const char* button;  // pressed by a close request; nullptr: none
    bool escPressesCancel;
  } cases[] = {
      {"login", FormId::frmLogin, "cmdCancel", true},
      {"main menu", FormId::frmMain, "cmdExit", false},
      {"password window", FormId::frmEditOwnPwd, "cmdCancel", true},
      {"password editor", FormId::frmEditAllPwd, "cmdOK", false},
      {"chooser", FormId::frmEdit, "cmdCancel", true},
      {"editor", FormId::frmEdit2, "cmdCancel", true},
      {"viewer", FormId::frmView, "cmdClose", true},
      {"board", FormId::frmBoard, "cmdClose", true},
      {"setup", FormId::frmSetup, "cmdCancel", true},
      {"progress", FormId::frmLoadSave, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShowForm(c.id);
    Form* w = FindForm(c.id);
    ASSERT_TRUE(w && w->isVisible());
    // A title bar and nothing else.
    const Qt::WindowFlags buttons = Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint |
                                    Qt::WindowContextHelpButtonHint;
    EXPECT_TRUE(w->windowFlags() & Qt::CustomizeWindowHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowTitleHint);
    EXPECT_FALSE(w->windowFlags() & buttons);
    // The button's own work is left out here (Exit would end the program):
    // what counts is that the request presses it, and nothing else.
    QPushButton* way = c.button ? w->findChild<QPushButton*>(QString::fromUtf8(c.button)) : nullptr;
    ASSERT_EQ(way != nullptr, c.button != nullptr);
    std::unique_ptr<QSignalSpy> pressed;
    if (way) {
      QObject::disconnect(way, &QPushButton::clicked, nullptr, nullptr);
      pressed = std::make_unique<QSignalSpy>(way, &QPushButton::clicked);
    }
    AskToClose(w);  // the window manager's close, Alt+F4
    w->close();     // and a close asked for by the program
    if (pressed) {
      EXPECT_EQ(pressed->count(), 2);
    }
    EXPECT_TRUE(IsLoaded(c.id));
    EXPECT_TRUE(w->isVisible());  // closed only by what the button does
    if (!c.escPressesCancel) {
      QTest::keyClick(w, Qt::Key_Escape);
      EXPECT_TRUE(IsLoaded(c.id));
      EXPECT_TRUE(w->isVisible());
      if (pressed) {
        EXPECT_EQ(pressed->count(), 2);
      }
    }
    UnloadForm(c.id);
    Settle();
  }
}

// What the way out does, done by a close request: the editor drops its
// changes and the main menu comes back; the main menu's close is Exit, which
// saves and ends the program.
TEST_F(WindowCloseTest, ClosingTheEditorCancelsAndClosingTheMenuExits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  session().IsAdmin = false;
  session().CurrentUser = 1;
  session().TargetUser = 1;
  ShowForm(FormId::frmMain);
  ShowForm(FormId::frmEdit2);
  HideForm(FormId::frmMain);
  Form* editor = FindForm(FormId::frmEdit2);
  ASSERT_NE(editor, nullptr);
  const std::string times = ReadAll(PathOf("TimeTable.Dat"));
  QComboBox* am = editor->findChild<QComboBox*>(QStringLiteral("cmbWhereAM"));
  ASSERT_NE(am, nullptr);
  am->setFocus();
  QTest::keyClick(am, Qt::Key_Down);  // Office on day 0
  ASSERT_EQ(am->currentIndex(), 1);
  AskToClose(editor);
  Settle();
  EXPECT_FALSE(IsLoaded(FormId::frmEdit2));
  EXPECT_EQ(office().TimeTable[1][0][0], 0);
  EXPECT_EQ(ReadAll(PathOf("TimeTable.Dat")), times);
  Form* menu = FindForm(FormId::frmMain);
  ASSERT_TRUE(menu && menu->isVisible());

  EXPECT_EXIT(
      {
        InstallEnder(nullptr);  // the program's own ending
        AskToClose(menu);
        std::_Exit(3);  // not reached
      },
      testing::ExitedWithCode(0), "");
}

// A desk waiting in the lock window gives up with its close button: the
// program ends at once, and nothing was written or is held.
TEST_F(WindowCloseTest, ClosingTheWaitingLockWindowEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  test::OtherHolder other(PathOf("Lock.Dat"));  // the lock window waits
  ShowForm(FormId::frmLock);
  Form* w = FindForm(FormId::frmLock);
  ASSERT_TRUE(w && w->isVisible());
  ASSERT_FALSE(session().HaveLock);
  EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(w->windowFlags() & Qt::WindowMinMaxButtonsHint);
  const std::vector<std::string> before = FilesInFolder();
  const std::string passwords = ReadAll(PathOf("Pass.Dat"));
  EXPECT_EXIT(
      {
        InstallEnder(nullptr);  // the program's own ending
        AskToClose(w);
        std::_Exit(3);  // not reached
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(FilesInFolder(), before);
  EXPECT_EQ(ReadAll(PathOf("Pass.Dat")), passwords);
  EXPECT_FALSE(Exists(PathOf("Login.Dat")));
  EXPECT_TRUE(other.held());
}

}  // namespace
}  // namespace tavrin
