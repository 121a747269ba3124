#include "shell/session_end.h"

#include "access/session_log.h"
#include "platform/seams.h"
#include "store/save_all.h"

namespace tavrin {

void SaveAndLogOut(Office& office, Session& session) {
  SaveAll(office, session);
  WriteLogoutEntry(office, session);
}

void SaveAndExit(Office& office, Session& session) {
  SaveAll(office, session);
  WriteExitEntry(office, session);
  // Ending the process closes every file; the kernel drops the lock on Lock.Dat.
  EndProgram(0);
}

}  // namespace tavrin
