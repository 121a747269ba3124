// tavrin-cli: looks into a Tavrin data folder without starting Tavrin. It
// checks the five data files, writes the same plain recovery copies that the
// program writes when a file fails, and turns such copies back into data
// files. It reads and writes through the program's own file code, so what it
// calls sound is what the program loads, and what it writes the program reads.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "access/password_hash.h"
#include "cli_output.h"
#include "cli_publish.h"
#include "cli_set.h"
#include "exit_codes.h"
#include "platform/file_system.h"
#include "platform/seams.h"
#include "platform/settings.h"
#include "base/calendar.h"
#include "store/file_paths.h"
#include "store/timetable_file.h"
#include "store/file_errors.h"
#include "store/desk.h"
#include "store/file_policy.h"
#include "store/folder_check.h"
#include "store/office.h"
#include "store/restore.h"
#include "store/session.h"
#include "base/text.h"
#include "store/whole_set.h"

namespace tavrin {
namespace {

constexpr std::string_view kToolHelp =
    "Usage: tavrin-cli [--data-folder DIR] COMMAND [OPTIONS]\n"
    "\n"
    "Looks into a Tavrin data folder without starting Tavrin.\n"
    "\n"
    "Commands:\n"
    "  check                       read the five data files and list every problem\n"
    "  dump [--to DIR]             write plain recovery copies (.Bak) of the data files\n"
    "  restore STAMP [--from DIR]  rewrite the data files from recovery copies\n"
    "  today [--date DD/MM/YYYY] [--json]\n"
    "                              show who is where on a day\n"
    "  export [--from D] [--to D] [--user NAME]... [--out FILE]\n"
    "                              write the timetable as CSV, a row per user and day\n"
    "  ics --to DIR [--user NAME]... [--weeks-back N] [--weeks-ahead M]\n"
    "                              write iCalendar files, one per user and team.ics\n"
    "  set --user NAME --from D [--to D] [--weekdays LIST] [--am LOC] [--pm LOC]\n"
    "      [--clear] [--password-stdin] [--wait SECONDS]\n"
    "                              set where a user is on working days (see set --help)\n"
    "  help [COMMAND]              show this help, or the help of a command\n"
    "\n"
    "Options:\n"
    "  --data-folder DIR  the data folder to work on; the default is the folder\n"
    "                     Tavrin uses (TAVRIN_DATA_FOLDER, else ~/.local/share/Tavrin)\n"
    "  -h, --help         show this help; \"tavrin-cli COMMAND --help\" for a command\n"
    "\n"
    "Exit status: 0 done and sound, 1 problems found or the command failed,\n"
    "2 Tavrin is running on the data folder (for set: the lock stayed held),\n"
    "64 wrong usage.\n";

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

using cli::Err;
using cli::Out;
using cli::Shown;

// Adds a trailing '/' so that file names can be appended straight to the folder, e.g. "out"
// becomes "out/" while "out/" is left as it is; an empty string becomes "/".
std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir.push_back('/');
  return dir;
}

// Message boxes of the program's own routines become lines on stderr; every
// question is answered No, so that nothing is retried, created or copied
// behind the administrator's back.
class StderrDialogs final : public Dialogs {
 public:
  // Flattens the message to one stderr line: each '\r' is dropped and each '\n' becomes a space,
  // so "Cannot read\r\nthe file" prints as "Cannot read the file".
  Answer Message(std::string_view text, Buttons buttons, Icon, std::string_view) override {
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r') continue;
      line += text[i] == '\n' ? ' ' : text[i];
    }
    // Ok boxes are answered Ok and YesNo boxes No; OkCancel, YesNoCancel and any other value fall
    // through to Cancel. The bracketed suffix records on stderr which answer the program got.
    switch (buttons) {
      case Buttons::Ok:
        Err(line);
        return Answer::Ok;
      case Buttons::YesNo:
        Err(line + " [No]");
        return Answer::No;
      case Buttons::OkCancel:
      case Buttons::YesNoCancel: break;
    }
    Err(line + " [Cancel]");
    return Answer::Cancel;
  }
  // Every prompt gets an empty answer.
  std::string Prompt(std::string_view, std::string_view, std::string_view) override { return {}; }
};

