#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/qt_forms.h"
#include "platform/seams.h"
#include "store/save_all.h"
#include "store/office.h"
#include "store/session.h"
#include "support/lock_holder.h"
#include "support/qt_ui_env.h"

namespace tavrin {
namespace {

// The windows without a control box (the login window, the main menu, the
// password windows, the chooser, the editor, the viewer and Setup) ask for no
// close button: a close asked for by the window manager (the title bar's menu,
// Alt+F4) leaves them open, and Esc does nothing in a window without a cancel
// button. The lock window alone has a close button, which ends the program.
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

TEST_F(WindowCloseTest, WindowManagersCloseIsIgnoredAndEscWithoutCancelDoesNothing) {
  const struct {
    const char* name;
    FormId id;
    bool escPressesCancel;
  } cases[] = {
      {"login", FormId::frmLogin, true},
      {"main menu", FormId::frmMain, false},
      {"password window", FormId::frmEditOwnPwd, true},
      {"password editor", FormId::frmEditAllPwd, false},
      {"chooser", FormId::frmEdit, true},
      {"editor", FormId::frmEdit2, true},
      {"viewer", FormId::frmView, true},
      {"setup", FormId::frmSetup, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShowForm(c.id);
    Form* w = FindForm(c.id);
    ASSERT_TRUE(w && w->isVisible());
    // A title bar and nothing else.
    const Qt::WindowFlags buttons = Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint |
                                    Qt::WindowSystemMenuHint | Qt::WindowContextHelpButtonHint;
    EXPECT_TRUE(w->windowFlags() & Qt::CustomizeWindowHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowTitleHint);
    EXPECT_FALSE(w->windowFlags() & buttons);
    AskToClose(w);
    EXPECT_TRUE(IsLoaded(c.id));
    EXPECT_TRUE(w->isVisible());
    if (!c.escPressesCancel) {
      QTest::keyClick(w, Qt::Key_Escape);
      EXPECT_TRUE(IsLoaded(c.id));
      EXPECT_TRUE(w->isVisible());
    }
    UnloadForm(c.id);
    Settle();
  }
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
