/*
 * Implements the read-only "today", "export" and "ics" commands of tavrin-cli. RunPublish parses
 * the arguments with ParseOptions, then either prints the help or hands the options to RunToday,
 * RunExport or RunIcs. Each of these checks its own options first, then reads the whole data set
 * through ReadData and narrows the users with ChosenUsers, TeamOption and OnlyIn. It then streams
 * its output and ends through Finish, which turns a failed write to standard output into a failure
 * status. Mistakes in the options give kExitUsage; unreadable data or unwritable output gives
 * kExitFailed.
 */
#include "cli_publish.h"
#include "cli_output.h"
#include "base/exit_codes.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/file_system.h"
#include "platform/seams.h"
#include "platform/settings.h"
#include "base/calendar.h"
#include "store/office.h"
#include "store/output_target.h"
#include "base/text.h"
#include "store/whole_set.h"
#include "viewer/board.h"
#include "viewer/publish.h"
#include "viewer/publish_ics.h"

namespace tavrin {
namespace {

// The ics window around today, in weeks; WeeksOption uses these when an option is absent and
// accepts given values only up to kMaxWeeks.
constexpr int kDefaultWeeksBack = 4;
constexpr int kDefaultWeeksAhead = 26;
constexpr int kMaxWeeks = 1000;

constexpr std::string_view kTodayHelp =
    "Usage: tavrin-cli [--data-folder DIR] today [--date DD/MM/YYYY] [--team NAME] [--json]\n"
    "\n"
    "Prints the day's board: a closure of the office (\"Closed: Christmas Day\"),\n"
    "how many are in the office, working elsewhere, away and not recorded, then\n"
    "every location with the people there in the morning (AM) and in the\n"
    "afternoon (PM), then \"Not recorded\". The day is today, or the next\n"
    "working day when today is none. On a closed day nobody counts as not\n"
    "recorded. A line \"Over-booked ...\" follows the counts when more people are\n"
    "in the office than it has desks (the whole office's figures, whatever the\n"
    "team).\n"
    "\n"
    "  $ tavrin-cli today --date 17/12/2026\n"
    "  Thursday 17/12/2026, working day 123\n"
    "    AM: In the office: 12 of 20 desks; Working elsewhere: 5; Away: 3; Not recorded: 4\n"
    "    PM: ...\n"
    "\n"
    "  Office\n"
    "    AM: Ann, Bob\n"
    "    PM: Ann\n"
    "  ...\n"
    "\n"
    "Options:\n"
    "  --date DD/MM/YYYY  the day to show; it must be one of the 1000 working days\n"
    "  --team NAME        only the people of that team (Setup's Office page)\n"
    "  --json             one line of JSON instead:\n"
    "                     {\"date\": \"17/12/2026\", \"working_day\": 123,\n"
    "                      \"locations\": [{\"name\": \"Office\", \"am\": [...], \"pm\": [...]}, ...],\n"
    "                      \"not_recorded\": {\"am\": [...], \"pm\": [...]},\n"
    "                      \"closed\": \"Christmas Day\" or null,\n"
    "                      \"headcount\": {\"am\": {\"in_office\": 12, \"desks\": 20,\n"
    "                        \"working_elsewhere\": 5, \"away\": 3, \"not_recorded\": 4,\n"
    "                        \"overbooked\": false}, \"pm\": {...}}}\n"
    "                     (\"overbooked\": more people in the office than desks,\n"
    "                     counted for the whole office whatever --team shows)\n"
    "\n"
    "Reads the data files without the lock and writes nothing. Text is UTF-8.\n"
    "Exit status: 0 shown, 1 the day is not a working day or the data files\n"
    "cannot be read, 64 wrong usage.\n";

constexpr std::string_view kExportHelp =
    "Usage: tavrin-cli [--data-folder DIR] export [--from DD/MM/YYYY] [--to DD/MM/YYYY]\n"
    "                  [--user NAME]... [--team NAME] [--out FILE]\n"
    "\n"
    "Writes the timetable as CSV for spreadsheets, one row per user and working\n"
    "day:\n"
    "\n"
    "  Name,Date,Weekday,AM,PM\n"
    "  Ann,16/12/2024,Mon,Office,Home\n"
    "\n"
    "A PM left \"as AM\" shows the morning's place; a half with nothing recorded\n"
    "is empty. Days the office is closed are left out. Fields are quoted as\n"
    "RFC 4180 says, lines end in CR LF, text is UTF-8 (without a byte-order\n"
    "mark). Users are in name order.\n"
    "\n"
    "Options:\n"
    "  --from DD/MM/YYYY  the first date (default: the first working day)\n"
    "  --to DD/MM/YYYY    the last date (default: the last working day)\n"
    "  --user NAME        only this user; may be given again for more. Users who\n"
    "                     share a name are told apart as \"Ann\", \"Ann (2)\", ...\n"
    "  --team NAME        only the users of that team\n"
    "  --out FILE         write FILE (written aside, then renamed into place)\n"
    "                     instead of standard output\n"
    "\n"
    "Reads the data files without the lock and writes nothing into the data\n"
    "folder. Exit status: 0 written, 1 the data files cannot be read or FILE\n"
    "cannot be written, 64 wrong usage or an unknown user.\n";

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

using cli::Err;
using cli::Out;
using cli::OutData;
using cli::Shown;

// The options exactly as typed; dates and week counts are checked only later, by the Run
// functions, so a parse can succeed with a value that turns out to be invalid.
struct Options {
  bool help = false;
  bool json = false;
  std::optional<std::string> date, from, to, out, weeksBack, weeksAhead, team;
  std::vector<std::string> users;
};

// Reads the command's options; on a mistake says what is wrong and returns nullopt.
std::optional<Options> ParseOptions(std::string_view command, const std::vector<std::string>& args) {
  Options o;
  // Each option is accepted only for its own command (--team for all three), so for example
  // "--date" given to export falls through to the unknown-option error.
  const bool today = command == "today", exporting = command == "export", ics = command == "ics";
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") {
      o.help = true;
      continue;
    }
    // --json takes no value and is matched only as a whole word, so "--json=x" goes on to the name
    // lookup below and is refused as unknown.
    if (today && arg == "--json") {
      o.json = true;
      continue;
    }
    std::string name = arg, value;
    bool inlineValue = false;
    // Only a "--" argument is split at its first "=": "--date=17/12/2026" gives the name "--date"
    // and the value "17/12/2026".
    if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    // A single-valued option given twice keeps its last value, while each --user adds one more
    // name.
    std::optional<std::string>* single = nullptr;
    bool user = false;
    if (today && name == "--date") single = &o.date;
    else if (exporting && name == "--from") single = &o.from;
    else if ((exporting || ics) && name == "--to") single = &o.to;
    else if (exporting && name == "--out") single = &o.out;
    else if (ics && name == "--weeks-back") single = &o.weeksBack;
    else if (ics && name == "--weeks-ahead") single = &o.weeksAhead;
    else if ((exporting || ics) && name == "--user") user = true;
    else if (name == "--team") single = &o.team;
    // An argument that does not start with "-" is reported as a stray argument, and one that does
    // as an unknown option.
    if (!single && !user) {
      Err(arg.starts_with("-") ? "unknown option " + Shown(arg) + " for " + std::string(command) + " (see tavrin-cli " +
                                     std::string(command) + " --help)"
                               : std::string(command) + " takes no argument " + Shown(arg));
      return std::nullopt;
    }
    // The next argument is taken as the value even when it starts with "-", so "--team --json"
    // gives the team the name "--json".
    if (!inlineValue) {
      if (i + 1 >= args.size()) {
        Err(Shown(name) + " needs a value");
        return std::nullopt;
      }
      value = args[++i];
    }
    // An empty value ("--to=" or "--to ''") is refused, so later code can rely on every stored
    // value being non-empty.
    if (value.empty()) {
      Err(Shown(name) + " needs a value");
      return std::nullopt;
    }
    if (user) o.users.push_back(value);
    else *single = value;
  }
  return o;
}