// Where the program would end, the tool unwinds to its command and reports.
struct Ended {
  // The exit code the program asked for; RunRestore and main catch Ended instead of letting the
  // process end.
  int code = 0;
};
class UnwindingEnder final : public Ender {
 public:
  // Throwing instead of exiting unwinds the stack, so objects such as the Desk of a restore are
  // destroyed and the command can print its own report.
  void End(int exitCode) override { throw Ended{exitCode}; }
};

// Filled by ParseArguments and read by Run; to is only set after the command dump, from only after
// restore.
struct Arguments {
  std::string command;
  bool help = false;
  std::optional<std::string> dataFolder;
  std::optional<std::string> to;
  std::optional<std::string> from;
  std::vector<std::string> positional;
  // The arguments of set land here as well, all but -h and --help, which stay with the tool so
  // that Run shows SetHelp.
  std::vector<std::string> publishArgs;  // today, export and ics read their own
};

// An empty or unknown name, and "help" itself, gets the tool's own help.
std::string_view HelpOf(std::string_view command) {
  if (command == "check") return kCheckHelp;
  if (command == "dump") return kDumpHelp;
  if (command == "restore") return kRestoreHelp;
  if (IsPublishCommand(command)) return PublishHelp(command);
  if (command == "set") return SetHelp();
  return kToolHelp;
}

// The words ParseArguments accepts as the first non-option argument; anything else there is an
// unknown command.
bool IsCommand(std::string_view s) {
  return s == "check" || s == "dump" || s == "restore" || s == "help" || s == "set" || IsPublishCommand(s);
}

// Reads the command line; on a mistake, says what is wrong and returns nullopt.
std::optional<Arguments> ParseArguments(int argc, char** argv) {
  Arguments a;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // "--name VALUE" or "--name=VALUE"
    auto valueOf = [&](std::string_view name, std::optional<std::string>& into) -> int {
      if (arg == name) {
        if (i + 1 >= argc) {
          Err(std::string(name) + " needs a folder");
          return -1;
        }
        // The pre-increment uses up the next argument, so the loop does not see the value again.
        into = argv[++i];
      } else if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
                 arg[name.size()] == '=') {
        into = arg.substr(name.size() + 1);
      } else {
        return 0;
      }
      if (into->empty()) {
        Err(std::string(name) + " needs a folder");
        return -1;
      }
      return 1;
    };
    // --data-folder is recognised in any position, even after set or a publish command, because it
    // is tried before the pass-through. --to and --from count only once their command has been
    // read, so "--to X dump" is an unknown option.
    int took = valueOf("--data-folder", a.dataFolder);
    if (took == 0 && a.command == "dump") took = valueOf("--to", a.to);
    if (took == 0 && a.command == "restore") took = valueOf("--from", a.from);
    if (took < 0) return std::nullopt;
    if (took > 0) continue;
    // After a publish command every further argument, -h included, goes to that command's own
    // parser. After set, -h and --help are kept back so Run can print SetHelp.
    if (IsPublishCommand(a.command) || (a.command == "set" && arg != "-h" && arg != "--help")) {
      a.publishArgs.push_back(arg);
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      a.help = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      Err("unknown option " + Shown(arg) + (a.command.empty() ? "" : " for " + a.command) +
          " (see tavrin-cli --help)");
      return std::nullopt;
    } else if (a.command.empty()) {
      if (!IsCommand(arg)) {
        Err("unknown command " + Shown(arg) + " (see tavrin-cli --help)");
        return std::nullopt;
      }
      a.command = arg;
    } else {
      // Later words are positional; Run accepts them only for restore, as the one stamp.
      a.positional.push_back(arg);
    }
  }
  return a;
}

