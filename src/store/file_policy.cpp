#include "store/file_policy.h"

#include "platform/seams.h"
#include "store/file_paths.h"
#include "store/file_errors.h"
#include "store/output_target.h"
#include "store/whole_set.h"

namespace tavrin {
namespace {

constexpr std::string_view kCheckFailed = "Oh dear!\r\nCRC wrong!\r\nByebye!";

// A record whose check does not match: the file was changed by hand or
// damaged, and nothing of it is trusted.
[[noreturn]] void EndAfterBadCheck() {
  MsgBox(kCheckFailed, Buttons::Ok, Icon::None);
  EndProgram();
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

}  // namespace

void RunLoad(const LoadSteps& steps) {
  for (;;) {
    if (steps.begin) steps.begin();
    std::string contents;
    FileStatus s;
    for (;;) {
      s = Files().ReadFile(steps.path, contents, MaxDataFileBytes(steps.file));
      if (s.fault != FileFault::InUse) break;
      if (!AskRetryPermissionDenied(steps.path)) EndAfterDeclinedPrompt();
    }
    // A missing folder is no file to create: the data folder itself is gone
    // (or not reachable), which is fatal.
    if (s.fault == FileFault::NotFound && !Files().FolderExists(FolderOf(steps.path))) s.fault = FileFault::Other;
    std::string reason;
    if (s.fault == FileFault::NotFound) {
      reason = "File not found!";
    } else if (!s.ok()) {
      FatalFileError(steps.path, s);
    } else {
      const FileProblem p = steps.parse(contents);
      if (p.ok()) {
        MarkLoaded(steps.file, true);
        if (steps.end) steps.end();
        return;
      }
      if (p.kind == FileProblemKind::DamagedCheck) EndAfterBadCheck();
      if (p.kind != FileProblemKind::PrematureEnd) {
        // Values read before the damaged line are this file's, worth a copy;
        // a file damaged from its first line holds nothing of its own.
        MarkLoaded(steps.file, p.line > 1);
        FatalFileError(steps.path, StatusOfProblem(p, steps.source));
      }
      reason = "Premature end of file!";
    }
    if (AskRetryReadFailure(steps.path, reason)) continue;
    if (!AskCreateNewFile(steps.question)) EndAfterDeclinedPrompt();
    steps.create();
  }
}

// ---- saving ---------------------------------------------------------------------------

namespace {
bool gEnding = false;
}  // namespace

void CheckLockBeforeWriting() {
  if (!HoldsLock(M())) return;
  const FileStatus s = Files().CheckLock(LockPath());
  if (s.ok()) return;
  // Only the recovery copies are written on the way out: never the data.
  if (gEnding) EndAfterDeclinedPrompt();
  struct Ending {
    Ending() { gEnding = true; }
    ~Ending() { gEnding = false; }
  } ending;
  FatalFileError(LockPath(), s);
}

SaveBatch::~SaveBatch() { DiscardPending(); }

void SaveBatch::Add(std::string path, std::string contents) {
  items_.push_back(Item{std::move(path), std::move(contents), {}});
}

void SaveBatch::DiscardPending() {
  // Once committed, the staged files are the set on disk: the next holder of
  // the lock puts them in place.
  if (!notePath_.empty()) return;
  for (Item& item : items_) {
    if (!item.temp.empty()) Files().Discard(item.temp);
    item.temp.clear();
  }
}

void SaveBatch::Fail(const std::string& path, const FileStatus& status) {
  DiscardPending();
  if (status.fault == FileFault::InUse) EndAfterDeclinedPrompt();
  FatalFileError(path, status);
}

FileStatus WriteBesideDataFiles(const std::string& path, std::string_view contents) {
  CheckLockBeforeWriting();
  if (FileStatus s = CheckOutputTarget(path); !s.ok()) return s;
  return WriteFileAtomic(path, contents);
}

void SaveBatch::WriteAll() {
  CheckLockBeforeWriting();
  for (Item& item : items_) {
    for (;;) {
      std::string temp;
      const FileStatus s = Files().WriteTemp(item.path, item.contents, temp);
      if (s.ok()) {
        item.temp = std::move(temp);
        break;
      }
      if (s.fault == FileFault::InUse && AskRetryPermissionDenied(item.path)) continue;
      Fail(item.path, s);
    }
    // The text is on disk now; the memory is not needed any more.
    std::string().swap(item.contents);
  }
}

void SaveBatch::ReplaceAll() {
  for (Item& item : items_) {
    for (;;) {
      const FileStatus s = Files().Replace(item.temp, item.path);
      if (s.ok()) {
        item.temp.clear();
        break;
      }
      if (s.fault == FileFault::InUse && AskRetryPermissionDenied(item.path)) continue;
      Fail(item.path, s);
    }
  }
}

void SaveBatch::CommitAsSet(const std::string& notePath) {
  std::array<std::string, 5> staged;
  if (items_.size() != staged.size()) return;
  for (size_t i = 0; i < items_.size(); ++i) staged[i] = items_[i].temp.substr(items_[i].temp.find_last_of('/') + 1);
  const std::string note = ComposeSaveSetNote(staged);
  for (;;) {
    // Written aside and renamed into place: the note is whole or absent.
    const FileStatus s = WriteFileAtomic(notePath, note);
    if (s.ok()) break;
    if (s.fault == FileFault::InUse && AskRetryPermissionDenied(notePath)) continue;
    Fail(notePath, s);
  }
  notePath_ = notePath;
}

void SaveBatch::FinishSet() {
  if (notePath_.empty()) return;
  Files().Discard(notePath_);
  notePath_.clear();
}

void SaveFileWhole(const std::string& path, std::string contents) {
  SaveBatch batch;
  batch.Add(path, std::move(contents));
  batch.WriteAll();
  batch.ReplaceAll();
}

// ---- progress -------------------------------------------------------------------------

namespace {
// Days between two looks at the clock: the clock is read a few thousand times
// per pass instead of 200,000 times, which is still far finer than twice a
// second.
constexpr int kDaysPerLook = 25;
}  // namespace

ProgressTicker::ProgressTicker() : last_(Timer()) {}

bool ProgressTicker::Due() {
  const double now = Timer();
  // A time of day smaller than the noted one means midnight has passed.
  if (now - last_ >= 0.5 || now < last_) {
    last_ = now;
    return true;
  }
  return false;
}

void ProgressTicker::Check(int row, int day) {
  if (day % kDaysPerLook != 0) return;
  if (!Due()) return;
  TheProgress().SetFraction((row + day / 999.0) / 99.0);
  PumpEvents();
}

void ProgressTicker::PumpIfDue(int day) {
  if (day % kDaysPerLook != 0) return;
  if (Due()) PumpEvents();
}

}  // namespace tavrin
