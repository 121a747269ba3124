#include "access/frmLock.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "access/holder_line.h"
#include "access/lock.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/navigator.h"
#include "platform/qt_controls.h"
#include "platform/qt_text.h"
#include "platform/seams.h"

namespace tavrin {
namespace {

QFont SansSerif(int points) {
  QFont f(QStringLiteral("MS Sans Serif"));
  f.setStyleHint(QFont::SansSerif);
  f.setPointSize(points);
  return f;
}

// A push button whose caption wraps over several lines, as a large command
// button's caption does.
QLabel* WrapCaption(QPushButton* b, const char* name, const QString& caption) {
  auto* label = new QLabel(caption, b);
  label->setObjectName(QString::fromUtf8(name));
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->setFont(b->font());
  auto* layout = new QHBoxLayout(b);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->addWidget(label);
  b->setAccessibleName(caption);
  return label;
}

// The automatic retry's "on" look.
constexpr const char* kAutoOnFill = "#1c4f9c";
constexpr const char* kAutoOnFrame = "#16407e";

}  // namespace

frmLock::frmLock(Office& office, Session& session) : Form(FormId::frmLock), office_(office), session_(session) {
  // The one window with a close button (and no other): a desk that waits
  // here may give up.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("Lock File Status"));
  SetSizeTwips(4710, 4365);
  setFixedSize(size());

  cmdLock = MakeButton(this, "cmdLock", QString(), 120, 120, 4455, 2295);
  cmdLock->setFont(SansSerif(18));
  cmdLock->setAutoDefault(false);
  lblLockCaption = WrapCaption(cmdLock, "lblLockCaption",
                               QStringLiteral("The Lock file is locked to someone else. Click here to try to get the "
                                              "Lock file locked to you."));

  chkAuto = MakeButton(this, "chkAuto", QString(), 120, 2520, 4455, 735);
  chkAuto->setCheckable(true);
  chkAuto->setChecked(false);
  chkAuto->setAutoDefault(false);
  chkAuto->setFont(SansSerif(12));
  lblAutoCaption =
      WrapCaption(chkAuto, "lblAutoCaption", QStringLiteral("Automatically try to get the Lock file once a minute"));
  // Pressed in, the toggle must look pressed in at a glance: sunk into a deep
  // frame and filled with a strong colour, its caption in white.
  chkAuto->setStyleSheet(QStringLiteral("QPushButton#chkAuto:checked { background-color: %1;"
                                        " border: 4px inset %2; }")
                             .arg(QLatin1String(kAutoOnFill), QLatin1String(kAutoOnFrame)));
  connect(chkAuto, &QPushButton::toggled, this,
          [this](bool on) { lblAutoCaption->setStyleSheet(on ? QStringLiteral("color: white;") : QString()); });

  lblHolder = MakeLabel(this, "lblHolder", QString(), 120, 3345, 4455, 420);
  lblHolder->setWordWrap(true);

  cmdView = MakeButton(this, "cmdView", QStringLiteral("&View Only"), 3240, 3855, 1335, 375);
  cmdView->setAutoDefault(false);

  Timer1 = new QTimer(this);
  Timer1->setInterval(1);
  Timer2 = new QTimer(this);
  Timer2->setTimerType(Qt::PreciseTimer);  // a restarted wait is a full interval again
  Timer2->setInterval(LockRetryIntervalMs());

  connect(cmdLock, &QPushButton::clicked, this, [this] { cmdLock_Click(); });
  connect(chkAuto, &QPushButton::clicked, this, [this] { chkAuto_Click(); });
  connect(cmdView, &QPushButton::clicked, this, [this] { cmdView_Click(); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
  connect(Timer2, &QTimer::timeout, this, [this] { Timer2_Timer(); });

  CenterOnScreen();
}

void frmLock::FormLoad() {
  // The window is shown only for a lock that stays held past a moment.
  TryTakeLock(office_, session_, kStartUpLockWait);
  // The hand-over runs from the event loop once loading is over, never from here.
  if (session_.HaveLock) {
    Timer1->start();
    return;
  }
  ShowHolder();
  if (LockAutoRetryAtStart()) {
    chkAuto->setChecked(true);
    chkAuto_Click();
  }
}

void frmLock::ShowHolder() { lblHolder->setText(FromModel(CurrentLockHolderLine(FolderOf(session_)))); }

void frmLock::cmdView_Click() {
  // Not while the hand-over to the real login is under way, nor twice.
  if (session_.HaveLock || session_.ViewOnly) return;
  cmdView->setEnabled(false);
  WindowDone(Outcome::ViewOnlyChosen);
}

void frmLock::ViewOnlyOver() {
  cmdView->setEnabled(true);
  ShowHolder();
}

void frmLock::Timer1_Timer() {
  Timer1->stop();
  WindowDone(Outcome::LockTaken);
}

void frmLock::cmdLock_Click() {
  TryTakeLock(office_, session_);
  if (session_.HaveLock) {
    Timer1->start();
    return;
  }
  ShowHolder();
  // The timers run on while the message waits for its OK; an automatic try
  // may take the lock meanwhile and hand over, which unloads this window.
  const QPointer<frmLock> self(this);
  MsgBox("Lock unsuccessful");
  if (!self) return;
  if (Timer2->isActive()) {
    Timer2->stop();
    Timer2->start();  // a full wait again before the next automatic try
  }
}

void frmLock::chkAuto_Click() {
  if (chkAuto->isChecked()) {
    Timer2->start();
  } else {
    Timer2->stop();
  }
}

void frmLock::Timer2_Timer() {
  Timer2->stop();
  TryTakeLock(office_, session_);
  if (session_.HaveLock) {
    Timer1->start();
  } else {
    ShowHolder();
    Timer2->start();  // nothing else is shown; the next try comes a full interval later
  }
}

void frmLock::closeEvent(QCloseEvent* e) {
  if (e->spontaneous()) {
    // Closed by the user: the program ends here. Nothing has been written
    // yet, and whatever lock was taken goes with the process.
    EndProgram(0);
  }
  Form::closeEvent(e);
}

void frmLock::changeEvent(QEvent* e) {
  Form::changeEvent(e);
  if (e->type() != QEvent::WindowStateChange) return;
  if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) {
    // Back to the normal state once the window system has finished the change.
    QTimer::singleShot(0, this,
                       [this] { setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)); });
  }
}

}  // namespace tavrin
