// Start of the program with its windows: everything Main needs besides the
// QApplication, so that window tests start the program the same way.
#pragma once

#include "desk/desk.h"
#include "model/office.h"
#include "model/session.h"

namespace tavrin {

class DataWatch;

// Installs the Qt seams and the windows (on the desk's office and session,
// with the run's data watch; all outlive the windows), makes the desk's
// folder when it is the built-in default (`defaultFolder`), runs the start of the run (generator, session number) and
// shows the first window.
void Main(Desk& desk, DataWatch& watch, bool defaultFolder);

}  // namespace tavrin
