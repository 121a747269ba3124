// The timetable editor: the 1000 working days of TargetUser's timetable, one
// line per day, and the AM and PM drop-downs for the selected day. It works on
// a copy of the user's row; Ok writes it back and saves the timetable file,
// Cancel drops it.
#pragma once

#include "editor/day_lines.h"
#include "platform/qt_forms.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace tavrin {

class frmEdit2 : public Form {
  Q_OBJECT
 public:
  frmEdit2();

  // Copies TargetUser's row, fills the drop-downs and the day list, selects
  // day 0.
  void FormLoad() override;

  // Day selection (the list's selection moved, by mouse or keys).
  void List1_Click();
  void cmdOk_Click();
  void cmdCancel_Click();

  const TimetableEdit& Days() const { return days_; }
  int LastDay() const { return days_.LastDay(); }

  QListWidget* List1;
  QLabel* Label1;
  QComboBox* cmbWhereAM;
  QLabel* Label2;
  QComboBox* cmbWherePM;
  QPushButton* cmdOk;
  QPushButton* cmdCancel;

  // -1 while the list's selection is moved by the window itself.
  int16_t SuppressClick = 0;

 protected:
  // Neither button is the default: Enter presses only a button that has the
  // focus, so Enter in a list or drop-down saves nothing.
  void keyPressEvent(QKeyEvent* e) override;

 private:
  TimetableEdit days_;
};

}  // namespace tavrin
