/*
 * Turns the arguments of set into SetOptions, reads the password, and hands one OwnDaysRequest to
 * SetOwnDays on a Desk for the data folder. SetOwnDays does the checks, the locking, the login
 * records and the save; RunSet only maps each OwnDaysOutcome result to messages and an exit
 * status. Every usage error is found before the password is asked for, so a bad command line never
 * prompts. The typed password goes from UTF-8 to CP-1252 before it reaches the request, as user
 * names and locations are compared there. After a save, the merge report is printed line by line,
 * and the status turns to 1 when changes were lost or the logout could not be written.
 */
#include "cli_set.h"

#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "access/own_days.h"
#include "base/calendar.h"
#include "base/exit_codes.h"
#include "base/text.h"
#include "cli_output.h"
#include "desk/desk.h"
#include "folder/file_paths.h"
#include "folder/merge_save.h"
#include "format/file_contents.h"
#include "model/merge.h"
#include "model/office_calendar.h"
#include "options.h"
#include "platform/file_system.h"
#include "platform/settings.h"
#include "publish/publish.h"

namespace tavrin {
namespace {

using cli::Err;
using cli::Out;
using cli::Shown;

// The value is in seconds and is the longest time set waits for Lock.Dat.
constexpr double kDefaultWait = 30;
// ReadLine refuses a line longer than this many bytes, so it cannot grow without bound.
constexpr size_t kLongestPassword = 32767;

constexpr std::string_view kSetHelp =
    "Usage: tavrin-cli [--data-folder DIR] set --user NAME --from DD/MM/YYYY [--to DD/MM/YYYY]\n"
    "                  [--weekdays mon,tue,...] [--am LOCATION] [--pm LOCATION] [--clear]\n"
    "                  [--password-stdin] [--wait SECONDS]\n"
    "\n"
    "Sets where NAME is in the morning (--am) and/or the afternoon (--pm) on\n"
    "every working day from --from to --to (default: the same day), or only on\n"
    "the given weekdays. --clear empties both halves. A half not given is left\n"
    "as it is. Days the office is closed (Setup's closures) are passed by.\n"
    "\n"
    "The password is NAME's own or the administrator's. It is read from the\n"
    "terminal without echo, or as one line from standard input with\n"
    "--password-stdin; without that option a standard input that is not a\n"
    "terminal is refused. Each set is written to Login.Dat as a login and a\n"
    "logout of the user whose password was given; a wrong password for a user\n"
    "who exists, as a rejected login of that user.\n"
    "\n"
    "Only TimeTable.Dat is written, and only the half-days set here change:\n"
    "changes saved meanwhile at other desks are kept, and each half-day set\n"
    "here holds the value given, even where another desk changed it since.\n"
    "Lock.Dat is taken for the moment of the save; while another desk holds\n"
    "it, set waits.\n"
    "\n"
    "Example:\n"
    "\n"
    "  tavrin-cli set --user Ann --from 06/01/2025 --to 31/01/2025 \\\n"
    "             --weekdays mon,fri --am Home\n"
    "\n"
    "Options:\n"
    "  --user NAME         the user whose days are set (a name shared by several\n"
    "                      users: \"NAME (2)\" for the second, and so on)\n"
    "  --from DD/MM/YYYY   the first day; it must be a working day of the timetable\n"
    "  --to DD/MM/YYYY     the last day, a working day too (default: --from)\n"
    "  --weekdays LIST     only these days of the week: mon,tue,wed,thu,fri,sun\n"
    "  --am LOCATION       the morning's location, by name\n"
    "  --pm LOCATION       the afternoon's location, by name\n"
    "  --clear             empty both halves (not with --am or --pm)\n"
    "  --password-stdin    read the password as one line from standard input\n"
    "  --wait SECONDS      wait at most this long for the lock (default 30)\n"
    "\n"
    "Exit status: 0 saved; 1 unknown user or wrong password, an unknown\n"
    "location, a date that is not a working day, unreadable data, or changes\n"
    "that could not be saved; 2 the lock stayed held (the holder is named);\n"
    "64 wrong usage.\n";

struct SetOptions {
  std::string user;  // UTF-8, as typed
  // Both are day numbers from ParseShortDate. When --to is absent, to equals from, which makes a
  // single day.
  int64_t from = 0, to = 0;
  std::array<bool, 8> weekdays{};  // 1..7, Sunday = 1; all false: every day
  // An absent half is left as it is. --clear is turned into an empty string for both halves when
  // the request is built.
  std::optional<std::string> am, pm;
  bool clear = false;
  bool passwordStdin = false;
  // The value is in seconds. ParseSetOptions accepts only a finite number from 0 to 86400.
  double wait = kDefaultWait;
};

// The name is lowercased for ASCII letters only, so "Mon" and "MON" both give 2. The result runs
// from 1 (Sunday) to 7 and indexes SetOptions::weekdays directly.
std::optional<int> WeekdayNumber(std::string_view name) {
  static constexpr std::string_view kNames[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
  std::string lower;
  for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (int i = 0; i < 7; ++i)
    if (lower == kNames[i]) return i + 1;
  return std::nullopt;
}

constexpr cli::Option kSetOptions[] = {
    {"--user"},
    {"--from"},
    {"--to"},
    {"--weekdays"},
    {"--am", cli::OptionKind::Value, {}, true},
    {"--pm", cli::OptionKind::Value, {}, true},
    {"--clear", cli::OptionKind::Flag},
    {"--password-stdin", cli::OptionKind::Flag},
    {"--wait"},
};
const cli::OptionTable kSetTable{"set", kSetOptions, cli::kSetStyle};

std::optional<SetOptions> ParseSetOptions(const std::vector<std::string>& args) {
  SetOptions o;
  cli::Parsed given;
  if (const std::string error = cli::ParseOptions(kSetTable, args, given); !error.empty()) {
    Err(error);
    return std::nullopt;
  }
  const std::optional<std::string> user = given.Last("--user"), from = given.Last("--from"), to = given.Last("--to"),
                                   weekdays = given.Last("--weekdays"), wait = given.Last("--wait");
  o.am = given.Last("--am");
  o.pm = given.Last("--pm");
  o.clear = given.Has("--clear");
  o.passwordStdin = given.Has("--password-stdin");
  // --user and --from are required. --to defaults to --from.
  if (!user || !from) {
    Err("set needs --user and --from (see tavrin-cli set --help)");
    return std::nullopt;
  }
  o.user = *user;
  // At least one of --am, --pm or --clear must be given, and --clear excludes the other two.
  if (!o.am && !o.pm && !o.clear) {
    Err("set needs --am, --pm or --clear");
    return std::nullopt;
  }
  if (o.clear && (o.am || o.pm)) {
    Err("--clear empties both halves; it does not go with --am or --pm");
    return std::nullopt;
  }
  // The helper prints its own message, with the typed text escaped by Shown, when the date does
  // not parse.
  auto date = [](std::string_view option, const std::string& text) -> std::optional<int64_t> {
    const auto d = ParseShortDate(text);
    if (!d) Err(std::string(option) + " " + Shown(text) + " is not a date of the form DD/MM/YYYY");
    return d;
  };
  const auto f = date("--from", *from);
  if (!f) return std::nullopt;
  o.from = o.to = *f;
  if (to) {
    const auto t = date("--to", *to);
    if (!t) return std::nullopt;
    o.to = *t;
  }
  // This can only be true when --to was given, because otherwise to equals from. Taking *to here
  // is therefore always on a present value.
  if (o.to < o.from) {
    Err("--to " + Shown(*to) + " is before --from " + Shown(*from));
    return std::nullopt;
  }
  // The list is split on commas. For example, "mon,fri" sets weekdays[2] and weekdays[6]. An empty
  // piece, as in "mon,," or a trailing comma, matches no name and is refused; a repeated day is
  // harmless.
  if (weekdays) {
    size_t at = 0;
    for (;;) {
      const size_t comma = weekdays->find(',', at);
      const std::string part = weekdays->substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      const auto n = WeekdayNumber(part);
      if (!n) {
        Err("--weekdays " + Shown(part) + " is not a day of the week (mon, tue, wed, thu, fri, sat, sun)");
        return std::nullopt;
      }
      o.weekdays[static_cast<size_t>(*n)] = true;
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
  }
  if (wait) {
    char* end = nullptr;
    errno = 0;
    const double w = std::strtod(wait->c_str(), &end);
    // Each part of this test refuses a different bad wait. errno catches overflow, end == start
    // catches text with no number, *end catches trailing text such as "30s", isfinite rejects
    // "inf" and "nan", and the bounds keep the wait from 0 to 86400. For example, "0.5" is
    // accepted.
    if (errno != 0 || end == wait->c_str() || *end != '\0' || !std::isfinite(w) || w < 0 || w > 86400) {
      Err("--wait " + Shown(*wait) + " is not a number of seconds from 0 to 86400");
      return std::nullopt;
    }
    o.wait = w;
  }
  return o;
}

// One line from standard input, without its line end.
std::optional<std::string> ReadLine() {
  std::string line;
  for (;;) {
    const int c = std::getchar();
    if (c == EOF) {
      if (std::ferror(stdin)) return std::nullopt;
      break;
    }
    if (c == '\n') break;
    if (line.size() >= kLongestPassword) return std::nullopt;
    line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// The password, from the terminal without echo or from standard input.
std::optional<std::string> ReadPassword(const SetOptions& o) {
  // With --password-stdin, the line is read from standard input and no terminal setting is
  // changed.
  if (o.passwordStdin) return ReadLine();
  termios old{};
  // tcgetattr fails when standard input is not a terminal, and the password then counts as
  // unreadable.
  if (::tcgetattr(STDIN_FILENO, &old) != 0) return std::nullopt;
  termios quiet = old;
  // Echo is turned off, but ECHONL still shows the newline the user types, so the next output
  // starts on a fresh line.
  quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
  quiet.c_lflag |= ECHONL;
  // The prompt goes to standard error, which leaves standard output for the result line alone.
  std::fputs("Password: ", stderr);
  std::fflush(stderr);
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  std::optional<std::string> line = ReadLine();
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
  return line;
}

// Unknown user and wrong password share one message, so the output never shows which of the two it
// was.
constexpr std::string_view kRefused = "unknown user or wrong password; nothing was changed";

int Refuse() {
  Err(kRefused);
  return kExitFailed;
}

// A wait as it was given: "0.5 seconds", "1 second", "30 seconds".
std::string SecondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return std::string(text) + (seconds == 1 ? " second" : " seconds");
}

// "dd/mm/yyyy (name)" for each closed date, a few of them at most.
std::string ClosedDaysText(const std::vector<OwnDaysOutcome::ClosedDay>& days) {
  constexpr size_t kShown = 5;
  std::string text;
  for (size_t i = 0; i < days.size() && i < kShown; ++i) {
    if (i > 0) text += ", ";
    text += ShortDate(days[i].date) + " (" + Utf8Printable(Cp1252ToUtf8(days[i].name)) + ")";
  }
  if (days.size() > kShown) text += " and " + std::to_string(days.size() - kShown) + " more";
  return text;
}

}  // namespace

std::string_view SetHelp() { return kSetHelp; }

int RunSet(const std::vector<std::string>& args, const Folder& folder) {
  const std::optional<SetOptions> parsed = ParseSetOptions(args);
  if (!parsed) return kExitUsage;
  const SetOptions& o = *parsed;
  // This check comes before any prompt. Without --password-stdin, input that is not a terminal is
  // refused with the usage status.
  if (!o.passwordStdin && !::isatty(STDIN_FILENO)) {
    Err("the password is read from the terminal; standard input is not one. Give --password-stdin to read it "
        "from standard input.");
    return kExitUsage;
  }

  const std::optional<std::string> typedUtf8 = ReadPassword(o);
  if (!typedUtf8) {
    Err("cannot read the password");
    return kExitFailed;
  }
  OwnDaysRequest request;
  request.user = o.user;
  // The password is converted to CP-1252 before it is placed in the request.
  request.password = Utf8ToCp1252(*typedUtf8);
  request.from = o.from;
  request.to = o.to;
  request.weekdays = o.weekdays;
  // --clear becomes an empty string for both halves. An absent optional leaves that half
  // unchanged.
  request.am = o.clear ? std::optional<std::string>("") : o.am;
  request.pm = o.clear ? std::optional<std::string>("") : o.pm;
  request.wait = o.wait;
  // The Desk is made for the data folder's path and handed to SetOwnDays.
  Desk desk(folder.path());  // the desk of this command
  const OwnDaysOutcome out = SetOwnDays(desk, request);

  using Result = OwnDaysOutcome::Result;
  switch (out.result) {
    case Result::NoFolder: Err("the data folder " + folder.path() + " does not exist"); return kExitFailed;
    case Result::Unreadable: Err("cannot read the data files: " + folder.path() + out.error); return kExitFailed;
    // A refusal adds a line when the refused attempt could not be logged. It then always ends with
    // the shared refusal message and status 1.
    case Result::Refused:
      if (out.refusalLog == OwnDaysOutcome::RefusalLog::LockNotTaken)
        Err("the refused attempt was not written to " + folder.LoginLogPath() + ": Lock.Dat could not be taken");
      if (out.refusalLog == OwnDaysOutcome::RefusalLog::NotWritten)
        Err("cannot write " + folder.LoginLogPath() + ": " + out.status.description);
      return Refuse();
    case Result::UnknownLocation:
      // Both lines can appear when neither --am nor --pm names a known location.
      if (out.unknownAm) Err("there is no location named \"" + *out.unknownAm + "\" (--am)");
      if (out.unknownPm) Err("there is no location named \"" + *out.unknownPm + "\" (--pm)");
      return kExitFailed;
    case Result::NotAWorkingDay:
      Err(ShortDate(out.date) + " is not a working day of the timetable (it runs from " + ShortDate(out.timetableFrom) +
          " to " + ShortDate(out.timetableTo) + ", Monday to Friday)");
      return kExitFailed;
    // When out.closed is empty, the weekday filter left no working day. Otherwise every remaining
    // day was a closure, and the message lists them through ClosedDaysText.
    case Result::NoDays: {
      // anyWeekday is true when no --weekdays was given, because all entries are then false. In
      // that case the closure message leaves out "on the weekdays given".
      const bool anyWeekday = o.weekdays == std::array<bool, 8>{};
      const std::string range =
          o.from == o.to ? "on " + ShortDate(o.from) : "from " + ShortDate(o.from) + " to " + ShortDate(o.to);
      if (out.closed.empty())
        Err("no working day " + range + " falls on the weekdays given; nothing was changed");
      else if (o.from == o.to)
        Err("the office is closed on " + ClosedDaysText(out.closed) + "; nothing was changed");
      else
        Err("the office is closed on every working day " + range + (anyWeekday ? "" : " on the weekdays given") + ": " +
            ClosedDaysText(out.closed) + "; nothing was changed");
      return kExitFailed;
    }
    case Result::Locked:
      // A lock held for the whole wait gives exit status 2 and names the holder from its CP-1252
      // line.
      Err("Lock.Dat stayed held for " + SecondsText(o.wait) + ": " + Cp1252ToUtf8(out.holderLine) +
          ". Nothing was changed.");
      return kExitLocked;
    case Result::LockFailed:
      Err("cannot take " + folder.LockPath() + ": " + out.status.description + " (" + out.status.source +
          "). Nothing was changed.");
      return kExitFailed;
    case Result::NamesUnreadable:
      Err("cannot read " + folder.Path(DataFile::Pass) + " and " + folder.Path(DataFile::Users) +
          "; nothing was changed");
      return kExitFailed;
    case Result::LoginNotLogged:
      Err("cannot write " + folder.LoginLogPath() + ": " + out.status.description + "; nothing was changed");
      return kExitFailed;
    case Result::TakenOver:
      Err("another desk took over the data folder while this set held Lock.Dat; nothing of this set was saved");
      return kExitFailed;
    case Result::SaveFailed: Err("cannot save: " + out.failedPath + ": " + out.status.description); return kExitFailed;
    // Only Saved leaves the switch, and every other result has already returned.
    case Result::Saved: break;
  }
  // A logout that could not be written is reported, but the days stay saved. The final status
  // becomes 1.
  if (!out.logout.ok()) Err("cannot write " + folder.LoginLogPath() + ": " + out.logout.description);
  if (!out.mergeMessage.empty()) {
    const std::string text = Cp1252ToUtf8(out.mergeMessage);
    size_t at = 0;
    // The merge report is split on CR LF and each non-empty piece is printed. For example,
    // "a\r\n\r\nb" prints "a" and "b". After the last piece, at moves two past the end, which ends
    // the loop.
    while (at <= text.size()) {
      size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      if (end > at) Err(text.substr(at, end - at));
      at = end + 2;
    }
  }
  // The line gives the count of days actually changed, with o.user as typed and the dates of the
  // requested range.
  Out("set " + std::to_string(out.days) + (out.days == 1 ? " day" : " days") + " of " + o.user + " from " +
      ShortDate(o.from) + " to " + ShortDate(o.to) + "\n");
  // Exit 0 needs both that no change was lost in the merge and that the logout was written.
  return !out.lostChanges && out.logout.ok() ? kExitOk : kExitFailed;
}

}  // namespace tavrin
