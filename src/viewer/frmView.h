// The viewer window: the timetables of the users chosen in a multi-selection
// list over a date range, shown in a grid, and the report of that grid. The
// grid is a table view over the grid built by the core (view_grid.h): only the
// visible cells are ever drawn, whatever the grid's size.
#pragma once

#include <cstdint>
#include <vector>

#include "model/office.h"
#include "model/session.h"
#include "platform/qt_date_field.h"
#include "platform/qt_forms.h"
#include "publish/view_grid.h"
#include "viewer/grid_look.h"
#include "viewer/qt_grid_view.h"

class QComboBox;
class QDate;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;
class QTimer;

namespace tavrin {

class DataWatch;

class frmView final : public Form {
  Q_OBJECT
 public:
  // `watch` keeps the window in step with the data files; it outlives the window.
  frmView(Office& office, Session& session, DataWatch& watch);
  ~frmView() override;

  void FormLoad() override;

  // Event handlers, named after their controls.
  void lstUsers_Click();
  void cmdSelAll_Click();
  void cmdSelNon_Click();
  void cmdSelInv_Click();
  void dtpFrom_CloseUp();
  void dtpTo_CloseUp();
  void cmbTime_Click();
  void cmdPrint_Click();
  void cmdClose_Click();
  void cmdSaveCsv_Click();
  void cmdPrintChart_Click();
  // The team choice: the list shows that team's users (matched by person key)
  // and selects them all; "(Everyone)" shows every user again.
  void cmbTeam_Click();
  // The name filter: the list shows only the names holding the typed text
  // (letter case ignored); what is selected stays selected.
  void txtFind_Change();
  // A date changed in a picker (typed or stepped) refills the grid after a
  // short pause, so the grid follows while the user is still typing.
  void DateChanged();
  // Refills the grid now when a picker changed since the last refill, so
  // that what is written or printed is what the pickers show.
  void CatchUpWithPickers();

  // After the data files were read again (a desk that only looks): the user
  // list, the date range and the grid from the office, keeping the selected
  // users, the dates and the preset.
  void RefreshFromModel();

  // The grid refill and the layout step.
  void RefillGrid();
  void LayoutStep();

  const ViewGrid& Grid() const { return grid_; }
  const LocationColours& Colours() const { return colours_; }
  int TodayColumn() const { return todayColumn_; }
  QTimer* DateTimer() const { return dateTimer_; }
  // The pause after a date change before the grid follows, in milliseconds.
  static constexpr int kDateSettleMs = 400;
  const std::vector<int16_t>& ListToUser() const { return listToUser_; }

  QLabel* Label1 = nullptr;
  QListWidget* lstUsers = nullptr;
  QPushButton* cmdSelAll = nullptr;
  QPushButton* cmdSelNon = nullptr;
  QPushButton* cmdSelInv = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  DateField* dtpFrom = nullptr;
  DateField* dtpTo = nullptr;
  QLabel* Label4 = nullptr;
  QComboBox* cmbTime = nullptr;
  QLabel* lblTeam = nullptr;
  QComboBox* cmbTeam = nullptr;
  QLabel* lblFind = nullptr;
  QLineEdit* txtFind = nullptr;
  QPushButton* cmdPrint = nullptr;
  QPushButton* cmdClose = nullptr;
  QPushButton* cmdSaveCsv = nullptr;
  QPushButton* cmdPrintChart = nullptr;
  QLabel* Label5 = nullptr;
  QListWidget* lstLegend = nullptr;
  TimetableGridView* grdTimTab = nullptr;
  QLabel* lblAsOf = nullptr;  // when the data was read, while only looking

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // Hides the users that the team choice and the name filter leave out.
  void ApplyUserFilter();
  // Widens the column of controls at the left, the grid moved right, until
  // the longest name of the list shows whole.
  void FitUserList();
  void SetAllSelected(int how);  // 1 select, 0 clear, -1 invert
  void WatchCalendar(DateField* picker);

  bool Busy = false;  // true while the window fills its own controls
  bool unloading_ = false;
  std::vector<int16_t> listToUser_;
  void FillLegend();

  ViewGrid grid_;
  LocationColours colours_;
  int todayColumn_ = -1;
  int64_t filledFrom_ = 0;
  int64_t filledTo_ = 0;
  QTimer* dateTimer_ = nullptr;
  QObject* fromPopup_ = nullptr;
  QObject* toPopup_ = nullptr;

  // The office and session this window works on, given by its factory.
  Office& office_;
  Session& session_;
  DataWatch& watch_;
};

}  // namespace tavrin
