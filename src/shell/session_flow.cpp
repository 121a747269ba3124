#include "shell/session_flow.h"

#include "access/password_change.h"

namespace tavrin {
namespace {

using K = FlowStep::Kind;

FlowStep Show(FormId id) { return {K::Show, id}; }
FlowStep Hide(FormId id) { return {K::Hide, id}; }
FlowStep Unload(FormId id) { return {K::Unload, id}; }
FlowStep Step(K kind) { return {kind}; }

// The menu hides and opens a window that brings it back when it closes.
std::vector<FlowStep> OpenInsteadOfMenu(FormId id) {
  return {Hide(FormId::frmMain), Show(id), {K::MenuBackUnlessReplaced, id}};
}

// A window of the menu closes and the menu is shown again.
std::vector<FlowStep> BackToMenu(FormId closing) { return {Unload(closing), Show(FormId::frmMain)}; }

}  // namespace

std::vector<FlowStep> StepsAfter(Outcome outcome, const Session& session) {
  switch (outcome) {
    case Outcome::ViewOnlyChosen: return {Step(K::ViewOnlyOn), Show(FormId::frmLogin)};
    case Outcome::LockTaken:
      // The lock is ours now: the windows that only looked give way to the
      // login that works on the data.
      if (session.ViewOnly)
        return {Step(K::StopWatching),    Unload(FormId::frmBoard), Unload(FormId::frmView), Unload(FormId::frmMain),
                Unload(FormId::frmLogin), Step(K::ViewOnlyOff),     Unload(FormId::frmLock), Show(FormId::frmLogin)};
      return {Unload(FormId::frmLock), Show(FormId::frmLogin)};
    case Outcome::ViewOnlyUnreadable: return {Unload(FormId::frmLogin), Step(K::ViewOnlyOff), Step(K::BackToLock)};
    case Outcome::LoggedIn: return {Unload(FormId::frmLogin), Show(FormId::frmMain)};
    case Outcome::ChangeInitialPassword:
      // The password editor on the administrator's own entry, in the menu's place.
      return {{K::StopUnlessLoaded, FormId::frmMain},
              Show(FormId::frmEditAllPwd),
              Step(K::SelectAdmin),
              Hide(FormId::frmMain)};
    case Outcome::MenuEdit: return OpenInsteadOfMenu(session.IsAdmin ? FormId::frmEdit : FormId::frmEdit2);
    case Outcome::MenuView: return OpenInsteadOfMenu(FormId::frmView);
    case Outcome::MenuSetup: {
      // Setup holds the lock from its opening to its closing.
      std::vector<FlowStep> steps{Step(K::HoldLockForSetup)};
      for (const FlowStep& s : OpenInsteadOfMenu(FormId::frmSetup)) steps.push_back(s);
      return steps;
    }
    case Outcome::MenuPasswords: {
      const FormId id = session.IsAdmin ? FormId::frmEditAllPwd : FormId::frmEditOwnPwd;
      return {Show(id), {K::HideMenuIfLoaded, id}};
    }
    case Outcome::MenuBoard: return {{K::ShowBesideMenu, FormId::frmBoard}};
    case Outcome::MenuSaved: return {Step(K::LookAtFiles)};
    case Outcome::Logout:
      // Looking only: nothing was changed, so nothing is saved or logged.
      if (session.ViewOnly)
        return {Step(K::StopWatching),   Unload(FormId::frmBoard), Unload(FormId::frmView),
                Unload(FormId::frmMain), Step(K::ViewOnlyOff),     Step(K::BackToLock)};
      // No window of this session stays open for the next login: the main
      // menu is loaded afresh for its user, and nothing this user opened survives.
      // A cancelled wait for the lock stops here: the menu stays as it is.
      return {Step(K::SaveAndLogOut), Step(K::StopWatching), Unload(FormId::frmBoard), Step(K::UnloadAll),
              Show(FormId::frmLogin)};
    case Outcome::UserGone:
      // Another desk deleted, renamed or changed the user: nothing of this
      // session is saved or logged, and the login window reads the names afresh.
      return {Step(K::StopWatching), Unload(FormId::frmBoard), Step(K::UnloadAll), Show(FormId::frmLogin)};
    case Outcome::ChooserPicked: return {Show(FormId::frmEdit2), Unload(FormId::frmEdit)};
    case Outcome::ChooserCancelled: return {Show(FormId::frmMain), Unload(FormId::frmEdit)};
    case Outcome::EditorClosed: return BackToMenu(FormId::frmEdit2);
    case Outcome::ViewerClosed: return BackToMenu(FormId::frmView);
    case Outcome::BoardClosed: return {Unload(FormId::frmBoard)};
    case Outcome::SetupNewUser:
      // Setup stays loaded with its working state while the password window
      // takes the new user's first password.
      return {Hide(FormId::frmSetup), Show(FormId::frmEditOwnPwd)};
    case Outcome::SetupClosed: return {Step(K::LetGoOfLock), Unload(FormId::frmSetup), Show(FormId::frmMain)};
    case Outcome::PasswordUserPicked: return {Hide(FormId::frmEditAllPwd), Show(FormId::frmEditOwnPwd)};
    case Outcome::PasswordsDone: return BackToMenu(FormId::frmEditAllPwd);
    case Outcome::PasswordRefused:
      // The windows hidden under the password window stay loaded and hidden.
      return {Unload(FormId::frmEditOwnPwd), Show(FormId::frmLogin)};
    case Outcome::PasswordToSetup: return {Unload(FormId::frmEditOwnPwd), Show(FormId::frmSetup)};
    case Outcome::PasswordToEditor: return {Unload(FormId::frmEditOwnPwd), Show(FormId::frmEditAllPwd)};
    case Outcome::PasswordToMenu: return BackToMenu(FormId::frmEditOwnPwd);
    case Outcome::PasswordCancelled:
      return {Unload(FormId::frmEditOwnPwd),
              Show(CancelReturnsToPasswordEditor(session) ? FormId::frmEditAllPwd : FormId::frmMain)};
  }
  return {};
}

}  // namespace tavrin