// Reports on stderr when the folder is absent; each command that touches files calls it first.
bool DataFolderIsThere() {
  if (Files().FolderExists(DataFolder())) return true;
  Err("the data folder " + DataFolder() + " does not exist");
  return false;
}

// Every problem goes to stdout, warnings with a "warning: " prefix. Only a problem that is not a
// warning makes the status kExitFailed.
int RunCheck() {
  if (!DataFolderIsThere()) return kExitFailed;
  auto office = std::make_unique<Office>();
  const std::vector<FolderProblem> problems = ReadDataFolder(*office);
  bool failed = false;
  for (const FolderProblem& p : problems) {
    Out((p.warning ? "warning: " : "") + DescribeProblem(p) + "\n");
    failed = failed || !p.warning;
  }
  return failed ? kExitFailed : kExitOk;
}

int RunDump(const Arguments& a) {
  if (!DataFolderIsThere()) return kExitFailed;
  const std::string target = a.to ? WithSlash(*a.to) : DataFolder();
  if (!Files().FolderExists(target)) {
    Err("the folder " + target + " does not exist");
    return kExitFailed;
  }
  // Copies are made of what the program would load: files it cannot read
  // stop the dump, files that merely disagree are copied as it reads them.
  auto office = std::make_unique<Office>();
  const std::vector<FolderProblem> problems = ReadDataFolder(*office);
  bool damaged = false;
  for (const FolderProblem& p : problems) {
    // Problems go to stderr; only disagreements are prefixed "warning: ". Any other problem marks
    // the folder as damaged, and then no copy is written.
    Err((p.disagreement ? "warning: " : "") + DescribeProblem(p));
    damaged = damaged || !p.disagreement;
  }
  if (damaged) {
    Err("the data files cannot be read as they are; no copy written");
    return kExitFailed;
  }
  Session session;  // nothing loaded by this run: every copy is written
  // One stamp is taken for all the copies, so they form the single set that restore looks up by
  // this stamp.
  const std::string stamp = FileStamp(Now());
  const RecoveryCopies copies = WriteRecoveryCopies(*office, session, target, stamp);
  if (!copies.status.ok()) {
    // A stamp is whole or absent: the copies already written go again.
    for (const std::string& path : copies.paths) std::remove(path.c_str());
    // The count is the number of paths already written and then removed, so the message says how
    // much was undone.
    Err("cannot write " + copies.failedPath + ": " + copies.status.description +
        (IsDiskFull(copies.status) ? " (the disk is full)" : "") + "; the " + std::to_string(copies.paths.size()) +
        " copies already written under this stamp were removed, so no partial stamp is left");
    return kExitFailed;
  }
  // Each path goes to stdout on a line of its own, apart from the stderr messages.
  for (const std::string& path : copies.paths) Out(path + "\n");
  return kExitOk;
}

