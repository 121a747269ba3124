#include "folder/file_policy.h"

#include "folder/file_errors.h"
#include "folder/file_paths.h"
#include "folder/folder.h"
#include "folder/output_target.h"
#include "folder/whole_set.h"
#include "format/file_digest.h"
#include "platform/seams.h"

namespace tavrin {
namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

}  // namespace

// ---- saving ---------------------------------------------------------------------------

namespace {
void (*gAfterStaging)(const std::string&) = nullptr;

[[noreturn]] void EndAfterLosingLock(Office& office, const Session& session, const FileStatus& s) {
  session.TakenOver = session.TakenOver || s.fault == FileFault::InUse || s.description == kTakenOverText;
  // Only the recovery copies are written on the way out: never the data.
  if (session.Ending) EndAfterDeclinedPrompt();
  struct Ending {
    explicit Ending(const Session& s) : session(s) { session.Ending = true; }
    ~Ending() { session.Ending = false; }
    const Session& session;
  } ending(session);
  FatalFileError(office, session, FolderOf(session).LockPath(), s);
}
}  // namespace

void SetAfterStagingHook(void (*hook)(const std::string& path)) { gAfterStaging = hook; }

void CheckLockBeforeWriting(Office& office, const Session& session) {
  if (!session.HaveLock || !session.heldLock) return;
  const FileStatus s = session.heldLock->Check();
  if (!s.ok()) EndAfterLosingLock(office, session, s);
}

SaveBatch::~SaveBatch() { DiscardPending(); }

void SaveBatch::Add(std::string path, std::string contents) {
  items_.push_back(Item{std::move(path), std::move(contents), {}, {}});
}

void SaveBatch::DiscardPending() {
  // Once committed, the staged files are the set on disk: the next holder of
  // the lock puts them in place.
  if (!notePath_.empty()) return;
  for (Item& item : items_) {
    if (!item.temp.empty()) Files().Discard(item.temp);
    item.temp.clear();
  }
  if (!basePath_.empty()) Files().Discard(basePath_);
  basePath_.clear();
}

void SaveBatch::Fail(const std::string& path, const FileStatus& status) {
  DiscardPending();
  if (status.fault == FileFault::InUse) EndAfterDeclinedPrompt();
  // A file this save wrote aside that is gone at its rename, in a folder
  // that is still there, was removed by the clean-up of a desk that took the
  // folder over meanwhile, or put in place by it: the data files are sound,
  // and it is the takeover that is told.
  if (status.fault == FileFault::NotFound && Files().FolderExists(FolderOf(path)))
    EndAfterLosingLock(office_, session_, FileStatus{FileFault::Other, kTakenOverText, status.source});
  FatalFileError(office_, session_, path, status);
}

FileStatus WriteBesideDataFiles(Office& office, const Session& session, const std::string& path,
                                std::string_view contents) {
  CheckLockBeforeWriting(office, session);
  if (FileStatus s = CheckOutputTarget(FolderOf(session), path); !s.ok()) return s;
  return WriteFileAtomic(path, contents);
}

void SaveBatch::WriteAll() {
  CheckLockBeforeWriting(office_, session_);
  for (Item& item : items_) {
    for (;;) {
      std::string temp;
      const FileStatus s = Files().WriteTemp(item.path, item.contents, temp);
      if (s.ok()) {
        item.temp = std::move(temp);
        item.digest = DigestLines(item.contents).Text();
        break;
      }
      if (s.fault == FileFault::InUse && AskRetryPermissionDenied(item.path)) continue;
      Fail(item.path, s);
    }
    // The text is on disk now; the memory is not needed any more.
    std::string().swap(item.contents);
    if (gAfterStaging) gAfterStaging(item.path);
  }
}

void SaveBatch::ReplaceAll() {
  for (Item& item : items_) {
    for (;;) {
      const FileStatus s = Files().Replace(item.temp, item.path);
      if (s.ok()) {
        item.temp.clear();
        RememberSetMemberAt(session_, item.path, item.digest);
        break;
      }
      if (s.fault == FileFault::InUse && AskRetryPermissionDenied(item.path)) continue;
      Fail(item.path, s);
    }
  }
}

void SaveBatch::CommitAsSet(const std::string& notePath) {
  // The five data files, then (when it changed) Office.Dat.
  std::array<std::string, 5> staged;
  std::array<SetBaseEntry, 5> base;
  if (items_.size() != staged.size() && items_.size() != staged.size() + 1) return;
  auto nameOf = [](const std::string& temp) { return temp.substr(temp.find_last_of('/') + 1); };
  for (size_t i = 0; i < staged.size(); ++i) {
    staged[i] = nameOf(items_[i].temp);
    // What the data file was when this run read it (or when the save began).
    const std::string& was = session_.SetBase[i];
    base[i] = {staged[i], was.empty() ? "?" : was, items_[i].digest};
  }
  const std::string basePath = FolderOf(notePath) + kSaveSetBaseName;
  auto writeAside = [this](const std::string& path, const std::string& text) {
    for (;;) {
      // Written aside and renamed into place: whole or absent.
      const FileStatus s = WriteFileAtomic(path, text);
      if (s.ok()) return;
      if (s.fault == FileFault::InUse && AskRetryPermissionDenied(path)) continue;
      Fail(path, s);
    }
  };
  // The base first: a note is never there without the base it was written
  // against.
  writeAside(basePath, ComposeSaveSetBase(base));
  // The last look before the commit point: the lock must still be ours, and
  // the data files and the staged files what they were. Otherwise another
  // desk has held the folder meanwhile (and may have saved, or removed the
  // staged files as leftovers): nothing is committed.
  FileStatus taken = session_.HaveLock && session_.heldLock ? session_.heldLock->Check() : FileStatus::Ok();
  for (size_t i = 0; taken.ok() && i < staged.size(); ++i) {
    if (SetMemberDigest(items_[i].path, kSaveAllOrder[i]) != base[i].was ||
        SetMemberDigest(items_[i].temp, kSaveAllOrder[i]) != base[i].stagedIs) {
      taken.fault = FileFault::Other;
      taken.description = kTakenOverText;
      taken.source = "SaveAll";
    }
  }
  if (!taken.ok()) {
    DiscardPending();
    Files().Discard(basePath);
    EndAfterLosingLock(office_, session_, taken);
  }
  basePath_ = basePath;  // removed with the temporaries while nothing is committed
  // Office.Dat, when it is saved too, is named by a note of its own, written
  // before the five-line note that older programs read and left as it was.
  if (items_.size() > staged.size()) {
    officeNotePath_ = FolderOf(notePath) + kOfficeSetNoteName;
    writeAside(officeNotePath_, ComposeOfficeSetNote({staged[0], nameOf(items_.back().temp)}));
  }
  writeAside(notePath, ComposeSaveSetNote(staged));
  notePath_ = notePath;
}

void SaveBatch::FinishSet() {
  if (notePath_.empty()) return;
  if (!officeNotePath_.empty()) Files().Discard(officeNotePath_);
  Files().Discard(notePath_);
  Files().Discard(basePath_);
  notePath_.clear();
  officeNotePath_.clear();
  basePath_.clear();
}

void SaveFileWhole(Office& office, Session& session, const std::string& path, std::string contents) {
  SaveBatch batch(office, session);
  batch.Add(path, std::move(contents));
  batch.WriteAll();
  batch.ReplaceAll();
}

}  // namespace tavrin
