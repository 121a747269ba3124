// Where the data files are, and the hook that keeps passwords from leaving
// memory in the clear.
#pragma once

#include <string>

#include "format/file_contents.h"
#include "model/office.h"
#include "model/session.h"

namespace tavrin {

// A folder given by the caller, ending in "/" so that names can follow.
std::string FolderWithSlash(std::string folder);

// Which data files hold data read from the folder in the session's run.
void MarkLoaded(Session& session, DataFile file, bool loaded);
bool WasLoaded(const Session& session, DataFile file);

// Called on the office just before passwords leave memory (SavePasswords, the
// Pass recovery copy), so that no password is written in the clear. The access
// subsystem installs one that replaces clear passwords by their hashes.
using PasswordSealer = void (*)(Office&);
void InstallPasswordSealer(PasswordSealer sealer);
void SealPasswordsNow(Office& office);

}  // namespace tavrin
