#include "access/frmEditAllPwd.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

#include "desk/desk_save.h"
#include "filework/list_storage.h"
#include "filework/session_saves.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/navigator.h"
#include "platform/qt_controls.h"
#include "platform/qt_text.h"
#include "platform/seams.h"

namespace tavrin {
namespace {

constexpr int kWidth = 3375;      // twips, as designed
constexpr int kListWidth = 2415;  // twips

// The room a title bar needs for the caption: drawn bold and larger than the
// window's own text, beside the bar's icon and three buttons.
int CaptionRoom(const QWidget* w) {
  QFont title = w->font();
  title.setBold(true);
  title.setPointSizeF(title.pointSizeF() * 1.4);
  const QFontMetrics fm(title);
  return fm.horizontalAdvance(w->windowTitle()) + 4 * (fm.height() + 8);
}

}  // namespace

frmEditAllPwd::frmEditAllPwd(Office& office, Session& session)
    : Form(FormId::frmEditAllPwd), office_(office), session_(session) {
  setWindowTitle(QStringLiteral("Admins Password Editor"));
  SetSizeTwips(kWidth, 3870);

  lstUsers = MakeList(this, "lstUsers", 480, 0, kListWidth, 2205);
  cmdChange = MakeButton(this, "cmdChange", QStringLiteral("Change Selected Users Password"), 0, 2280, kWidth, 735);
  cmdOK = MakeButton(this, "cmdOK", QStringLiteral("Done"), 0, 3120, kWidth, 735);
  FitWidth();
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
  FitWidth();
  CenterOnScreen();
}

void frmEditAllPwd::FitWidth() {
  const int names = lstUsers->count() == 0 ? 0
                                           : lstUsers->sizeHintForColumn(0) + 2 * lstUsers->frameWidth() +
                                                 lstUsers->verticalScrollBar()->sizeHint().width() + 8;
  const int list = std::max(Tw(kListWidth), names);
  const int width = std::max({Tw(kWidth), list + Tw(2 * 480), CaptionRoom(this)});
  resize(width, height());
  lstUsers->setGeometry((width - list) / 2, lstUsers->y(), list, lstUsers->height());
  for (QPushButton* b : {cmdChange, cmdOK}) b->setGeometry(0, b->y(), width, b->height());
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
