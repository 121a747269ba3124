#include "platform/qt_register.h"

namespace tavrin {

void RegisterPasswordForms() {}

}  // namespace tavrin
