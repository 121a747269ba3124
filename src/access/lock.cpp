#include "access/lock.h"

#include <cstdio>
#include <memory>

#include "access/login.h"
#include "base/calendar.h"
#include "base/text.h"
#include "desk/desk.h"
#include "desk/desk_save.h"
#include "filework/list_storage.h"
#include "filework/session_saves.h"
#include "folder/file_errors.h"
#include "folder/file_paths.h"
#include "folder/whole_set.h"
#include "model/office.h"
#include "model/same_person.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/seams.h"
#include "platform/settings.h"

namespace tavrin {

namespace {

// With the lock just taken: a save cut short is finished before anything is
// read or written, and what was done about it is told (a dropped one is a
// save that somebody will miss).
void SettleHeldFolder(Office& office, Session& session) {
  std::string failed, said;
  const FileStatus settled = SettleDataFolder(FolderOf(session).path(), failed, &said);
  if (!settled.ok()) FatalFileError(office, session, failed, settled);
  if (!said.empty()) MsgBox("Tavrin " + said + ".", Buttons::Ok, Icon::Information);
}

}  // namespace

void TryTakeLock(Office& office, Session& session, double waitSeconds) {
  if (session.HaveLock) return;
  session.heldLock.reset();  // a handle no longer counted as held is let go first
  const std::string path = FolderOf(session).LockPath();
  // Desks of this version hold the lock only for the moment of a save: one
  // that is saving lets go within that wait.
  auto lock = std::make_shared<LockHandle>(waitSeconds > 0 ? LockHandle::TakeWaiting(path, waitSeconds)
                                                           : LockHandle::Take(path));
  const FileStatus s = lock->status();
  if (s.ok()) {
    session.heldLock = std::move(lock);
    session.HaveLock = true;
    SettleHeldFolder(office, session);
    return;
  }
  if (s.fault == FileFault::InUse) {
    session.HaveLock = false;  // another instance works on the data: wait quietly
    return;
  }
  FatalFileError(office, session, path, s);
}

void LetGoOfLock(Session& session) {
  if (!session.HaveLock) return;
  Desk& desk = DeskOf(session);
  if (desk.namedInNote) RemoveLockHolderNote(desk.folder());
  desk.namedInNote = false;
  if (session.heldLock) session.heldLock->Release();
  session.heldLock.reset();
  session.HaveLock = false;
}

bool HoldLockForSetup(Office& office, Session& session) {
  SessionLockMoment lock(office, session);
  if (lock.cancelled()) return false;
  lock.KeepHeld();  // the session's until Setup closes (LetGoOfLock)
  session.HaveLock = true;
  const std::string user = session.CurrentUser >= 0 && session.CurrentUser <= kMaxIndex
                               ? office.UserNames[static_cast<size_t>(session.CurrentUser)]
                               : std::string();
  WriteLockHolderNote(FolderOf(session), user, Now(), kSetupWork);
  DeskOf(session).namedInNote = true;
  SettleHeldFolder(office, session);
  std::string error;
  const auto before = std::make_unique<Office>(*DeskOf(session).read.base);
  if (!RefreshDesk(office, session, error)) {
    // A file missing or damaged: the loaders offer to retry or create it,
    // the names and passwords first, then the rest as after a login.
    LoadPasswords(office, session);
    LoadUsers(office, session);
    LoadDataAfterLogin(office, session);
    if (!before->UserNames[0].empty())
      FollowSessionUsers(session, before->UserNames, FindSamePeople(*before, office, InstalledSealCheck()));
  }
  if (!session.UserGoneMessage.empty()) {
    // The administrator is not the one who logged in any more: no Setup.
    LetGoOfLock(session);
    return false;
  }
  // The set as it is now, which nobody changes while Setup holds the lock:
  // the base its save of the whole set is written against.
  for (DataFile file : kSaveAllOrder) RememberSetMemberAt(session, FolderOf(session).Path(file));
  return true;
}

namespace {
constexpr int kMinute = 60000;
int gRetryMs = kMinute;
bool gAutoRetryAtStart = false;
}  // namespace

int LockRetryIntervalFrom(const char* text) {
  if (!text || !*text) return kMinute;
  const auto ms = WholeNumber(text, 1, kMinute);
  return ms ? static_cast<int>(*ms) : kMinute;
}

int LockRetryIntervalMs() { return gRetryMs; }
void SetLockRetryIntervalMs(int ms) { gRetryMs = ms >= 1 && ms <= kMinute ? ms : kMinute; }

bool LockAutoRetryAtStart() { return gAutoRetryAtStart; }
void SetLockAutoRetryAtStart(bool on) { gAutoRetryAtStart = on; }

// ---- who holds the lock ----------------------------------------------------------

namespace {
constexpr size_t kMaxNoteBytes = 4096;
}  // namespace

std::string LockHolderNoteText(std::string_view user, const DateTime& since, std::string_view work) {
  char time[16];
  std::snprintf(time, sizeof time, " %02d:%02d:%02d", since.seconds / 3600 % 24, since.seconds / 60 % 60,
                since.seconds % 60);
  std::string first = Cp1252Printable(user);
  if (!work.empty()) first += " (" + std::string(work) + ")";
  return first + "\r\n" + ShortDate(since.day) + time + "\r\n";
}

std::optional<LogHolder> ParseLockHolderNote(std::string_view text) {
  const size_t end = text.find("\r\n");
  if (end == std::string_view::npos || end == 0) return std::nullopt;
  // "dd/mm/yyyy hh:nn:ss" CR LF and nothing after
  const std::string_view stamp = text.substr(end + 2);
  if (stamp.size() != 21 || stamp.substr(19) != "\r\n") return std::nullopt;
  const std::optional<DateTime> since = ParseLogStamp(stamp.substr(0, 19));
  if (!since) return std::nullopt;
  LogHolder holder{std::string(text.substr(0, end)), *since, {}};
  const std::string suffix = std::string(" (") + kSetupWork + ")";
  if (holder.user.size() > suffix.size() && holder.user.ends_with(suffix)) {
    holder.user.resize(holder.user.size() - suffix.size());
    holder.work = kSetupWork;
  }
  return holder;
}

void WriteLockHolderNote(const Folder& folder, std::string_view user, const DateTime& since, std::string_view work) {
  WriteHeldFile(folder.Path(kLockHolderNoteName), LockHolderNoteText(user, since, work));
}

void RemoveLockHolderNote(const Folder& folder) { DropHeldFile(folder.Path(kLockHolderNoteName)); }

std::optional<LogHolder> CurrentLockHolder(const Folder& folder) {
  std::string note;
  bool noteHeld = false;
  if (ReadHeldFile(folder.Path(kLockHolderNoteName), note, kMaxNoteBytes, noteHeld).ok()) {
    if (noteHeld && LockHeldOn(folder.LockPath()))
      if (auto holder = ParseLockHolderNote(note)) return holder;
    // A note its writer no longer holds was left by a holder that was
    // killed, whose login is then still open in Login.Dat: neither names
    // whoever holds the lock now.
    if (!noteHeld) return std::nullopt;
  }
  bool partial = false;
  std::string tail;
  if (!Files().ReadTail(folder.LoginLogPath(), tail, kHolderLogTail, partial).ok()) return std::nullopt;
  return FindLogHolder(tail, partial);
}

std::string CurrentLockHolderLine(const Folder& folder) { return HolderLineText(CurrentLockHolder(folder)); }

std::string WaitingText(const std::string& holder, std::string_view work) {
  if (work.empty()) return "Waiting for " + holder + " to finish\x85";
  return "Waiting for " + holder + " to close " + std::string(work) + "\x85";
}

std::string CurrentWaitingText(const Folder& folder) {
  const auto holder = CurrentLockHolder(folder);
  return holder ? WaitingText(holder->user, holder->work) : WaitingText("another desk");
}

std::string CurrentLockHolderName(const Folder& folder) {
  const auto holder = CurrentLockHolder(folder);
  return holder ? holder->user : std::string("another desk");
}

}  // namespace tavrin
