// The login window: the sorted list of users, the password box, OK and Exit.
// Users and passwords are read from disk every time the window loads.
#pragma once

#include <vector>

#include "access/login.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/qt_forms.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavrin {

class frmLogin final : public Form {
  Q_OBJECT
 public:
  frmLogin(Office& office, Session& session);

  void FormLoad() override;

  void cmbUsers_Click();
  void cmdOK_Click();
  void cmdCancel_Click();  // "Exit": ends the program without saving

  QLabel* lblLabels[2];
  QComboBox* cmbUsers;
  QLineEdit* txtPassword;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;

  // The user index of each entry of cmbUsers, position for position.
  const std::vector<NameEntry>& SortedUsers() const { return sorted_; }

 private:
  void FocusPassword();
  // Fills the list from the office and selects user `selectRow`'s entry (-1:
  // the name that last logged in at this desk).
  void ListUsers(int selectRow);

  std::vector<NameEntry> sorted_;
  bool filling_ = false;

  // The office and session this window works on, given by its factory.
  Office& office_;
  Session& session_;
};

}  // namespace tavrin
