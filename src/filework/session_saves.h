// The program's saves and lock moments for its session, which ask the person
// at the desk or end the program on a failure (the core's desk/desk_save.h
// reports the outcomes these act on).
#pragma once

#include "desk/desk_save.h"
#include "model/office.h"
#include "model/session.h"

namespace tavrin {

// The program's save of its own changes (the office's, over what the
// session's desk read): the
// report's message, when there is one, in a message box; a failure goes to
// FatalFileError. False when the wait for the lock was cancelled: nothing
// was saved and the changes stay in the office.
// The session's users follow the save (FollowSessionUsers).
bool SaveOwnChanges(Office& office, Session& session, unsigned which = kAllOwnChanges);

// The lock of the data folder for a moment of the program's session
// (LockMoment(Session&)): a fault of Lock.Dat (anything but a cancelled wait)
// is a fatal file error.
class SessionLockMoment : public LockMoment {
 public:
  SessionLockMoment(Office& office, Session& session);
};

}  // namespace tavrin
