// The program's two settings. Each has a compiled-in default and can be
// changed without recompiling through an environment variable:
//   TAVRIN_DATA_FOLDER            the folder that holds every data file
//   TAVRIN_INITIAL_ADMIN_PASSWORD the administrator's password in a new Pass.Dat
#pragma once

#include <string>

namespace tavrin {

// The data folder of the settings, always ending in "/". Default:
// $XDG_DATA_HOME/Tavrin/ (~/.local/share/Tavrin/). Read by the programs'
// main only, which hand it down as a Folder (folder/folder.h) or a Desk.
std::string DataFolder();
// True when DataFolder() is the built-in default (which the program creates
// when missing; a configured shared folder that is missing is an error).
bool DataFolderIsDefault();

std::string InitialAdminPassword();

// For tests and tools: set the settings in-process (empty string: back to the
// environment or the default).
void OverrideDataFolder(const std::string& folder);
void OverrideInitialAdminPassword(const std::string& password);

}  // namespace tavrin
