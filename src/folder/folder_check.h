// Looking into a data folder without running the program: reading all five
// data files without any prompt and listing every problem with its file and
// line, and reading the recovery copies back into an office so that the data
// files can be rewritten from them. Used by tavrin-cli.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "folder/folder.h"
#include "model/office.h"

namespace tavrin {

// One thing wrong with a file. line counts from 1; 0 stands for the file as a
// whole (missing, unreadable).
struct FolderProblem {
  std::string path;
  int line = 0;
  std::string what;
  // A disagreement that the program's loaders read past (lines beyond what a
  // count calls for, a timetable value that names no location): the values
  // are all there, but the files do not agree with each other.
  bool disagreement = false;
  // Nothing to mend: a save note the next holder of the lock drops, or an
  // Office.Dat entry naming a user or location that is gone (Setup of an
  // older release leaves them; this program passes them by).
  bool warning = false;
};
// "PATH:LINE: what"
std::string DescribeProblem(const FolderProblem& p);

// Reads Pass.Dat, Users.Dat, TimeTable.Dat, Start.Dat and Where.Dat of
// `folder` into m the way the program's loaders read them, but asks
// nothing and ends nothing: every problem (a missing file, a premature end, a
// damaged record, a count out of range, a timetable value that names no
// location, ...) is returned instead. m is complete only when none is.
std::vector<FolderProblem> ReadDataFolder(const Folder& folder, Office& m);

// True for a stamp of the form "dd-mm-yyyy hh-nn-ss" naming a real date and
// time, as the recovery copies carry in their names.
bool IsFileStamp(std::string_view stamp);

// The copy of Office.Dat for a stamp: written beside the five when anything
// is set, and read by ReadRecoveryCopies when it is there (none: nothing set).
std::string OfficeCopyPath(const std::string& folder, const std::string& stamp);

// The five recovery copies for a stamp in a folder (ending in "/"), in the
// order the program writes them: Pass, Start, TimeTable, Users, Where.
std::vector<std::string> RecoveryCopyPaths(const std::string& folder, const std::string& stamp);

// Reads the five recovery copies with that stamp into m (users, passwords,
// locations, timetable, start date). Copies that are damaged or disagree with
// each other are refused: every problem is returned and m is complete only
// when none is.
std::vector<FolderProblem> ReadRecoveryCopies(const std::string& folder, const std::string& stamp, Office& m);

}  // namespace tavrin
