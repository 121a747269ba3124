/*
 * Builds the Setup window and keeps its controls in step with a SetupWork working copy loaded from
 * the Office. The constructor lays out every control in twips and wires each button, list and
 * picker to a handler. FormLoad then hides or moves controls by role, loads work_ from the office
 * and fills every list. The Show functions rebuild a list from work_ and set filling_ while they
 * fill the Office frame, so the change handlers do not write back into work_. Handlers pass work_
 * and a selected row to the setup actions and refresh only when an action reports a change; Ok and
 * Cancel both end with SetupClosed.
 */
#include "setup/frmSetup.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>

#include "base/calendar.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/navigator.h"
#include "platform/qt_controls.h"
#include "platform/qt_text.h"
#include "setup/setup_actions.h"

namespace tavrin {
namespace {

// Title bar and borders, which the window manager adds around the client
// area; the outer heights below include them.
constexpr int kDecorationTwips = 280;

// Enter presses the button that has the focus (keyPressEvent), never a default.
QPushButton* MakeSetupButton(QWidget* parent, const char* name, const char* caption, int left, int top, int width,
                             int height) {
  QPushButton* b = MakeButton(parent, name, QString::fromUtf8(caption), left, top, width, height);
  b->setAutoDefault(false);
  return b;
}

// Where a list frame goes, with the object names and captions of its frame, label and list.
struct FrameLayout {
  int left;  // twips; both frames are 2895 x 4215 at the top of the window
  const char* name;
  const char* caption;
  const char* labelName;
  const char* label;
  const char* list;
};
// A button to make in a frame: the member pointer it is stored into, with its object name and
// caption.
struct FrameButton {
  QPushButton** button;
  const char* name;
  const char* caption;
};

// One of the two frames: its label, its list and three buttons one under the
// other, placed the same way in both.
void BuildListFrame(QWidget* window, QGroupBox*& frame, QLabel*& label, QListWidget*& list, const FrameLayout& f,
                    std::initializer_list<FrameButton> buttons) {
  frame = new QGroupBox(QString::fromUtf8(f.caption), window);
  frame->setObjectName(QString::fromUtf8(f.name));
  Form::Place(frame, f.left, 0, 2895, 4215);
  label = MakeLabel(frame, f.labelName, QString::fromUtf8(f.label), 120, 240, 2655, 255);
  list = MakeList(frame, f.list, 120, 480, 2655, 1815);
  // Buttons start below the list, which ends at 480 + 1815 = 2295, and step 600 twips down. That
  // gives tops of 2400, 3000 and 3600, so the third ends at 4095 inside the 4215-high frame.
  int top = 2400;
  for (const FrameButton& b : buttons) {
    *b.button = MakeSetupButton(frame, b.name, b.caption, 120, top, 2655, 495);
    top += 600;
  }
}

// Returns the row of the first selected item, or -1 when nothing is selected. Callers that add 1
// for a 1-based index thus get 0 for an empty selection, which fails their 1..count checks.
int SelectedPosition(const QListWidget* list) {
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->row(selected.front());
}

}  // namespace

// Creates every control at the administrator's layout; FormLoad later hides and moves some of them
// for an ordinary user.
frmSetup::frmSetup(Office& office, Session& session) : Form(FormId::frmSetup), office_(office), session_(session) {
  setWindowTitle(QStringLiteral("Setup Form"));
  SetSizeTwips(6015, 5685);

  BuildListFrame(this, fraUsers, Label2, lstUsers, {0, "fraUsers", "Users", "Label2", "Current Users :", "lstUsers"},
                 {{&cmdAddUsr, "cmdAddUsr", "Add New User"},
                  {&cmdEditUser, "cmdEditUser", "Edit Selected User"},
                  {&cmdDelUser, "cmdDelUser", "Delete Selected User"}});
  BuildListFrame(this, fraLoc, Label1, lstWhere,
                 {3120, "fraLoc", "Locations", "Label1", "Current Available Locations :", "lstWhere"},
                 {{&cmdAddLoc, "cmdAddLoc", "Add New Location"},
                  {&cmdEditLoc, "cmdEditLoc", "Edit Selected Location"},
                  {&cmdDelLoc, "cmdDelLoc", "Delete Selected Location"}});

  lblStart = MakeLabel(this, "lblStart", QStringLiteral("Start Date :"), 120, 4320, 1215, 255);
  dtpStart = new DateField(this, QStringLiteral("dtpStart"), QStringLiteral("dddd dd/MM/yyyy"));
  Place(dtpStart, 1440, 4320, 2895, 375);
  // Each date the picker takes replaces picked_, so picked_ follows the picker except while
  // SetPickedDate blocks its signals.
  connect(dtpStart, &DateField::dateTaken, this, [this](QDate d) { picked_ = FromQDate(d); });
  // A typed date, once taken, meets the same Monday question as a date picked
  // in the calendar.
  connect(dtpStart, &DateField::dateTyped, this, [this] {
    // Deferred to the event loop and skipped once the window is hidden, so a date typed as the
    // window closes asks nothing.
    QTimer::singleShot(0, this, [this] {
      if (isVisible()) dtpStart_CloseUp();
    });
  });
  // The drop-down calendar is a popup window of its own: its hiding is the
  // picker's CloseUp.
  popup_ = dtpStart->calendarWidget()->window();
  // This filter is what turns the popup's Hide event into dtpStart_CloseUp; see eventFilter.
  popup_->installEventFilter(this);

  cmdOk = MakeSetupButton(this, "cmdOk", "Ok", 0, 4920, 2895, 735);
  cmdCancel = MakeSetupButton(this, "cmdCancel", "Cancel", 3120, 4920, 2895, 735);
  SetCancelButton(cmdCancel);

  // The Office frame (the administrator's only).
  fraOffice = new QGroupBox(QStringLiteral("Office"), this);
  fraOffice->setObjectName(QStringLiteral("fraOffice"));
  Place(fraOffice, 6240, 0, 4695, 5655);
  lstClosed = MakeList(fraOffice, "lstClosed", 120, 480, 4455, 1215);
  lblClosures = MakeLabel(fraOffice, "lblClosures", QStringLiteral("C&losures :"), 120, 240, 4455, 255);
  lblClosures->setBuddy(lstClosed);
  cmdAddClosure = MakeSetupButton(fraOffice, "cmdAddClosure", "&Add Closure...", 120, 1755, 1455, 375);
  cmdDelClosure = MakeSetupButton(fraOffice, "cmdDelClosure", "Remo&ve Closure", 1620, 1755, 1455, 375);
  cmdImport = MakeSetupButton(fraOffice, "cmdImport", "&Import .ics...", 3120, 1755, 1455, 375);
  cmbTeam = new QComboBox(fraOffice);
  cmbTeam->setObjectName(QStringLiteral("cmbTeam"));
  Place(cmbTeam, 120, 2520, 2055, 315);
  lblTeams = MakeLabel(fraOffice, "lblTeams", QStringLiteral("Tea&ms and their users :"), 120, 2280, 4455, 255);
  lblTeams->setBuddy(cmbTeam);
  cmdAddTeam = MakeSetupButton(fraOffice, "cmdAddTeam", "&New Team...", 2220, 2490, 1155, 375);
  cmdDelTeam = MakeSetupButton(fraOffice, "cmdDelTeam", "Dele&te Team", 3420, 2490, 1155, 375);
  lstMembers = MakeList(fraOffice, "lstMembers", 120, 2940, 4455, 1455);
  cmbKind = new QComboBox(fraOffice);
  cmbKind->setObjectName(QStringLiteral("cmbKind"));
  // Each kind's integer value is kept as item data. ShowKind finds a kind with findData and
  // kindChanged reads it back with currentData, whatever the order of the items.
  for (PlaceKind k : {PlaceKind::InOffice, PlaceKind::WorkingElsewhere, PlaceKind::Away})
    cmbKind->addItem(QString::fromUtf8(PlaceKindText(k)), static_cast<int>(k));
  Place(cmbKind, 120, 4740, 2895, 315);
  lblKind = MakeLabel(fraOffice, "lblKind", QStringLiteral("&Kind of the selected location :"), 120, 4500, 2895, 255);
  lblKind->setBuddy(cmbKind);
  spnDesks = new QSpinBox(fraOffice);
  spnDesks->setObjectName(QStringLiteral("spnDesks"));
  spnDesks->setRange(0, kMaxDesks);
  Place(spnDesks, 3120, 4740, 1455, 315);
  lblDesks = MakeLabel(fraOffice, "lblDesks", QStringLiteral("D&esks :"), 3120, 4500, 1455, 255);
  lblDesks->setBuddy(spnDesks);

  connect(cmdAddClosure, &QPushButton::clicked, this, [this] { cmdAddClosure_Click(); });
  connect(cmdDelClosure, &QPushButton::clicked, this, [this] { cmdDelClosure_Click(); });
  connect(cmdImport, &QPushButton::clicked, this, [this] { cmdImport_Click(); });
  connect(cmdAddTeam, &QPushButton::clicked, this, [this] { cmdAddTeam_Click(); });
  connect(cmdDelTeam, &QPushButton::clicked, this, [this] { cmdDelTeam_Click(); });
  connect(cmbTeam, &QComboBox::currentIndexChanged, this, [this] { ShowMembers(); });
  // A tick writes straight into work_, where users are 1-based, so row r is user r + 1. For
  // example, ticking row 0 with team 2 chosen sets WorkTeams[2].members[1]. Changes while filling_
  // is set, with no team chosen, or outside 1..WorkUserCount are ignored.
  connect(lstMembers, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    const int t = cmbTeam->currentIndex();
    if (filling_ || t < 0 || static_cast<size_t>(t) >= work_.WorkTeams.size()) return;
    const int u = lstMembers->row(item) + 1;
    if (u >= 1 && u <= work_.WorkUserCount)
      work_.WorkTeams[static_cast<size_t>(t)].members[u] = item->checkState() == Qt::Checked;
  });
  connect(lstWhere, &QListWidget::itemSelectionChanged, this, [this] { ShowKind(); });
  // One handler serves both the kind and the desk count. It stores both for the selected location
  // (lstWhere row + 1) and enables desks only for an in-office location. Nothing is stored while
  // ShowKind fills the controls or when no location is selected.
  auto kindChanged = [this] {
    const int k = SelectedPosition(lstWhere) + 1;
    if (filling_ || k < 1 || k > work_.WorkLocationCount) return;
    work_.WorkKinds[k] = static_cast<PlaceKind>(cmbKind->currentData().toInt());
    work_.WorkDesks[k] = spnDesks->value();
    spnDesks->setEnabled(work_.WorkKinds[k] == PlaceKind::InOffice);
  };
  connect(cmbKind, &QComboBox::currentIndexChanged, this, kindChanged);
  connect(spnDesks, &QSpinBox::valueChanged, this, kindChanged);

