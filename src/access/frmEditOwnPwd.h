// The password window "Change Password": a new password typed twice, in one of
// three modes (own password, the administrator setting a user's password, a
// new user's first password), decided when it acts.
#pragma once

#include "model/office.h"
#include "model/session.h"
#include "platform/qt_forms.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavrin {

class frmEditOwnPwd : public Form {
  Q_OBJECT
 public:
  frmEditOwnPwd(Office& office, Session& session);
  void FormLoad() override;

  void cmdOk_Click();
  void cmdCancel_Click();

  QLabel* Label1;
  QLineEdit* txtOld;
  QLabel* Label2;
  QLineEdit* txtNew1;
  QLabel* Label3;
  QLineEdit* txtNew2;
  QPushButton* cmdOk;
  QPushButton* cmdCancel;
  // Under the buttons, when the password is someone else's: whose it is. The
  // window is taller by this line then.
  QLabel* lblUser;

 protected:
  // Enter in the three boxes.
  bool eventFilter(QObject* watched, QEvent* event) override;

  // The office and session this window works on, given by its factory.
  Office& office_;
  Session& session_;
};

}  // namespace tavrin
