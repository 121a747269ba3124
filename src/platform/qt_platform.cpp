#include "platform/qt_platform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>

#include "platform/dialogs.h"
#include "platform/qt_file_dialog.h"
#include "platform/qt_forms.h"
#include "platform/qt_text.h"
#include "platform/seams.h"

namespace tavrin {
namespace {

QString Shown(std::string_view text) {
  QString s = FromUtf8(text);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return s;
}

// A message box. One that offers only Yes and No has no answer of its own for
// Esc or for closing: it has no close button, and both are ignored, so that
// only a click on Yes or No answers it.
class MessageBox final : public QMessageBox {
 public:
  explicit MessageBox(bool mustAnswer) : mustAnswer_(mustAnswer) {
    if (mustAnswer_) setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (mustAnswer_ && e->matches(QKeySequence::Cancel)) {
      e->accept();
      return;
    }
    QMessageBox::keyPressEvent(e);
  }
  void closeEvent(QCloseEvent* e) override {
    if (mustAnswer_) {
      e->ignore();
      return;
    }
    QMessageBox::closeEvent(e);
  }

 private:
  bool mustAnswer_;
};

class QtDialogs final : public Dialogs {
 public:
  Answer Message(std::string_view text, Buttons buttons, Icon icon, std::string_view title) override {
    MessageBox box(buttons == Buttons::YesNo);
    box.setWindowTitle(Shown(title));
    // Messages hold names and paths: never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(Shown(text));
    switch (icon) {
      case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
      case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
      case Icon::Question: box.setIcon(QMessageBox::Question); break;
      case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
      case Icon::Information: box.setIcon(QMessageBox::Information); break;
    }
    switch (buttons) {
      case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
      case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        break;
      case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        break;
      case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    }
    switch (box.exec()) {
      case QMessageBox::Ok: return Answer::Ok;
      case QMessageBox::Yes: return Answer::Yes;
      case QMessageBox::No: return Answer::No;
      default:
        // Esc or closing: the box's Cancel; an OK box's OK. (A Yes/No box
        // cannot be closed; should it ever be, it counts as No.)
        if (buttons == Buttons::YesNo) return Answer::No;
        if (buttons == Buttons::Ok) return Answer::Ok;
        return Answer::Cancel;
    }
  }

  std::string Prompt(std::string_view text, std::string_view title, std::string_view def) override {
    QInputDialog dialog;
    dialog.setWindowTitle(Shown(title));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(Shown(text));
    dialog.setTextValue(FromUtf8(def));
    for (QLabel* label : dialog.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QString answer = dialog.textValue();
    const QByteArray utf8 = answer.toUtf8();
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
  }
};

class QtPump final : public EventPump {
 public:
  void Pump() override { QApplication::processEvents(); }
};

QtDialogs gDialogs;
QtPump gPump;

}  // namespace

Dialogs& QtMessageBoxes() { return gDialogs; }

void InstallQtPlatform() {
  InstallDialogs(&gDialogs);
  InstallPump(&gPump);
  InstallQtFileChooser();
  InstallQtForms();
}

}  // namespace tavrin
