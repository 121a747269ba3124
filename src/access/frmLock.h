// The lock window: the first window of every run. It takes the lock file and
// hands over to the login window; while another instance holds the lock it
// waits for a click or for its automatic retries.
#pragma once

#include "model/office.h"
#include "model/session.h"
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
  frmLock(Office& office, Session& session);

  void FormLoad() override;

  void cmdLock_Click();
  void chkAuto_Click();
  void Timer1_Timer();   // hand-over to the login window
  void Timer2_Timer();   // automatic retry
  void cmdView_Click();  // "View Only": the login window for looking only

  // The line under the buttons: who is working on the data, from the log.
  void ShowHolder();
  // Back from looking only (a Logout, or data that could not be read): the
  // lock window is the one to use again (the window flow shows it).
  void ViewOnlyOver();

  QPushButton* cmdLock;
  QPushButton* chkAuto;    // a check box drawn as a toggle button
  QLabel* lblLockCaption;  // the caption texts, wrapped inside the two buttons
  QLabel* lblAutoCaption;
  QLabel* lblHolder;
  QPushButton* cmdView;
  QTimer* Timer1;
  QTimer* Timer2;

 protected:
  void changeEvent(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

  // The office and session this window works on, given by its factory.
  Office& office_;
  Session& session_;
};

}  // namespace tavrin
