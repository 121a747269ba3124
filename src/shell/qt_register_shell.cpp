#include "platform/qt_register.h"

namespace tavrin {

void RegisterShellForms() {}

void RegisterAllForms() {
  RegisterStoreForms();
  RegisterAccessForms();
  RegisterEditorForms();
  RegisterViewerForms();
  RegisterSetupForms();
  RegisterShellForms();
}

}  // namespace tavrin
