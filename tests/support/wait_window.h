// The window of a save that waits for the lock, as a test meets it: shown
// once the wait has lasted a second, named frmWaitLock, with its Cancel.
#pragma once

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

#include "access/qt_lock_wait.h"
#include "desk/desk_save.h"

namespace tavrin::test {

inline QWidget* VisibleWaitWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QStringLiteral("frmWaitLock") && w->isVisible()) return w;
  return nullptr;
}

inline QPushButton* WaitWindowCancel(QWidget* w) { return w->findChild<QPushButton*>(QStringLiteral("cmdCancel")); }

// While it lives, the program's waiting window is installed, and `onShown`
// is called with it every 50 ms while it is shown (the wait lets window
// events run).
class WaitWindowWatch {
 public:
  explicit WaitWindowWatch(std::function<void(QWidget*)> onShown) : onShown_(std::move(onShown)) {
    InstallQtLockWaitView();
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      if (QWidget* w = VisibleWaitWindow()) onShown_(w);
    });
    poll_.start(50);
  }
  ~WaitWindowWatch() {
    poll_.stop();
    InstallLockWaitView(nullptr);
  }
  WaitWindowWatch(const WaitWindowWatch&) = delete;
  WaitWindowWatch& operator=(const WaitWindowWatch&) = delete;

 private:
  std::function<void(QWidget*)> onShown_;
  QTimer poll_;
};

}  // namespace tavrin::test