// Usage mistakes are checked before any file access and return kExitUsage. Folder problems come
// after them and return kExitFailed.
int RunRestore(const Arguments& a) {
  // An unquoted stamp splits into two words, so it gives two positional arguments and the second
  // message, which asks for quotes.
  if (a.positional.size() != 1) {
    Err(a.positional.empty() ? "restore needs the stamp of the copies, e.g. \"16-12-2024 14-05-09\""
                             : "restore takes one stamp; put it in quotes, e.g. \"16-12-2024 14-05-09\"");
    return kExitUsage;
  }
  const std::string& stamp = a.positional[0];
  if (!IsFileStamp(stamp)) {
    Err("\"" + Shown(stamp) + "\" is not a stamp of the form \"dd-mm-yyyy hh-nn-ss\"");
    return kExitUsage;
  }
  if (!DataFolderIsThere()) return kExitFailed;
  const std::string source = a.from ? WithSlash(*a.from) : DataFolder();
  if (!Files().FolderExists(source)) {
    Err("the folder " + source + " does not exist");
    return kExitFailed;
  }

  // The desk of this run: the copies' office, saved as a holder of the lock
  // saves it.
  Desk desk(DataFolder());
  RestoreResult restored;
  // Program code that would end the process throws Ended through UnwindingEnder, and the command
  // is reported below instead.
  try {
    restored =
        RestoreFromCopies(source, stamp, desk.office(), desk.session(), [](const std::string& line) { Err(line); });
  } catch (const Ended&) {
    // takenOver tells a lost lock apart from a failed write, so each case gets its own message,
    // both with kExitFailed.
    if (desk.takenOver) {
      Err(std::string(kTakenOverText) + "; nothing of this restore was committed.");
      return kExitFailed;
    }
    Err("the data files could not all be written. Run check, then restore again.");
    return kExitFailed;
  }
  // Locked becomes kExitLocked, and every outcome other than Restored becomes kExitFailed.
  if (restored.outcome == RestoreOutcome::Locked) return kExitLocked;
  if (restored.outcome != RestoreOutcome::Restored) return kExitFailed;
  for (const std::string& path : restored.written) Out(path + "\n");
  return kExitOk;
}

// Help is settled before the data folder is touched. The folder override is applied before any
// command runs, so set and the publish commands see it too.
int Run(int argc, char** argv) {
  const std::optional<Arguments> parsed = ParseArguments(argc, argv);
  if (!parsed) return kExitUsage;
  const Arguments& a = *parsed;

  // "help" is tested before the --help flag, so "help dump --help" prints the help of dump. "help
  // help" passes IsCommand and prints the tool help.
  if (a.command == "help") {
    if (a.positional.size() > 1 || (a.positional.size() == 1 && !IsCommand(a.positional[0]))) {
      Err("help takes the name of one command (check, dump, restore, today, export, ics or set)");
      return kExitUsage;
    }
    Out(HelpOf(a.positional.empty() ? "" : a.positional[0]));
    return kExitOk;
  }
  // --help given before any command leaves the command empty, which shows the tool help.
  if (a.help) {
    Out(HelpOf(a.command));
    return kExitOk;
  }
  if (a.command.empty()) {
    Err("no command given (see tavrin-cli --help)");
    return kExitUsage;
  }
  // Only restore takes positional words. For set and the publish commands, words go to
  // publishArgs, so they never reach this test.
  if (a.command != "restore" && !a.positional.empty()) {
    Err(a.command + " takes no argument " + Shown(a.positional[0]));
    return kExitUsage;
  }
  if (a.dataFolder) OverrideDataFolder(*a.dataFolder);
  if (IsPublishCommand(a.command)) return RunPublish(a.command, a.publishArgs);
  if (a.command == "set") return RunSet(a.publishArgs);

  if (a.command == "check") return RunCheck();
  if (a.command == "dump") return RunDump(a);
  // IsCommand admitted only the listed words and help was answered above, so the command left here
  // is restore.
  return RunRestore(a);
}

}  // namespace
}  // namespace tavrin

// The dialogs, ender and password hashing are installed before Run, so the program's file routines
// called by any command report through stderr and unwind instead of exiting.
int main(int argc, char** argv) {
  using namespace tavrin;
  StderrDialogs dialogs;
  UnwindingEnder ender;
  InstallDialogs(&dialogs);
  InstallEnder(&ender);
  InstallPasswordHashing();
  // Stays kExitFailed when Run throws.
  int status = kExitFailed;
  try {
    status = Run(argc, argv);
  } catch (const Ended&) {
    // An Ended that escapes Run, outside the restore handler, gives kExitFailed whatever code it
    // carries.
    Err("stopped by a file error");
  } catch (const std::exception& e) {
    Err(e.what());
  }
  // Flushes stdout so every printed path and line is written out before the status is returned.
  std::fflush(stdout);
  return status;
}
