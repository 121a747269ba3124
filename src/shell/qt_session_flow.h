// The navigator of the program: carries out the steps the window flow
// (session_flow.h) decides after each window's outcome.
#pragma once

#include "model/office.h"
#include "model/session.h"

namespace tavrin {

class DataWatch;

// Installs the window flow on this office and session as the navigator; they
// and the run's data watch (viewer/qt_data_watch.h) outlive it.
void InstallSessionFlow(Office& office, Session& session, DataWatch& watch);

}  // namespace tavrin
