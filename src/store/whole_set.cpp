#include "store/whole_set.h"

#include "platform/file_system.h"
#include "store/file_contents.h"

namespace tavrin {

WholeSetResult ReadWholeSet(const std::string& folder, Model& into) {
  // Pass before Users: the user file has no count of its own.
  constexpr DataFile kOrder[] = {DataFile::Pass, DataFile::Users, DataFile::Where, DataFile::Start,
                                 DataFile::TimeTable};
  std::string contents;
  for (DataFile file : kOrder) {
    const std::string name = DataFileName(file);
    const FileStatus read = Files().ReadFile(folder + name, contents);
    if (!read.ok()) return {false, name + ": " + read.description};
    const FileProblem p = ParseDataFile(file, contents, into, OnBadCheck::Report);
    if (!p.ok()) return {false, name + ":" + std::to_string(p.line) + ": " + p.description};
  }
  return {true, {}};
}

}  // namespace tavrin
