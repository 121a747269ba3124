// The Setup window: the user list, the location list and the start date, all
// on a working copy that Ok commits and saves and Cancel throws away. An
// ordinary user sees only the two lists with their Add buttons, Ok and Cancel.
// The administrator also has the Office frame beside them: the closures of
// the office (added by hand or imported from an .ics of public holidays), the
// teams with their users, and the kind and desks of the selected location.
#pragma once

#include <QPointer>
#include <cstdint>

#include "model/office.h"
#include "model/session.h"
#include "platform/qt_date_field.h"
#include "platform/qt_forms.h"
#include "setup/setup_work.h"

class QComboBox;
class QDateEdit;
class QSpinBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace tavrin {

class frmSetup : public Form {
  Q_OBJECT
 public:
  frmSetup(Office& office, Session& session);

  // Layout by role, then the working state and both lists from the office, and
  // the start date into the picker.
  void FormLoad() override;

  void cmdAddUsr_Click();
  void cmdEditUser_Click();
  void cmdDelUser_Click();
  void cmdAddLoc_Click();
  void cmdEditLoc_Click();
  void cmdDelLoc_Click();
  // The picker's drop-down calendar closed.
  void dtpStart_CloseUp();
  void cmdOk_Click();
  void cmdCancel_Click();
  void cmdAddClosure_Click();
  void cmdDelClosure_Click();
  void cmdImport_Click();
  void cmdAddTeam_Click();
  void cmdDelTeam_Click();

  const SetupWork& Work() const { return work_; }
  // The picked date as days after 1 January 2000, and setting it (a date the
  // picker cannot show stays the pick until another date is picked).
  int32_t PickedDate() const;
  void SetPickedDate(int64_t days);
  // The window's outer height (title bar and borders included) that loading
  // chose, in twips.
  int OuterHeightTwips() const { return outerHeight_; }

  QGroupBox* fraUsers;
  QLabel* Label2;
  QListWidget* lstUsers;
  QPushButton* cmdAddUsr;
  QPushButton* cmdEditUser;
  QPushButton* cmdDelUser;
  QGroupBox* fraLoc;
  QLabel* Label1;
  QListWidget* lstWhere;
  QPushButton* cmdAddLoc;
  QPushButton* cmdEditLoc;
  QPushButton* cmdDelLoc;
  QLabel* lblStart;
  DateField* dtpStart;
  QPushButton* cmdOk;
  QPushButton* cmdCancel;
  QGroupBox* fraOffice;
  QLabel* lblClosures;
  QListWidget* lstClosed;
  QPushButton* cmdAddClosure;
  QPushButton* cmdDelClosure;
  QPushButton* cmdImport;
  QLabel* lblTeams;
  QComboBox* cmbTeam;
  QPushButton* cmdAddTeam;
  QPushButton* cmdDelTeam;
  QListWidget* lstMembers;  // every user, ticked when in the chosen team
  QLabel* lblKind;
  QComboBox* cmbKind;  // the kind of the location selected in lstWhere
  QLabel* lblDesks;
  QSpinBox* spnDesks;

 protected:
  // Enter presses the button that has the focus and nothing else.
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowUsers();
  void ShowLocations();
  void ShowClosures();
  void ShowTeams(int select);
  void ShowMembers();
  void ShowKind();
  bool filling_ = false;  // the Office frame's controls are being filled

  SetupWork work_;
  int outerHeight_ = 0;
  // The picked date in days. It follows every date the picker takes, but also
  // holds a start date that lies beyond the dates the picker can show.
  int64_t picked_ = 0;
  QPointer<QWidget> popup_;  // the picker's drop-down calendar

  // The office and session this window works on, given by its factory.
  Office& office_;
  Session& session_;
};

}  // namespace tavrin
