#include "platform/qt_register.h"

namespace tavrin {

void RegisterEditorForms() {}

}  // namespace tavrin
