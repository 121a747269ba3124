#include "platform/qt_register.h"

namespace tavrin {

void RegisterViewerForms() {}

}  // namespace tavrin
