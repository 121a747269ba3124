// The lock window: the first window of every run. It takes the lock file and
// hands over to the login window; while another instance holds the lock it
// waits for a click or for its automatic retries.
#pragma once

#include "platform/qt_forms.h"

class QCloseEvent;
class QEvent;
class QLabel;
class QPushButton;
class QTimer;

namespace tavrin {

class frmLock final : public Form {
  Q_OBJECT
 public:
  frmLock();

  void FormLoad() override;

  void cmdLock_Click();
  void chkAuto_Click();
  void Timer1_Timer();  // hand-over to the login window
  void Timer2_Timer();  // automatic retry

  QPushButton* cmdLock;
  QPushButton* chkAuto;  // a check box drawn as a toggle button
  QLabel* lblLockCaption;  // the caption texts, wrapped inside the two buttons
  QLabel* lblAutoCaption;
  QTimer* Timer1;
  QTimer* Timer2;

 protected:
  void changeEvent(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
};

}  // namespace tavrin
