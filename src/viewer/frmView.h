// The viewer window: the timetables of the users chosen in a multi-selection
// list over a date range, shown in a grid, and the report of that grid. The
// grid is a table view over the grid built by the core (view_grid.h): only the
// visible cells are ever drawn, whatever the grid's size.
#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <vector>

#include "platform/qt_forms.h"
#include "viewer/view_grid.h"

class QComboBox;
class QDate;
class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QTableView;

namespace tavrin {

// The table model of grdTimTab: cell (r, c) of the view is cell (r, c) of the
// grid, headings included.
class ViewGridModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit ViewGridModel(const ViewGrid& grid, QObject* parent = nullptr)
      : QAbstractTableModel(parent), grid_(grid) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // Around a refill of the grid.
  void BeginRefill() { beginResetModel(); }
  void EndRefill() { endResetModel(); }

 private:
  const ViewGrid& grid_;
};

class frmView final : public Form {
  Q_OBJECT
 public:
  frmView();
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

  // After the data files were read again (a desk that only looks): the user
  // list, the date range and the grid from the model, keeping the selected
  // users, the dates and the preset.
  void RefreshFromModel();

  // The grid refill and the layout step.
  void RefillGrid();
  void LayoutStep();

  const ViewGrid& Grid() const { return grid_; }
  const std::vector<int16_t>& ListToUser() const { return listToUser_; }

  // Dates of the pickers as days after 1 January 2000.
  static int64_t DaysOf(const QDate& date);
  static QDate DateOf(int64_t days);

  QLabel* Label1 = nullptr;
  QListWidget* lstUsers = nullptr;
  QPushButton* cmdSelAll = nullptr;
  QPushButton* cmdSelNon = nullptr;
  QPushButton* cmdSelInv = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QDateEdit* dtpFrom = nullptr;
  QDateEdit* dtpTo = nullptr;
  QLabel* Label4 = nullptr;
  QComboBox* cmbTime = nullptr;
  QPushButton* cmdPrint = nullptr;
  QPushButton* cmdClose = nullptr;
  QTableView* grdTimTab = nullptr;
  QLabel* lblAsOf = nullptr;  // when the data was read, while only looking

 protected:
  void resizeEvent(QResizeEvent* e) override;
  // No button is the default: Enter presses only a button that has the focus,
  // so Enter in the list, a picker or the grid changes nothing.
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void SetAllSelected(int how);  // 1 select, 0 clear, -1 invert
  void WatchCalendar(QDateEdit* picker);

  int16_t Busy = 0;
  bool unloading_ = false;
  std::vector<int16_t> listToUser_;
  ViewGrid grid_;
  ViewGridModel* model_ = nullptr;
  QObject* fromPopup_ = nullptr;
  QObject* toPopup_ = nullptr;
};

}  // namespace tavrin
