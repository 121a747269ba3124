#include "platform/qt_shortcut_click.h"

#include <QAbstractButton>
#include <QEvent>
#include <QObject>
#include <QShortcutEvent>

namespace tavrin {
namespace {

class PressAtOnce final : public QObject {
 public:
  explicit PressAtOnce(QObject* parent) : QObject(parent) {}

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Shortcut) return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    // An access key shared by several controls only moves the focus; Qt
    // handles that as before.
    if (!button || static_cast<QShortcutEvent*>(e)->isAmbiguous()) return false;
    if (button->isEnabled()) {
      // As Qt's own pressing: a check box takes the focus, a push button not.
      if (button->isCheckable() && (button->focusPolicy() & Qt::ClickFocus)) button->setFocus(Qt::ShortcutFocusReason);
      button->click();
    }
    return true;
  }
};

}  // namespace

void PressAtOnceOnAccessKey(QAbstractButton* button) { button->installEventFilter(new PressAtOnce(button)); }

}  // namespace tavrin
