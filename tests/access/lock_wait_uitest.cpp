// The window of a save that waits for the lock: it shows the holder after a
// second, and its Cancel ends the wait with the edits kept.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

#include "access/qt_lock_wait.h"
#include "store/desk_save.h"
#include "store/file_paths.h"
#include "store/save_all.h"
#include "store/timetable_file.h"
#include "support/lock_holder.h"
#include "support/qt_ui_env.h"

namespace tavrin {
namespace {

using LockWaitWindowTest = test::TavrinUiTest;

QWidget* WaitWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QStringLiteral("frmWaitLock") && w->isVisible()) return w;
  return nullptr;
}

TEST_F(LockWaitWindowTest, NamesTheHolderAndCancelKeepsTheEdits) {
  Office& m = office();
  m.UserCount = 1;
  m.UserNames[0] = kAdminName;
  m.UserNames[1] = "Ann";
  m.LocationCount = 1;
  m.Locations[1] = "Office";
  m.StartDate = 9116;
  SaveAll(office(), session());
  WriteAll(PathOf("Login.Dat"), "17/12/2026 08:00:00  SessionID : 5  Login attempt as Zo\xe9  Successful\r\n");
  DeskCopy desk;
  ASSERT_TRUE(ReadDeskCopy(Folder(), desk).ok);
  auto working = std::make_unique<Office>(*desk.base);
  working->TimeTable[1][0] = {1, 1};

  InstallQtLockWaitView();
  test::OtherHolder other(LockPath());
  QString shown;
  bool sawButton = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* w = WaitWindow();
    if (!w) return;
    shown = w->findChild<QLabel*>(QStringLiteral("lblWaiting"))->text();
    auto* cancel = w->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
    sawButton = cancel && cancel->text() == QStringLiteral("&Cancel");
    if (cancel) cancel->click();
  });
  poll.start(50);
  const DeskSaveOutcome r = SaveDeskChanges(desk, *working);
  poll.stop();
  InstallLockWaitView(nullptr);
  EXPECT_EQ(r.kind, DeskSaveOutcome::Kind::Cancelled);
  EXPECT_EQ(shown, QString::fromUtf8("Waiting for Zo\xc3\xa9 to finish\xe2\x80\xa6"));
  EXPECT_TRUE(sawButton);
  EXPECT_EQ(WaitWindow(), nullptr);
  EXPECT_EQ(working->TimeTable[1][0][kAM], 1);
}

}  // namespace
}  // namespace tavrin
