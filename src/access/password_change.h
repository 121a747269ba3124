// What the password window decides: its mode, and what its Ok does to the
// passwords. The window only shows the results.
#pragma once

#include <string>
#include <string_view>

#include "model/office.h"
#include "model/session.h"

namespace tavrin {

enum class PasswordMode {
  OwnPassword,           // an ordinary user: Passwords[CurrentUser], saved at once
  AdminSetsPassword,     // the administrator: Passwords[TargetUser], saved by "Done"
  NewUserFirstPassword,  // a user just added in Setup: Passwords[TargetUser], saved with Setup's files
};

// Decided when the window acts, from NewUserMode and IsAdmin of that moment.
PasswordMode PasswordModeOf(const Session& s);

// Caption of the label of the old-password box.
std::string OldPasswordCaption(const Session& s);

// The name of the user whose password the window sets, for the line that
// names him: the new user's, or the user the administrator picked. Empty for
// one's own password.
std::string PasswordOwnerName(const Office& m, const Session& session);

// Where the password window goes after its Ok.
enum class PasswordOutcome {
  OldPasswordIncorrect,  // unload, then the login window; nothing changed or saved
  NewPasswordsDiffer,    // all three boxes emptied; the window stays
  BackToSetup,           // a new user's first password is in the office
  BackToPasswordEditor,  // the administrator set TargetUser's password (saved later)
  BackToMainMenu,        // the user's own password is in the office and in Pass.Dat
};

// Ok of the password window, on the office and session it works on: checks the old password
// (the administrator confirms with his own; a new user is not asked), compares
// the two new entries, says so in message boxes, and stores the hash of the new
// password according to the mode; the own-password mode saves Pass.Dat at once
// and the new-user mode ends the new-user mode.
PasswordOutcome ChangePassword(Office& office, Session& session, std::string_view oldPassword,
                               std::string_view newPassword, std::string_view confirmPassword);

// Cancel of the password window returns to the administrator's editor when the
// administrator is logged in, otherwise to the main menu.
bool CancelReturnsToPasswordEditor(const Session& s);

}  // namespace tavrin
