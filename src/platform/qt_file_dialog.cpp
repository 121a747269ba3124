/*
 * Backs the program's FileChooser with Qt file dialogs: one chooser object is handed to
 * InstallFileChooser, and each call opens a modal dialog over the active window, returning the
 * first chosen path in UTF-8, or an empty string when the dialog is cancelled.
 */
#include "platform/qt_file_dialog.h"

#include <QApplication>
#include <QFileDialog>

#include "platform/file_dialog.h"
#include "platform/qt_text.h"

namespace tavrin {
namespace {

class QtFileChooser final : public FileChooser {
 public:
  // The dialog adds the default suffix when the typed name has none; any name may be chosen,
  // whether the file exists or not.
  std::string SaveFileName(std::string_view caption, std::string_view suggested, std::string_view filter,
                           std::string_view suffix) override {
    QFileDialog dialog(QApplication::activeWindow(), FromUtf8(caption), FromUtf8(suggested), FromUtf8(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(FromUtf8(suffix));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QByteArray utf8 = dialog.selectedFiles().front().toUtf8();
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
  }
  std::string OpenFileName(std::string_view caption, std::string_view filter) override {
    QFileDialog dialog(QApplication::activeWindow(), FromUtf8(caption), QString(), FromUtf8(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QByteArray utf8 = dialog.selectedFiles().front().toUtf8();
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
  }
};

// Lives for the whole program, so the pointer given to InstallFileChooser stays valid.
QtFileChooser gChooser;

}  // namespace

void InstallQtFileChooser() { InstallFileChooser(&gChooser); }

}  // namespace tavrin
