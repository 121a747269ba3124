// The one place that names every window of the program: registers each with
// the window registry (platform/qt_forms.h) and installs the progress window
// as the progress seam. Called once at start (and by the window tests).
#pragma once

namespace tavrin {

void RegisterAllForms();

}  // namespace tavrin
