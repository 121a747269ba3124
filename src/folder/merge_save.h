// Saving by merge: a desk reads the data folder without the lock, keeps what
// it read (its base) with the identity of every file at that moment, works on
// its own copy, and at a save takes the lock for a moment, reads again what
// changed on disk since, lays its own changes over it (model/merge.h), writes
// only the files whose contents change, and lets go of the lock.
//
// The caller takes and releases the lock (a LockHandle of
// platform/file_system.h); everything here works on explicit values
// and the folder it is given, and asks the user nothing.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "folder/whole_set.h"
#include "format/file_contents.h"
#include "format/file_digest.h"
#include "model/merge.h"
#include "model/office.h"
#include "platform/file_system.h"

namespace tavrin {

// What a desk read: the data, and each file's bytes as it read them (their
// line digests) with its identity at that moment (FileSystem::OpenedIdentity),
// in kSaveAllOrder. Only the digests say that a file is unchanged; the
// identity only hints quickly that it changed.
struct DeskCopy {
  // Never changed once read: desks that read the same data may share it.
  std::shared_ptr<const Office> base = std::make_shared<const Office>();
  std::array<std::string, 5> ids;
  std::array<FileDigest, 5> digests;
};

// Reads the five files of folder as one set (honouring a save note, reading
// again while a desk saves) into copy.base (users, passwords, locations,
// start date, timetable; nothing else of the model is used), with the
// identity of each file. copy is changed only when the whole set reads.
// `underLock`: the caller holds the folder's lock (ReadSteadySet).
WholeSetResult ReadDeskCopy(const std::string& folder, DeskCopy& copy, bool underLock = false);

// The five data files as they are now, read whole: identity, bytes, digest
// and how the reading went, in kSaveAllOrder.
struct FolderNow {
  std::array<std::string, 5> ids;
  std::array<std::string, 5> contents;
  std::array<FileDigest, 5> digests;
  std::array<FileStatus, 5> status;
};

// The data files (one DataFileBit each) whose bytes are not the ones copy
// read; `now` takes each file as it is. A file that cannot be read counts as
// changed (its parsing then says why), unless it was just as missing when the
// desk read the set.
unsigned FilesChangedSince(const std::string& folder, const DeskCopy& copy, FolderNow& now);

// Whether any data file changed since copy read it: true at once when an
// identity differs, otherwise the files are read and their bytes compared.
bool AnyFileChangedSince(const std::string& folder, const DeskCopy& copy);

struct MergeSaveResult {
  bool ok = false;
  MergeReport report;
  // The files read again because they changed since the desk read them.
  unsigned reread = 0;
  // On failure: the file and what went wrong.
  std::string failedPath;
  FileStatus status;
};

// Called with `lock`, the folder's, held. Finishes a save cut short, reads again the files
// whose bytes differ from what copy read (Pass.Dat and Users.Dat together,
// since Users.Dat takes its count from Pass.Dat; the others alone), merges mine
// over them, and writes only the files whose contents change, each written
// aside and renamed into place. Clear passwords are sealed by the store's
// sealer before Pass.Dat is written. The lock must still be on the file
// Lock.Dat names (lock.CheckKept) before anything is written and again before each rename;
// a save never takes a new lock: when Lock.Dat was removed or replaced it
// writes nothing more and fails with "Another desk has taken over the data
// folder". On success copy holds what is on disk
// now (the merged office and fresh identities): the desk goes on from there.
// On failure nothing of copy changes. The half-days in `chosen` are this
// desk's changes even where mine holds what the desk read (MergeOffice).
MergeSaveResult MergeSaveLocked(const LockHandle& lock, const std::string& folder, DeskCopy& copy, const Office& mine,
                                const SealCheck& sealOnly = {}, const RowDayHook& hook = {},
                                const ChosenHalfDays& chosen = {});

// For the tests' builds only: called at the named steps of MergeSaveLocked,
// so that a test can stop the saving process there and change the folder
// meanwhile: "read again" (the changed files read, before the lock is
// checked), "lock checked" (before anything is written) and, for each file
// written, "renaming <name>" (the file staged, before the look at the lock
// that comes right before its rename).
void SetMergeSaveStepHook(void (*hook)(const std::string& step));

// Copies one office over another (kept for the callers that name it).
void CopyOfficeData(const Office& from, Office& to);

}  // namespace tavrin
