// Rewriting a data folder's five data files from recovery copies of one stamp
// (tavrin-cli restore), without windows: the lock is taken as by any holder,
// a save cut short is finished, the copies are read and checked as one set,
// the office they hold is saved as one set and read back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/office.h"
#include "model/session.h"

namespace tavrin {

enum class RestoreOutcome {
  Restored,  // the five data files were written and read back sound
  Locked,    // another process holds the lock: nothing was changed
  Failed,    // something else went wrong; the errors said what
};

// How long a restore waits for the lock: a desk saving lets go within
// milliseconds; one that holds it longer (Setup, an older copy) is named as
// running.
inline constexpr double kRestoreLockWait = 5;

struct RestoreResult {
  RestoreOutcome outcome = RestoreOutcome::Failed;
  std::vector<std::string> written;  // the data files written, in the order of the save
};

// Restores the data folder from the copies of `stamp` in `source` (ending in
// "/"). The copies are read into `office`, and `session` takes the lock (it
// stays held, in session.heldLock, until the tool ends), waiting up to kRestoreLockWait for a
// desk that holds it for the moment of a save. Each problem is told through `error`,
// a line at a time, as it is found. A failure of the save itself goes the way
// of every save (FatalFileError, which ends the program).
RestoreResult RestoreFromCopies(const std::string& source, const std::string& stamp, Office& office, Session& session,
                                const std::function<void(const std::string&)>& error);

}  // namespace tavrin
