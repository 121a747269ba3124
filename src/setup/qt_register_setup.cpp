#include "platform/qt_register.h"

namespace tavrin {

void RegisterSetupForms() {}

}  // namespace tavrin
