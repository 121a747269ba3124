/*
 * Registers the viewer's two forms, each with a factory that makes a new form for its FormId.
 */
#include "platform/qt_forms.h"
#include "platform/qt_register.h"
#include "viewer/frmBoard.h"
#include "viewer/frmView.h"

namespace tavrin {

void RegisterViewerForms() {
  RegisterForm(FormId::frmView, [] { return new frmView; });
  RegisterForm(FormId::frmBoard, [] { return new frmBoard; });
}

}  // namespace tavrin
