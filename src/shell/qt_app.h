// Start of the program with its windows: everything Main needs besides the
// QApplication, so that window tests start the program the same way.
#pragma once

#include "model/office.h"
#include "model/session.h"

namespace tavrin {

// Installs the Qt seams and the windows (on the office and session given,
// which outlive them), sets up the data folder, runs the start of the run
// (generator, session number) and shows the first window.
void Main(Office& office, Session& session);

}  // namespace tavrin
