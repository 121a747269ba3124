/*
 * Builds the password window and routes its three boxes to ChangePassword, whose outcome decides
 * where the window goes next. FormLoad adapts the window to the session's mode: a new user's first
 * password disables the old-password box, its label and Cancel. When there is an owner name,
 * FormLoad also adds a line under the buttons. Enter moves from box to box and, in the last box,
 * acts as Ok.
 */
#include "access/frmEditOwnPwd.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "access/password_change.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/navigator.h"
#include "platform/qt_controls.h"
#include "platform/qt_text.h"

namespace tavrin {
namespace {

// Each box gets the same left edge and size, a masked echo and a name; only the top differs
// between the three.
QLineEdit* MakePasswordBox(QWidget* parent, const char* name, int top) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString::fromUtf8(name));
  box->setEchoMode(QLineEdit::Password);
  box->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
  Form::Place(box, 2520, top, 1815, 285);
  return box;
}

}  // namespace

frmEditOwnPwd::frmEditOwnPwd(Office& office, Session& session)
    : Form(FormId::frmEditOwnPwd), office_(office), session_(session) {
  setWindowTitle(QStringLiteral("Change Password"));
  // The labels are wide enough for "Confirm New Password :"; the boxes and
  // Cancel stand to their right, and the window is wider by as much.
  SetSizeTwips(4470, 2175);

  Label1 = MakeLabel(this, "Label1", QStringLiteral("Old Password :"), 120, 120, 2175, 255);
  txtOld = MakePasswordBox(this, "txtOld", 120);
  Label2 = MakeLabel(this, "Label2", QStringLiteral("New Password :"), 120, 600, 2175, 255);
  txtNew1 = MakePasswordBox(this, "txtNew1", 600);
  Label3 = MakeLabel(this, "Label3", QStringLiteral("Confirm New Password :"), 120, 1080, 2175, 255);
  txtNew2 = MakePasswordBox(this, "txtNew2", 1080);
  cmdOk = MakeButton(this, "cmdOk", QStringLiteral("Ok"), 120, 1560, 1815, 495);
  cmdCancel = MakeButton(this, "cmdCancel", QStringLiteral("Cancel"), 2520, 1560, 1815, 495);
  SetCancelButton(cmdCancel);
  lblUser = MakeLabel(this, "lblUser", QString(), 120, 2160, 4215, 255);
  lblUser->setTextFormat(Qt::PlainText);  // a name is shown as typed
  lblUser->hide();

  for (QLineEdit* box : {txtOld, txtNew1, txtNew2}) box->installEventFilter(this);
  connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  CenterOnScreen();
}

void frmEditOwnPwd::FormLoad() {
  Label1->setText(QString::fromStdString(OldPasswordCaption(session_)));
  const bool newUser = PasswordModeOf(session_) == PasswordMode::NewUserFirstPassword;
  txtOld->setEnabled(!newUser);
  Label1->setEnabled(!newUser);
  cmdCancel->setEnabled(!newUser);
  const std::string owner = PasswordOwnerName(office_, session_);
  if (!owner.empty()) {
    // A name too long for the line ends in "…"; the whole line is its tip.
    const QString line = QStringLiteral("Password for: ") + FromModel(owner);
    lblUser->setText(lblUser->fontMetrics().elidedText(line, Qt::ElideRight, lblUser->width()));
    lblUser->setToolTip(line);
    lblUser->show();
    // The window grows from 2175 to 2535 twips, room for the label at 2160 and its 255-twip
    // height, and is then centred again.
    SetSizeTwips(4470, 2535);
    CenterOnScreen();
  }
  (newUser ? txtNew1 : txtOld)->setFocus();
}

bool frmEditOwnPwd::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == txtOld) {
        txtNew1->setFocus();
      } else if (watched == txtNew1) {
        txtNew2->setFocus();
      } else if (watched == txtNew2) {
        cmdOk_Click();
      }
      // Enter is consumed in all three boxes, so it never reaches a default button; every other
      // key goes on to the base filter.
      return true;
    }
  }
  return Form::eventFilter(watched, event);
}

void frmEditOwnPwd::cmdOk_Click() {
  // The three boxes' text is converted to the office's text form before the check, and each
  // outcome picks the window's next step.
  switch (
      ChangePassword(office_, session_, ToModel(txtOld->text()), ToModel(txtNew1->text()), ToModel(txtNew2->text()))) {
    // A wrong old password closes the window with PasswordRefused rather than letting the user try
    // again here.
    case PasswordOutcome::OldPasswordIncorrect: WindowDone(Outcome::PasswordRefused); return;
    case PasswordOutcome::NewPasswordsDiffer:
      // A mismatch keeps the window open with all three boxes emptied and focus on the first
      // enabled one.
      txtOld->clear();
      txtNew1->clear();
      txtNew2->clear();
      (txtOld->isEnabled() ? txtOld : txtNew1)->setFocus();
      return;
    case PasswordOutcome::BackToSetup: WindowDone(Outcome::PasswordToSetup); return;
    case PasswordOutcome::BackToPasswordEditor: WindowDone(Outcome::PasswordToEditor); return;
    case PasswordOutcome::BackToMainMenu: WindowDone(Outcome::PasswordToMenu); return;
  }
}

void frmEditOwnPwd::cmdCancel_Click() {
  if (!cmdCancel->isEnabled()) return;  // a new user's first password cannot be skipped
  WindowDone(Outcome::PasswordCancelled);
}

}  // namespace tavrin
