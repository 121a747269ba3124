/*
 * Registers factories that create frmLock and frmLogin under their form ids, then registers the
 * password forms through RegisterPasswordForms.
 */
#include "access/frmLock.h"
#include "access/frmLogin.h"
#include "platform/qt_register.h"

namespace tavrin {

void RegisterAccessForms() {
  RegisterForm(FormId::frmLock, [] { return new frmLock; });
  RegisterForm(FormId::frmLogin, [] { return new frmLogin; });
  RegisterPasswordForms();
}

}  // namespace tavrin
