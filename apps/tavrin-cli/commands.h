// The commands of tavrin-cli, one file each (cmd_*.cpp), and what they share.
// main.cpp holds the table that names them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli_output.h"
#include "folder/folder.h"
#include "options.h"
#include "platform/file_system.h"

namespace tavrin {

// Where the program would end, the tool unwinds to its command and reports.
struct Ended {
  int code = 0;
};

inline std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir.push_back('/');
  return dir;
}

// False after a message when the data folder is not there.
inline bool DataFolderIsThere(const Folder& folder) {
  if (Files().FolderExists(folder.path())) return true;
  cli::Err("the data folder " + folder.path() + " does not exist");
  return false;
}

// Every command works on the data folder `folder`, read by main.

// check, dump and restore: their options are read on the tool's line.
std::string_view CheckHelp();
extern const cli::OptionTable kCheckOptions;
int RunCheck(const cli::Parsed& options, const Folder& folder);

std::string_view DumpHelp();
extern const cli::OptionTable kDumpOptions;
int RunDump(const cli::Parsed& options, const Folder& folder);

std::string_view RestoreHelp();
extern const cli::OptionTable kRestoreOptions;
int RunRestore(const cli::Parsed& options, const Folder& folder);

// today, export and ics read their own arguments (everything after the
// command but --data-folder).
std::string_view TodayHelp();
int RunToday(const std::vector<std::string>& args, const Folder& folder);

std::string_view ExportHelp();
int RunExport(const std::vector<std::string>& args, const Folder& folder);

std::string_view IcsHelp();
int RunIcs(const std::vector<std::string>& args, const Folder& folder);

}  // namespace tavrin
