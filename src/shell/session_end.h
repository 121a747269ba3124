// The two regular ends of a working period, without their windows.
#pragma once

#include "model/office.h"
#include "model/session.h"

namespace tavrin {

// Logout: saves this desk's own changes not yet saved (usually none) by
// merge, then writes the logout entry of the session log. False, with
// nothing written, when the wait for the lock was cancelled: the caller
// stays where it is.
bool SaveAndLogOut(Office& office, Session& session);

// Exit: the same, then writes the exit entry of the session log and ends the
// program. Returns (false) only when the wait for the lock was cancelled.
bool SaveAndExit(Office& office, Session& session);

}  // namespace tavrin
