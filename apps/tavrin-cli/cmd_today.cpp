// tavrin-cli today: the day's board, as text or one line of JSON.

#include <optional>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "base/exit_codes.h"
#include "base/text.h"
#include "cli_output.h"
#include "commands.h"
#include "platform/seams.h"
#include "publish/board.h"
#include "publish/publish.h"
#include "publish_common.h"

namespace tavrin {
namespace {

// Printed by "today --help" and returned by TodayHelp for "tavrin-cli help today"; the usage line
// and the JSON shape are what users script against.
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

// --help also answers to -h. --date and --team take the default kind, Value, so each needs a value
// after it or after '='.
constexpr cli::Option kOptions[] = {
    {"--help", cli::OptionKind::Flag, "-h"}, {"--json", cli::OptionKind::Flag}, {"--date"}, {"--team"}};
// Under kPublishStyle a lone "-" is an unknown option, and mistakes point at "tavrin-cli today
// --help".
const cli::OptionTable kTable{"today", kOptions, cli::kPublishStyle};

using cli::Err;
using cli::Out;
using cli::OutData;

}  // namespace

std::string_view TodayHelp() { return kTodayHelp; }

int RunToday(const std::vector<std::string>& args, const Folder& folder) {
  cli::Parsed o;
  // Any parse mistake is a usage error (64) and is reported before the data folder is touched.
  if (const std::string error = cli::ParseOptions(kTable, args, o); !error.empty()) {
    Err(error);
    return kExitUsage;
  }
  // Help is answered before the data is read, so it works even without a data folder.
  if (o.Has("--help")) {
    Out(kTodayHelp);
    return kExitOk;
  }
  // A repeated option is not refused in this style; the last --date or --team wins.
  const std::optional<std::string> dateText = o.Last("--date"), teamName = o.Last("--team");
  std::optional<int64_t> date;
  // The date is checked before reading the data, so a malformed date costs no read. An absent
  // --date leaves `date` empty and falls through.
  if (dateText && !(date = DateOption("--date", dateText))) return kExitUsage;
  const auto m = ReadData(folder);
  if (!m) return kExitFailed;
  // Without --team this is an all-true vector, never nullopt; nullopt means an unknown team,
  // already reported, and that is a usage error.
  const auto team = TeamOption(*m, teamName);
  if (!team) return kExitUsage;
  // The team filter is passed only when --team was given; otherwise the board shows everyone.
  // Without --date the day comes from DefaultBoardDate, which gives today or the next working day.
  const DayBoard board =
      MakeDayBoard(*m, date ? *date : DefaultBoardDate(m->StartDate, Now().day), teamName ? &*team : nullptr);
  // A negative working day means the date falls outside the StartDate-based range of kDays days.
  // The message names its first day (index 0) and last day (index kDays - 1).
  if (board.workingDay < 0) {
    Err(ShortDate(board.date) + " is not one of the 1000 working days (" + ShortDate(WorkingDayDate(m->StartDate, 0)) +
        " to " + ShortDate(WorkingDayDate(m->StartDate, kDays - 1)) + ")");
    return kExitFailed;
  }
  // JSON goes out as data in one line; the text board goes through the ordinary output.
  if (o.Has("--json"))
    OutData(BoardJson(*m, board));
  else
    Out(BoardText(*m, board));
  // Exit status 1 if stdout could not be written, even after the board was produced.
  return Finish();
}

}  // namespace tavrin
