#include "access/password_change.h"

#include "access/password_hash.h"
#include "platform/seams.h"
#include "store/desk_save.h"
#include "store/list_files.h"

namespace tavrin {

PasswordMode PasswordModeOf(const Model& m) {
  if (InNewUserMode(m)) return PasswordMode::NewUserFirstPassword;
  if (IsAdminSession(m)) return PasswordMode::AdminSetsPassword;
  return PasswordMode::OwnPassword;
}

std::string OldPasswordCaption(const Model& m) {
  return IsAdminSession(m) ? "Admin Password" : "Old Password :";
}

std::string PasswordOwnerName(const Model& m) {
  switch (PasswordModeOf(m)) {
    case PasswordMode::NewUserFirstPassword:
      return m.NewUserName;
    case PasswordMode::AdminSetsPassword:
      if (m.TargetUser < 0 || m.TargetUser > m.UserCount || m.TargetUser > kMaxIndex) return {};
      return m.UserNames[static_cast<size_t>(m.TargetUser)];
    case PasswordMode::OwnPassword:
      break;
  }
  return {};
}

PasswordOutcome ChangePassword(std::string_view oldPassword, std::string_view newPassword,
                               std::string_view confirmPassword) {
  Model& m = M();
  const PasswordMode mode = PasswordModeOf(m);

  // The logged-in user confirms with his own password: for the administrator
  // that is the administrator's, whoever's password is being set.
  if (mode != PasswordMode::NewUserFirstPassword &&
      !PasswordMatches(oldPassword, m.Passwords.at(static_cast<size_t>(m.CurrentUser)))) {
    MsgBox("Old Password Incorrect!");
    return PasswordOutcome::OldPasswordIncorrect;
  }
  if (newPassword != confirmPassword) {
    MsgBox("New passwords don't match!");
    return PasswordOutcome::NewPasswordsDiffer;
  }
  if (mode != PasswordMode::NewUserFirstPassword) MsgBox("Password changed.");

  switch (mode) {
    case PasswordMode::NewUserFirstPassword:
      m.Passwords.at(static_cast<size_t>(m.TargetUser)) = HashPassword(newPassword);
      m.NewUserMode = 0;
      m.NewUserName.clear();
      return PasswordOutcome::BackToSetup;
    case PasswordMode::AdminSetsPassword:
      m.Passwords.at(static_cast<size_t>(m.TargetUser)) = HashPassword(newPassword);
      return PasswordOutcome::BackToPasswordEditor;
    case PasswordMode::OwnPassword:
      break;
  }
  m.Passwords.at(static_cast<size_t>(m.CurrentUser)) = HashPassword(newPassword);
  // Pass.Dat with this password changed, over what other desks saved. A
  // cancelled wait leaves it to be saved with this desk's next save.
  SaveOwnChanges(kOwnPasswords);
  return PasswordOutcome::BackToMainMenu;
}

bool CancelReturnsToPasswordEditor(const Model& m) { return IsAdminSession(m); }

}  // namespace tavrin
