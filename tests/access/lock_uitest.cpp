#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <thread>

#include "access/frmLock.h"
#include "filework/list_storage.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/qt_forms.h"
#include "support/lock_holder.h"
#include "support/qt_ui_env.h"

namespace tavrin {
namespace {

using test::OtherHolder;

class LockWindowTest : public test::TavrinUiTest {
 protected:
  void SetUp() override {
    TavrinUiTest::SetUp();
    // The login window that the lock window hands over to reads these.
    office().UserCount = 1;
    office().UserNames[1] = "Ann";
    office().Passwords[0] = "Rubek";
    office().Passwords[1] = "pw";
    SavePasswords(office(), session());
    SaveUsers(office(), session());
    office().UserCount = 0;
  }
  frmLock* Lock() { return FindFormAs<frmLock>(FormId::frmLock); }
};

TEST_F(LockWindowTest, FreeLockHandsOverToTheLoginFromTheEventLoop) {
  ShowForm(FormId::frmLock);
  // Loading took the lock but did not hand over by itself.
  ASSERT_NE(Lock(), nullptr);
  EXPECT_TRUE(session().HaveLock);
  EXPECT_TRUE(Lock()->Timer1->isActive());
  EXPECT_EQ(Lock()->Timer1->interval(), 1);
  EXPECT_FALSE(IsLoaded(FormId::frmLogin));
  ASSERT_TRUE(QTest::qWaitFor([] { return IsLoaded(FormId::frmLogin); }));
  EXPECT_FALSE(IsLoaded(FormId::frmLock));
  EXPECT_TRUE(FindForm(FormId::frmLogin)->isVisible());
}

// A desk saving holds the lock for a moment: start-up waits for it and never
// shows the lock window for it.
TEST_F(LockWindowTest, ALockLetGoWithinTwoSecondsIsTakenAtStartUp) {
  OtherHolder other(PathOf("Lock.Dat"));
  ASSERT_TRUE(other.held());
  std::thread letGo([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.Release();
  });
  ShowForm(FormId::frmLock);
  letGo.join();
  ASSERT_NE(Lock(), nullptr);
  EXPECT_TRUE(session().HaveLock);
  EXPECT_TRUE(Lock()->Timer1->isActive());
  ASSERT_TRUE(QTest::qWaitFor([] { return IsLoaded(FormId::frmLogin); }));
}

TEST_F(LockWindowTest, WaitsWhileAnotherInstanceHoldsTheLock) {
  OtherHolder other(PathOf("Lock.Dat"));
  ASSERT_TRUE(other.held());
  ShowForm(FormId::frmLock);
  frmLock* w = Lock();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(session().HaveLock);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->Timer1->isActive());
  EXPECT_FALSE(w->Timer2->isActive());
  EXPECT_FALSE(w->chkAuto->isChecked());

  // A click says so.
  dialogs.Expect("Lock unsuccessful", Buttons::Ok, Answer::Ok);
  QTest::mouseClick(w->cmdLock, Qt::LeftButton);
  EXPECT_TRUE(dialogs.done());

  // Ticking the toggle starts the minute's retries; a click restarts the wait.
  QTest::mouseClick(w->chkAuto, Qt::LeftButton);
  EXPECT_TRUE(w->chkAuto->isChecked());
  ASSERT_TRUE(w->Timer2->isActive());
  EXPECT_EQ(w->Timer2->interval(), 60000);
  QTest::qWait(1500);
  EXPECT_LT(w->Timer2->remainingTime(), 58600);
  dialogs.Expect("Lock unsuccessful", Buttons::Ok, Answer::Ok);
  QTest::mouseClick(w->cmdLock, Qt::LeftButton);
  EXPECT_TRUE(w->Timer2->isActive());
  EXPECT_GE(w->Timer2->remainingTime(), 59000);  // a full wait again

  // Unticking stops them.
  QTest::mouseClick(w->chkAuto, Qt::LeftButton);
  EXPECT_FALSE(w->chkAuto->isChecked());
  EXPECT_FALSE(w->Timer2->isActive());

  // Automatic tries (made quicker here) fail without a word while the other
  // instance runs, and the first one after it has gone opens the login window.
  w->Timer2->setInterval(20);
  QTest::mouseClick(w->chkAuto, Qt::LeftButton);
  QTest::qWait(100);
  EXPECT_TRUE(IsLoaded(FormId::frmLock));
  EXPECT_FALSE(session().HaveLock);
  other.Release();
  ASSERT_TRUE(QTest::qWaitFor([] { return IsLoaded(FormId::frmLogin); }));
  // The login has read the names under the lock and let go of it again.
  EXPECT_FALSE(session().HaveLock);
  EXPECT_FALSE(test::LockedElsewhere(PathOf("Lock.Dat")));
  EXPECT_FALSE(IsLoaded(FormId::frmLock));
}

// The timers keep running while "Lock unsuccessful" waits for its OK: an
// automatic try that gets the lock meanwhile hands over to the login window,
// and the OK afterwards finds the lock window gone.
// The automatic retry's toggle, as drawn: on, it is another colour outright
// and sunk into its frame (dark above, light below); off again, it looks as
// before. It stays a toggle with its caption.
TEST_F(LockWindowTest, AutomaticRetryToggleLooksPressedInWhenOn) {
  OtherHolder other(PathOf("Lock.Dat"));
  ASSERT_TRUE(other.held());
  ShowForm(FormId::frmLock);
  frmLock* w = Lock();
  ASSERT_NE(w, nullptr);
  auto mean = [](const QImage& img, int top, int rows) {
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = top; y < top + rows; ++y) {
      for (int x = img.width() / 4; x < img.width() * 3 / 4; ++x) {  // clear of the corners
        const QColor c = img.pixelColor(x, y);
        r += c.red();
        g += c.green();
        b += c.blue();
        ++n;
      }
    }
    return QColor(int(r / n), int(g / n), int(b / n));
  };
  auto distance = [](const QColor& a, const QColor& b) {
    return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
  };
  auto face = [&](const QImage& img) { return mean(img, img.height() / 4, img.height() / 2); };

