#include "setup/frmSetup.h"

#include <QCalendarWidget>
#include <QDate>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include "platform/navigator.h"
#include "platform/qt_controls.h"
#include "platform/qt_text.h"
#include "setup/setup_actions.h"
#include "store/office.h"
#include "store/session.h"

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

struct FrameLayout {
  int left;  // twips; both frames are 2895 x 4215 at the top of the window
  const char* name;
  const char* caption;
  const char* labelName;
  const char* label;
  const char* list;
};
struct FrameButton {
  QPushButton** button;
  const char* name;
  const char* caption;
};

// One of the two frames: its label, its list and three buttons one under the
// other, placed the same way in both.
void BuildListFrame(QWidget* window, QGroupBox*& frame, QLabel*& label, QListWidget*& list,
                    const FrameLayout& f, std::initializer_list<FrameButton> buttons) {
  frame = new QGroupBox(QString::fromUtf8(f.caption), window);
  frame->setObjectName(QString::fromUtf8(f.name));
  Form::Place(frame, f.left, 0, 2895, 4215);
  label = MakeLabel(frame, f.labelName, QString::fromUtf8(f.label), 120, 240, 2655, 255);
  list = MakeList(frame, f.list, 120, 480, 2655, 1815);
  int top = 2400;
  for (const FrameButton& b : buttons) {
    *b.button = MakeSetupButton(frame, b.name, b.caption, 120, top, 2655, 495);
    top += 600;
  }
}

int SelectedPosition(const QListWidget* list) {
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->row(selected.front());
}

}  // namespace

frmSetup::frmSetup(Office& office, Session& session)
    : Form(FormId::frmSetup), office_(office), session_(session) {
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
  connect(dtpStart, &DateField::dateTaken, this, [this](QDate d) { picked_ = FromQDate(d); });
  // A typed date, once taken, meets the same Monday question as a date picked
  // in the calendar.
  connect(dtpStart, &DateField::dateTyped, this, [this] {
    QTimer::singleShot(0, this, [this] {
      if (isVisible()) dtpStart_CloseUp();
    });
  });
  // The drop-down calendar is a popup window of its own: its hiding is the
  // picker's CloseUp.
  popup_ = dtpStart->calendarWidget()->window();
  popup_->installEventFilter(this);

  cmdOk = MakeSetupButton(this, "cmdOk", "Ok", 0, 4920, 2895, 735);
  cmdCancel = MakeSetupButton(this, "cmdCancel", "Cancel", 3120, 4920, 2895, 735);
  SetCancelButton(cmdCancel);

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
  if (session_.IsAdmin) {
    okTop = 4320 + 255 + 240;  // below the start date
  } else {
    for (QWidget* w : {static_cast<QWidget*>(cmdEditUser), static_cast<QWidget*>(cmdDelUser),
                       static_cast<QWidget*>(cmdEditLoc), static_cast<QWidget*>(cmdDelLoc),
                       static_cast<QWidget*>(dtpStart), static_cast<QWidget*>(lblStart)})
      w->setVisible(false);
    const int frameHeight = 2400 + 495 + 120;
    Place(fraUsers, 0, 0, 2895, frameHeight);
    Place(fraLoc, 3120, 0, 2895, frameHeight);
    okTop = 0 + frameHeight + 240;
  }
  Place(cmdOk, 0, okTop, 2895, 735);
  Place(cmdCancel, 3120, okTop, 2895, 735);
  outerHeight_ = okTop + 735 + 400;
  SetSizeTwips(6015, outerHeight_ - kDecorationTwips);

  work_.LoadFromModel(m);
  ShowLocations();
  ShowUsers();
  SetPickedDate(m.StartDate);
  CenterOnScreen();
}

void frmSetup::ShowUsers() {
  QStringList names;
  for (int u = 1; u <= work_.WorkUserCount; ++u) names.push_back(FromModel(work_.WorkUserNames[u]));
  lstUsers->clear();
  lstUsers->addItems(names);
}

void frmSetup::ShowLocations() {
  QStringList names;
  for (int k = 1; k <= work_.WorkLocationCount; ++k) names.push_back(FromModel(work_.WorkLocations[k]));
  lstWhere->clear();
  lstWhere->addItems(names);
}

int32_t frmSetup::PickedDate() const { return static_cast<int32_t>(picked_); }

void frmSetup::SetPickedDate(int64_t days) {
  // The picker holds a limited span of years and shows the nearest date it can
  // for any other; that nearest date is not what was picked.
  const QSignalBlocker quiet(dtpStart);
  dtpStart->setDate(ToQDate(days));
  picked_ = days;
}

void frmSetup::cmdAddUsr_Click() {
  if (!AddNewUser(office_, session_, work_)) return;
  lstUsers->addItem(FromModel(work_.WorkUserNames[work_.WorkUserCount]));
  // The password window takes the new user's first password and this window
  // comes back, still loaded with its working state.
  WindowDone(Outcome::SetupNewUser);
}

void frmSetup::cmdEditUser_Click() {
  if (EditSelectedUser(work_, SelectedPosition(lstUsers))) ShowUsers();
}

void frmSetup::cmdDelUser_Click() {
  if (DeleteSelectedUser(office_, session_, work_, SelectedPosition(lstUsers))) ShowUsers();
}

void frmSetup::cmdAddLoc_Click() {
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
  const int64_t shown = OfferMonday(picked, office_.StartDate);
  if (shown != picked) SetPickedDate(shown);
}

void frmSetup::cmdOk_Click() {
  // A date still being typed is judged first.
  if (!dtpStart->Commit()) return;
  if (CommitSetup(office_, session_, work_, PickedDate()) != CommitOutcome::Committed) return;
  WindowDone(Outcome::SetupClosed);
}

void frmSetup::cmdCancel_Click() {
  CancelSetup(office_, work_);
  WindowDone(Outcome::SetupClosed);
}

void frmSetup::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    if (auto* b = qobject_cast<QPushButton*>(focusWidget()); b && b->isEnabled()) b->click();
    e->accept();
    return;
  }
  Form::keyPressEvent(e);
}

bool frmSetup::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Hide && watched == popup_) {
    // After the popup has finished closing, so that the question is not asked
    // from inside it.
    QTimer::singleShot(0, this, [this] { dtpStart_CloseUp(); });
  }
  return Form::eventFilter(watched, event);
}

}  // namespace tavrin