// Returns nullopt both when the option is absent and when its text is not a date, so callers test
// the option itself first to tell the two cases apart.
std::optional<int64_t> DateOption(std::string_view option, const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  const std::optional<int64_t> d = ParseShortDate(*value);
  if (!d) Err(std::string(option) + " " + Shown(*value) + " is not a date of the form DD/MM/YYYY");
  return d;
}

// Returns the fallback when the option is absent, and nullopt after a message when the value is
// invalid.
std::optional<int> WeeksOption(std::string_view option, const std::optional<std::string>& value, int fallback) {
  if (!value) return fallback;
  // Allowing at most four digits keeps std::stoi from overflowing, and the value is never empty
  // because ParseOptions refuses empty values. "0026" gives 26, while "-3", "1001" and "2.5" are
  // refused.
  const bool digits = value->size() <= 4 && value->find_first_not_of("0123456789") == std::string::npos;
  const int n = digits ? std::stoi(*value) : -1;
  if (n < 0 || n > kMaxWeeks) {
    Err(std::string(option) + " " + Shown(*value) + " is not a number of weeks from 0 to " + std::to_string(kMaxWeeks));
    return std::nullopt;
  }
  return n;
}

// The users named on the command line (each once, in name order), or every
// user when none is named. nullopt (and a message) for an unknown name.
std::optional<std::vector<int16_t>> ChosenUsers(const Office& m, const std::vector<std::string>& names) {
  // Marking the chosen slots and then walking the name-ordered list removes duplicates and fixes
  // the order. For example, "--user Bob --user Ann --user Bob" gives Ann, Bob. The first unknown
  // name stops the command.
  std::vector<int16_t> all = UsersInNameOrder(m);
  if (names.empty()) return all;
  std::vector<bool> chosen(kSlots, false);
  for (const std::string& name : names) {
    const std::optional<int16_t> u = FindUser(m, name);
    if (!u) {
      Err("there is no user named \"" + name + "\"");
      return std::nullopt;
    }
    chosen[static_cast<size_t>(*u)] = true;
  }
  std::vector<int16_t> users;
  for (int16_t u : all)
    if (chosen[static_cast<size_t>(u)]) users.push_back(u);
  return users;
}

