// The progress window of the timetable load and save.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <cmath>

#include "filework/data_loads.h"
#include "filework/frmLoadSave.h"
#include "folder/timetable_file.h"
#include "platform/qt_forms.h"
#include "platform/seams.h"
#include "support/qt_ui_env.h"

namespace tavrin {
namespace {

class LoadSaveWindowTest : public test::TavrinUiTest {
 protected:
  // Looks the progress window up among the loaded forms; it is null when the window is not loaded,
  // which the tests check before using it.
  static frmLoadSave* Window() { return FindFormAs<frmLoadSave>(FormId::frmLoadSave); }
};

TEST_F(LoadSaveWindowTest, RedBarWithABlueBarThatWidens) {
  TheProgress().Open("Saving...");
  frmLoadSave* f = Window();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Saving...");
  EXPECT_EQ(f->windowModality(), Qt::ApplicationModal);
  EXPECT_TRUE(f->windowFlags().testFlag(Qt::Tool));  // not in the taskbar
  EXPECT_FALSE(f->windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(f->windowFlags().testFlag(Qt::WindowMinMaxButtonsHint));
  EXPECT_EQ(f->size(), QSize(Form::Tw(4575), Form::Tw(480)));
  // Equal minimum and maximum sizes keep the window from being resized.
  EXPECT_EQ(f->minimumSize(), f->maximumSize());
  EXPECT_EQ(f->shpBack->geometry(), QRect(0, 0, Form::Tw(4575), Form::Tw(495)));
  // The blue bar starts 15 units wide, so a sliver shows before any fraction is set.
  EXPECT_EQ(f->shpFore->geometry(), QRect(0, 0, Form::Tw(15), Form::Tw(495)));
  EXPECT_EQ(f->shpBack->fill(), QColor(255, 0, 0));
  EXPECT_EQ(f->shpFore->fill(), QColor(0, 0, 255));

  // A fraction that is not round: about 0.51011, so 4575 × 0.51011 ≈ 2333.7, which lround makes
  // 2334 before conversion; the expectation pins this rounding.
  const double fraction = (50 + 500 / 999.0) / 99;
  TheProgress().SetFraction(fraction);
  EXPECT_EQ(f->shpFore->width(), Form::Tw(static_cast<int>(std::lround(4575 * fraction))));
  // The pixels confirm the drawing itself: blue near the left edge, where the bar has grown, and
  // red near the right, where the background still shows.
  const QImage shown = f->grab().toImage();
  EXPECT_EQ(QColor(shown.pixel(10, 10)), QColor(0, 0, 255));
  EXPECT_EQ(QColor(shown.pixel(Form::Tw(4575) - 10, 10)), QColor(255, 0, 0));

  TheProgress().Close();
  Settle();
  EXPECT_FALSE(IsLoaded(FormId::frmLoadSave));
  // A fresh opening starts from the initial width.
  TheProgress().Open("Loading...");
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->windowTitle(), "Loading...");
  EXPECT_EQ(Window()->shpFore->width(), Form::Tw(15));
}

TEST_F(LoadSaveWindowTest, TakesTheFocusBackWhileOpen) {
  TheProgress().Open("Loading...");
  frmLoadSave* f = Window();
  ASSERT_NE(f, nullptr);
  QWidget other;
  other.show();
  other.activateWindow();
  bool lost = false;
  QElapsedTimer waited;
  waited.start();
  // Allows up to 30 seconds for the window to lose activation to the other widget and then take it
  // back; the loop stops as soon as both have been seen.
  while (waited.elapsed() < 30000) {
    QApplication::processEvents();
    lost = lost || !f->isActiveWindow();
    if (lost && f->isActiveWindow()) break;
    QTest::qWait(5);
  }
  EXPECT_TRUE(lost);
  EXPECT_TRUE(f->isActiveWindow());
  TheProgress().Close();
}

TEST_F(LoadSaveWindowTest, OpenOnlyWhileTheTimetableIsLoadedOrSaved) {
  int pumps = 0;
  bool seenOpen = false;
  // The hook counts each pump during the file work and records whether the window was ever visible
  // then; the window must be closed again once the load or save returns.
  pump.onPump = [&] {
    ++pumps;
    if (frmLoadSave* f = Window()) seenOpen = seenOpen || f->isVisible();
  };
  SaveTimeTable(office(), session());
  Settle();
  EXPECT_FALSE(IsLoaded(FormId::frmLoadSave));
  LoadTimeTable(office(), session());
  Settle();
  EXPECT_FALSE(IsLoaded(FormId::frmLoadSave));
  EXPECT_TRUE(seenOpen);
  EXPECT_GE(pumps, 2);
}

}  // namespace
}  // namespace tavrin
