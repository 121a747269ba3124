// tavrin-cli ics: iCalendar files, one per user and team.ics.

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "base/exit_codes.h"
#include "base/text.h"
#include "cli_output.h"
#include "commands.h"
#include "folder/output_target.h"
#include "platform/seams.h"
#include "publish/publish_ics.h"
#include "publish_common.h"

namespace tavrin {
namespace {

// Both defaults are in weeks and are turned into days when the range is worked out below.
constexpr int kDefaultWeeksBack = 4;
constexpr int kDefaultWeeksAhead = 26;

constexpr std::string_view kIcsHelp =
    "Usage: tavrin-cli [--data-folder DIR] ics --to DIR [--user NAME]... [--team NAME]\n"
    "                  [--weeks-back N] [--weeks-ahead M]\n"
    "\n"
    "Writes iCalendar files (RFC 5545) into DIR, which must exist: one per user,\n"
    "named like Setup's exports (\"Ann Smith.ics\"; a second user named Ann is\n"
    "\"Ann (2).ics\"), and team.ics with everyone.\n"
    "Each working day with anything recorded is one all-day event, \"Office\" or\n"
    "\"AM Office / PM Home\"; in team.ics the name comes first (\"Ann: Office\").\n"
    "Days the office is closed have no events.\n"
    "An event keeps its UID from run to run, so a calendar that subscribes to a\n"
    "file updates its events instead of adding them again. Each file is written\n"
    "aside and renamed into place; what a killed run left aside is removed. The\n"
    "path of each file is printed.\n"
    "\n"
    "Options:\n"
    "  --to DIR         the folder to write into (not the data folder)\n"
    "  --user NAME      only this user's file (no team.ics); may be given again;\n"
    "                   a shared name is told apart as \"Ann (2)\", ...\n"
    "  --team NAME      only the users of that team; team.ics holds just them\n"
    "  --weeks-back N   weeks before today to include (default 4)\n"
    "  --weeks-ahead M  weeks after today to include (default 26)\n"
    "\n"
    "Reads the data files without the lock and writes nothing into the data\n"
    "folder. Exit status: 0 written, 1 the data files cannot be read or a file\n"
    "cannot be written, 64 wrong usage or an unknown user.\n";

// --user is the only option that repeats. --to is listed like the rest, but the run refuses to go
// on without it.
constexpr cli::Option kOptions[] = {{"--help", cli::OptionKind::Flag, "-h"},
                                    {"--to"},
                                    {"--user", cli::OptionKind::Values},
                                    {"--team"},
                                    {"--weeks-back"},
                                    {"--weeks-ahead"}};
const cli::OptionTable kTable{"ics", kOptions, cli::kPublishStyle};

using cli::Err;
using cli::Out;
using cli::OutData;

}  // namespace

std::string_view IcsHelp() { return kIcsHelp; }

int RunIcs(const std::vector<std::string>& args, const Folder& folder) {
  cli::Parsed o;
  if (const std::string error = cli::ParseOptions(kTable, args, o); !error.empty()) {
    Err(error);
    return kExitUsage;
  }
  if (o.Has("--help")) {
    Out(kIcsHelp);
    return kExitOk;
  }
  const std::optional<std::string> toText = o.Last("--to"), teamName = o.Last("--team");
  const std::vector<std::string> userNames = o.All("--user");
  // --to is required because ics never writes to standard output.
  if (!toText) {
    Err("ics needs the folder to write into: --to DIR");
    return kExitUsage;
  }
  // WeeksOption uses the default when its option is absent. An empty result from either call gives
  // the usage status.
  const std::optional<int> back = WeeksOption("--weeks-back", o.Last("--weeks-back"), kDefaultWeeksBack);
  const std::optional<int> ahead = WeeksOption("--weeks-ahead", o.Last("--weeks-ahead"), kDefaultWeeksAhead);
  if (!back || !ahead) return kExitUsage;
  std::string dir = *toText;
  // The slash lets file names be appended directly; for example, "out" becomes "out/".
  if (dir.back() != '/') dir += '/';
  if (!Files().FolderExists(dir)) {
    Err("the folder " + dir + " does not exist");
    return kExitFailed;
  }
  // The data folder is detected by asking whether a file DIR/team.ics would lie inside it.
  if (folder.Holds(dir + "team.ics")) {
    Err("--to " + *toText + " is the data folder; tavrin-cli writes nothing there");
    return kExitUsage;
  }
  // The options are all checked before the data files are read, and unreadable data gives status
  // 1.
  const auto m = ReadData(folder);
  if (!m) return kExitFailed;
  const auto chosen = ChosenUsers(*m, userNames);
  const auto team = TeamOption(*m, teamName);
  if (!chosen || !team) return kExitUsage;
  const std::vector<int16_t> users = OnlyIn(*chosen, *team);

  // Day numbers count in days. With today at day d and the defaults, the range runs from d - 28 to
  // d + 182.
  const int64_t today = Now().day;
  const int64_t from = today - 7 * int64_t{*back}, to = today + 7 * int64_t{*ahead};
  // One time stamp is used for every file written by this run.
  const std::time_t stamp = std::time(nullptr);
  // The list is indexed by user number, and each entry is a file name without ".ics".
  const std::vector<std::string> fileNames = CalendarFileNames(*m);
  // What a run killed while writing left behind: the temporaries of the
  // files this run writes, and nothing else in the folder.
  std::vector<std::string> written;
  // Leftover temporaries are removed only for the files this run will write, and before any of
  // them is written.
  for (int16_t u : users) written.push_back(fileNames[static_cast<size_t>(u)] + ".ics");
  // team.ics is written only when no --user is given, whether or not --team is given.
  if (userNames.empty()) written.push_back(std::string(kTeamCalendar) + ".ics");
  RemoveLeftoverTemporariesOf(dir, written);

  int status = kExitOk;
  // Each calendar goes to its file an event at a time, never whole in memory.
  auto write = [&](const std::string& name, const std::vector<int16_t>& who, bool team, const std::string& title) {
    const std::string path = dir + name + ".ics";
    FileStatus s = CheckOutputTarget(folder, path);
    if (s.ok()) {
      s = WriteFileReplacingStreamed(
          path, [&](const PieceSink& sink) { return WriteCalendar(*m, who, team, from, to, stamp, title, sink); });
    }
    if (s.ok()) {
      Out(path + "\n");
    } else {
      Err("cannot write " + path + ": " + s.description);
      status = kExitFailed;
    }
  };
  // Each user's calendar is titled with that user's name, made printable by ShownText.
  for (int16_t u : users)
    write(fileNames[static_cast<size_t>(u)], {u}, false, "Tavrin: " + ShownText(m->UserNames[static_cast<size_t>(u)]));
  // The team calendar takes the --team name as its title, or "team" when there is none.
  if (userNames.empty())
    write(std::string(kTeamCalendar), users, true, "Tavrin: " + (teamName ? *teamName : std::string("team")));
  // A non-OK result from Finish turns the result into 1 even when every file was written.
  return Finish() == kExitOk ? status : kExitFailed;
}

}  // namespace tavrin