// The users of the team named by --team, or every user without it; nullopt
// (and a message) for a team that is not there.
std::optional<std::vector<bool>> TeamOption(const Office& m, const std::optional<std::string>& team) {
  // Without --team every slot is marked, so OnlyIn keeps every user.
  if (!team) return std::vector<bool>(kSlots, true);
  // The team name typed in UTF-8 is converted to CP1252 before the lookup.
  auto in = TeamFilter(m, Utf8ToCp1252(*team));
  if (!in) {
    // The teams there are, so that the name can be put right.
    std::string teams;
    for (const Team& t : m.Calendar.teams)
      teams += (teams.empty() ? "" : ", ") + std::string("\"") + ShownText(t.name) + "\"";
    Err("there is no team named \"" + *team + "\"; " +
        (teams.empty() ? std::string("the office has no teams") : "the teams are " + teams));
  }
  return in;
}

// Keeps the users that are marked in `in`, in their original order; a user index must be below the
// size of `in` (kSlots).
std::vector<int16_t> OnlyIn(const std::vector<int16_t>& users, const std::vector<bool>& in) {
  std::vector<int16_t> kept;
  for (int16_t u : users)
    if (in[static_cast<size_t>(u)]) kept.push_back(u);
  return kept;
}

// Reads the data folder as one set; nullptr after a message when it cannot.
std::unique_ptr<Office> ReadData() {
  // Checking the folder first gives a clearer message than the error a failed read would report.
  if (!Files().FolderExists(DataFolder())) {
    Err("the data folder " + DataFolder() + " does not exist");
    return nullptr;
  }
  auto m = std::make_unique<Office>();
  const WholeSetResult r = ReadWholeSet(DataFolder(), *m);
  if (!r.ok) {
    Err("cannot read the data files: " + DataFolder() + r.error);
    return nullptr;
  }
  return m;
}

// Output is buffered, so a write to standard output can fail unseen until the flush; checking
// ferror also catches an error from an earlier write.
int Finish() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    Err("cannot write to standard output");
    return kExitFailed;
  }
  return kExitOk;
}

