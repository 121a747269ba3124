#include "shell/session_end.h"

#include "access/session_log.h"
#include "desk/desk_save.h"
#include "filework/session_saves.h"
#include "platform/dialogs.h"
#include "platform/seams.h"

namespace tavrin {

bool SaveAndLogOut(Office& office, Session& session) {
  // Never data older than what is on disk: only what this desk changed.
  if (!SaveOwnChanges(office, session)) return false;
  return WriteLogoutEntry(office, session);
}

bool SaveAndExit(Office& office, Session& session) {
  if (!SaveOwnChanges(office, session)) return false;
  if (!WriteExitEntry(office, session)) return false;
  // Ending the process closes every file; the kernel drops the lock on Lock.Dat.
  EndProgram(0);
  return true;
}

}  // namespace tavrin
