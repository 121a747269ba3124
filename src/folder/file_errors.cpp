// The shared prompts of file failures, the fatal path with its recovery
// copies.
#include "folder/file_errors.h"

#include <cerrno>
#include <cstring>

#include "folder/office_file.h"

#include "base/calendar.h"
#include "base/text.h"
#include "folder/file_paths.h"
#include "folder/folder.h"
#include "folder/folder_check.h"
#include "format/file_contents.h"
#include "format/progress_ticker.h"
#include "platform/dialogs.h"
#include "platform/seams.h"
#include "platform/settings.h"

namespace tavrin {

namespace {
constexpr int kExitOnFileFailure = 1;
}  // namespace

bool AskRetryPermissionDenied(const std::string& path) {
  return MsgBox(path + "\r\nPermission denied!\r\nRetry opening file?", Buttons::YesNo, Icon::None) == Answer::Yes;
}

bool AskRetryReadFailure(const std::string& path, const std::string& reason) {
  return MsgBox(path + "\r\n" + reason + "\r\nRetry opening file?", Buttons::YesNo, Icon::None) == Answer::Yes;
}

bool AskCreateNewFile(const std::string& question) {
  return MsgBox(question + "By answering no you will quit the program", Buttons::YesNo, Icon::None) == Answer::Yes;
}

bool IsDiskFull(const FileStatus& status) {
  return status.description == std::strerror(ENOSPC) || status.description == std::strerror(EDQUOT);
}

void EndAfterDeclinedPrompt() { EndProgram(kExitOnFileFailure); }

FileStatus StatusOfProblem(const FileProblem& problem, const char* source) {
  FileStatus s;
  s.fault = FileFault::Other;
  s.description = problem.description;
  s.source = source;
  return s;
}

RecoveryCopies WriteRecoveryCopies(Office& office, const Session& session, const std::string& folder,
                                   const std::string& stamp, bool onlyLoaded) {
  RecoveryCopies result;
  // Password lines leave memory only as hashes.
  SealPasswordsNow(office);
  ProgressTicker ticker;
  bool first = true;
  const RowDayHook pumpEvents = [&](int, int day) {
    if (first) {
      first = false;
      PumpEvents();
      ticker = ProgressTicker();  // events last ran now
      return;
    }
    ticker.PumpIfDue(day);
  };
  auto write = [&result](const std::string& path, std::string_view contents) {
    ++result.tried;
    const FileStatus s = WriteFileAtomic(path, contents);
    if (s.ok()) {
      result.paths.push_back(path);
    } else if (result.status.ok()) {
      // Keep going: every other copy that can be written is worth having.
      result.status = s;
      result.failedPath = path;
    }
  };
  for (DataFile file : kRecoveryOrder) {
    // A file never read in this run has nothing of the office in memory:
    // a copy of it would restore an empty office.
    if (onlyLoaded && !WasLoaded(session, file)) continue;
    write(folder + DataFileStem(file) + stamp + ".Bak",
          ComposeRecoveryCopy(file, office, file == DataFile::TimeTable ? pumpEvents : RowDayHook{}));
  }
  // The office's calendar, when anything is set (its copy is optional).
  if (!office.Calendar.Empty()) write(OfficeCopyPath(folder, stamp), ComposeOfficeCopy(office.Calendar));
  return result;
}

void FatalFileError(Office& office, const Session& session, const std::string& path, const FileStatus& cause) {
  UnloadAllForms();
  TheProgress().Close();  // the progress window is one of them; said again for any other kind
  const std::string text =
      "Oh dear!\r\nAn unpredictable error has occured :\r\n" + Utf8Printable(cause.description) +
      "\r\nSource : " + cause.source +
      "\r\nYou can try to save your files as a .Bak (Rather than .Dat so they arent corrupted unless they are "
      "already)\r\nSave files as .Bak files?";
  if (MsgBox(text, Buttons::YesNo, Icon::Critical) == Answer::Yes) {
    const RecoveryCopies copies =
        WriteRecoveryCopies(office, session, FolderOf(session).path(), FileStamp(Now()), true);
    if (copies.status.ok() && copies.paths.empty()) {
      MsgBox("No copy was written: no data file was read in this run, so there is nothing of the office to copy.",
             Buttons::Ok, Icon::Information);
    } else if (copies.status.ok()) {
      MsgBox("Done!", Buttons::Ok, Icon::Information);  // every copy tried is written
    } else {
      MsgBox("Oh dear!\r\nThis copy could not be written :\r\n" + copies.failedPath + "\r\n" +
                 copies.status.description + "\r\nCopies written: " + std::to_string(copies.paths.size()) + " of " +
                 std::to_string(copies.tried),
             Buttons::Ok, Icon::Critical);
    }
  }
  if (cause.description == kTakenOverText) {
    MsgBox(std::string(kTakenOverText) + ".\r\nNothing more was written to the data files.", Buttons::Ok, Icon::None);
  } else if (IsDiskFull(cause)) {
    MsgBox("The disk is full.\r\nThis file could not be written :\r\n" + path +
               "\r\nFree some space on the disk, then try again.",
           Buttons::Ok, Icon::None);
  } else {
    MsgBox("It is possible a corrupted file caused this error.\r\nIt is recommended you rename the file :\r\n" + path,
           Buttons::Ok, Icon::None);
  }
  EndProgram(kExitOnFileFailure);
}

}  // namespace tavrin
