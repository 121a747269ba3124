// tavrin-cli dump: writes the plain recovery copies of the data files, as
// the program writes them after a file error.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "base/exit_codes.h"
#include "commands.h"
#include "folder/file_errors.h"
#include "folder/folder_check.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/seams.h"

namespace tavrin {
namespace {

using cli::Err;
using cli::Out;

constexpr std::string_view kDumpHelp =
    "Usage: tavrin-cli [--data-folder DIR] dump [--to DIR]\n"
    "\n"
    "Writes the five plain recovery copies that Tavrin writes after a file error,\n"
    "with the same names and contents: Pass, Start, TimeTable, Users and Where,\n"
    "each followed by the current date and time as \"dd-mm-yyyy hh-nn-ss\" and\n"
    "\".Bak\". Passwords appear in the Pass copy only as encoded lines of their\n"
    "hashes. The copies go into the data folder, or into the folder given with\n"
    "--to, which must exist. The path of each copy is printed. When Office.Dat\n"
    "sets anything, its plain copy \"Office\" + stamp + \".Bak\" is written too.\n"
    "\n"
    "The data files must read as Tavrin loads them (see check); otherwise\n"
    "nothing is written. Disagreements that Tavrin reads past (lines beyond\n"
    "what a count calls for, timetable values that name no location) are\n"
    "shown as warnings, and the copies hold what Tavrin would load.\n"
    "\n"
    "Options:\n"
    "  --to DIR  write the copies into DIR instead of the data folder\n";

constexpr cli::Option kOptions[] = {{"--help", cli::OptionKind::Flag, "-h"}, {"--to"}};

}  // namespace

const cli::OptionTable kDumpOptions{"dump", kOptions, cli::kLineStyle};

std::string_view DumpHelp() { return kDumpHelp; }

int RunDump(const cli::Parsed& a, const Folder& folder) {
  const std::optional<std::string> to = a.Last("--to");
  if (!DataFolderIsThere(folder)) return kExitFailed;
  const std::string target = to ? WithSlash(*to) : folder.path();
  if (!Files().FolderExists(target)) {
    Err("the folder " + target + " does not exist");
    return kExitFailed;
  }
  // Copies are made of what the program would load: files it cannot read
  // stop the dump, files that merely disagree are copied as it reads them.
  auto office = std::make_unique<Office>();
  const std::vector<FolderProblem> problems = ReadDataFolder(folder, *office);
  bool damaged = false;
  for (const FolderProblem& p : problems) {
    Err((p.disagreement ? "warning: " : "") + DescribeProblem(p));
    damaged = damaged || !p.disagreement;
  }
  if (damaged) {
    Err("the data files cannot be read as they are; no copy written");
    return kExitFailed;
  }
  Session session;  // nothing loaded by this run: every copy is written
  const std::string stamp = FileStamp(Now());
  const RecoveryCopies copies = WriteRecoveryCopies(*office, session, target, stamp);
  if (!copies.status.ok()) {
    // A stamp is whole or absent: the copies already written go again.
    for (const std::string& path : copies.paths) std::remove(path.c_str());
    Err("cannot write " + copies.failedPath + ": " + copies.status.description +
        (IsDiskFull(copies.status) ? " (the disk is full)" : "") + "; the " + std::to_string(copies.paths.size()) +
        " copies already written under this stamp were removed, so no partial stamp is left");
    return kExitFailed;
  }
  for (const std::string& path : copies.paths) Out(path + "\n");
  return kExitOk;
}

}  // namespace tavrin
