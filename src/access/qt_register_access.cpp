#include "platform/qt_register.h"

namespace tavrin {

void RegisterAccessForms() { RegisterPasswordForms(); }

}  // namespace tavrin
