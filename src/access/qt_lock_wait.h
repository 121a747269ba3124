// The window a desk shows while a save waits for the lock past a second:
// "Waiting for <holder> to finish…" and Cancel. Not in the window registry:
// it belongs to the save that waits and lives only as long as the wait.
#pragma once

#include "desk/desk_save.h"

namespace tavrin {

// Installs the window as the LockWaitView of access/desk_save.h.
void InstallQtLockWaitView();

}  // namespace tavrin