  connect(cmdAddUsr, &QPushButton::clicked, this, [this] { cmdAddUsr_Click(); });
  connect(cmdEditUser, &QPushButton::clicked, this, [this] { cmdEditUser_Click(); });
  connect(cmdDelUser, &QPushButton::clicked, this, [this] { cmdDelUser_Click(); });
  connect(cmdAddLoc, &QPushButton::clicked, this, [this] { cmdAddLoc_Click(); });
  connect(cmdEditLoc, &QPushButton::clicked, this, [this] { cmdEditLoc_Click(); });
  connect(cmdDelLoc, &QPushButton::clicked, this, [this] { cmdDelLoc_Click(); });
  connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmSetup::FormLoad() {
  const Office& m = office_;
  int okTop = 0;
  int width = 6015;
  // An administrator keeps the constructor's layout, with Ok and Cancel moved up to 4320 + 255 +
  // 240 = 4815. The window is widened to 6240 + 4695 = 10935 to take the Office frame.
  if (session_.IsAdmin) {
    okTop = 4320 + 255 + 240;  // below the start date
    width = 6240 + 4695;       // the Office frame beside
  } else {
    fraOffice->setVisible(false);
    for (QWidget* w :
         {static_cast<QWidget*>(cmdEditUser), static_cast<QWidget*>(cmdDelUser), static_cast<QWidget*>(cmdEditLoc),
          static_cast<QWidget*>(cmdDelLoc), static_cast<QWidget*>(dtpStart), static_cast<QWidget*>(lblStart)})
      w->setVisible(false);
    // Each frame ends 120 below its one visible button: 2400 + 495 + 120 = 3015. Ok and Cancel
    // then sit 240 below, at 3255.
    const int frameHeight = 2400 + 495 + 120;
    Place(fraUsers, 0, 0, 2895, frameHeight);
    Place(fraLoc, 3120, 0, 2895, frameHeight);
    okTop = 0 + frameHeight + 240;
  }
  Place(cmdOk, 0, okTop, 2895, 735);
  Place(cmdCancel, 3120, okTop, 2895, 735);
  // The outer height is Ok's bottom plus 400, and the decoration is taken off for the client size.
  // For an administrator: 4815 + 735 + 400 = 5950 outer, 5670 client; for a user, 4390 outer and
  // 4110 client.
  outerHeight_ = okTop + 735 + 400;
  SetSizeTwips(width, outerHeight_ - kDecorationTwips);

  // The working copy is loaded before any Show call, since every list is rebuilt from work_.
  work_.LoadFromModel(m);
  ShowLocations();
  ShowUsers();
  ShowClosures();
  ShowTeams(0);
  // Set through SetPickedDate, so no dateTaken fires and picked_ keeps the office's date even
  // where the picker cannot show it.
  SetPickedDate(m.StartDate);
  CenterOnScreen();
}

void frmSetup::ShowUsers() {
  QStringList names;
  // Users are held 1-based in work_, so row r of lstUsers is user r + 1.
  for (int u = 1; u <= work_.WorkUserCount; ++u) names.push_back(FromModel(work_.WorkUserNames[u]));
  lstUsers->clear();
  lstUsers->addItems(names);
}

void frmSetup::ShowLocations() {
  QStringList names;
  for (int k = 1; k <= work_.WorkLocationCount; ++k) names.push_back(FromModel(work_.WorkLocations[k]));
  lstWhere->clear();
  lstWhere->addItems(names);
  ShowKind();
}

void frmSetup::ShowClosures() {
  QStringList lines;
  // Gives one line per closure, in work_'s own order: the short date, two spaces, then the name.
  for (const Closure& c : work_.WorkClosures)
    lines.push_back(QString::fromUtf8(ShortDate(c.date)) + QStringLiteral("  ") + FromModel(c.name));
  lstClosed->clear();
  lstClosed->addItems(lines);
}

void frmSetup::ShowTeams(int select) {
  filling_ = true;
  cmbTeam->clear();
  for (const SetupWork::WorkTeam& t : work_.WorkTeams) cmbTeam->addItem(FromModel(t.name));
  // An index out of range, as 0 is when there are no teams, leaves the combo's own choice;
  // ShowMembers then runs once more for the final selection.
  if (select >= 0 && select < cmbTeam->count()) cmbTeam->setCurrentIndex(select);
  filling_ = false;
  ShowMembers();
}

void frmSetup::ShowMembers() {
  filling_ = true;
  lstMembers->clear();
  const int t = cmbTeam->currentIndex();
  const bool any = t >= 0 && static_cast<size_t>(t) < work_.WorkTeams.size();
  for (int u = 1; u <= work_.WorkUserCount; ++u) {
    auto* item = new QListWidgetItem(FromModel(work_.WorkUserNames[u]), lstMembers);
    // With no team chosen, every user is still listed, but unticked and with no flags so nothing
    // can be ticked; Delete Team is disabled likewise.
    item->setFlags(any ? (Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable) : Qt::NoItemFlags);
    item->setCheckState(any && work_.WorkTeams[static_cast<size_t>(t)].members[u] ? Qt::Checked : Qt::Unchecked);
  }
  cmdDelTeam->setEnabled(any);
  filling_ = false;
}

void frmSetup::ShowKind() {
  filling_ = true;
  const int k = SelectedPosition(lstWhere) + 1;
  const bool any = k >= 1 && k <= work_.WorkLocationCount;
  // With no location selected, the combo shows WorkingElsewhere and desks 0, both disabled;
  // filling_ keeps kindChanged from storing these.
  const PlaceKind kind = any ? work_.WorkKinds[k] : PlaceKind::WorkingElsewhere;
  cmbKind->setCurrentIndex(cmbKind->findData(static_cast<int>(kind)));
  spnDesks->setValue(any ? work_.WorkDesks[k] : 0);
  cmbKind->setEnabled(any);
  spnDesks->setEnabled(any && kind == PlaceKind::InOffice);
  filling_ = false;
}

// Each Office-frame action gets work_ and reports whether it changed anything; only then is the
// affected list rebuilt.
void frmSetup::cmdAddClosure_Click() {
  if (AddClosure(work_)) ShowClosures();
}

void frmSetup::cmdDelClosure_Click() {
  if (RemoveSelectedClosure(work_, SelectedPosition(lstClosed))) ShowClosures();
}

void frmSetup::cmdImport_Click() {
  // The import gets the date now in the picker, which Ok has not yet committed.
  if (ImportHolidays(work_, PickedDate())) ShowClosures();
}

void frmSetup::cmdAddTeam_Click() {
  // A new team is appended, so the last index selects it.
  if (AddNewTeam(work_)) ShowTeams(static_cast<int>(work_.WorkTeams.size()) - 1);
}

void frmSetup::cmdDelTeam_Click() {
  // After a delete, the first team is shown.
  if (DeleteSelectedTeam(work_, cmbTeam->currentIndex())) ShowTeams(0);
}

int32_t frmSetup::PickedDate() const { return static_cast<int32_t>(picked_); }

void frmSetup::SetPickedDate(int64_t days) {
  // The picker holds a limited span of years and shows the nearest date it can
  // for any other; that nearest date is not what was picked.
  const QSignalBlocker quiet(dtpStart);
  // Signals are blocked and picked_ is set after setDate, so a nearer date the picker shows never
  // overwrites the requested day.
  dtpStart->setDate(ToQDate(days));
  picked_ = days;
}

void frmSetup::cmdAddUsr_Click() {
  if (!AddNewUser(office_, session_, work_)) return;
  // The new user is last in work_, so one row is appended instead of a rebuild; ShowMembers lists
  // them in the members list too.
  lstUsers->addItem(FromModel(work_.WorkUserNames[work_.WorkUserCount]));
  ShowMembers();
  // The password window takes the new user's first password and this window
  // comes back, still loaded with its working state.
  WindowDone(Outcome::SetupNewUser);
}

void frmSetup::cmdEditUser_Click() {
  if (EditSelectedUser(work_, SelectedPosition(lstUsers))) {
    ShowUsers();
    ShowMembers();
  }
}

void frmSetup::cmdDelUser_Click() {
  if (DeleteSelectedUser(office_, session_, work_, SelectedPosition(lstUsers))) {
    ShowUsers();
    ShowMembers();
  }
}

void frmSetup::cmdAddLoc_Click() {
  // The new location is last in work_, so one row is appended.
  if (AddNewLocation(work_)) lstWhere->addItem(FromModel(work_.WorkLocations[work_.WorkLocationCount]));
}

void frmSetup::cmdEditLoc_Click() {
  if (EditSelectedLocation(work_, SelectedPosition(lstWhere))) ShowLocations();
}

void frmSetup::cmdDelLoc_Click() {
  if (DeleteSelectedLocation(work_, SelectedPosition(lstWhere))) ShowLocations();
}

void frmSetup::dtpStart_CloseUp() {
  const int64_t picked = PickedDate();
  // OfferMonday gets the pick and the office's current start date. Only if it returns another day
  // is the pick replaced, through SetPickedDate so no signal leads back here.
  const int64_t shown = OfferMonday(picked, office_.StartDate);
  if (shown != picked) SetPickedDate(shown);
}

void frmSetup::cmdOk_Click() {
  // A date still being typed is judged first.
  if (!dtpStart->Commit()) return;
  // If the typed date is refused, or the outcome is anything but Committed, the window stays open.
  if (CommitSetup(office_, session_, work_, PickedDate()) != CommitOutcome::Committed) return;
  WindowDone(Outcome::SetupClosed);
}

void frmSetup::cmdCancel_Click() {
  // Cancel closes the window whatever CancelSetup does.
  CancelSetup(office_, work_);
  WindowDone(Outcome::SetupClosed);
}

void frmSetup::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // Only an enabled button with the focus is clicked; the key is accepted either way, so Form's
    // handler never sees Enter.
    if (auto* b = qobject_cast<QPushButton*>(focusWidget()); b && b->isEnabled()) b->click();
    e->accept();
    return;
  }
  Form::keyPressEvent(e);
}

// The popup's Hide arrives both when a date is clicked and when the calendar is dismissed; either
// way, the deferred check works on picked_.
bool frmSetup::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Hide && watched == popup_) {
    // After the popup has finished closing, so that the question is not asked
    // from inside it.
    QTimer::singleShot(0, this, [this] { dtpStart_CloseUp(); });
  }
  return Form::eventFilter(watched, event);
}

}  // namespace tavrin
