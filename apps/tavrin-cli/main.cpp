// tavrin-cli: looks into a Tavrin data folder without starting Tavrin. It
// checks the five data files, writes the same plain recovery copies that the
// program writes when a file fails, and turns such copies back into data
// files; it shows, exports and sets the timetable. It reads and writes
// through the program's own file code, so what it calls sound is what the
// program loads, and what it writes the program reads.
//
// This file reads the tool's line and hands over to the command named, from
// the table below; each command is a file of its own (cmd_*.cpp).

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "access/password_hash.h"
#include "base/exit_codes.h"
#include "cli_output.h"
#include "cli_set.h"
#include "commands.h"
#include "options.h"
#include "platform/dialogs.h"
#include "platform/seams.h"
#include "platform/settings.h"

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

using cli::Err;
using cli::Out;
using cli::Shown;

// Message boxes of the program's own routines become lines on stderr; every
// question is answered No, so that nothing is retried, created or copied
// behind the administrator's back.
class StderrDialogs final : public Dialogs {
 public:
  Answer Message(std::string_view text, Buttons buttons, Icon, std::string_view) override {
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r') continue;
      line += text[i] == '\n' ? ' ' : text[i];
    }
    switch (buttons) {
      case Buttons::Ok: Err(line); return Answer::Ok;
      case Buttons::YesNo: Err(line + " [No]"); return Answer::No;
      case Buttons::OkCancel:
      case Buttons::YesNoCancel: break;
    }
    Err(line + " [Cancel]");
    return Answer::Cancel;
  }
  std::string Prompt(std::string_view, std::string_view, std::string_view) override { return {}; }
};

class UnwindingEnder final : public Ender {
 public:
  void End(int exitCode) override { throw Ended{exitCode}; }
};

constexpr cli::Option kHelpOption[] = {{"--help", cli::OptionKind::Flag, "-h"}};
constexpr cli::Option kDataFolderOption[] = {{"--data-folder"}};

// Read anywhere on the line.
const cli::OptionTable kToolOptions{"", kDataFolderOption, cli::kLineStyle};
// Read before the command's name.
const cli::OptionTable kBeforeCommand{"", kHelpOption, cli::kLineStyle};
// help's options; it takes the name of a command.
const cli::OptionTable kHelpOptions{"help", kHelpOption, cli::kLineStyle, true};
// today, export and ics read all of theirs themselves.
const cli::OptionTable kTodayLine{"today", {}, cli::kLineStyle};
const cli::OptionTable kExportLine{"export", {}, cli::kLineStyle};
const cli::OptionTable kIcsLine{"ics", {}, cli::kLineStyle};
// set reads its own, but its --help is taken wherever it stands.
const cli::OptionTable kSetLine{"set", kHelpOption, cli::kLineStyle};

std::string_view ToolHelp() { return kToolHelp; }

struct Command {
  cli::LineCommand line;
  std::string_view (*help)();
  int (*run)(const cli::ToolLine&, const Folder&);  // nullptr: help, which main answers itself
};

const Command kCommands[] = {
    {{"check", &kCheckOptions},
     CheckHelp,
     [](const cli::ToolLine& l, const Folder& f) { return RunCheck(l.options, f); }},
    {{"dump", &kDumpOptions}, DumpHelp, [](const cli::ToolLine& l, const Folder& f) { return RunDump(l.options, f); }},
    {{"restore", &kRestoreOptions},
     RestoreHelp,
     [](const cli::ToolLine& l, const Folder& f) { return RunRestore(l.options, f); }},
    {{"today", &kTodayLine, true},
     TodayHelp,
     [](const cli::ToolLine& l, const Folder& f) { return RunToday(l.rest, f); }},
    {{"export", &kExportLine, true},
     ExportHelp,
     [](const cli::ToolLine& l, const Folder& f) { return RunExport(l.rest, f); }},
    {{"ics", &kIcsLine, true}, IcsHelp, [](const cli::ToolLine& l, const Folder& f) { return RunIcs(l.rest, f); }},
    {{"set", &kSetLine, true}, SetHelp, [](const cli::ToolLine& l, const Folder& f) { return RunSet(l.rest, f); }},
    {{"help", &kHelpOptions}, ToolHelp, nullptr},
};

const Command* FindCommand(std::string_view name) {
  for (const Command& c : kCommands)
    if (c.line.name == name) return &c;
  return nullptr;
}

// The help of a command, or of the tool for none.
std::string_view HelpOf(const Command* command) { return command ? command->help() : kToolHelp; }

int Run(int argc, char** argv) {
  const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  cli::ToolLine line;
  const std::string error = cli::ParseToolLine(
      kToolOptions, kBeforeCommand,
      [](std::string_view name) -> const cli::LineCommand* {
        const Command* c = FindCommand(name);
        return c ? &c->line : nullptr;
      },
      args, line);
  if (!error.empty()) {
    Err(error);
    return kExitUsage;
  }
  const Command* command = line.command ? FindCommand(line.command->name) : nullptr;
  const std::vector<std::string>& positional = line.options.positional;

  if (command && !command->run) {
    const Command* about = positional.size() == 1 ? FindCommand(positional[0]) : nullptr;
    if (positional.size() > 1 || (positional.size() == 1 && !about)) {
      Err("help takes the name of one command (check, dump, restore, today, export, ics or set)");
      return kExitUsage;
    }
    Out(HelpOf(about));
    return kExitOk;
  }
  if (line.options.Has("--help")) {
    Out(HelpOf(command));
    return kExitOk;
  }
  if (!command) {
    Err("no command given (see tavrin-cli --help)");
    return kExitUsage;
  }
  if (!command->line.options->positionals && !positional.empty()) {
    Err(std::string(command->line.name) + " takes no argument " + Shown(positional[0]));
    return kExitUsage;
  }
  if (const auto folder = line.options.Last("--data-folder")) OverrideDataFolder(*folder);
  // The one place the tool reads its data folder: every command is handed it.
  const Folder folder(DataFolder());
  return command->run(line, folder);
}

}  // namespace
}  // namespace tavrin

int main(int argc, char** argv) {
  using namespace tavrin;
  StderrDialogs dialogs;
  UnwindingEnder ender;
  InstallDialogs(&dialogs);
  InstallEnder(&ender);
  InstallPasswordHashing();
  int status = kExitFailed;
  try {
    status = Run(argc, argv);
  } catch (const Ended&) {
    Err("stopped by a file error");
  } catch (const std::exception& e) {
    Err(e.what());
  }
  std::fflush(stdout);
  return status;
}
