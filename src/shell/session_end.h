// The two regular ends of a working period, without their windows.
#pragma once

#include "store/office.h"
#include "store/session.h"

namespace tavrin {

// Logout: saves every data file of the office, then writes the logout entry of the session
// log. The lock stays held; the caller returns to the login window.
void SaveAndLogOut(Office& office, Session& session);

// Exit: saves every data file, writes the exit entry of the session log and
// ends the program, which releases the lock.
[[noreturn]] void SaveAndExit(Office& office, Session& session);

}  // namespace tavrin
