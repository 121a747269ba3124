// tavrin-cli set: sets the AM and/or PM of one user over a range of working
// days from a script, with the user's own password or the administrator's,
// through the same lock-and-merge save as the program's editor.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "folder/folder.h"

namespace tavrin {

std::string_view SetHelp();

// Runs "set" with its own arguments (everything after the command but
// --data-folder); returns the exit status.
int RunSet(const std::vector<std::string>& args, const Folder& folder);

}  // namespace tavrin
