// The navigator of the program: carries out the steps the window flow
// (session_flow.h) decides after each window's outcome.
#pragma once

#include "model/office.h"
#include "model/session.h"

namespace tavrin {

// Installs the window flow on this office and session as the navigator; they
// outlive it.
void InstallSessionFlow(Office& office, Session& session);

}  // namespace tavrin
