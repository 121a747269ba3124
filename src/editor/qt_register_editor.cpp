/*
 * Registers a factory for each editor window, frmEdit and frmEdit2, under its form id.
 */
#include "editor/frmEdit.h"
#include "editor/frmEdit2.h"
#include "platform/qt_register.h"

namespace tavrin {

void RegisterEditorForms() {
  RegisterForm(FormId::frmEdit, [] { return new frmEdit(); });
  RegisterForm(FormId::frmEdit2, [] { return new frmEdit2(); });
}

}  // namespace tavrin
