#include "platform/qt_platform.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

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

class QtDialogs final : public Dialogs {
 public:
  Answer Message(std::string_view text, Buttons buttons, Icon icon, std::string_view title) override {
    QMessageBox box;
    box.setWindowTitle(Shown(title));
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
        // Closing the box counts as its Cancel, or as No where there is none.
        if (buttons == Buttons::YesNo) return Answer::No;
        if (buttons == Buttons::Ok) return Answer::Ok;
        return Answer::Cancel;
    }
  }

  std::string Prompt(std::string_view text, std::string_view title, std::string_view def) override {
    bool ok = false;
    const QString answer = QInputDialog::getText(nullptr, Shown(title), Shown(text), QLineEdit::Normal,
                                                 FromUtf8(def), &ok);
    if (!ok) return {};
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

void InstallQtPlatform() {
  InstallDialogs(&gDialogs);
  InstallPump(&gPump);
  InstallQtFileChooser();
  InstallQtForms();
}

}  // namespace tavrin
