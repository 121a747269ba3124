/*
 * Registers factories for frmEditOwnPwd and frmEditAllPwd under their form ids, each making a new
 * window when asked.
 */
#include "access/frmEditAllPwd.h"
#include "access/frmEditOwnPwd.h"
#include "platform/qt_register.h"

namespace tavrin {

void RegisterPasswordForms() {
  RegisterForm(FormId::frmEditOwnPwd, [] { return new frmEditOwnPwd; });
  RegisterForm(FormId::frmEditAllPwd, [] { return new frmEditAllPwd; });
}

}  // namespace tavrin
