/*
 * Checks the steps StepsAfter gives for each window outcome and each kind of session. Each list of
 * steps is written as short text and compared with a table of expected transitions. A second test
 * walks every outcome against every kind of session. It checks that only a few outcomes switch
 * view-only mode, and that Logout goes back to the lock window only for a view-only session.
 */
#include "shell/session_flow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace {

using K = FlowStep::Kind;
using F = FormId;

// The steps written short: "+Main" shows, "-Main" hides, "xMain" unloads, a
// bare word is a step of its own, "word:Window" a step about that window.
std::string Name(F id) {
  // Each form gets one short word. "?" is returned only for a value that none of the cases name.
  switch (id) {
    case F::frmBoard: return "Board";
    case F::frmEdit: return "Chooser";
    case F::frmEdit2: return "Editor";
    case F::frmEditAllPwd: return "Passwords";
    case F::frmEditOwnPwd: return "Password";
    case F::frmLoadSave: return "Progress";
    case F::frmLogin: return "Login";
    case F::frmMain: return "Main";
    case F::frmSetup: return "Setup";
    case F::frmView: return "Viewer";
    case F::frmLock: return "Lock";
  }
  return "?";
}

// Joins the steps with single spaces. Steps that concern a window carry its word after a colon.
// For example, Show of frmMain then Unload of frmLogin gives "+Main xLogin".
std::string Text(const std::vector<FlowStep>& steps) {
  std::string out;
  for (const FlowStep& s : steps) {
    if (!out.empty()) out += ' ';
    switch (s.kind) {
      case K::Show: out += "+" + Name(s.form); break;
      case K::Hide: out += "-" + Name(s.form); break;
      case K::Unload: out += "x" + Name(s.form); break;
      case K::UnloadAll: out += "UnloadAll"; break;
      case K::ViewOnlyOn: out += "ViewOnlyOn"; break;
      case K::ViewOnlyOff: out += "ViewOnlyOff"; break;
      case K::BackToLock: out += "BackToLock"; break;
      case K::MenuBackUnlessReplaced: out += "MenuBackUnlessReplaced:" + Name(s.form); break;
      case K::HideMenuIfLoaded: out += "HideMenuIfLoaded:" + Name(s.form); break;
      case K::StopUnlessLoaded: out += "StopUnlessLoaded:" + Name(s.form); break;
      case K::SelectAdmin: out += "SelectAdmin"; break;
      case K::ShowBesideMenu: out += "ShowBesideMenu:" + Name(s.form); break;
      case K::SaveAndLogOut: out += "SaveAndLogOut"; break;
      case K::LookAtFiles: out += "LookAtFiles"; break;
      case K::StopWatching: out += "StopWatching"; break;
      case K::HoldLockForSetup: out += "HoldLockForSetup"; break;
      case K::LetGoOfLock: out += "LetGoOfLock"; break;
    }
  }
  return out;
}

enum Who { User, Admin, UserViewOnly };

// A view-only session holds no lock. The administrator sits on row 0 and every other user on row
// 1.
Session SessionOf(Who who) {
  Session s;
  s.HaveLock = who != UserViewOnly;
  s.IsAdmin = who == Admin;
  s.ViewOnly = who == UserViewOnly;
  s.CurrentUser = who == Admin ? 0 : 1;
  return s;
}

// An outcome, the kind of session it happens in, and the exact text its steps must produce.
struct Case {
  Outcome outcome;
  Who who;
  const char* steps;
};

