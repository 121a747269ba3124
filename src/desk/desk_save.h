// The save of one desk's own changes: the lock taken for a moment (waiting
// for it while another desk holds it, visibly past a second, with a way to
// give up), the merge save of folder/merge_save.h, the lock let go. A desk
// with nothing of its own to save takes no lock and writes nothing.
//
// Works on the desk it is given (desk/desk.h): what it read, what it set
// itself, its folder, and the office it has now. Qt-free; the waiting is shown through
// the LockWaitView installed by the windows, and a password's sealing is
// told by the check the access layer installs.
#pragma once

#include <memory>
#include <string>

#include "desk/desk.h"
#include "folder/merge_save.h"
#include "model/merge.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/file_system.h"

namespace tavrin {

// What a desk shows while it waits for the lock: "Waiting for <holder> to
// finish…" with Cancel, from one second on. Show is called, with the folder
// whose lock is waited for, once the wait has
// lasted a second; Cancelled is asked between tries (letting window events
// run); Close when the wait ends either way.
class LockWaitView {
 public:
  virtual ~LockWaitView() = default;
  virtual void Show(const Folder& folder) = 0;
  virtual bool Cancelled() = 0;
  virtual void Close() = 0;
};
// nullptr: waits without showing anything and is never cancelled.
void InstallLockWaitView(LockWaitView* view);

// How long a save waits for the lock at most before it gives up as if
// cancelled: long enough for any save, short enough never to hang a desk.
inline constexpr double kLongestSaveWait = 24 * 3600;

// Takes the lock of the data folder `folder`, waiting while another desk
// holds it: quietly for the first second, then through the LockWaitView. The
// handle's status is InUse when the wait was cancelled (or ran past `seconds`).
LockHandle TakeLockForAMoment(const std::string& folder, double seconds = kLongestSaveWait);

struct DeskSaveOutcome {
  enum class Kind { NothingToSave, Saved, Cancelled, Failed };
  Kind kind = Kind::NothingToSave;
  MergeReport report;      // Saved: what was left out, what was overwritten
  FileStatus status;       // Failed: what went wrong
  std::string failedPath;  // Failed: the file
};

// Which of the desk's own changes a save takes: the timetable's, the
// passwords', or both. Users, locations and the start date change only in
// Setup, which saves them itself.
inline constexpr unsigned kOwnTimeTable = 1u << static_cast<unsigned>(DataFile::TimeTable);
inline constexpr unsigned kOwnPasswords = 1u << static_cast<unsigned>(DataFile::Pass);
inline constexpr unsigned kAllOwnChanges = kOwnTimeTable | kOwnPasswords;

// Saves what `working` holds of the desk's own over desk.read.base (changed
// half-days and/or passwords, as `which` says), by merge, into the desk's
// folder under the lock (taken for the moment of the save unless `held`, the
// lock the caller holds already, holds it). On Saved, desk.read holds the
// data now on disk and working takes it, except for the part of its own
// changes that `which` left out; on Cancelled or Failed nothing changes (the
// edits stay in working). The half-days the desk set itself (desk.chosen,
// model/merge.h) go with the timetable's changes even where they hold what
// the desk read, and are forgotten once saved.
DeskSaveOutcome SaveDeskChanges(Desk& desk, Office& working, unsigned which = kAllOwnChanges,
                                std::shared_ptr<LockHandle> held = nullptr);

// The lock of the data folder for the moment of a change (a save, a login
// entry, creating a missing file): taken on construction (waiting as
// TakeLockForAMoment does) unless the caller holds it already, and let go
// on destruction.
class LockMoment {
 public:
  // For a core routine that reports a failure itself (status()); `held` is
  // the lock the caller holds already, if any: used instead of another.
  explicit LockMoment(Desk& desk, std::shared_ptr<LockHandle> held = nullptr);
  // For the program's session: within a hold of the session's
  // (session.heldLock) that lock is used; otherwise the one taken here is the
  // session's for the moment (HaveLock true while it is held). A fault of
  // Lock.Dat is status() for the caller (the desktop's SessionLockMoment,
  // filework/session_saves.h, makes it a fatal file error).
  explicit LockMoment(Session& session);
  ~LockMoment();
  LockMoment(const LockMoment&) = delete;
  LockMoment& operator=(const LockMoment&) = delete;
  // Ok while the lock is held; InUse when the wait was cancelled; anything
  // else is a fault of Lock.Dat.
  const FileStatus& status() const { return status_; }
  bool held() const { return status_.ok(); }
  bool cancelled() const { return status_.fault == FileFault::InUse; }
  // The lock held for this moment (holding nothing unless held()).
  const LockHandle& lock() const { return *handle_; }
  // The hold goes on past this moment (Setup's, from its opening to its
  // closing): the session keeps the lock (session.heldLock) and whoever
  // ends the hold lets it go, not this moment.
  void KeepHeld() { taken_ = false; }

 private:
  Desk& desk_;
  Session* session_ = nullptr;
  FileStatus status_;
  std::shared_ptr<LockHandle> handle_;
  bool taken_ = false;  // taken here, so let go here
};

// True while the desk saves or holds a moment of the lock (waiting for it
// included, when window events run): its office and base are in use, and a
// read of the folder waits until it is over.
bool DeskBusy(const Desk& desk);

// Reads the session's desk's data folder again as one set, as a desk that
// only looks does, and lays the desk's own pending changes (model/merge.h) over it: the
// office then shows what is on disk, and this desk's base is that set. The
// session's current and target user follow their person to the fresh set
// (FollowSessionUsers). `pending`, when given, takes what became of the
// pending changes (those left out, and where each user of the earlier base is
// now). False (and error says why) when the set cannot be read; nothing
// changes then.
bool RefreshDesk(Office& office, Session& session, std::string& error, MergeReport* pending = nullptr);

// After the desk's users moved from one reading to the next: CurrentUser and
// TargetUser become the rows of the same people (`people`, FindSamePeople of
// model/same_person.h, for the rows of the reading whose names were
// `namesBefore`). A current user who is not the same person any more leaves
// CurrentUser -1, and UserGoneMessage says why; a target user who is not
// falls back on the current user.
void FollowSessionUsers(Session& session, const std::array<std::string, kSlots>& namesBefore,
                        const std::vector<PersonPlace>& people);

// The check that tells a clear password's seal (InstallSealCheck); empty when
// none is installed.
SealCheck InstalledSealCheck();

// After the desk has loaded the data holding the lock: its base is the
// office in `m`, with the passwords as Pass.Dat holds them (so that a login's
// sealing of a clear password is a change of this desk's, saved later), and
// the identity now of each file in `files` (DataFileBit of merge.h) that it
// was loaded from; the others count as changed until the desk reads them.
// Its chosen half-days are forgotten: the office was read afresh.
inline constexpr unsigned kAllDataFiles = 0x1f;
void NoteDeskRead(Desk& desk, const Office& office, unsigned files = kAllDataFiles);

// The password check of the merge (`after` is only `before`, a clear
// password, sealed as its hash), installed with the password hashing.
void InstallSealCheck(bool (*isSealOf)(const std::string& before, const std::string& after));

}  // namespace tavrin
