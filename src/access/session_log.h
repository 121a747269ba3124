// The session log, Login.Dat: a plain-text file in the data folder that the
// program only ever appends to. It records every login attempt, logout and
// exit, each stamped with the date and time and the number of this run.
//
// Names are written as stored (Windows-1252 bytes), never quoted. Passwords
// never reach the log.
#pragma once

#include <string>
#include <string_view>

#include "model/office.h"
#include "model/session.h"
#include "platform/seams.h"

namespace tavrin {

// The texts of the entries. T is GeneralDateTime(when), N the session number.
// First half of a login attempt: T "  SessionID : " N "  Login attempt as " U "  "
std::string LoginAttemptText(const DateTime& when, int sessionId, std::string_view user);
// Second half: "Successful" or "REJECTED", then CR LF.
std::string LoginResultText(bool successful);
// T "SessionID : " N "  User logout : " U, with no line end, so that the next
// entry carries on the same line.
std::string LogoutText(const DateTime& when, int sessionId, std::string_view user);
// T "  SessionID : " N "  User exit : " U, CR LF.
std::string ExitText(const DateTime& when, int sessionId, std::string_view user);

// Appends text to Login.Dat (created when missing), holding the lock of the
// data folder for the moment of the append (desk/desk_save.h LockMoment)
// unless this process holds it already: every desk appends, and one entry
// never lands inside another. False when the wait for the lock was
// cancelled: nothing was written. The log in use by another process asks
// whether to retry (No ends the program at once); any other failure is a
// fatal file error on Login.Dat, which offers the recovery copies of the office.
bool AppendToSessionLog(Office& office, Session& session, std::string_view text);

// The entries of the session's current user. A login's entry is written
// whole, after the password was compared: its first half stamped `attemptAt`
// (when the attempt began), then the result.
bool WriteLoginEntry(Office& office, Session& session, const DateTime& attemptAt, bool successful);
// Stamped now.
bool WriteLogoutEntry(Office& office, Session& session);
bool WriteExitEntry(Office& office, Session& session);

}  // namespace tavrin
