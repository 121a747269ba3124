/*
 * Supplies the Qt window for a save's lock wait: one file-level view is handed to the lock code by
 * InstallQtLockWaitView, which then calls Show, polls Cancelled while it waits, and calls Close
 * when the wait ends. Show builds a new modal dialog on each call and clears the flag; Cancel and
 * Esc only set the flag, which the waiting code reads on its next poll.
 */
#include "access/qt_lock_wait.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <memory>

#include "access/lock.h"
#include "platform/qt_controls.h"
#include "platform/qt_forms.h"
#include "platform/qt_text.h"

namespace tavrin {
namespace {

class QtLockWaitView final : public LockWaitView {
 public:
  void Show(const Folder& folder) override {
    const std::string text = CurrentWaitingText(folder);
    cancelled_ = false;
    dialog_ = std::make_unique<QDialog>(QApplication::activeWindow());
    dialog_->setObjectName(QStringLiteral("frmWaitLock"));
    dialog_->setWindowTitle(QStringLiteral("Tavrin"));
    dialog_->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog_->setModal(true);
    dialog_->setFixedSize(Form::Tw(4710), Form::Tw(1440));
    auto* label = MakeLabel(dialog_.get(), "lblWaiting", FromModel(text), 120, 120, 4470, 600);
    label->setWordWrap(true);
    auto* cancel = MakeButton(dialog_.get(), "cmdCancel", QStringLiteral("&Cancel"), 1440, 840, 1815, 495);
    cancel->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, [this] { cancelled_ = true; });
    QObject::connect(dialog_.get(), &QDialog::rejected, [this] { cancelled_ = true; });  // Esc
    dialog_->show();
    // Lets the dialog be drawn now, before control goes back to the waiting code.
    QApplication::processEvents();
  }

  bool Cancelled() override {
    // Runs pending events first, so a click or Esc since the last poll has already set the flag
    // when it is read.
    QApplication::processEvents();
    return cancelled_;
  }

  void Close() override {
    if (dialog_) dialog_->hide();
    dialog_.reset();
  }

 private:
  std::unique_ptr<QDialog> dialog_;
  bool cancelled_ = false;
};

QtLockWaitView gView;

}  // namespace

void InstallQtLockWaitView() { InstallLockWaitView(&gView); }

}  // namespace tavrin
