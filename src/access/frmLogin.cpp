#include "access/frmLogin.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "access/lock.h"
#include "access/login.h"
#include "base/text.h"
#include "desk/desk.h"
#include "desk/view_data.h"
#include "filework/list_storage.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/navigator.h"
#include "platform/qt_controls.h"
#include "platform/qt_desk_settings.h"
#include "platform/qt_text.h"
#include "platform/seams.h"

namespace tavrin {
namespace {

// After the administrator came in with the initial password, which anyone who
// read the guide knows: offer the password editor, on his own entry.
bool WantsToChangeInitialPassword() {
  return MsgBox(
             "You are logged in as the administrator with the initial password.\r\n"
             "Anyone who knows it can change every timetable and every password.\r\n\r\n"
             "Change the administrator's password now?",
             Buttons::YesNo, Icon::Exclamation, "Login") == Answer::Yes;
}

}  // namespace

frmLogin::frmLogin(Office& office, Session& session) : Form(FormId::frmLogin), office_(office), session_(session) {
  setWindowTitle(QStringLiteral("Login"));
  SetSizeTwips(3750, 1545);
  setFixedSize(size());

  lblLabels[0] = MakeLabel(this, "lblLabels0", QStringLiteral("&User Name:"), 105, 150, 1080, 270);
  cmbUsers = new QComboBox(this);
  cmbUsers->setObjectName(QStringLiteral("cmbUsers"));
  cmbUsers->setEditable(false);
  Place(cmbUsers, 1320, 120, 2295, 315);
  lblLabels[0]->setBuddy(cmbUsers);

  lblLabels[1] = MakeLabel(this, "lblLabels1", QStringLiteral("&Password:"), 105, 540, 1080, 270);
  txtPassword = new QLineEdit(this);
  txtPassword->setObjectName(QStringLiteral("txtPassword"));
  txtPassword->setEchoMode(QLineEdit::Password);
  txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // "*"
  Place(txtPassword, 1290, 525, 2325, 345);
  lblLabels[1]->setBuddy(txtPassword);

  cmdOK = MakeButton(this, "cmdOK", QStringLiteral("OK"), 495, 1020, 1140, 390);
  cmdOK->setDefault(true);
  cmdCancel = MakeButton(this, "cmdCancel", QStringLiteral("Exit"), 2100, 1020, 1140, 390);
  SetCancelButton(cmdCancel);

  setTabOrder(cmbUsers, txtPassword);
  setTabOrder(txtPassword, cmdOK);
  setTabOrder(cmdOK, cmdCancel);

  connect(cmbUsers, &QComboBox::activated, this, [this](int) { cmbUsers_Click(); });
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

  CenterOnScreen();
}

void frmLogin::FormLoad() {
  if (session_.ViewOnly) {
    // Looking only: the files as they are, read as one set, and nothing asked
    // or created when they cannot be read.
    setWindowTitle(QStringLiteral("Login (view only)"));
    std::string error;
    if (!LoadViewData(DeskOf(session_), office_, error)) {
      MsgBox("The data files cannot be read just now:\r\n" + error, Buttons::Ok, Icon::Exclamation, "Login");
      WindowDone(Outcome::ViewOnlyUnreadable);
      return;
    }
  } else {
    // The lock of a start-up is let go once the names are read: from here on
    // this desk holds it only for the moment of a change.
    // (A cancelled wait leaves the names as this desk last read them.)
    LoadForLogin(office_, session_);
    LetGoOfLock(session_);
  }
  ListUsers(-1);
}

void frmLogin::ListUsers(int selectRow) {
  filling_ = true;
  sorted_ = SortedUserList(office_);
  cmbUsers->clear();
  for (const NameEntry& e : sorted_) cmbUsers->addItem(FromModel(e.name));
  // The name that last logged in at this desk, while it is still a user here;
  // otherwise the first entry.
  const std::string last = LastLoginKey(FolderOf(session_).path());
  int at = PositionOfPerson(sorted_, office_, last);
  if (selectRow >= 0) {
    const auto it =
        std::find_if(sorted_.begin(), sorted_.end(), [selectRow](const NameEntry& e) { return e.index == selectRow; });
    at = it == sorted_.end() ? 0 : static_cast<int>(it - sorted_.begin());
  }
  cmbUsers->setCurrentIndex(at);
  cmbUsers_Click();  // as the selection of the first entry does; nothing while filling
  filling_ = false;
  // A name chosen for the returning user: what is typed first is the password.
  if (!last.empty() && at < static_cast<int>(sorted_.size()) &&
      PersonKeyOf(office_, sorted_[static_cast<size_t>(at)].index) == last)
    FocusPassword();
}

void frmLogin::cmbUsers_Click() {
  if (filling_) return;
  FocusPassword();
}

void frmLogin::FocusPassword() {
  txtPassword->setFocus();
  txtPassword->selectAll();
}

void frmLogin::cmdOK_Click() {
  const int p = cmbUsers->currentIndex();
  if (p < 0 || p >= static_cast<int>(sorted_.size())) return;
  const int index = sorted_[static_cast<size_t>(p)].index;
  std::string typed = ToModel(txtPassword->text());
  const bool viewOnly = session_.ViewOnly;
  LoginResult result = LoginResult::Rejected;
  std::string gone;
  if (viewOnly) {
    result = CheckPasswordOnly(office_, session_, index, typed) ? LoginResult::Accepted : LoginResult::Rejected;
  } else {
    // The data is read afresh in the same moment of the lock as the entry.
    result = AttemptLogin(
        office_, session_, index, typed, [this] { LoadDataAfterLogin(office_, session_); }, &gone);
  }
  const bool ok = result == LoginResult::Accepted;
  const bool initialAdmin = ok && !viewOnly && IsInitialAdminLogin(index, typed);
  typed.assign(typed.size(), '\0');
  if (result == LoginResult::Cancelled) {
    // Nothing was logged: the window stays for another try.
    FocusPassword();
    return;
  }
  if (ok) RememberLastLogin(FolderOf(session_).path(), PersonKeyOf(office_, session_.CurrentUser));
  if (ok && viewOnly) {
    txtPassword->clear();
    WindowDone(Outcome::LoggedIn);
    return;
  }
  if (ok) {
    txtPassword->clear();
    UnloadForm(FormId::frmLogin);  // deleted once control is back in the event loop
    WindowDone(Outcome::LoggedIn);
    // This window may be gone by now: nothing of it is used below.
    if (initialAdmin && WantsToChangeInitialPassword()) WindowDone(Outcome::ChangeInitialPassword);
    return;
  }
  if (result == LoginResult::Gone) {
    MsgBox(Cp1252ToUtf8(gone), Buttons::Ok, Icon::Exclamation, "Login");
  } else {
    MsgBox("Invalid Password, try again!", Buttons::Ok, Icon::None, "Login");
  }
  // The names were read again for the attempt: the list shows them, the
  // same person still selected.
  if (!viewOnly) ListUsers(session_.CurrentUser);
  FocusPassword();
}

void frmLogin::cmdCancel_Click() { EndProgram(0); }

}  // namespace tavrin
