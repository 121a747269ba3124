// The navigator seam: a window that is done reports how it ended, and the
// window flow (shell/session_flow.h) decides which window follows. No window
// opens a window of another part of the program itself.
#pragma once

namespace tavrin {

// How a window ended, as far as the windows after it care.
enum class Outcome {
  ViewOnlyChosen,         // lock window: "View Only"
  LockTaken,              // lock window: the lock is ours (a click or the automatic retry)
  ViewOnlyUnreadable,     // login, looking only: the files cannot be read just now
  LoggedIn,               // login: the password was right (the office is loaded)
  ChangeInitialPassword,  // login: the administrator with the initial password changes it now
  MenuEdit,               // main menu: "Edit" (the chooser for the administrator, else the editor)
  MenuView,               // main menu: the viewer
  MenuSetup,              // main menu: Setup
  MenuPasswords,          // main menu: the password window of this user
  MenuBoard,              // main menu: Who's Where
  MenuSaved,              // main menu: a save, or the menu shown again after a window that may have saved
  Logout,                 // main menu: Logout
  ChooserPicked,          // chooser: a user chosen (the session's target user)
  ChooserCancelled,       // chooser: Cancel
  EditorClosed,           // timetable editor: Ok (saved) or Cancel
  ViewerClosed,           // viewer: Close
  BoardClosed,            // Who's Where: Close
  SetupNewUser,           // Setup: a user added, who now chooses a first password
  SetupClosed,            // Setup: Ok (committed) or Cancel
  PasswordUserPicked,     // password editor: a user chosen (the session's target user)
  PasswordsDone,          // password editor: Ok (saved)
  PasswordRefused,        // password window: the old password was wrong
  PasswordToSetup,        // password window: a new user's first password taken
  PasswordToEditor,       // password window: the administrator set a user's password
  PasswordToMenu,         // password window: one's own password changed
  PasswordCancelled,      // password window: Cancel
  UserGone,               // the desk: the logged-in user is no longer that person in the folder
};

class Navigator {
 public:
  virtual ~Navigator() = default;
  virtual void Done(Outcome outcome) = 0;
};

// The program's navigator; without one (core tests) a report does nothing.
void InstallNavigator(Navigator* navigator);
void WindowDone(Outcome outcome);

}  // namespace tavrin
