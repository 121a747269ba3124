/*
 * Registers the main menu's factory, and RegisterAllForms calls each group's registration, the
 * shell's last.
 */
#include "platform/qt_register.h"
#include "shell/frmMain.h"

namespace tavrin {

void RegisterShellForms() {
  RegisterForm(FormId::frmMain, [] { return new frmMain; });
}

void RegisterAllForms() {
  RegisterStoreForms();
  RegisterAccessForms();
  RegisterEditorForms();
  RegisterViewerForms();
  RegisterSetupForms();
  RegisterShellForms();
}

}  // namespace tavrin
