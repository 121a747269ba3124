// tavrin-cli restore: rewrites the data files from recovery copies, under
// the lock, as one set.

#include <memory>
#include <optional>
#include <string>

#include "base/exit_codes.h"
#include "commands.h"
#include "desk/desk.h"
#include "folder/file_errors.h"
#include "folder/file_policy.h"
#include "folder/folder_check.h"
#include "folder/restore.h"
#include "model/office.h"
#include "model/session.h"

namespace tavrin {
namespace {

using cli::Err;
using cli::Out;
using cli::Shown;

constexpr std::string_view kRestoreHelp =
    "Usage: tavrin-cli [--data-folder DIR] restore STAMP [--from DIR]\n"
    "\n"
    "Rewrites the five data files from the recovery copies named with STAMP,\n"
    "for example:\n"
    "\n"
    "  tavrin-cli restore \"16-12-2024 14-05-09\"\n"
    "\n"
    "reads Pass16-12-2024 14-05-09.Bak and its four companions. Every line is\n"
    "written under a fresh key, each file through a safe replace, as Tavrin\n"
    "saves them.\n"
    "\n"
    "Lock.Dat is taken first: while Tavrin runs on the data folder, nothing is\n"
    "done and the exit status is 2; any other reason Lock.Dat cannot be taken\n"
    "is printed with exit status 1. A save cut short by a kill is finished (or\n"
    "dropped, when the data files were saved again since; either is said) and\n"
    "leftover temporaries are removed, as any desk taking the lock does. The\n"
    "five files are then replaced as one set. A stamp that lacks any of its\n"
    "five copies is refused, naming the missing ones. Copies that are damaged\n"
    "or disagree with each other (counts that do not match the lines, values\n"
    "out of range, a timetable line without 2000 values) are refused and no\n"
    "data file is touched; each problem is printed as FILE:LINE: what is wrong.\n"
    "An Office copy of the stamp, when there is one, becomes Office.Dat; without\n"
    "one (copies of older releases have none), Office.Dat is kept as it is\n"
    "and a line says so.\n"
    "\n"
    "Options:\n"
    "  --from DIR  read the copies from DIR instead of the data folder\n";

// --from is the only option besides --help. The stamp is a positional argument.
constexpr cli::Option kOptions[] = {{"--help", cli::OptionKind::Flag, "-h"}, {"--from"}};

}  // namespace

const cli::OptionTable kRestoreOptions{"restore", kOptions, cli::kLineStyle, true};

std::string_view RestoreHelp() { return kRestoreHelp; }

int RunRestore(const cli::Parsed& a, const Folder& folder) {
  // An unquoted stamp is split by the shell into two arguments, and the second message points at
  // exactly that.
  if (a.positional.size() != 1) {
    Err(a.positional.empty() ? "restore needs the stamp of the copies, e.g. \"16-12-2024 14-05-09\""
                             : "restore takes one stamp; put it in quotes, e.g. \"16-12-2024 14-05-09\"");
    return kExitUsage;
  }
  const std::string& stamp = a.positional[0];
  // The stamp's form is checked before the folder is touched. Shown escapes and shortens what was
  // typed for the message.
  if (!IsFileStamp(stamp)) {
    Err("\"" + Shown(stamp) + "\" is not a stamp of the form \"dd-mm-yyyy hh-nn-ss\"");
    return kExitUsage;
  }
  if (!DataFolderIsThere(folder)) return kExitFailed;
  // Without --from, the copies are read from the data folder itself.
  const std::string source = a.Has("--from") ? WithSlash(*a.Last("--from")) : folder.path();
  if (!Files().FolderExists(source)) {
    Err("the folder " + source + " does not exist");
    return kExitFailed;
  }

  // The desk of this run: the copies' office, saved as a holder of the lock
  // saves it.
  Desk desk(folder.path());
  // RestoreFromCopies does the work on the Desk's office and session. Each line it reports goes to
  // standard error through the callback.
  RestoreResult restored;
  try {
    restored =
        RestoreFromCopies(source, stamp, desk.office(), desk.session(), [](const std::string& line) { Err(line); });
  } catch (const Ended&) {
    if (desk.session().TakenOver) {
      Err(std::string(kTakenOverText) + "; nothing of this restore was committed.");
      return kExitFailed;
    }
    Err("the data files could not all be written. Run check, then restore again.");
    return kExitFailed;
  }
  // Lock.Dat held by a running Tavrin gives status 2. Any other outcome that is not Restored gives
  // 1.
  if (restored.outcome == RestoreOutcome::Locked) return kExitLocked;
  if (restored.outcome != RestoreOutcome::Restored) return kExitFailed;
  // Only after a full restore is each written path printed to standard output.
  for (const std::string& path : restored.written) Out(path + "\n");
  return kExitOk;
}

}  // namespace tavrin
