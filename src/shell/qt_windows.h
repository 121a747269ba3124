// The one place that names every window of the program: registers each with
// the window registry (platform/qt_forms.h), each made on the office and
// session given, installs the progress window as the progress seam and the
// window flow (qt_session_flow.h) as the navigator.
// Called once at start (and by the window tests).
#pragma once

#include "model/office.h"
#include "model/session.h"

namespace tavrin {

class DataWatch;

// The windows keep the references: office, session and the run's data watch
// (handed to the windows that follow the data files) outlive them.
void RegisterAllForms(Office& office, Session& session, DataWatch& watch);

}  // namespace tavrin
