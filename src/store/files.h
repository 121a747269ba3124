// The data files: the list files (Users.Dat, Pass.Dat, Where.Dat, Start.Dat),
// the timetable file, SaveAll, and the failure policy shared by all file work.
// Every routine either completes or ends the program on a failure path.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "store/file_contents.h"
#include "store/model.h"

namespace tavrin {

// Full paths of the files in the data folder.
std::string UsersPath();
std::string PassPath();
std::string WherePath();
std::string StartPath();
std::string TimeTablePath();
std::string LoginLogPath();
std::string LockPath();

void LoadPasswords();
void LoadUsers();
void LoadLocations();
void LoadStartDate();
void LoadTimeTable();

void SaveUsers();
void SavePasswords();
void SaveLocations();
void SaveStartDate();
void SaveTimeTable();
// TimeTable, Users, Where, Pass, Start: all five written aside first, then the
// note naming them (the commit point of the set), then put in place in that
// order, then the note removed. Readers and the next holder of the lock
// honour the note (store/whole_set.h).
void SaveAll();

// Before every write into the data folder by the holder of the lock: Lock.Dat
// must still be the file held (taken again when it was removed and nobody
// holds it). When another desk holds it now, nothing more is written: the
// unsaved data goes to recovery copies through FatalFileError.
void CheckLockBeforeWriting();

// Which data files hold data read from the folder in this run.
void MarkLoaded(DataFile file, bool loaded);
bool WasLoaded(DataFile file);

// The shared prompts. True for Yes.
bool AskRetryPermissionDenied(const std::string& path);
bool AskRetryReadFailure(const std::string& path, const std::string& reason);
bool AskCreateNewFile(const std::string& question);

// Any other failure of a file: closes the windows, offers the recovery copies
// of the whole model, names the file, ends the program.
[[noreturn]] void FatalFileError(const std::string& path, const FileStatus& cause);

// Writes the recovery copies ("<name><stamp>.Bak") into folder (ending in
// "/"), from the model, under one stamp: all five, or with onlyLoaded those
// of the files loaded in this run. Returns the paths written, in order,
// and the failure of the first copy that could not be written (the others are
// still tried).
struct RecoveryCopies {
  FileStatus status;
  std::vector<std::string> paths;
  std::string failedPath;  // the copy that status is about
  int tried = 0;           // copies attempted
};
RecoveryCopies WriteRecoveryCopies(const std::string& folder, const std::string& stamp, bool onlyLoaded = false);

// Called on the model just before passwords leave memory (SavePasswords, the
// Pass recovery copy), so that no password is written in the clear. The access
// subsystem installs one that replaces clear passwords by their hashes.
using PasswordSealer = void (*)(Model&);
void InstallPasswordSealer(PasswordSealer sealer);
void SealPasswordsNow();

}  // namespace tavrin
