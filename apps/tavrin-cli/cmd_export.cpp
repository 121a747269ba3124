// tavrin-cli export: the timetable as CSV, a row per user and working day.

#include <optional>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "base/exit_codes.h"
#include "base/text.h"
#include "cli_output.h"
#include "commands.h"
#include "folder/file_paths.h"
#include "folder/output_target.h"
#include "platform/seams.h"
#include "publish/publish.h"
#include "publish_common.h"

namespace tavrin {
namespace {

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

// --user is the only Values option, so it may repeat and o.All collects every name. The other
// options are read with Last.
constexpr cli::Option kOptions[] = {{"--help", cli::OptionKind::Flag, "-h"}, {"--from"}, {"--to"}, {"--out"},
                                    {"--user", cli::OptionKind::Values},     {"--team"}};
const cli::OptionTable kTable{"export", kOptions, cli::kPublishStyle};

using cli::Err;
using cli::Out;
using cli::OutData;

}  // namespace

std::string_view ExportHelp() { return kExportHelp; }

int RunExport(const std::vector<std::string>& args, const Folder& folder) {
  cli::Parsed o;
  // A parse error is printed and gives the usage status 64.
  if (const std::string error = cli::ParseOptions(kTable, args, o); !error.empty()) {
    Err(error);
    return kExitUsage;
  }
  // --help is handled before any other option is checked, so it works even beside bad dates.
  if (o.Has("--help")) {
    Out(kExportHelp);
    return kExitOk;
  }
  const std::optional<std::string> fromText = o.Last("--from"), toText = o.Last("--to"), out = o.Last("--out"),
                                   teamName = o.Last("--team");
  std::optional<int64_t> from, to;
  // An empty result from DateOption ends the run with the usage status and adds no message here.
  if (fromText && !(from = DateOption("--from", fromText))) return kExitUsage;
  if (toText && !(to = DateOption("--to", toText))) return kExitUsage;
  // Equal dates are allowed and give a single day; only a reversed range is refused.
  if (from && to && *from > *to) {
    Err("--from " + *fromText + " is after --to " + *toText);
    return kExitUsage;
  }
  // Both checks on --out come before the data files are read, so a bad target costs no reading.
  if (out && folder.Holds(*out)) {
    Err("--out " + *out + " is in the data folder; tavrin-cli writes nothing there");
    return kExitUsage;
  }
  if (out && !FitsSavedName(*out)) {
    Err("--out " + *out + ": the file name is too long (at most " + std::to_string(kLongestSavedName) +
        " bytes after the last \"/\")");
    return kExitUsage;
  }
  // A target that cannot be written gives status 1 rather than 64, and this too happens before the
  // data is read.
  if (out) {
    if (const FileStatus s = CheckOutputTarget(folder, *out); !s.ok()) {
      Err("cannot write " + *out + ": " + s.description);
      return kExitFailed;
    }
  }
  // When ReadData fails, the result is empty and the exit status is 1.
  const auto m = ReadData(folder);
  if (!m) return kExitFailed;
  // An unknown user or team gives status 64. The chosen users are then narrowed by OnlyIn to those
  // of the team.
  const auto chosen = ChosenUsers(*m, o.All("--user"));
  const auto team = TeamOption(*m, teamName);
  if (!chosen || !team) return kExitUsage;
  const std::vector<int16_t> users = OnlyIn(*chosen, *team);
  // Row by row: the whole CSV of long names would not fit in memory.
  auto produce = [&](const PieceSink& sink) {
    // Missing bounds become INT64_MIN and INT64_MAX, so the range takes in every working day of
    // the timetable.
    return WriteLongFormCsv(*m, users, from ? *from : INT64_MIN, to ? *to : INT64_MAX, sink);
  };
  if (!out) {
    // The sink returns false once stdout has an error, which lets WriteLongFormCsv stop early.
    produce([](std::string_view piece) {
      OutData(piece);
      return !std::ferror(stdout);
    });
    // For standard output, Finish gives the exit status.
    return Finish();
  }
  // The CSV is streamed into a file written aside and then renamed over FILE, so a failed run
  // leaves no half-written FILE.
  const FileStatus s = WriteFileAtomicStreamed(*out, produce);
  if (!s.ok()) {
    Err("cannot write " + *out + ": " + s.description);
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace tavrin
