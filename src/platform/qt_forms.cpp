#include "platform/qt_forms.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <map>

#include "platform/seams.h"
#include "platform/window_place.h"

namespace tavrin {
namespace {

std::map<FormId, FormFactory>& Factories() {
  static std::map<FormId, FormFactory> f;
  return f;
}
std::map<FormId, QPointer<Form>>& Loaded() {
  static std::map<FormId, QPointer<Form>> l;
  return l;
}

class QtFormHost final : public FormHost {
 public:
  // Every registered window but frmLock, in the order of FormId.
  void UnloadAllForms() override {
    for (const auto& [id, factory] : Factories())
      if (id != FormId::frmLock) UnloadForm(id);
  }
};
QtFormHost gHost;

}  // namespace

Form::Form(FormId id, bool controlBox) : QDialog(nullptr), id_(id), controlBox_(controlBox) {
  setModal(false);
  setSizeGripEnabled(false);
  // Every layout is sized in twips for an 8-point sans serif (the longest
  // captions, such as "View/Edit Passwords", just fill their controls).
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  setFont(font);
  if (controlBox) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  } else {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  }
}

Form::~Form() {
  auto& loaded = Loaded();
  auto it = loaded.find(id_);
  if (it != loaded.end() && it->second == this) loaded.erase(it);
}

int Form::Tw(int twips) { return static_cast<int>(std::lround(twips / 15.0)); }
int Form::ToTwips(int pixels) { return pixels * 15; }

void Form::Place(QWidget* w, int left, int top, int width, int height) {
  w->setGeometry(Tw(left), Tw(top), Tw(width), Tw(height));
}

void Form::SetSizeTwips(int width, int height) { resize(Tw(width), Tw(height)); }

void Form::CenterOnScreen() {
  QScreen* s = QGuiApplication::primaryScreen();
  if (!s) return;
  const QRect r = s->availableGeometry();
  move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
}

namespace {

void Press(QAbstractButton* b) {
  if (b && b->isEnabled() && b->isVisible()) b->click();
}

}  // namespace

void Form::PlaceBeside(QWidget* other) {
  QScreen* s = other->screen() ? other->screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  auto rect = [](const QRect& q) { return ScreenRect{q.x(), q.y(), q.width(), q.height()}; };
  const QRect anchor = other->frameGeometry();
  // This window's frame is not known before it is shown: taken to be as
  // thick as the other's.
  const QSize frame = isVisible() ? frameGeometry().size() : size() + (anchor.size() - other->geometry().size());
  const SideBySide placed =
      tavrin::PlaceBeside(rect(s->availableGeometry()), rect(anchor), frame.width(), frame.height());
  if (placed.anchor.x != anchor.x() || placed.anchor.y != anchor.y()) other->move(placed.anchor.x, placed.anchor.y);
  move(placed.window.x, placed.window.y);
}

void Form::closeEvent(QCloseEvent* e) {
  if (controlBox_ || !isVisible()) {
    QDialog::closeEvent(e);
    return;
  }
  // The window's own button decides; the request itself never hides it, so
  // that a window without a way out (or with it disabled) stays as it is.
  e->ignore();
  OnCloseRequest();
}

void Form::OnCloseRequest() { Press(close_ ? close_ : cancel_); }

void Form::reject() { Press(cancel_); }

void Form::keyPressEvent(QKeyEvent* e) {
  if (swallowEnter_ && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

void RegisterForm(FormId id, FormFactory factory) { Factories()[id] = std::move(factory); }

Form* FindForm(FormId id) {
  auto& loaded = Loaded();
  auto it = loaded.find(id);
  if (it == loaded.end()) return nullptr;
  if (!it->second) {
    loaded.erase(it);
    return nullptr;
  }
  return it->second.data();
}

Form* LoadForm(FormId id) {
  if (Form* f = FindForm(id)) return f;
  auto it = Factories().find(id);
  if (it == Factories().end()) return nullptr;  // window not built into this program
  Form* f = it->second();
  // Labels show names and paths as they are, never as markup.
  for (QLabel* label : f->findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
  Loaded()[id] = f;
  f->FormLoad();
  return FindForm(id) == f ? f : nullptr;
}

void ShowForm(FormId id) {
  if (Form* f = LoadForm(id)) {
    f->show();
    f->raise();
    f->activateWindow();
  }
}

void HideForm(FormId id) {
  if (Form* f = FindForm(id)) f->hide();
}

void UnloadForm(FormId id) {
  Form* f = FindForm(id);
  if (!f) return;
  Loaded().erase(id);
  f->hide();
  f->deleteLater();
}

bool IsLoaded(FormId id) { return FindForm(id) != nullptr; }

bool IsOtherFormShown(FormId id) {
  for (const auto& [other, form] : Loaded()) {
    // The lock window, the progress window and the Who's Where board sit
    // beside the menu; none of them takes its place.
    if (other == id || other == FormId::frmLock || other == FormId::frmLoadSave || other == FormId::frmBoard) continue;
    if (form && form->isVisible()) return true;
  }
  return false;
}

void InstallQtForms() { InstallForms(&gHost); }

}  // namespace tavrin
