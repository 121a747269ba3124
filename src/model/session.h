// The state of one run of the program: what this desk holds and who works at
// it. No file stores it; the shell owns the one session of the program and
// gives it to the windows and routines that need it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "model/office_calendar.h"
#include "platform/file_system.h"

namespace tavrin {

class Desk;
class Folder;

struct Session {
  bool HaveLock = false;  // this desk holds the data folder's lock
  // The handle of that lock while this run holds it (kept in step with
  // HaveLock): a long hold (start-up's, Setup's, a restore's) or the moment
  // of a LockMoment. The save's checks that the lock is still this desk's ask
  // it, and a moment of the lock within a long hold uses it.
  std::shared_ptr<LockHandle> heldLock;
  int16_t SessionId = 0;     // 0..9998, drawn at the start of the run
  int16_t CurrentUser = 0;   // the user logged in (0 is the administrator)
  int16_t TargetUser = 0;    // the user whose days or password are being changed
  bool IsAdmin = false;      // the administrator is logged in
  bool NewUserMode = false;  // Setup added a user who now chooses a first password
  // The name of the user just added in Setup (not yet in UserNames), for the
  // password window that takes the first password.
  std::string NewUserName;
  // This desk only looks at the data without the lock: the office then holds
  // a copy of the files read as they are, which is never written back.
  bool ViewOnly = false;
  // Data files read (or partly read) from the folder in this run, one bit per
  // DataFile: only those have data worth a recovery copy.
  uint8_t LoadedFiles = 0;
  // What each data file held (SetMemberDigest, in kSaveAllOrder) when this
  // run last read or wrote it; empty while unknown. A save of the whole set
  // records it beside its note, and commits nothing once a file has changed.
  std::array<std::string, 5> SetBase{};
  // What Office.Dat held when this run last read or wrote it, so that a save
  // of the whole set writes it only when it changed; unknown (a restore)
  // always writes it.
  OfficeCalendar OfficeOnDisk;
  bool OfficeOnDiskUnknown = false;
  // The logged-in user is no longer the same person in the data folder
  // (model/same_person.h): deleted, renamed, given a new password or no
  // longer told apart from a namesake at another desk. CurrentUser is then
  // -1; the session ends at the desk's next look, and this is said.
  std::string UserGoneMessage;
  std::string GoneUserName;  // the name as this desk knew it, for the log
  // The lock was lost while writing: the run is ending (only recovery copies
  // are written then), and whether another desk took the folder over
  // (folder/file_policy.h). Noted by the checks of the lock, which are given
  // the session as it is.
  mutable bool Ending = false;
  mutable bool TakenOver = false;
  // The desk whose session this is (desk/desk.h), set by the desk.
  Desk* desk = nullptr;
  // The folder the session reads and saves (folder/folder.h FolderOf), set
  // by its desk.
  const Folder* folder = nullptr;
};

}  // namespace tavrin
