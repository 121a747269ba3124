// Where the data files are, and the hook that keeps passwords from leaving
// memory in the clear.
#pragma once

#include <string>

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

// Which data files hold data read from the folder in this run.
void MarkLoaded(DataFile file, bool loaded);
bool WasLoaded(DataFile file);

// Called on the model just before passwords leave memory (SavePasswords, the
// Pass recovery copy), so that no password is written in the clear. The access
// subsystem installs one that replaces clear passwords by their hashes.
using PasswordSealer = void (*)(Model&);
void InstallPasswordSealer(PasswordSealer sealer);
void SealPasswordsNow();
// The same for any model (a merged office about to be written).
void SealPasswordsOf(Model& m);

}  // namespace tavrin
