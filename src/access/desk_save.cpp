/*
 * Saves one desk's own changes under the data folder's lock. The lock is taken with a wait
 * callback that stays quiet for the first second, then shows the installed view and polls it for
 * Cancel. The merge save runs with IsSealOf as its password check.
 */
#include "access/desk_save.h"

#include <chrono>

#include "access/lock.h"
#include "access/password_hash.h"
#include "platform/settings.h"
#include "store/file_paths.h"

namespace tavrin {
namespace {

LockWaitView* gView = nullptr;

// A wait shorter than this shows nothing: a save takes far less.
constexpr double kQuietSeconds = 1.0;

}  // namespace

void InstallLockWaitView(LockWaitView* view) { gView = view; }

std::string WaitingText(const std::string& holder) { return "Waiting for " + holder + " to finish\x85"; }

FileStatus TakeLockForAMoment(double seconds) {
  const auto start = std::chrono::steady_clock::now();
  bool shown = false;
  const FileStatus s = TakeLockWaiting(LockPath(), seconds, [&] {
    const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
    // Returning true keeps waiting: under a second, or with no view installed, nothing is shown
    // and nothing cancels.
    if (waited.count() < kQuietSeconds || !gView) return true;
    if (!shown) {
      shown = true;
      gView->Show(WaitingText(CurrentLockHolderName()));
    }
    return !gView->Cancelled();
  });
  if (shown) gView->Close();
  return s;
}

bool IsSealOf(const std::string& before, const std::string& after) {
  if (IsPasswordHash(before) || !IsPasswordHash(after)) return false;
  std::string stored = after;  // a copy: PasswordMatches may rewrite it
  return PasswordMatches(before, stored);
}

DeskSaveOutcome SaveDeskChanges(DeskCopy& desk, Model& working) {
  DeskSaveOutcome out;
  // With nothing pending, the call returns NothingToSave before any lock is taken.
  if (!HasPendingChanges(*desk.base, working)) return out;
  const bool heldAlready = HoldsALock();
  if (!heldAlready) {
    const FileStatus lock = TakeLockForAMoment();
    // InUse means the wait was given up, so the outcome is Cancelled rather than Failed.
    if (lock.fault == FileFault::InUse) {
      out.kind = DeskSaveOutcome::Kind::Cancelled;
      return out;
    }
    if (!lock.ok()) {
      out.kind = DeskSaveOutcome::Kind::Failed;
      out.status = lock;
      out.failedPath = LockPath();
      return out;
    }
  }
  MergeSaveResult r = MergeSaveLocked(DataFolder(), desk, working, &IsSealOf);
  // The lock is let go before the result is read, so a failed merge releases it too; a lock held
  // beforehand stays held.
  if (!heldAlready) Files().ReleaseLock();
  if (!r.ok) {
    out.kind = DeskSaveOutcome::Kind::Failed;
    out.status = r.status;
    out.failedPath = r.failedPath;
    return out;
  }
  CopyOfficeData(*desk.base, working);
  out.kind = DeskSaveOutcome::Kind::Saved;
  out.report = std::move(r.report);
  return out;
}

}  // namespace tavrin
