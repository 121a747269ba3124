// The window flow: the one place that decides which window follows which.
// A window reports how it ended (platform/navigator.h); StepsAfter turns that
// outcome, given the session, into the steps that hide, unload and show
// windows, and qt_session_flow carries them out.
#pragma once

#include <vector>

#include "model/session.h"
#include "platform/form_id.h"
#include "platform/navigator.h"

namespace tavrin {

struct FlowStep {
  enum class Kind {
    Show,                    // load (when needed) and show the window
    Hide,                    // hide it, keeping it loaded
    Unload,                  // hide it and forget it
    UnloadAll,               // every window but the lock window
    ViewOnlyOn,              // the session starts looking only
    ViewOnlyOff,             // the session stops looking only
    BackToLock,              // the lock window, when still loaded, offers "View Only" again and is shown
    MenuBackUnlessReplaced,  // the menu comes back when the window it opened did not stay
                             // and no other window took its place
    HideMenuIfLoaded,        // the menu hides while the window it opened is loaded
    StopUnlessLoaded,        // the remaining steps run only while the window is loaded
    SelectAdmin,             // the password editor selects the administrator (stops when it is not loaded)
    ShowBesideMenu,          // load the window beside the menu when the menu is shown, then show it
    SaveAndLogOut,           // save this desk's own changes and log the user out (stops when the wait
                             // for the lock was cancelled)
    LookAtFiles,             // the desk watches the data files, and looks at them now
    StopWatching,            // the desk stops watching the data files (the session is over)
    HoldLockForSetup,        // Setup takes the lock and reads the data afresh (stops when the wait
                             // for the lock was cancelled)
    LetGoOfLock,             // Setup has closed: the lock is let go
  };
  Kind kind;
  FormId form = FormId::frmMain;  // the window of Show, Hide, Unload, and of the checks

  bool operator==(const FlowStep&) const = default;
};

// What follows `outcome` in this session.
std::vector<FlowStep> StepsAfter(Outcome outcome, const Session& session);

}  // namespace tavrin
