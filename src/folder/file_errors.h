// The failures of the data files: the shared prompts, and the fatal path that
// closes the windows, offers the recovery copies of the office, names the
// file and ends the program.
#pragma once

#include <string>
#include <vector>

#include "format/file_contents.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/file_system.h"

namespace tavrin {

// What a holder that lost the data folder to another desk is told.
inline constexpr const char* kTakenOverText = "Another desk has taken over the data folder";

// True for a failure because the disk (or the user's quota) is full.
bool IsDiskFull(const FileStatus& status);

// The shared prompts. True for Yes.
bool AskRetryPermissionDenied(const std::string& path);
bool AskRetryReadFailure(const std::string& path, const std::string& reason);
bool AskCreateNewFile(const std::string& question);

// Any other failure of a file: closes the windows, offers the recovery copies
// of the office it guards (of the files its session loaded), names the file,
// ends the program. The office is sealed first (no clear password leaves
// memory), so it is not const.
[[noreturn]] void FatalFileError(Office& office, const Session& session, const std::string& path,
                                 const FileStatus& cause);

// Writes the recovery copies ("<name><stamp>.Bak") of an office into folder
// (ending in "/"), under one stamp: all five, or with onlyLoaded those of the
// files the session loaded. The office's clear passwords are sealed first. Returns the paths written, in order,
// and the failure of the first copy that could not be written (the others are
// still tried).
struct RecoveryCopies {
  FileStatus status;
  std::vector<std::string> paths;
  std::string failedPath;  // the copy that status is about
  int tried = 0;           // copies attempted
};
RecoveryCopies WriteRecoveryCopies(Office& office, const Session& session, const std::string& folder,
                                   const std::string& stamp, bool onlyLoaded = false);

// Ends the program at once after a declined prompt.
[[noreturn]] void EndAfterDeclinedPrompt();

// A parse problem as the failure that FatalFileError describes.
FileStatus StatusOfProblem(const FileProblem& problem, const char* source);

}  // namespace tavrin
