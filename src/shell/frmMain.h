// The main menu: the hub of a working period. It opens the editor, the viewer,
// Setup and the password windows (hiding itself meanwhile), saves single data
// files on demand, and ends the working period by Logout or Exit.
#pragma once

#include "model/office.h"
#include "model/session.h"
#include "platform/qt_forms.h"

class QPushButton;
class QShowEvent;

namespace tavrin {

class frmMain final : public Form {
  Q_OBJECT
 public:
  frmMain(Office& office, Session& session);

  void FormLoad() override;

  void cmdEdit_Click();
  void cmdViewTime_Click();
  void cmdSetup_Click();
  void cmdPwd_Click();
  void cmdSavUse_Click();
  void cmdSavTim_Click();
  void cmdSavLoc_Click();
  void cmdSavAll_Click();
  void cmdSaveStart_Click();
  void cmdLogout_Click();
  void cmdExit_Click();
  void cmdWhere_Click();  // the "Who's Where" board, beside the menu

  QPushButton* cmdEdit;
  QPushButton* cmdSavUse;
  QPushButton* cmdSavTim;
  QPushButton* cmdViewTime;
  QPushButton* cmdSavLoc;
  QPushButton* cmdSavAll;
  QPushButton* cmdSetup;
  QPushButton* cmdSaveStart;
  QPushButton* cmdLogout;
  QPushButton* cmdPwd;
  QPushButton* cmdSavePass;  // no action
  QPushButton* cmdExit;
  QPushButton* cmdWhere;

 protected:
  // Back from a window that may have saved: an open board looks at once.
  void showEvent(QShowEvent* e) override;

 private:
  // A save of the menu's own; after it (and when the menu is back from a
  // window that may have saved) the board, when it is open, redraws without
  // waiting for the file watcher.
  void SaveAndLook(void (*save)(Office&, Session&));

  // The office and session this window works on, given by its factory.
  Office& office_;
  Session& session_;
};

}  // namespace tavrin
