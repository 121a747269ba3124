/*
 * Registers a factory that builds a new frmSetup for FormId::frmSetup.
 */
#include "platform/qt_register.h"
#include "setup/frmSetup.h"

namespace tavrin {

void RegisterSetupForms() {
  RegisterForm(FormId::frmSetup, [] { return new frmSetup(); });
}

}  // namespace tavrin
