// The timetable editor: the 1000 working days of TargetUser's timetable, one
// line per day, and the AM and PM drop-downs for the selected days. It works on
// a copy of the user's row; Ok writes it back and saves the timetable file,
// Cancel drops it. Several days can be selected and set at once, a range
// filled with one pattern (Fill) and a week copied onward (Copy Week).
#pragma once

#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

#include "editor/day_lines.h"
#include "editor/frmFill.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/qt_forms.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace tavrin {

class frmEdit2 : public Form {
  Q_OBJECT
 public:
  frmEdit2(Office& office, Session& session);

  // Copies TargetUser's row, fills the drop-downs and the day list, selects
  // day 0.
  void FormLoad() override;

  // Day selection (the list's selection moved, by mouse or keys).
  void List1_Click();
  // A choice in a drop-down: sets that half on every selected day at once.
  void cmbWhereAM_Click();
  void cmbWherePM_Click();
  void cmdFill_Click();
  void cmdCopyWeek_Click();
  void cmdToday_Click();
  // Go to (Ctrl+G): asks for a date and selects that day's line (the next
  // working day's when the date is none).
  void cmdGoTo_Click();
  void cmdOk_Click();
  void cmdCancel_Click();

  const TimetableEdit& Days() const { return days_; }
  int LastDay() const { return days_.LastDay(); }
  // The open Fill or Copy Week dialog, if any.
  frmFill* FillWindow() const { return fill_; }
  frmCopyWeek* CopyWeekWindow() const { return copyWeek_; }

  QLabel* lblWho;
  QListWidget* List1;
  QLabel* Label1;
  QComboBox* cmbWhereAM;
  QLabel* Label2;
  QComboBox* cmbWherePM;
  QPushButton* cmdFill;
  QPushButton* cmdCopyWeek;
  QPushButton* cmdToday;
  QPushButton* cmdGoTo;
  QPushButton* cmdOk;
  QPushButton* cmdCancel;
  // "Over-booked (6 desks): 17/12/2024 AM: 7 in the office." after a choice
  // that fills the office past its desks; empty otherwise.
  QLabel* lblOverbooked;

  // True while the list's selection is moved by the window itself.
  bool SuppressClick = false;

 protected:
  // The list takes the room; the controls stay beside its right edge.
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Arrange();
  void SetHalf(int half, QComboBox* combo);
  void ShowLines(const std::vector<int>& days);
  // What a selection did: the line it rebuilt, and the drop-downs unless it was ignored.
  void ShowChoices(const TimetableEdit::Selection& s);
  void SelectRows(const std::vector<int>& days);
  void GoToLine(int n);
  // Takes the window's width once, as it opens: wide enough for the longest
  // line any choice could make (the widest day with the widest AM and PM
  // location names) and for every line already there, up to the width of the
  // screen (beyond it the list scrolls sideways). Lines that grow later never
  // move the controls under the mouse.
  void FitLongestLine();
  // The first selected day, or the current line when none is selected.
  int FirstChosenDay() const;
  // What the drop-downs show is written to the shown day before a bulk change.
  void SettleShownDay();
  void ApplyFill();
  void ApplyCopyWeek();
  // Tells of the half-days among `changed` that the change from `before`
  // over-booked, or clears the warning when it over-booked none.
  void WarnOfOverbooking(const TimeTableRow& before, const std::vector<int>& changed);

  TimetableEdit days_;
  // The row as the editor opened it: Ok saves only the half-days changed since.
  std::unique_ptr<TimeTableRow> openedRow_;
  QStringList locationNames_;
  QPointer<frmFill> fill_;
  QPointer<frmCopyWeek> copyWeek_;

  // The office and session this window works on, given by its factory.
  Office& office_;
  Session& session_;
};

}  // namespace tavrin