int RunToday(const Options& o) {
  std::optional<int64_t> date;
  // An invalid --date is a usage error and is reported before any data is read.
  if (o.date && !(date = DateOption("--date", o.date))) return kExitUsage;
  const auto m = ReadData();
  if (!m) return kExitFailed;
  const auto team = TeamOption(*m, o.team);
  if (!team) return kExitUsage;
  // Without --date the board shows DefaultBoardDate for today. The team filter is passed as a
  // pointer only when --team was given, and a null pointer means every user.
  const DayBoard board = MakeDayBoard(*m, date ? *date : DefaultBoardDate(m->StartDate, Now().day),
                                      o.team ? &*team : nullptr);
  // A negative working day means the date lies outside the timetable's range. This is reported as
  // a failure, not as wrong usage.
  if (board.workingDay < 0) {
    Err(ShortDate(board.date) + " is not one of the 1000 working days (" + ShortDate(WorkingDayDate(m->StartDate, 0)) +
        " to " + ShortDate(WorkingDayDate(m->StartDate, kDays - 1)) + ")");
    return kExitFailed;
  }
  if (o.json) OutData(BoardJson(*m, board));
  else Out(BoardText(*m, board));
  return Finish();
}

int RunExport(const Options& o) {
  std::optional<int64_t> from, to;
  if (o.from && !(from = DateOption("--from", o.from))) return kExitUsage;
  if (o.to && !(to = DateOption("--to", o.to))) return kExitUsage;
  // Both bounds are compared only when both are given; a single bound leaves the other end open.
  if (from && to && *from > *to) {
    Err("--from " + *o.from + " is after --to " + *o.to);
    return kExitUsage;
  }
  // Every check on --out comes before the data is read, so a bad target fails without reading the
  // data files.
  if (o.out && IsInDataFolder(*o.out)) {
    Err("--out " + *o.out + " is in the data folder; tavrin-cli writes nothing there");
    return kExitUsage;
  }
  if (o.out && !FitsSavedName(*o.out)) {
    Err("--out " + *o.out + ": the file name is too long (at most " + std::to_string(kLongestSavedName) +
        " bytes after the last \"/\")");
    return kExitUsage;
  }
  if (o.out) {
    // Checking the target before the data is read lets a path that cannot be written fail early;
    // the streamed write below can still fail on its own.
    if (const FileStatus s = CheckOutputTarget(*o.out); !s.ok()) {
      Err("cannot write " + *o.out + ": " + s.description);
      return kExitFailed;
    }
  }
  const auto m = ReadData();
  if (!m) return kExitFailed;
  const auto chosen = ChosenUsers(*m, o.users);
  const auto team = TeamOption(*m, o.team);
  if (!chosen || !team) return kExitUsage;
  const std::vector<int16_t> users = OnlyIn(*chosen, *team);
  // Row by row: the whole CSV of long names would not fit in memory.
  auto produce = [&](const PieceSink& sink) {
    // A missing bound becomes INT64_MIN or INT64_MAX, so the export covers every working day on
    // that side.
    return WriteLongFormCsv(*m, users, from ? *from : INT64_MIN, to ? *to : INT64_MAX, sink);
  };
  if (!o.out) {
    // The sink returns false once standard output reports an error. The result of produce is not
    // checked here, because Finish reports the same stdout error.
    produce([](std::string_view piece) {
      OutData(piece);
      return !std::ferror(stdout);
    });
    return Finish();
  }
  // The CSV is streamed into the file, and the file is put in place only when the whole stream
  // succeeds.
  const FileStatus s = WriteFileAtomicStreamed(*o.out, produce);
  if (!s.ok()) {
    Err("cannot write " + *o.out + ": " + s.description);
    return kExitFailed;
  }
  return kExitOk;
}

