// The editor's small dialogs for entering many days at once: Fill sets a
// range of dates, on the ticked weekdays, to one AM and one PM choice; Copy
// Week copies the week holding the selected day onto each following week up
// to a date. Both only gather the request: the editor applies it to its
// working copy when the dialog is accepted.
#pragma once

#include <QDialog>
#include <array>

#include "editor/day_lines.h"
#include "platform/qt_date_field.h"

class QCheckBox;
class QComboBox;
class QDate;
class QLabel;
class QPushButton;

namespace tavrin {

class frmFill : public QDialog {
  Q_OBJECT
 public:
  // The dates are held within the 1000 days of `days`; from..to start as the
  // given days and the drop-downs at the given positions (-1 counts as 0).
  frmFill(QWidget* parent, const TimetableEdit& days, const QStringList& locationNames, int fromDay, int toDay,
          int amPosition, int pmPosition);

  // The request as the editor applies it.
  int FromDay() const;
  int ToDay() const;
  std::array<bool, 8> Weekdays() const;  // by weekday, Sunday = 1
  int AmPosition() const;
  int PmPosition() const;

  QLabel* lblFrom;
  DateField* dtpFrom;
  QLabel* lblTo;
  DateField* dtpTo;
  QLabel* lblDays;
  std::array<QCheckBox*, 5> chkDay{};  // Monday .. Friday
  QLabel* lblAM;
  QComboBox* cmbWhereAM;
  QLabel* lblPM;
  QComboBox* cmbWherePM;
  QPushButton* cmdOk;
  QPushButton* cmdCancel;

  // Ok: the dates are judged first; a refused one keeps the dialog open.
  void accept() override;

 private:
  const TimetableEdit& days_;
};

class frmCopyWeek : public QDialog {
  Q_OBJECT
 public:
  // Copies the week holding day `day`; the date starts at the Friday of the
  // week after it.
  frmCopyWeek(QWidget* parent, const TimetableEdit& days, int day);

  int Day() const { return day_; }
  int64_t Until() const;

  QLabel* lblWeek;
  QLabel* lblUntil;
  DateField* dtpUntil;
  QPushButton* cmdOk;
  QPushButton* cmdCancel;

  void accept() override;

 private:
  int day_;
};

}  // namespace tavrin
