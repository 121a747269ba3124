// The program's two settings. Each has a compiled-in default and can be
// changed without recompiling through an environment variable:
//   TAVRIN_DATA_FOLDER            the folder that holds every data file
//   TAVRIN_INITIAL_ADMIN_PASSWORD the administrator's password in a new Pass.Dat
#pragma once

#include <string>

namespace tavrin {

// The data folder, always ending in "/". Default: $XDG_DATA_HOME/Tavrin/
// (~/.local/share/Tavrin/).
std::string DataFolder();
// True when DataFolder() is the built-in default (which the program creates
// when missing; a configured shared folder that is missing is an error).
bool DataFolderIsDefault();
// True when the file path would land directly in the data folder (the same
// folder, however it is spelled: links, "..", a relative path).
bool IsInDataFolder(const std::string& path);
// DataFolder() + name.
std::string DataPath(const std::string& name);

std::string InitialAdminPassword();

// For tests and tools: set the settings in-process (empty string: back to the
// environment or the default).
void OverrideDataFolder(const std::string& folder);
void OverrideInitialAdminPassword(const std::string& password);

}  // namespace tavrin
