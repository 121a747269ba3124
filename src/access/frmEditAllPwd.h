// The administrator's password editor "Admins Password Editor": every user,
// the administrator included, in a sorted list; the password window sets the
// password of the one picked, and "Done" saves them all.
#pragma once

#include <vector>

#include "access/login.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/qt_forms.h"

class QListWidget;
class QPushButton;

namespace tavrin {

class frmEditAllPwd : public Form {
  Q_OBJECT
 public:
  frmEditAllPwd(Office& office, Session& session);
  void FormLoad() override;

  void cmdChange_Click();
  void cmdOK_Click();
  // Selects the row of user `index` (and shows it).
  void SelectUser(int index);

  QListWidget* lstUsers;
  QPushButton* cmdChange;
  QPushButton* cmdOK;

 private:
  // Wide enough for the caption as a title bar draws it and for the longest
  // name; the list stays centred, the buttons as wide as the window.
  void FitWidth();

  // Row p of lstUsers shows sorted_[p]: the same order as the login list.
  std::vector<NameEntry> sorted_;

  // The office and session this window works on, given by its factory.
  Office& office_;
  Session& session_;
};

}  // namespace tavrin
