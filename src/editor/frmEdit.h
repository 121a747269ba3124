// The administrator's chooser: whose timetable to edit. The choice becomes
// TargetUser and the editor opens on it.
#pragma once

#include "editor/day_lines.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/qt_forms.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace tavrin {

class frmEdit : public Form {
  Q_OBJECT
 public:
  frmEdit(Office& office, Session& session);

  // Offers the ordinary users sorted by name, the first one selected. With no
  // users at all it says so and opens the editor on the administrator's own
  // row, closing itself.
  void FormLoad() override;

  void cmdOk_Click();
  void cmdCancel_Click();

  QLabel* Label1;
  QComboBox* cmbUsers;
  QPushButton* cmdOk;
  QPushButton* cmdCancel;

 private:
  UserChoices users_;

  // The office and session this window works on, given by its factory.
  Office& office_;
  Session& session_;
};

}  // namespace tavrin
