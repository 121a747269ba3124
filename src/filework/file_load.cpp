#include "filework/file_load.h"

#include "folder/file_errors.h"
#include "folder/file_paths.h"
#include "folder/whole_set.h"
#include "format/file_digest.h"
#include "platform/dialogs.h"
#include "platform/seams.h"

namespace tavrin {
namespace {

constexpr std::string_view kCheckFailed = "Oh dear!\r\nCRC wrong!\r\nByebye!";

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

}  // namespace

void EndAfterBadCheck() {
  MsgBox(kCheckFailed, Buttons::Ok, Icon::None);
  EndProgram();
}

FileStatus ReadRetryingWhileInUse(const std::string& path, std::string& contents, size_t limit) {
  for (;;) {
    const FileStatus s = Files().ReadFile(path, contents, limit);
    if (s.fault != FileFault::InUse) return s;
    if (!AskRetryPermissionDenied(path)) EndAfterDeclinedPrompt();
  }
}

void RunLoad(const LoadSteps& steps) {
  for (;;) {
    if (steps.begin) steps.begin();
    std::string contents;
    FileStatus s = ReadRetryingWhileInUse(steps.path, contents, MaxDataFileBytes(steps.file));
    // A missing folder is no file to create: the data folder itself is gone
    // (or not reachable), which is fatal.
    if (s.fault == FileFault::NotFound && !Files().FolderExists(FolderOf(steps.path))) s.fault = FileFault::Other;
    std::string reason;
    if (s.fault == FileFault::NotFound) {
      reason = "File not found!";
    } else if (!s.ok()) {
      FatalFileError(steps.office, steps.session, steps.path, s);
    } else {
      const FileProblem p = steps.parse(contents);
      if (p.ok()) {
        MarkLoaded(steps.session, steps.file, true);
        // The bytes read: the next save of the whole set is written against them.
        RememberSetMember(steps.session, steps.file, DigestLines(contents).Text());
        if (steps.end) steps.end();
        return;
      }
      if (p.kind == FileProblemKind::DamagedCheck) EndAfterBadCheck();
      if (p.kind != FileProblemKind::PrematureEnd) {
        // Values read before the damaged line are this file's, worth a copy;
        // a file damaged from its first line holds nothing of its own.
        MarkLoaded(steps.session, steps.file, p.line > 1);
        FatalFileError(steps.office, steps.session, steps.path, StatusOfProblem(p, steps.source));
      }
      reason = "Premature end of file!";
    }
    if (AskRetryReadFailure(steps.path, reason)) continue;
    if (!AskCreateNewFile(steps.question)) EndAfterDeclinedPrompt();
    steps.create();
  }
}

}  // namespace tavrin
