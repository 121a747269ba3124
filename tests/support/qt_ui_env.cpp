#include "qt_ui_env.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>

#include "platform/qt_desk_settings.h"
#include "platform/qt_forms.h"
#include "shell/qt_windows.h"

namespace tavrin::test {

void TavrinUiTest::SetUp() {
  TavrinTest::SetUp();
  QFile::remove(DeskSettingsPath());  // no desk remembers a login from another test
  InstallQtForms();
  watch_ = std::make_unique<DataWatch>();
  RegisterAllForms(office(), session(), *watch_);
}

void TavrinUiTest::TearDown() {
  UnloadAllForms();
  UnloadForm(FormId::frmLock);
  Settle();
  InstallForms(nullptr);
  watch_.reset();  // before the test's office and session go
  TavrinTest::TearDown();
}

void TavrinUiTest::Settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
}

}  // namespace tavrin::test
