// The failure policy of the data files' loads, step by step, shared by the
// load routines of the list files, the timetable file and the office file: a
// failure asks the person at the desk (retry, create anew) or ends the program.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "folder/file_errors.h"
#include "folder/folder.h"
#include "format/file_contents.h"
#include "platform/file_system.h"

namespace tavrin {

// One load with its failure policy:
//   begin()        runs at the start of every attempt (a retry starts over here);
//   parse(text)    reads the file's contents into the office;
//   create()       makes a new file when the user agrees (the load then starts over);
//   end()          runs once the load has succeeded.
// File in use: retry prompt for the read. Missing file or premature end: read
// again, or create anew, or end. A record check that does not match:
// "CRC wrong!" and the program ends. Anything else: FatalFileError, on the
// office being loaded and its session (which notes the files loaded).
struct LoadSteps {
  // The load of `file` in the session's folder, by the routine `source`.
  LoadSteps(Office& o, Session& s, DataFile f, const char* src)
      : office(o), session(s), file(f), path(FolderOf(s).Path(f)), source(src) {}
  Office& office;
  Session& session;
  const DataFile file;  // bounds the read and names the file loaded
  const std::string path;
  const char* const source;                   // names the routine in FatalFileError's message
  const char* question = "Create new file?";  // AskCreateNewFile's question
  std::function<void()> begin;
  std::function<FileProblem(std::string_view)> parse;
  std::function<void()> create;
  std::function<void()> end;
};
void RunLoad(const LoadSteps& steps);

// Reads path (at most limit bytes), asking to try again while another program
// holds it; a declined retry ends the program.
FileStatus ReadRetryingWhileInUse(const std::string& path, std::string& contents, size_t limit);

// A record whose check does not match: the file was changed by hand or
// damaged, and nothing of it is trusted ("CRC wrong!", then the end).
[[noreturn]] void EndAfterBadCheck();

}  // namespace tavrin
