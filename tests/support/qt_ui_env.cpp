#include "qt_ui_env.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>

#include "platform/qt_desk_settings.h"
#include "platform/qt_forms.h"
#include "shell/qt_windows.h"
#include "viewer/qt_data_watch.h"

namespace tavrin::test {

void TavrinUiTest::SetUp() {
  TavrinTest::SetUp();
  QFile::remove(DeskSettingsPath());  // no desk remembers a login from another test
  InstallQtForms();
  RegisterAllForms(office(), session());
}

void TavrinUiTest::TearDown() {
  UnloadAllForms();
  UnloadForm(FormId::frmLock);
  Settle();
  InstallForms(nullptr);
  DataWatch::Instance().Stop();  // the test's office and session go now
  TavrinTest::TearDown();
}

void TavrinUiTest::Settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
}

}  // namespace tavrin::test
