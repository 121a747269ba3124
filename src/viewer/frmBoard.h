// The "Who's Where" board: for one day, a closure of the office, how many are
// in the office (of its desks), working elsewhere, away and not recorded, an
// over-booked office flagged in red, then every location with the people there
// in the morning and in the afternoon, then those with nothing recorded; for
// everyone or one team. It follows the data on disk (qt_data_watch.h) and
// keeps its day when it does.
#pragma once

#include <cstdint>

#include "model/office.h"
#include "model/session.h"
#include "platform/qt_date_field.h"
#include "platform/qt_forms.h"
#include "publish/board.h"
#include "viewer/grid_look.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace tavrin {

class DataWatch;

class frmBoard final : public Form {
  Q_OBJECT
 public:
  // `watch` keeps the window in step with the data files; it outlives the window.
  frmBoard(Office& office, Session& session, DataWatch& watch);

  void FormLoad() override;

  void cmdPrev_Click();
  void cmdNext_Click();
  void cmdToday_Click();
  void dtpDay_Change();
  void cmdClose_Click();

  // Shows the board of `date` (days after 1 January 2000) from the office.
  void ShowDay(int64_t date);
  // Draws the shown day again from the office, as after a refresh.
  void Redraw();

  int64_t Day() const { return day_; }
  const DayBoard& Board() const { return board_; }
  // The colours of the locations, as the viewer's grid shows them.
  const LocationColours& Colours() const { return colours_; }

  QLabel* lblPick;
  QPushButton* cmdPrev;
  DateField* dtpDay;
  QPushButton* cmdNext;
  QPushButton* cmdToday;
  QLabel* lblDay;
  QLabel* lblTeam;
  QComboBox* cmbTeam;     // "(Everyone)", then the teams
  QLabel* lblClosed;      // "Closed: Christmas Day"
  QLabel* lblCounts;      // the headcounts of AM and PM
  QLabel* lblOverbooked;  // "Over-booked in the morning: 7 in the office for 6 desks", in red
  QTableWidget* grdBoard;
  QLabel* lblAsOf;
  QPushButton* cmdClose;

 private:
  int64_t day_ = 0;
  DayBoard board_;
  LocationColours colours_;
  bool filling_ = false;

  // The office and session this window works on, given by its factory.
  Office& office_;
  Session& session_;
  DataWatch& watch_;
};

}  // namespace tavrin
