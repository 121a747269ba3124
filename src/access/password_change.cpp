/*
 * Works out what the password window does, from the session's flags at the moment it acts.
 * PasswordModeOf picks the mode, and the caption, the owner's name and ChangePassword all follow
 * from it. ChangePassword checks the old password against the logged-in user's stored entry
 * (except for a new user), then checks that the two new entries agree. It then stores the hash in
 * the target's row or the user's own row. Only the own-password mode writes Pass.Dat at once.
 */
#include "access/password_change.h"

#include "access/password_hash.h"
#include "desk/desk_save.h"
#include "filework/list_storage.h"
#include "filework/session_saves.h"
#include "platform/dialogs.h"
#include "platform/seams.h"

namespace tavrin {

PasswordMode PasswordModeOf(const Session& s) {
  // NewUserMode is tested before IsAdmin, so an administrator adding a user gets the new-user
  // mode.
  if (s.NewUserMode) return PasswordMode::NewUserFirstPassword;
  if (s.IsAdmin) return PasswordMode::AdminSetsPassword;
  return PasswordMode::OwnPassword;
}

std::string OldPasswordCaption(const Session& s) { return s.IsAdmin ? "Admin Password" : "Old Password :"; }

std::string PasswordOwnerName(const Office& m, const Session& session) {
  switch (PasswordModeOf(session)) {
    case PasswordMode::NewUserFirstPassword: return session.NewUserName;
    case PasswordMode::AdminSetsPassword:
      // A TargetUser below 0, above UserCount or above kMaxIndex yields an empty name instead of
      // an out-of-range read.
      if (session.TargetUser < 0 || session.TargetUser > m.UserCount || session.TargetUser > kMaxIndex) return {};
      return m.UserNames[static_cast<size_t>(session.TargetUser)];
    case PasswordMode::OwnPassword: break;
  }
  return {};
}

PasswordOutcome ChangePassword(Office& m, Session& session, std::string_view oldPassword, std::string_view newPassword,
                               std::string_view confirmPassword) {
  const PasswordMode mode = PasswordModeOf(session);

  // The logged-in user confirms with his own password: for the administrator
  // that is the administrator's, whoever's password is being set.
  if (mode != PasswordMode::NewUserFirstPassword &&
      !PasswordMatches(oldPassword, m.Passwords.at(static_cast<size_t>(session.CurrentUser)))) {
    MsgBox("Old Password Incorrect!");
    return PasswordOutcome::OldPasswordIncorrect;
  }
  if (newPassword != confirmPassword) {
    MsgBox("New passwords don't match!");
    return PasswordOutcome::NewPasswordsDiffer;
  }
  // Said only once both checks have passed; a new user's first password gets no message.
  if (mode != PasswordMode::NewUserFirstPassword) MsgBox("Password changed.");

  switch (mode) {
    case PasswordMode::NewUserFirstPassword:
      m.Passwords.at(static_cast<size_t>(session.TargetUser)) = HashPassword(newPassword);
      session.NewUserMode = false;
      session.NewUserName.clear();
      return PasswordOutcome::BackToSetup;
    case PasswordMode::AdminSetsPassword:
      m.Passwords.at(static_cast<size_t>(session.TargetUser)) = HashPassword(newPassword);
      return PasswordOutcome::BackToPasswordEditor;
    case PasswordMode::OwnPassword: break;
  }
  // Only the own-password mode reaches here, after falling out of the switch.
  m.Passwords.at(static_cast<size_t>(session.CurrentUser)) = HashPassword(newPassword);
  // Pass.Dat with this password changed, over what other desks saved. A
  // cancelled wait leaves it to be saved with this desk's next save.
  SaveOwnChanges(m, session, kOwnPasswords);
  return PasswordOutcome::BackToMainMenu;
}

bool CancelReturnsToPasswordEditor(const Session& s) { return s.IsAdmin; }

}  // namespace tavrin
