#include "shell/session_end.h"

#include "access/session_log.h"
#include "platform/seams.h"
#include "store/timetable_file.h"

namespace tavrin {

void SaveAndLogOut() {
  SaveAll();
  WriteLogoutEntry();
}

void SaveAndExit() {
  SaveAll();
  WriteExitEntry();
  // Ending the process closes every file; the kernel drops the lock on Lock.Dat.
  EndProgram(0);
}

}  // namespace tavrin
