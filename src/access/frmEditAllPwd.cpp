#include "access/frmEditAllPwd.h"

#include <QListWidget>
#include <QPushButton>

#include "platform/navigator.h"
#include "platform/qt_controls.h"
#include "platform/qt_text.h"
#include "platform/seams.h"
#include "store/desk_save.h"
#include "store/list_storage.h"
#include "store/office.h"
#include "store/session.h"

namespace tavrin {

frmEditAllPwd::frmEditAllPwd(Office& office, Session& session)
    : Form(FormId::frmEditAllPwd), office_(office), session_(session) {
  setWindowTitle(QStringLiteral("Admins Password Editor"));
  // Wide enough for its caption in the title bar; the list stays centred.
  SetSizeTwips(3375, 3870);

  lstUsers = MakeList(this, "lstUsers", 480, 0, 2415, 2205);
  cmdChange = MakeButton(this, "cmdChange", QStringLiteral("Change Selected Users Password"), 0, 2280, 3375, 735);
  cmdOK = MakeButton(this, "cmdOK", QStringLiteral("Done"), 0, 3120, 3375, 735);
  // No default button: Enter in the list presses nothing.
  cmdChange->setAutoDefault(false);
  cmdOK->setAutoDefault(false);

  connect(cmdChange, &QPushButton::clicked, this, [this] { cmdChange_Click(); });
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  SetCloseButton(cmdOK);  // closing the window is Done
  CenterOnScreen();
}

void frmEditAllPwd::FormLoad() {
  // The list keeps the sorted order itself, so that each row's index is known.
  sorted_ = SortedUserList(office_);
  for (const NameEntry& u : sorted_) lstUsers->addItem(FromModel(u.name));
}

void frmEditAllPwd::cmdChange_Click() {
  const QList<QListWidgetItem*> selected = lstUsers->selectedItems();
  const int row = selected.isEmpty() ? -1 : lstUsers->row(selected.front());
  if (row < 0 || static_cast<size_t>(row) >= sorted_.size()) {
    MsgBox("No users selected!");
    return;
  }
  session_.TargetUser = static_cast<int16_t>(sorted_[static_cast<size_t>(row)].index);
  WindowDone(Outcome::PasswordUserPicked);
}

void frmEditAllPwd::SelectUser(int index) {
  for (size_t row = 0; row < sorted_.size(); ++row) {
    if (sorted_[row].index != index) continue;
    lstUsers->setCurrentRow(static_cast<int>(row));
    lstUsers->scrollToItem(lstUsers->item(static_cast<int>(row)));
    lstUsers->setFocus();
    return;
  }
}

void frmEditAllPwd::cmdOK_Click() {
  // The passwords set here, over what other desks saved; a cancelled wait
  // for the lock keeps the window open.
  if (!SaveOwnChanges(office_, session_, kOwnPasswords)) return;
  WindowDone(Outcome::PasswordsDone);
}

}  // namespace tavrin
