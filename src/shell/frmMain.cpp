#include "shell/frmMain.h"

#include <QFont>
#include <QPushButton>
#include <QShowEvent>

#include "desk/desk_save.h"
#include "filework/list_storage.h"
#include "filework/session_saves.h"
#include "folder/timetable_file.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/navigator.h"
#include "platform/qt_controls.h"
#include "platform/seams.h"
#include "shell/session_end.h"

namespace tavrin {
namespace {

constexpr int kColumns[] = {0, 1920, 3840};
constexpr int kRows[] = {0, 600, 1200, 1800, 2400};

}  // namespace

frmMain::frmMain(Office& office, Session& session) : Form(FormId::frmMain), office_(office), session_(session) {
  setWindowTitle(QStringLiteral("Main Form"));
  SetSizeTwips(5655, 2880);

  auto button = [this](const char* name, const char* caption, int column, int row) {
    return MakeButton(this, name, QString::fromUtf8(caption), kColumns[column], kRows[row], 1815, 495);
  };
  cmdEdit = button("cmdEdit", "Edit Own Timetable", 0, 0);
  cmdSavUse = button("cmdSavUse", "Save Users", 1, 0);
  cmdSavTim = button("cmdSavTim", "Save Times", 2, 0);
  cmdViewTime = button("cmdViewTime", "View Tavrin", 0, 1);
  cmdSavLoc = button("cmdSavLoc", "Save Locations", 1, 1);
  cmdSavAll = button("cmdSavAll", "Save All", 2, 1);
  cmdSetup = button("cmdSetup", "Setup", 0, 2);
  cmdSaveStart = button("cmdSaveStart", "Save Start Time", 1, 2);
  cmdLogout = button("cmdLogout", "Logout", 2, 2);
  cmdPwd = button("cmdPwd", "Edit Password", 0, 3);
  cmdSavePass = button("cmdSavePass", "Save Passes", 1, 3);
  cmdExit = button("cmdExit", "E&xit", 2, 3);
  cmdWhere = button("cmdWhere", "Who's &Where", 0, 4);

  connect(cmdEdit, &QPushButton::clicked, this, [this] { cmdEdit_Click(); });
  connect(cmdSavUse, &QPushButton::clicked, this, [this] { cmdSavUse_Click(); });
  connect(cmdSavTim, &QPushButton::clicked, this, [this] { cmdSavTim_Click(); });
  connect(cmdViewTime, &QPushButton::clicked, this, [this] { cmdViewTime_Click(); });
  connect(cmdSavLoc, &QPushButton::clicked, this, [this] { cmdSavLoc_Click(); });
  connect(cmdSavAll, &QPushButton::clicked, this, [this] { cmdSavAll_Click(); });
  connect(cmdSetup, &QPushButton::clicked, this, [this] { cmdSetup_Click(); });
  connect(cmdSaveStart, &QPushButton::clicked, this, [this] { cmdSaveStart_Click(); });
  connect(cmdLogout, &QPushButton::clicked, this, [this] { cmdLogout_Click(); });
  connect(cmdPwd, &QPushButton::clicked, this, [this] { cmdPwd_Click(); });
  connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
  connect(cmdWhere, &QPushButton::clicked, this, [this] { cmdWhere_Click(); });
  // cmdSavePass has no action: passwords reach the disk through Save All,
  // Logout, Exit and the password windows.
  // Closing the menu is Exit; Esc still does nothing here.
  SetCloseButton(cmdExit);

  CenterOnScreen();
}

void frmMain::FormLoad() {
  if (session_.ViewOnly) {
    // Looking only: the windows that show the data, and the ways out.
    setWindowTitle(QStringLiteral("Main Form (view only)"));
    for (QPushButton* b : findChildren<QPushButton*>()) {
      b->setEnabled(b == cmdViewTime || b == cmdWhere || b == cmdLogout || b == cmdExit);
    }
  }
  if (session_.IsAdmin) {
    cmdEdit->setText(QStringLiteral("Edit A Timetable"));
    cmdPwd->setText(QStringLiteral("View/Edit Passwords"));
  }
}

void frmMain::cmdEdit_Click() {
  // A user edits his own days; the administrator chooses whose.
  if (!session_.IsAdmin) session_.TargetUser = session_.CurrentUser;
  WindowDone(Outcome::MenuEdit);
}

void frmMain::cmdViewTime_Click() { WindowDone(Outcome::MenuView); }

void frmMain::cmdSetup_Click() { WindowDone(Outcome::MenuSetup); }

void frmMain::cmdPwd_Click() { WindowDone(Outcome::MenuPasswords); }

// Each saves this desk's own changes of its file, by merge: never a whole
// file from this desk's copy, which may be older than the folder. Users,
// locations and the start date change only in Setup, which saves them at
// its Ok, so their buttons find nothing of this desk's to save and only look.
void frmMain::cmdSavUse_Click() { WindowDone(Outcome::MenuSaved); }
void frmMain::cmdSavTim_Click() {
  SaveAndLook([](Office& o, Session& s) { SaveOwnChanges(o, s, kOwnTimeTable); });
}
void frmMain::cmdSavLoc_Click() { WindowDone(Outcome::MenuSaved); }
void frmMain::cmdSaveStart_Click() { WindowDone(Outcome::MenuSaved); }
void frmMain::cmdSavAll_Click() {
  SaveAndLook([](Office& o, Session& s) { SaveOwnChanges(o, s); });
}

void frmMain::SaveAndLook(void (*save)(Office&, Session&)) {
  save(office_, session_);
  WindowDone(Outcome::MenuSaved);
}

void frmMain::showEvent(QShowEvent* e) {
  Form::showEvent(e);
  WindowDone(Outcome::MenuSaved);
}

void frmMain::cmdWhere_Click() { WindowDone(Outcome::MenuBoard); }

void frmMain::cmdLogout_Click() { WindowDone(Outcome::Logout); }

void frmMain::cmdExit_Click() {
  hide();
  if (session_.ViewOnly) EndProgram(0);  // nothing saved, nothing logged
  if (!SaveAndExit(office_, session_)) show();
}

}  // namespace tavrin
