// The save of one desk's own changes: the lock taken for a moment (waiting
// for it while another desk holds it, visibly past a second, with a way to
// give up), the merge save of store/merge_save.h, the lock let go. A desk
// with nothing of its own to save takes no lock and writes nothing.
//
// Works on the values it is given: the desk's copy (what it read) and its
// working office (what it has now). Qt-free; the waiting is shown through
// the LockWaitView installed by the windows.
#pragma once

#include <string>

#include "platform/file_system.h"
#include "store/merge.h"
#include "store/merge_save.h"
#include "store/model.h"

namespace tavrin {

// What a desk shows while it waits for the lock: "Waiting for <holder> to
// finish…" with Cancel, from one second on. Show is called once the wait has
// lasted a second; Cancelled is asked between tries (letting window events
// run); Close when the wait ends either way.
class LockWaitView {
 public:
  virtual ~LockWaitView() = default;
  virtual void Show(const std::string& text) = 0;
  virtual bool Cancelled() = 0;
  virtual void Close() = 0;
};
// nullptr: waits without showing anything and is never cancelled.
void InstallLockWaitView(LockWaitView* view);

// "Waiting for Ann to finish…" (the holder's name as stored, Windows-1252;
// the ellipsis is the code page's own character).
std::string WaitingText(const std::string& holder);

// How long a save waits for the lock at most before it gives up as if
// cancelled: long enough for any save, short enough never to hang a desk.
inline constexpr double kLongestSaveWait = 24 * 3600;

// Takes the lock of the data folder, waiting while another desk holds it:
// quietly for the first second, then through the LockWaitView. InUse when
// the wait was cancelled (or ran past `seconds`).
FileStatus TakeLockForAMoment(double seconds = kLongestSaveWait);

struct DeskSaveOutcome {
  enum class Kind { NothingToSave, Saved, Cancelled, Failed };
  Kind kind = Kind::NothingToSave;
  MergeReport report;      // Saved: what was left out, what was overwritten
  FileStatus status;       // Failed: what went wrong
  std::string failedPath;  // Failed: the file
};

// Saves what `working` holds of this desk's own over desk.base (changed
// half-days and passwords), by merge, under the lock (taken for the moment
// of the save unless this process holds it already, as Setup does). On
// Saved, desk holds the data now on disk and working's office data equals
// it; on Cancelled or Failed nothing changes (the edits stay in working).
DeskSaveOutcome SaveDeskChanges(DeskCopy& desk, Model& working);

// The password check of the merge: `after` is only `before`, a clear
// password, sealed as its hash.
bool IsSealOf(const std::string& before, const std::string& after);

}  // namespace tavrin
