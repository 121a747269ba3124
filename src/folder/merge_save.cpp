#include "folder/merge_save.h"

#include "folder/file_paths.h"
#include "folder/office_file.h"

namespace tavrin {
namespace {

// Reads one file's contents into `into`; on failure names the problem in `error`.
bool ParseOne(const std::string& contents, DataFile file, Office& into, std::string& error, FileStatus& status,
              const RowDayHook& hook = {}) {
  const FileProblem p = file == DataFile::TimeTable && !hook ? ParseTimeTableInParallel(contents, into.TimeTable)
                                                             : ParseDataFile(file, contents, into, hook);
  if (!p.ok()) {
    error = ProblemInFile(DataFileName(file), p);
    status = FileStatus{FileFault::Other, error, "read"};
    return false;
  }
  return true;
}

// Reads one file into `into`, with the digest of the bytes read; on failure
// names the problem in `error`.
bool ReadOne(const std::string& path, DataFile file, Office& into, FileDigest& digest, std::string& error,
             FileStatus& status) {
  std::string contents;
  status = Files().ReadFile(path, contents, MaxDataFileBytes(file));
  if (!status.ok()) {
    error = std::string(DataFileName(file)) + ": " + status.description;
    return false;
  }
  digest = DigestLines(contents);
  return ParseOne(contents, file, into, error, status);
}

void (*gStepHook)(const std::string& step) = nullptr;

void Step(const std::string& step) {
  if (gStepHook) gStepHook(step);
}

}  // namespace

void SetMergeSaveStepHook(void (*hook)(const std::string& step)) { gStepHook = hook; }

void CopyOfficeData(const Office& from, Office& to) {
  if (&from != &to) to = from;
}

WholeSetResult ReadDeskCopy(const std::string& folderIn, DeskCopy& copy, bool underLock) {
  const std::string folder = FolderWithSlash(folderIn);
  auto scratch = std::make_unique<Office>();
  std::array<std::string, 5> ids;
  std::array<FileDigest, 5> digests;
  WholeSetResult r;
  WholeSetResult lastFailure{false, "TimeTable.Dat: the data files kept changing while they were read"};
  const auto readOnce = [&](const SetSources& sources) {
    // Every attempt starts empty (field by field: a whole Office is too large
    // for a temporary on the stack).
    scratch->UserNames = {};
    scratch->Passwords = {};
    scratch->Locations = {};
    r = {true, {}};
    for (DataFile file : {DataFile::Pass, DataFile::Users, DataFile::Where, DataFile::Start, DataFile::TimeTable}) {
      // The identity before the contents: a change in between is hinted at
      // the next look. The digest is of the very bytes parsed.
      const size_t at = SaveAllIndex(file);
      Files().OpenedIdentity(sources.PathOf(file), ids[at]);
      FileStatus status;
      if (!ReadOne(sources.PathOf(file), file, *scratch, digests[at], r.error, status)) {
        r.ok = false;
        lastFailure = r;
        return;
      }
    }
    // The office's calendar, for the days it is closed (nothing set when missing).
    std::string text;
    scratch->Calendar = OfficeCalendar();
    const FileStatus office = Files().ReadFile(sources.officePath, text, MaxOfficeFileBytes());
    FileProblem p;
    if (office.ok()) p = ParseOfficeFile(text, scratch->Calendar);
    if ((!office.ok() && office.fault != FileFault::NotFound) || !p.ok()) {
      r = {false, std::string(kOfficeFileName) + ": " + (office.ok() ? p.description : office.description)};
      lastFailure = r;
    }
  };
  const bool steady = ReadSteadySet(folder, readOnce, underLock);
  if (!steady) return lastFailure;
  if (r.ok) {
    copy.base = std::move(scratch);
    copy.ids = ids;
    copy.digests = digests;
  }
  return r;
}

unsigned FilesChangedSince(const std::string& folder, const DeskCopy& copy, FolderNow& now) {
  unsigned changed = 0;
  for (size_t i = 0; i < kSaveAllOrder.size(); ++i) {
    const DataFile file = kSaveAllOrder[i];
    const std::string path = folder + DataFileName(file);
    Files().OpenedIdentity(path, now.ids[i]);
    now.status[i] = ReadAndDigest(path, MaxDataFileBytes(file), now.contents[i], now.digests[i]);
    const bool unread = !now.status[i].ok() && now.status[i].fault != FileFault::NotFound;
    if (unread || !SameBytes(copy.digests[i], now.digests[i])) changed |= DataFileBit(file);
  }
  return changed;
}

bool AnyFileChangedSince(const std::string& folder, const DeskCopy& copy) {
  std::string id;
  for (size_t i = 0; i < kSaveAllOrder.size(); ++i) {
    Files().OpenedIdentity(folder + DataFileName(kSaveAllOrder[i]), id);
    if (id != copy.ids[i]) return true;
  }
  std::string contents;
  FileDigest digest;
  for (size_t i = 0; i < kSaveAllOrder.size(); ++i) {
    const DataFile file = kSaveAllOrder[i];
    const FileStatus s = ReadAndDigest(folder + DataFileName(file), MaxDataFileBytes(file), contents, digest);
    if ((!s.ok() && s.fault != FileFault::NotFound) || !SameBytes(copy.digests[i], digest)) return true;
  }
  return false;
}

MergeSaveResult MergeSaveLocked(const LockHandle& lock, const std::string& folderIn, DeskCopy& copy, const Office& mine,
                                const SealCheck& sealOnly, const RowDayHook& hook, const ChosenHalfDays& chosen) {
  const std::string folder = FolderWithSlash(folderIn);
  MergeSaveResult result;
  // A save cut short by a kill is finished first, as every holder does.
  if (FileStatus s = SettleDataFolder(folder, result.failedPath); !s.ok()) {
    result.status = s;
    return result;
  }

  // What changed since the desk read it, judged by the bytes on disk now.
  auto now = std::make_unique<FolderNow>();
  unsigned changed = FilesChangedSince(folder, copy, *now);

  auto disk = std::make_unique<Office>(*copy.base);
  std::string error;
  // Pass.Dat and Users.Dat go together (Users.Dat takes its count from
  // Pass.Dat); every other file alone. Files that did not change are not read.
  const unsigned passUsers = DataFileBit(DataFile::Pass) | DataFileBit(DataFile::Users);
  if (changed & passUsers) changed |= passUsers;
  for (DataFile file : {DataFile::Pass, DataFile::Users, DataFile::Where, DataFile::Start, DataFile::TimeTable}) {
    if (!(changed & DataFileBit(file))) continue;
    const size_t at = SaveAllIndex(file);
    if (!now->status[at].ok()) {
      result.status = now->status[at];
      result.failedPath = folder + DataFileName(file);
      return result;
    }
    if (!ParseOne(now->contents[at], file, *disk, error, result.status, hook)) {
      result.failedPath = folder + DataFileName(file);
      return result;
    }
    result.reread |= DataFileBit(file);
  }

  // The merge goes into the re-read office itself.
  result.report = MergeOffice(*copy.base, mine, *disk, *disk, sealOnly, chosen);
  Step("read again");

  // Only the files whose contents change, each whole or not at all. The lock
  // must still be the one this save took, on the file Lock.Dat names: a
  // desk that lost it (Lock.Dat removed or replaced while it was stopped)
  // may have been followed by another desk's save, which what was read here
  // predates. It is looked at first and again right before each rename.
  const std::string lockPath = folder + kLockName;
  auto lockKept = [&] {
    if (FileStatus s = lock.CheckKept(); !s.ok()) {
      result.status = s;
      result.failedPath = lockPath;
      return false;
    }
    return true;
  };
  std::array<std::string, 5> ids = now->ids;
  std::array<FileDigest, 5> digests = now->digests;
  if (result.report.changedFiles != 0) {
    if (!lockKept()) return result;
    Step("lock checked");
    if (result.report.Changes(DataFile::Pass)) SealPasswordsNow(*disk);
    for (size_t i = 0; i < kSaveAllOrder.size(); ++i) {
      const DataFile file = kSaveAllOrder[i];
      if (!result.report.Changes(file)) continue;
      const std::string path = folder + DataFileName(file);
      const std::string text = ComposeDataFile(file, *disk, hook);
      std::string temp;
      FileStatus s = Files().WriteTemp(path, text, temp);
      if (s.ok()) {
        Step(std::string("renaming ") + DataFileName(file));
        if (!lockKept()) {
          Files().Discard(temp);
          return result;
        }
        s = Files().Replace(temp, path);
        if (!s.ok()) Files().Discard(temp);
      }
      if (!s.ok()) {
        result.status = s;
        result.failedPath = path;
        return result;
      }
      Files().OpenedIdentity(path, ids[i]);
      digests[i] = DigestLines(text);
    }
  }
  copy.base = std::move(disk);
  copy.ids = ids;
  copy.digests = digests;
  result.ok = true;
  return result;
}

}  // namespace tavrin
