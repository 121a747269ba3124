// tavrin-cli check: reads the data files as the program loads them and lists
// every problem, writing nothing.

#include <memory>
#include <vector>

#include "base/exit_codes.h"
#include "commands.h"
#include "folder/folder_check.h"
#include "model/office.h"

namespace tavrin {
namespace {

using cli::Out;

constexpr std::string_view kCheckHelp =
    "Usage: tavrin-cli [--data-folder DIR] check\n"
    "\n"
    "Reads Pass.Dat, Users.Dat, TimeTable.Dat, Start.Dat and Where.Dat the way\n"
    "Tavrin loads them, as one set (a save cut short is read as the set it was\n"
    "saving), without asking anything, and prints one line per problem:\n"
    "\n"
    "  FILE:LINE: what is wrong\n"
    "\n"
    "(a missing file, a premature end, a damaged record, a count out of range,\n"
    "a timetable value that names no location, ...). LINE 0 stands for the file\n"
    "as a whole. Anything but a file at the name of the note .Tavrin-set is\n"
    "listed too. Nothing is written. Office.Dat (closures, teams, kinds of\n"
    "place) is read too when it is there.\n"
    "\n"
    "Two findings need nothing done and are listed as \"warning: FILE:LINE: ...\":\n"
    "a note .Tavrin-set that the next desk to take the lock will drop, and an\n"
    "entry of Office.Dat naming a user or location that is gone (Setup of an\n"
    "older release leaves them when it deletes one).\n"
    "\n"
    "Exit status: 0 when every line decodes and every check holds (warnings\n"
    "aside), 1 otherwise.\n";

// The table holds only --help, so check takes no option of its own.
constexpr cli::Option kOptions[] = {{"--help", cli::OptionKind::Flag, "-h"}};

}  // namespace

const cli::OptionTable kCheckOptions{"check", kOptions, cli::kLineStyle};

std::string_view CheckHelp() { return kCheckHelp; }

// The parsed arguments go unused, since check has nothing to read from them beyond --help.
int RunCheck(const cli::Parsed&, const Folder& folder) {
  // When DataFolderIsThere fails, nothing is read and the run ends with exit status 1.
  if (!DataFolderIsThere(folder)) return kExitFailed;
  auto office = std::make_unique<Office>();
  const std::vector<FolderProblem> problems = ReadDataFolder(folder, *office);
  bool failed = false;
  // Every problem is printed, and a warning gets its prefix. Only a problem that is not a warning
  // sets failed, so a folder whose only findings are warnings still exits 0.
  for (const FolderProblem& p : problems) {
    Out((p.warning ? "warning: " : "") + DescribeProblem(p) + "\n");
    failed = failed || !p.warning;
  }
  // Any problem that is not a warning gives exit status 1.
  return failed ? kExitFailed : kExitOk;
}

}  // namespace tavrin
