#include "desk/desk_save.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "base/text.h"
#include "folder/file_errors.h"
#include "folder/file_paths.h"
#include "folder/office_file.h"
#include "platform/seams.h"
#include "platform/settings.h"

namespace tavrin {
namespace {

LockWaitView* gView = nullptr;
bool (*gIsSealOf)(const std::string&, const std::string&) = nullptr;

// A wait shorter than this shows nothing: a save takes far less.
constexpr double kQuietSeconds = 1.0;

}  // namespace

void InstallLockWaitView(LockWaitView* view) { gView = view; }

LockHandle TakeLockForAMoment(const std::string& folder, double seconds) {
  const auto start = std::chrono::steady_clock::now();
  bool shown = false;
  LockHandle lock = LockHandle::TakeWaiting(folder + kLockName, seconds, [&] {
    const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
    if (waited.count() < kQuietSeconds || !gView) return true;
    if (!shown) {
      shown = true;
      gView->Show(Folder(folder));
    }
    return !gView->Cancelled();
  });
  if (shown) gView->Close();
  return lock;
}

void InstallSealCheck(bool (*isSealOf)(const std::string&, const std::string&)) { gIsSealOf = isSealOf; }

SealCheck InstalledSealCheck() { return gIsSealOf ? SealCheck(gIsSealOf) : SealCheck(); }

namespace {
SealCheck SealCheckOfStore() { return InstalledSealCheck(); }
}  // namespace

void FollowSessionUsers(Session& session, const std::array<std::string, kSlots>& namesBefore,
                        const std::vector<PersonPlace>& people) {
  const auto placeOf = [&](int row) {
    return row >= 0 && static_cast<size_t>(row) < people.size() ? people[static_cast<size_t>(row)] : PersonPlace{};
  };
  const PersonPlace current = placeOf(session.CurrentUser);
  const PersonPlace target = placeOf(session.TargetUser);
  if (current.fate == PersonFate::Same) {
    session.CurrentUser = static_cast<int16_t>(current.row);
  } else if (session.CurrentUser >= 0) {
    const std::string& name = namesBefore[static_cast<size_t>(std::min<int>(session.CurrentUser, kMaxIndex))];
    session.GoneUserName = name;
    session.UserGoneMessage = PersonGoneText(current.fate, name);
    session.CurrentUser = -1;
  }
  session.TargetUser = static_cast<int16_t>(target.fate == PersonFate::Same ? target.row : session.CurrentUser);
}

bool DeskBusy(const Desk& desk) { return desk.busy > 0; }

DeskSaveOutcome SaveDeskChanges(Desk& desk, Office& working, unsigned which, std::shared_ptr<LockHandle> held) {
  DeskSaveOutcome out;
  DeskCopy& read = desk.read;
  // Only the chosen kinds of this desk's changes go into the save.
  auto mine = std::make_unique<Office>(working);
  if (!(which & kOwnTimeTable)) mine->TimeTable = read.base->TimeTable;
  if (!(which & kOwnPasswords)) mine->Passwords = read.base->Passwords;
  const ChosenHalfDays none;
  const ChosenHalfDays& halves = which & kOwnTimeTable ? desk.chosen : none;
  if (!HasPendingChanges(*read.base, *mine, halves)) return out;
  MergeSaveResult r;
  {
    const LockMoment lock(desk, std::move(held));
    if (lock.cancelled()) {
      out.kind = DeskSaveOutcome::Kind::Cancelled;
      return out;
    }
    if (!lock.held()) {
      out.kind = DeskSaveOutcome::Kind::Failed;
      out.status = lock.status();
      out.failedPath = desk.folder().LockPath();
      return out;
    }
    r = MergeSaveLocked(lock.lock(), desk.folder().path(), read, *mine, SealCheckOfStore(), {}, halves);
  }
  if (!r.ok) {
    out.kind = DeskSaveOutcome::Kind::Failed;
    out.status = r.status;
    out.failedPath = r.failedPath;
    return out;
  }
  // The parts left out stay as this desk has them, still to be saved.
  auto keep = std::make_unique<Office>(working);
  CopyOfficeData(*read.base, working);
  if (!(which & kOwnTimeTable)) working.TimeTable = keep->TimeTable;
  if (!(which & kOwnPasswords)) working.Passwords = keep->Passwords;
  if (&halves != &none) desk.chosen.clear();
  out.kind = DeskSaveOutcome::Kind::Saved;
  out.report = std::move(r.report);
  return out;
}

LockMoment::LockMoment(Desk& desk, std::shared_ptr<LockHandle> held) : desk_(desk) {
  ++desk_.busy;
  if (held && held->held()) {
    handle_ = std::move(held);
    status_ = FileStatus::Ok();
    return;
  }
  handle_ = std::make_shared<LockHandle>(TakeLockForAMoment(desk_.folder().path()));
  status_ = handle_->status();
  taken_ = status_.ok();
}

LockMoment::LockMoment(Session& session) : LockMoment(DeskOf(session), session.heldLock) {
  session_ = &session;
  if (taken_) {
    session.heldLock = handle_;
    session.HaveLock = true;
  }
}

LockMoment::~LockMoment() {
  --desk_.busy;
  if (!taken_) return;
  handle_->Release();
  if (session_) {
    session_->heldLock.reset();
    session_->HaveLock = false;
  }
}

bool RefreshDesk(Office& office, Session& session, std::string& error, MergeReport* pending) {
  // Nothing saved since this desk last read or wrote the files (its own save
  // just now, most often: the bytes are the ones it read or wrote): the
  // office holds them already. Office.Dat is only ever saved with the whole
  // set, and a save note may name staged files that are the set already.
  Desk& owner = DeskOf(session);
  DeskCopy& desk = owner.read;
  const std::string& folder = owner.folder().path();
  std::string note;
  if (!AnyFileChangedSince(folder, desk) &&
      Files().OpenedIdentity(folder + kSaveSetNoteName, note).fault == FileFault::NotFound)
    return true;
  DeskCopy fresh;
  const WholeSetResult r = ReadDeskCopy(folder, fresh, session.heldLock && session.heldLock->held());
  if (!r.ok) {
    error = r.error;
    return false;
  }
  // A desk that has read nothing yet (its base names no administrator) has
  // neither changes of its own nor rows to follow: the office it was given
  // takes the fresh set.
  const bool readBefore = !desk.base->UserNames[0].empty();
  MergeReport report;
  if (readBefore && HasPendingChanges(*desk.base, office, owner.chosen)) {
    // A password sealed at the login, edits whose save was cancelled: they
    // stay this desk's own, now over the fresh set.
    auto merged = std::make_unique<Office>();
    report = MergeOffice(*desk.base, office, *fresh.base, *merged, SealCheckOfStore(), owner.chosen);
    CopyOfficeData(*merged, office);
  } else {
    if (readBefore) report.people = FindSamePeople(*desk.base, *fresh.base, SealCheckOfStore());
    CopyOfficeData(*fresh.base, office);
  }
  if (readBefore) FollowSessionUsers(session, desk.base->UserNames, report.people);
  if (pending) *pending = std::move(report);
  RememberOfficeCalendar(session, fresh.base->Calendar);
  desk = std::move(fresh);
  return true;
}

void NoteDeskRead(Desk& owner, const Office& m, unsigned files) {
  owner.chosen.clear();
  DeskCopy& desk = owner.read;
  // A base of its own: another desk may share the one it had.
  auto base = std::make_shared<Office>(*desk.base);
  CopyOfficeData(m, *base);
  std::string pass;
  int16_t count = 0;
  auto passwords = std::make_unique<std::array<std::string, kSlots>>();
  if (Files().ReadFile(owner.folder().Path(DataFile::Pass), pass, MaxDataFileBytes(DataFile::Pass)).ok() &&
      ParsePasswords(pass, count, *passwords).ok() && count == m.UserCount)
    base->Passwords = *passwords;
  desk.base = std::move(base);
  // A file not read has no identity and no digest: it counts as changed
  // until it is.
  std::string contents;
  for (size_t i = 0; i < kSaveAllOrder.size(); ++i) {
    desk.ids[i].clear();
    desk.digests[i] = FileDigest{};
    if (!(files & DataFileBit(kSaveAllOrder[i]))) continue;
    const std::string path = owner.folder().Path(kSaveAllOrder[i]);
    Files().OpenedIdentity(path, desk.ids[i]);
    ReadAndDigest(path, MaxDataFileBytes(kSaveAllOrder[i]), contents, desk.digests[i]);
  }
}

}  // namespace tavrin
