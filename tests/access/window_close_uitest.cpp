#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

#include "platform/qt_forms.h"
#include "store/timetable_file.h"
#include "store/model.h"
#include "support/lock_holder.h"
#include "support/qt_ui_env.h"

namespace tavrin {
namespace {

// The lock window, the login window, the main menu and the two password
// windows have no close button: a close asked for by the window manager (the
// title bar's menu, Alt+F4) leaves them open, and Esc does nothing in a window
// without a cancel button.
class WindowCloseTest : public test::TavrinUiTest {
 protected:
  void SetUp() override {
    TavrinUiTest::SetUp();
    Model& m = M();
    m.UserCount = 1;
    m.UserNames[1] = "Ann";
    m.Passwords[0] = "Rubek";
    m.Passwords[1] = "pw";
    SaveAll();
    m.CurrentUser = 0;
    m.IsAdmin = 1;
  }
  static void AskToClose(QWidget* w) {
    QCloseEvent e;
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(w, &e);  // as the window system delivers it (sendEvent would clear the flag)
  }
};

TEST_F(WindowCloseTest, WindowManagersCloseIsIgnoredAndEscWithoutCancelDoesNothing) {
  test::OtherHolder other(PathOf("Lock.Dat"));  // the lock window waits
  const struct {
    const char* name;
    FormId id;
    bool escPressesCancel;
  } cases[] = {
      {"lock", FormId::frmLock, false},
      {"login", FormId::frmLogin, true},
      {"main menu", FormId::frmMain, false},
      {"password window", FormId::frmEditOwnPwd, true},
      {"password editor", FormId::frmEditAllPwd, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShowForm(c.id);
    Form* w = FindForm(c.id);
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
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
  EXPECT_EQ(M().HaveLock, 0);
}

}  // namespace
}  // namespace tavrin
