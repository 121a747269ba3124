// Start of the program with its windows: everything Main needs besides the
// QApplication, so that window tests start the program the same way.
#pragma once

namespace tavrin {

// Installs the Qt seams and the windows, sets up the data folder, runs the
// start of the run (generator, session number, calendar) and shows the first
// window.
void Main();

}  // namespace tavrin
