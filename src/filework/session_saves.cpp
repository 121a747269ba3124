/*
 * Turns the desk layer's outcomes into the program's behaviour. SaveOwnChanges maps a
 * DeskSaveOutcome to a return value, a message box or FatalFileError. SessionLockMoment makes any
 * lock fault other than a cancelled wait fatal.
 */
#include "filework/session_saves.h"

#include "base/text.h"
#include "desk/desk.h"
#include "folder/file_errors.h"
#include "folder/file_paths.h"
#include "platform/dialogs.h"

namespace tavrin {

bool SaveOwnChanges(Office& office, Session& session, unsigned which) {
  Desk& desk = DeskOf(session);
  // The names are copied before saving, because the save can replace what the desk's base holds.
  const std::array<std::string, kSlots> namesBefore = desk.read.base->UserNames;
  const DeskSaveOutcome r = SaveDeskChanges(desk, office, which, session.heldLock);
  switch (r.kind) {
    case DeskSaveOutcome::Kind::Cancelled: return false;
    // FatalFileError never returns, so this case cannot fall through into NothingToSave.
    case DeskSaveOutcome::Kind::Failed: FatalFileError(office, session, r.failedPath, r.status);
    case DeskSaveOutcome::Kind::NothingToSave: return true;
    case DeskSaveOutcome::Kind::Saved: break;
  }
  // Rows may have moved on disk since this desk read them.
  if (!namesBefore[0].empty()) FollowSessionUsers(session, namesBefore, r.report.people);
  if (const std::string message = r.report.Message(); !message.empty())
    MsgBox(Cp1252ToUtf8(message), Buttons::Ok, Icon::Exclamation);
  return true;
}

SessionLockMoment::SessionLockMoment(Office& office, Session& session) : LockMoment(session) {
  // A cancelled wait leaves the lock unheld without error; callers must check held() before
  // writing.
  if (!held() && !cancelled()) FatalFileError(office, session, DeskOf(session).folder().LockPath(), status());
}

}  // namespace tavrin
