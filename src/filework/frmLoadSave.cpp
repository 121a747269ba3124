/*
 * The load and save progress window. Begin resets the blue bar, titles the window and, on its
 * first showing only, makes it application-modal and centres it. ShowFraction then resizes the
 * blue bar against the client width as the work advances. Whenever the window is deactivated,
 * event queues TakeFocusBack, which pulls the focus back unless some other modal widget is on top.
 */
#include "filework/frmLoadSave.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <cmath>

#include "platform/qt_text.h"

namespace tavrin {

LoadSaveShape::LoadSaveShape(QWidget* parent, QColor fill) : QWidget(parent), fill_(fill) {
  // paintEvent fills the whole rectangle, so Qt need not clear the background before each paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void LoadSaveShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), fill_);
}

frmLoadSave::frmLoadSave() : Form(FormId::frmLoadSave) {
  // Fixed single border, no control box, not in the taskbar.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  // The k constants are in twips, as the header marks them; Tw converts the client size, while
  // Place is given the twip values directly.
  setFixedSize(Tw(kClientWidth), Tw(kClientHeight));
  setFocusPolicy(Qt::StrongFocus);
  shpBack = new LoadSaveShape(this, QColor(255, 0, 0));
  shpBack->setObjectName("shpBack");
  Place(shpBack, 0, 0, kClientWidth, kBarHeight);
  shpFore = new LoadSaveShape(this, QColor(0, 0, 255));
  shpFore->setObjectName("shpFore");
  Place(shpFore, 0, 0, kInitialFill, kBarHeight);
}

void frmLoadSave::Begin(std::string_view caption) {
  setWindowTitle(FromUtf8(caption));
  // A window reused for the next load or save starts again from the thin initial bar, not from the
  // last run's width.
  Place(shpFore, 0, 0, kInitialFill, kBarHeight);
  // Modality and centring are set only when the window first appears; a Begin while it is already
  // open just changes the title and takes the focus.
  if (!isVisible()) {
    setWindowModality(Qt::ApplicationModal);
    CenterOnScreen();
    show();
  }
  raise();
  activateWindow();
  setFocus();
}

void frmLoadSave::ShowFraction(double fraction) {
  // Any comparison with NaN is false, so NaN and negative fractions both become 0.
  if (!(fraction >= 0)) fraction = 0;  // also NaN
  if (fraction > 2) fraction = 2;
  // Example: a fraction of 0.5 gives lround(4575 × 0.5) = lround(2287.5) = 2288 twips. The cap of
  // 2 limits the bar to 9150.
  const int width = static_cast<int>(std::lround(kClientWidth * fraction));
  Place(shpFore, 0, 0, width, kBarHeight);
}

void frmLoadSave::TakeFocusBack() {
  // Only while nothing modal of its own (a message box asking about the file)
  // stands above this window.
  if (!isVisible()) return;
  QWidget* modal = QApplication::activeModalWidget();
  // A message box opened during the load is the active modal widget, and it keeps the focus until
  // it closes.
  if (modal && modal != this) return;
  raise();
  activateWindow();
  setFocus();
}

bool frmLoadSave::event(QEvent* e) {
  if (e->type() == QEvent::WindowDeactivate) {
    // The zero-delay timer runs TakeFocusBack after the deactivation is fully processed. By then
    // the window may be hidden or a message box may be up, and TakeFocusBack checks for both.
    QTimer::singleShot(0, this, [this] { TakeFocusBack(); });
  }
  return Form::event(e);
}

}  // namespace tavrin
