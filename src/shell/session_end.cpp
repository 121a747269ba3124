#include "shell/session_end.h"

#include "access/session_log.h"
#include "platform/seams.h"
#include "store/desk_save.h"

namespace tavrin {

bool SaveAndLogOut() {
  // Never data older than what is on disk: only what this desk changed.
  if (!SaveOwnChanges()) return false;
  WriteLogoutEntry();
  return true;
}

bool SaveAndExit() {
  if (!SaveOwnChanges()) return false;
  WriteExitEntry();
  // Ending the process closes every file; the kernel drops the lock on Lock.Dat.
  EndProgram(0);
}

}  // namespace tavrin