// Every transition of the program, the way each window handed over before the
// flow was one place.
const Case kCases[] = {
    {Outcome::ViewOnlyChosen, UserViewOnly, "ViewOnlyOn +Login"},
    {Outcome::LockTaken, User, "xLock +Login"},
    // The automatic retry takes the lock while the desk only looks: the
    // windows that looked close and the login that works on the data opens.
    {Outcome::LockTaken, UserViewOnly, "StopWatching xBoard xViewer xMain xLogin ViewOnlyOff xLock +Login"},
    {Outcome::ViewOnlyUnreadable, UserViewOnly, "xLogin ViewOnlyOff BackToLock"},
    {Outcome::LoggedIn, User, "xLogin +Main"},
    {Outcome::LoggedIn, UserViewOnly, "xLogin +Main"},
    {Outcome::ChangeInitialPassword, Admin, "StopUnlessLoaded:Main +Passwords SelectAdmin -Main"},
    {Outcome::MenuEdit, User, "-Main +Editor MenuBackUnlessReplaced:Editor"},
    {Outcome::MenuEdit, Admin, "-Main +Chooser MenuBackUnlessReplaced:Chooser"},
    {Outcome::MenuView, User, "-Main +Viewer MenuBackUnlessReplaced:Viewer"},
    {Outcome::MenuView, UserViewOnly, "-Main +Viewer MenuBackUnlessReplaced:Viewer"},
    {Outcome::MenuSetup, Admin, "HoldLockForSetup -Main +Setup MenuBackUnlessReplaced:Setup"},
    {Outcome::MenuPasswords, User, "+Password HideMenuIfLoaded:Password"},
    {Outcome::MenuPasswords, Admin, "+Passwords HideMenuIfLoaded:Passwords"},
    {Outcome::MenuBoard, User, "ShowBesideMenu:Board"},
    {Outcome::MenuSaved, User, "LookAtFiles"},
    {Outcome::Logout, User, "SaveAndLogOut StopWatching xBoard UnloadAll +Login"},
    {Outcome::Logout, UserViewOnly, "StopWatching xBoard xViewer xMain ViewOnlyOff BackToLock"},
    {Outcome::ChooserPicked, Admin, "+Editor xChooser"},
    {Outcome::ChooserCancelled, Admin, "+Main xChooser"},
    {Outcome::EditorClosed, User, "xEditor +Main"},
    {Outcome::ViewerClosed, User, "xViewer +Main"},
    {Outcome::BoardClosed, User, "xBoard"},
    {Outcome::SetupNewUser, Admin, "-Setup +Password"},
    {Outcome::SetupClosed, Admin, "LetGoOfLock xSetup +Main"},
    {Outcome::PasswordUserPicked, Admin, "-Passwords +Password"},
    {Outcome::PasswordsDone, Admin, "xPasswords +Main"},
    {Outcome::PasswordRefused, User, "xPassword +Login"},
    {Outcome::PasswordToSetup, Admin, "xPassword +Setup"},
    {Outcome::PasswordToEditor, Admin, "xPassword +Passwords"},
    {Outcome::PasswordToMenu, User, "xPassword +Main"},
    {Outcome::PasswordCancelled, User, "xPassword +Main"},
    {Outcome::PasswordCancelled, Admin, "xPassword +Passwords"},
    // Nothing saved or logged for a user another desk deleted or changed.
    {Outcome::UserGone, User, "StopWatching xBoard UnloadAll +Login"},
};

TEST(SessionFlowTest, EachOutcomeLeadsToItsWindows) {
  // On a mismatch, the outcome and the session kind are printed as their integer values.
  for (const Case& c : kCases) {
    EXPECT_EQ(Text(StepsAfter(c.outcome, SessionOf(c.who))), c.steps)
        << "outcome " << static_cast<int>(c.outcome) << ", who " << c.who;
  }
}

// Only the lock window's outcomes, the login's and Logout switch looking only
// on or off; and only while the desk looks does Logout leave for the lock window.
TEST(SessionFlowTest, ViewOnlyIsSwitchedInOnePlace) {
  // Covers outcomes numbered 0 through UserGone. Any enumerator placed after UserGone would not be
  // walked.
  for (int o = 0; o <= static_cast<int>(Outcome::UserGone); ++o) {
    const auto outcome = static_cast<Outcome>(o);
    for (Who who : {User, Admin, UserViewOnly}) {
      const std::string text = Text(StepsAfter(outcome, SessionOf(who)));
      // Every outcome yields at least one step, for every kind of session.
      EXPECT_FALSE(text.empty()) << "outcome " << o;
      // "ViewOnlyO" matches both ViewOnlyOn and ViewOnlyOff.
      const bool switches = text.find("ViewOnlyO") != std::string::npos;
      const bool may = outcome == Outcome::ViewOnlyChosen || outcome == Outcome::LockTaken ||
                       outcome == Outcome::ViewOnlyUnreadable || outcome == Outcome::Logout;
      if (!may) EXPECT_FALSE(switches) << "outcome " << o;
      // Logout must contain BackToLock exactly when the session is view-only.
      if (outcome == Outcome::Logout) EXPECT_EQ(text.find("BackToLock") != std::string::npos, who == UserViewOnly);
    }
  }
}

}  // namespace
}  // namespace tavrin
