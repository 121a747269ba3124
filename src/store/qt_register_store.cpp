#include "platform/qt_register.h"

namespace tavrin {

void RegisterStoreForms() {}

}  // namespace tavrin