  const QImage off = w->chkAuto->grab().toImage();
  QTest::mouseClick(w->chkAuto, Qt::LeftButton);
  ASSERT_TRUE(w->chkAuto->isChecked());
  const QImage on = w->chkAuto->grab().toImage();
  EXPECT_GT(distance(face(off), face(on)), 150.0) << "on must not be merely a shade darker";
  const int h = on.height();
  EXPECT_LT(mean(on, 0, 2).lightness() + 20, mean(on, h - 2, 2).lightness()) << "sunken: dark above, light below";
  int light = 0;  // the caption, in light letters on the dark face
  for (int y = h / 4; y < h * 3 / 4; ++y)
    for (int x = 0; x < on.width(); ++x) light += on.pixelColor(x, y).lightness() > 220 ? 1 : 0;
  EXPECT_LT(face(on).lightness(), 150);
  EXPECT_GT(light, 100) << "the caption stays readable on the face";

  QTest::keyClick(w->chkAuto, Qt::Key_Space);  // the keyboard lets it out as well
  ASSERT_FALSE(w->chkAuto->isChecked());
  EXPECT_FALSE(w->Timer2->isActive());
  EXPECT_LT(distance(face(off), face(w->chkAuto->grab().toImage())), 30.0);
  EXPECT_TRUE(w->chkAuto->isCheckable());
  EXPECT_EQ(w->lblAutoCaption->text(), "Automatically try to get the Lock file once a minute");
}

TEST_F(LockWindowTest, LockTakenWhileTheFailureMessageIsOpenHandsOverOnce) {
  OtherHolder other(PathOf("Lock.Dat"));
  ShowForm(FormId::frmLock);
  frmLock* w = Lock();
  ASSERT_NE(w, nullptr);
  w->Timer2->setInterval(20);
  QTest::mouseClick(w->chkAuto, Qt::LeftButton);
  ASSERT_TRUE(w->Timer2->isActive());

  dialogs.Expect("Lock unsuccessful", Buttons::Ok, Answer::Ok).during = [&other] {
    other.Release();
    ASSERT_TRUE(QTest::qWaitFor([] { return IsLoaded(FormId::frmLogin) && !IsLoaded(FormId::frmLock); }));
  };
  QTest::mouseClick(w->cmdLock, Qt::LeftButton);
  EXPECT_TRUE(dialogs.done());
  EXPECT_FALSE(session().HaveLock);  // handed over once, and let go after the login's read
  EXPECT_FALSE(IsLoaded(FormId::frmLock));
  ASSERT_TRUE(IsLoaded(FormId::frmLogin));
  EXPECT_TRUE(FindForm(FormId::frmLogin)->isVisible());
}

TEST_F(LockWindowTest, MinimisedOrMaximisedWindowGoesBackToNormal) {
  OtherHolder other(PathOf("Lock.Dat"));
  ShowForm(FormId::frmLock);
  frmLock* w = Lock();
  ASSERT_NE(w, nullptr);
  for (Qt::WindowState state : {Qt::WindowMinimized, Qt::WindowMaximized}) {
    w->setWindowState(state);
    EXPECT_TRUE(QTest::qWaitFor([w] { return w->windowState() == Qt::WindowNoState; })) << state;
    EXPECT_EQ(w->size(), QSize(Form::Tw(4710), Form::Tw(4365)));
  }
}

TEST_F(LockWindowTest, LayoutFollowsItsTable) {
  OtherHolder other(PathOf("Lock.Dat"));
  ShowForm(FormId::frmLock);
  frmLock* w = Lock();
  ASSERT_NE(w, nullptr);
  auto twips = [](int l, int t, int wd, int h) { return QRect(Form::Tw(l), Form::Tw(t), Form::Tw(wd), Form::Tw(h)); };
  EXPECT_EQ(w->windowTitle(), "Lock File Status");
  EXPECT_EQ(w->size(), QSize(314, 291));          // grown for the holder line and "View Only"
  EXPECT_EQ(w->minimumSize(), w->maximumSize());  // fixed border
  EXPECT_EQ(w->cmdLock->geometry(), twips(120, 120, 4455, 2295));
  EXPECT_EQ(w->chkAuto->geometry(), twips(120, 2520, 4455, 735));
  EXPECT_EQ(w->lblHolder->geometry(), twips(120, 3345, 4455, 420));
  EXPECT_EQ(w->cmdView->geometry(), twips(3240, 3855, 1335, 375));
  EXPECT_EQ(w->lblLockCaption->text(),
            "The Lock file is locked to someone else. Click here to try to get the Lock file locked to you.");
  EXPECT_EQ(w->lblAutoCaption->text(), "Automatically try to get the Lock file once a minute");
  EXPECT_EQ(w->cmdLock->font().pointSize(), 18);
  EXPECT_EQ(w->chkAuto->font().pointSize(), 12);
  EXPECT_TRUE(w->chkAuto->isCheckable());
  EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);  // to give up waiting
  EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
}

}  // namespace
}  // namespace tavrin