int RunIcs(const Options& o) {
  // --to is the only required option of ics, and ParseOptions has already made sure it is not
  // empty, so dir.back() below is always valid.
  if (!o.to) {
    Err("ics needs the folder to write into: --to DIR");
    return kExitUsage;
  }
  const std::optional<int> back = WeeksOption("--weeks-back", o.weeksBack, kDefaultWeeksBack);
  const std::optional<int> ahead = WeeksOption("--weeks-ahead", o.weeksAhead, kDefaultWeeksAhead);
  if (!back || !ahead) return kExitUsage;
  std::string dir = *o.to;
  if (dir.back() != '/') dir += '/';
  if (!Files().FolderExists(dir)) {
    Err("the folder " + dir + " does not exist");
    return kExitFailed;
  }
  // The check uses a file path inside dir, so that a --to that names the data folder is caught
  // whichever form the path was typed in.
  if (IsInDataFolder(dir + "team.ics")) {
    Err("--to " + *o.to + " is the data folder; tavrin-cli writes nothing there");
    return kExitUsage;
  }
  const auto m = ReadData();
  if (!m) return kExitFailed;
  const auto chosen = ChosenUsers(*m, o.users);
  const auto team = TeamOption(*m, o.team);
  if (!chosen || !team) return kExitUsage;
  const std::vector<int16_t> users = OnlyIn(*chosen, *team);

  const int64_t today = Now().day;
  // Day numbers, with weeks turned into days in 64-bit arithmetic. For example, with --weeks-back
  // 4 and --weeks-ahead 26 the window runs from today minus 28 days to today plus 182 days.
  const int64_t from = today - 7 * int64_t{*back}, to = today + 7 * int64_t{*ahead};
  // A single timestamp is used for every file of this run.
  const std::time_t stamp = std::time(nullptr);
  const std::vector<std::string> fileNames = CalendarFileNames(*m);
  // What a run killed while writing left behind: the temporaries of the
  // files this run writes, and nothing else in the folder.
  std::vector<std::string> written;
  // The list matches exactly the files the loop below writes: one per chosen user, plus team.ics
  // only when no --user was given.
  for (int16_t u : users) written.push_back(fileNames[static_cast<size_t>(u)] + ".ics");
  if (o.users.empty()) written.push_back(std::string(kTeamCalendar) + ".ics");
  // Leftover temporaries are removed before writing, so they do not pile up from run to run.
  RemoveLeftoverTemporariesOf(dir, written);

  int status = kExitOk;
  // Each calendar goes to its file an event at a time, never whole in memory.
  auto write = [&](const std::string& name, const std::vector<int16_t>& who, bool team, const std::string& title) {
    const std::string path = dir + name + ".ics";
    FileStatus s = CheckOutputTarget(path);
    if (s.ok()) {
      s = WriteFileReplacingStreamed(path, [&](const PieceSink& sink) {
        return WriteCalendar(*m, who, team, from, to, stamp, title, sink);
      });
    }
    if (s.ok()) {
      Out(path + "\n");
    } else {
      Err("cannot write " + path + ": " + s.description);
      status = kExitFailed;
    }
  };
  for (int16_t u : users)
    write(fileNames[static_cast<size_t>(u)], {u}, false, "Tavrin: " + ShownText(m->UserNames[static_cast<size_t>(u)]));
  // team.ics is titled with the --team name when one is given, and with "team" otherwise.
  if (o.users.empty()) write(std::string(kTeamCalendar), users, true, "Tavrin: " + (o.team ? *o.team : std::string("team")));
  // A failed stdout flush makes the run fail even when every file was written.
  return Finish() == kExitOk ? status : kExitFailed;
}

}  // namespace

bool IsPublishCommand(std::string_view command) {
  return command == "today" || command == "export" || command == "ics";
}

// Any command other than "today" or "export" gets the ics help, so callers check IsPublishCommand
// first.
std::string_view PublishHelp(std::string_view command) {
  if (command == "today") return kTodayHelp;
  if (command == "export") return kExportHelp;
  return kIcsHelp;
}

// A parse error wins over --help, so "--help --bogus" exits with kExitUsage. As in PublishHelp,
// any command other than "today" or "export" runs as ics.
int RunPublish(std::string_view command, const std::vector<std::string>& args) {
  const std::optional<Options> o = ParseOptions(command, args);
  if (!o) return kExitUsage;
  if (o->help) {
    Out(PublishHelp(command));
    return kExitOk;
  }
  if (command == "today") return RunToday(*o);
  if (command == "export") return RunExport(*o);
  return RunIcs(*o);
}

}  // namespace tavrin
