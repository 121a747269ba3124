#include "cli_set.h"

#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>

#include "access/lock.h"
#include "access/password_hash.h"
#include "access/session_log.h"
#include "base/calendar.h"
#include "base/name_fold.h"
#include "base/person_key.h"
#include "base/text.h"
#include "cli_output.h"
#include "exit_codes.h"
#include "platform/file_system.h"
#include "platform/seams.h"
#include "platform/settings.h"
#include "store/desk.h"
#include "store/file_contents.h"
#include "store/file_paths.h"
#include "store/merge.h"
#include "store/merge_save.h"
#include "store/office_calendar.h"
#include "viewer/publish.h"

namespace tavrin {
namespace {

using cli::Err;
using cli::Out;
using cli::Shown;

constexpr double kDefaultWait = 30;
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
  int64_t from = 0, to = 0;
  std::array<bool, 8> weekdays{};  // 1..7, Sunday = 1; all false: every day
  std::optional<std::string> am, pm;
  bool clear = false;
  bool passwordStdin = false;
  double wait = kDefaultWait;
};

std::optional<int> WeekdayNumber(std::string_view name) {
  static constexpr std::string_view kNames[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
  std::string lower;
  for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (int i = 0; i < 7; ++i)
    if (lower == kNames[i]) return i + 1;
  return std::nullopt;
}

std::optional<SetOptions> ParseSetOptions(const std::vector<std::string>& args) {
  SetOptions o;
  std::optional<std::string> user, from, to, weekdays, wait;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inlineValue;
    if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      inlineValue = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    if (name == "--clear" || name == "--password-stdin") {
      if (inlineValue) {
        Err(name + " takes no value");
        return std::nullopt;
      }
      (name == "--clear" ? o.clear : o.passwordStdin) = true;
      continue;
    }
    std::optional<std::string>* slot = nullptr;
    if (name == "--user")
      slot = &user;
    else if (name == "--from")
      slot = &from;
    else if (name == "--to")
      slot = &to;
    else if (name == "--weekdays")
      slot = &weekdays;
    else if (name == "--am")
      slot = &o.am;
    else if (name == "--pm")
      slot = &o.pm;
    else if (name == "--wait")
      slot = &wait;
    if (!slot) {
      Err(name.size() > 1 && name[0] == '-' ? "unknown option " + Shown(name) + " for set (see tavrin-cli set --help)"
                                            : "set takes no argument " + Shown(name));
      return std::nullopt;
    }
    if (slot->has_value()) {
      Err(name + " given twice");
      return std::nullopt;
    }
    if (!inlineValue && i + 1 >= args.size()) {
      Err(name + " needs a value");
      return std::nullopt;
    }
    *slot = inlineValue ? *inlineValue : args[++i];
    if ((*slot)->empty() && name != "--am" && name != "--pm") {
      Err(name + " needs a value");
      return std::nullopt;
    }
  }
  if (!user || !from) {
    Err("set needs --user and --from (see tavrin-cli set --help)");
    return std::nullopt;
  }
  o.user = *user;
  if (!o.am && !o.pm && !o.clear) {
    Err("set needs --am, --pm or --clear");
    return std::nullopt;
  }
  if (o.clear && (o.am || o.pm)) {
    Err("--clear empties both halves; it does not go with --am or --pm");
    return std::nullopt;
  }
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
  if (o.to < o.from) {
    Err("--to " + Shown(*to) + " is before --from " + Shown(*from));
    return std::nullopt;
  }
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
  if (o.passwordStdin) return ReadLine();
  termios old{};
  if (::tcgetattr(STDIN_FILENO, &old) != 0) return std::nullopt;
  termios quiet = old;
  quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
  quiet.c_lflag |= ECHONL;
  std::fputs("Password: ", stderr);
  std::fflush(stderr);
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  std::optional<std::string> line = ReadLine();
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
  return line;
}

std::span<const std::string> UsersOf(const Office& m) {
  const int count = m.UserCount < 0 ? 0 : (m.UserCount > kMaxIndex ? kMaxIndex : m.UserCount);
  return std::span<const std::string>(m.UserNames.data(), static_cast<size_t>(count) + 1);
}

// The row of the user whose person key, in UTF-8, is `key`; -1 when none.
int FindUserByKey(const Office& m, std::string_view key) {
  const std::vector<std::string> keys = PersonKeys(UsersOf(m));
  for (size_t i = 0; i < keys.size(); ++i)
    if (Cp1252ToUtf8(keys[i]) == key) return static_cast<int>(i);
  return -1;
}

// The location `utf8Name` names: the first of exactly that name, else the one
// it matches as typed names do (base/name_fold.h: "cafe" for "Café"); -1 when
// none, or when it could be either of two.
int FindLocationByName(const Office& m, std::string_view utf8Name) {
  const int count = m.LocationCount < 0 ? 0 : (m.LocationCount > kMaxIndex ? kMaxIndex : m.LocationCount);
  const std::string typed = Utf8ToCp1252(utf8Name);
  if (Cp1252ToUtf8(typed) != utf8Name) return -1;  // no name of the files
  const int k = MatchTypedName(std::span<const std::string>(m.Locations.data() + 1, static_cast<size_t>(count)), typed);
  return k < 0 ? -1 : k + 1;
}

// The user whose password was typed: `user` or the administrator (0); -1 for neither.
int WhosePassword(const Office& m, int user, const std::string& typed) {
  for (int who : {user, 0}) {
    std::string stored = m.Passwords[static_cast<size_t>(who)];  // a copy: nothing is sealed here
    if (PasswordMatches(typed, stored)) return who;
  }
  return -1;
}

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
std::string ClosedDaysText(const OfficeCalendar& calendar, const std::vector<int64_t>& dates) {
  constexpr size_t kShown = 5;
  std::string text;
  for (size_t i = 0; i < dates.size() && i < kShown; ++i) {
    if (i > 0) text += ", ";
    const Closure* c = ClosureOn(calendar, dates[i]);
    text += ShortDate(dates[i]) + (c ? " (" + Utf8Printable(Cp1252ToUtf8(c->name)) + ")" : std::string());
  }
  if (dates.size() > kShown) text += " and " + std::to_string(dates.size() - kShown) + " more";
  return text;
}

// Writes a refused attempt to Login.Dat as a desk writes one (the whole entry
// in one append, under the lock), for a user who exists; false when the lock
// could not be had or the log not written (said on stderr).
bool LogRejected(const std::string& userName, double wait, bool haveLock) {
  if (!haveLock) {
    const FileStatus lock = TakeLockWaiting(LockPath(), wait);
    if (!lock.ok()) {
      Err("the refused attempt was not written to " + LoginLogPath() + ": Lock.Dat could not be taken");
      return false;
    }
  }
  const int sessionId = static_cast<int>(Rnd() * 9999);
  const FileStatus s = Files().Append(LoginLogPath(), LoginAttemptText(Now(), sessionId, userName) + LoginResultText(false));
  if (!haveLock) Files().ReleaseLock();
  if (!s.ok()) Err("cannot write " + LoginLogPath() + ": " + s.description);
  return s.ok();
}

// Lets go of the lock, and of the note naming this desk, however the command ends.
struct LockHold {
  ~LockHold() {
    RemoveLockHolderNote();
    Files().ReleaseLock();
  }
};

}  // namespace

std::string_view SetHelp() { return kSetHelp; }

int RunSet(const std::vector<std::string>& args) {
  const std::optional<SetOptions> parsed = ParseSetOptions(args);
  if (!parsed) return kExitUsage;
  const SetOptions& o = *parsed;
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
  const std::string typed = Utf8ToCp1252(*typedUtf8);

  if (!Files().FolderExists(DataFolder())) {
    Err("the data folder " + DataFolder() + " does not exist");
    return kExitFailed;
  }
  // The desk of this command: what it read, the half-days it sets.
  Desk desk(DataFolder());
  if (const WholeSetResult r = ReadDeskCopy(desk.folder(), desk.read); !r.ok) {
    Err("cannot read the data files: " + desk.folder() + r.error);
    return kExitFailed;
  }
  const Office& base = *desk.read.base;

  // The slow hash before the lock, so that no desk waits for it.
  const int user = FindUserByKey(base, o.user);
  if (user < 0) {
    (void)HashPassword(typed);  // as long as a wrong password takes
    return Refuse();
  }
  const int signer = WhosePassword(base, user, typed);
  if (signer < 0) {
    // Every attempt is logged, as at a desk: this user's name, REJECTED.
    LogRejected(base.UserNames[static_cast<size_t>(user)], o.wait, false);
    return Refuse();
  }
  const std::string checkedEntry = base.Passwords[static_cast<size_t>(signer)];

  auto location = [&](const std::optional<std::string>& name, const char* option) -> std::optional<int> {
    if (!name) return -1;
    if (name->empty()) return 0;
    const int k = FindLocationByName(base, *name);
    if (k < 0) Err(std::string("there is no location named \"") + *name + "\" (" + option + ")");
    if (k < 0) return std::nullopt;
    return k;
  };
  const auto am = location(o.clear ? std::optional<std::string>("") : o.am, "--am");
  const auto pm = location(o.clear ? std::optional<std::string>("") : o.pm, "--pm");
  if (!am || !pm) return kExitFailed;

  const int first = WorkingDayIndexOf(base.StartDate, o.from);
  const int last = WorkingDayIndexOf(base.StartDate, o.to);
  for (auto [d, date] : {std::pair{first, o.from}, std::pair{last, o.to}}) {
    if (d < 0) {
      Err(ShortDate(date) + " is not a working day of the timetable (it runs from " +
          ShortDate(WorkingDayDate(base.StartDate, 0)) + " to " + ShortDate(WorkingDayDate(base.StartDate, kDays - 1)) +
          ", Monday to Friday)");
      return kExitFailed;
    }
  }

  // Every half-day named here is this desk's change, even where it holds
  // the value read: it wins over a change saved meanwhile at another desk.
  auto mine = std::make_unique<Office>(base);
  ChosenHalfDays& chosen = desk.chosen;
  const std::string key = PersonKeys(UsersOf(base))[static_cast<size_t>(user)];
  const bool anyWeekday = o.weekdays == std::array<bool, 8>{};
  int days = 0;
  std::vector<int64_t> closed;
  for (int d = first; d <= last; ++d) {
    const int64_t date = WorkingDayDate(base.StartDate, d);
    if (!anyWeekday && !o.weekdays[static_cast<size_t>(Weekday(date))]) continue;
    if (ClosureOn(base.Calendar, date)) {  // the office is closed: the day takes nothing
      closed.push_back(date);
      continue;
    }
    auto& day = mine->TimeTable[static_cast<size_t>(user)][static_cast<size_t>(d)];
    if (*am >= 0) {
      day[kAM] = static_cast<int16_t>(*am);
      chosen.Add(key, date, kAM);
    }
    if (*pm >= 0) {
      day[kPM] = static_cast<int16_t>(*pm);
      chosen.Add(key, date, kPM);
    }
    ++days;
  }
  if (days == 0) {
    const std::string range =
        o.from == o.to ? "on " + ShortDate(o.from) : "from " + ShortDate(o.from) + " to " + ShortDate(o.to);
    if (closed.empty())
      Err("no working day " + range + " falls on the weekdays given; nothing was changed");
    else if (o.from == o.to)
      Err("the office is closed on " + ClosedDaysText(base.Calendar, closed) + "; nothing was changed");
    else
      Err("the office is closed on every working day " + range + (anyWeekday ? "" : " on the weekdays given") + ": " +
          ClosedDaysText(base.Calendar, closed) + "; nothing was changed");
    return kExitFailed;
  }

  // The lock, for the moment of the save.
  const FileStatus lock = TakeLockWaiting(LockPath(), o.wait);
  if (lock.fault == FileFault::InUse) {
    Err("Lock.Dat stayed held for " + SecondsText(o.wait) + ": " + Cp1252ToUtf8(CurrentLockHolderLine()) +
        ". Nothing was changed.");
    return kExitLocked;
  }
  if (!lock.ok()) {
    Err("cannot take " + LockPath() + ": " + lock.description + " (" + lock.source + "). Nothing was changed.");
    return kExitFailed;
  }
  LockHold hold;
  // Named as the holder while the lock is held (a note left by a desk that
  // was killed is replaced): killed between its log entries, this desk is
  // then known to have ended, though its login stays open in Login.Dat.
  WriteLockHolderNote(base.UserNames[static_cast<size_t>(signer)], Now());

  // The check confirmed against the stored entry as it is now.
  {
    std::string passText, usersText;
    auto now = std::make_unique<Office>();
    const bool read = Files().ReadFile(PassPath(), passText, MaxDataFileBytes(DataFile::Pass)).ok() &&
                      Files().ReadFile(UsersPath(), usersText, MaxDataFileBytes(DataFile::Users)).ok() &&
                      ParsePasswords(passText, now->UserCount, now->Passwords).ok() &&
                      ParseUsers(usersText, now->UserCount, now->UserNames).ok();
    if (!read) {
      Err("cannot read " + PassPath() + " and " + UsersPath() + "; nothing was changed");
      return kExitFailed;
    }
    const int userNow = FindUserByKey(*now, o.user);
    const int signerNow = signer == 0 ? 0 : userNow;
    if (userNow < 0) return Refuse();
    std::string stored = now->Passwords[static_cast<size_t>(signerNow)];
    if (stored != checkedEntry && !PasswordMatches(typed, stored)) {
      LogRejected(now->UserNames[static_cast<size_t>(userNow)], o.wait, true);
      return Refuse();
    }
  }

  const int sessionId = static_cast<int>(Rnd() * 9999);
  const std::string signerName = base.UserNames[static_cast<size_t>(signer)];
  const DateTime loginAt = Now();
  if (const FileStatus s =
          Files().Append(LoginLogPath(), LoginAttemptText(loginAt, sessionId, signerName) + LoginResultText(true));
      !s.ok()) {
    Err("cannot write " + LoginLogPath() + ": " + s.description + "; nothing was changed");
    return kExitFailed;
  }

  const MergeSaveResult saved = MergeSaveLocked(desk.folder(), desk.read, *mine, {}, {}, chosen);
  // A file of this set gone at its rename while the data file is there was
  // removed by the clean-up of a desk that took the folder over.
  const bool takenOver =
      !saved.ok && (!Files().CheckLockKept(LockPath()).ok() ||
                    (saved.status.fault == FileFault::NotFound && FileIdentity(saved.failedPath) != "-"));
  if (takenOver) {
    // Lock.Dat was removed or replaced under this set, and the desk that took
    // it over has the folder (its clean-up may have removed the file this set
    // was writing): the data files are as that desk has them.
    Err("another desk took over the data folder while this set held Lock.Dat; nothing of this set was saved");
    return kExitFailed;
  }
  const FileStatus logout = Files().Append(LoginLogPath(), LogoutText(Now(), sessionId, signerName));
  if (!saved.ok) {
    Err("cannot save: " + saved.failedPath + ": " + saved.status.description);
    return kExitFailed;
  }
  if (!logout.ok()) Err("cannot write " + LoginLogPath() + ": " + logout.description);
  const std::string message = saved.report.Message();
  if (!message.empty()) {
    const std::string text = Cp1252ToUtf8(message);
    size_t at = 0;
    while (at <= text.size()) {
      size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      if (end > at) Err(text.substr(at, end - at));
      at = end + 2;
    }
  }
  Out("set " + std::to_string(days) + (days == 1 ? " day" : " days") + " of " + o.user + " from " + ShortDate(o.from) +
      " to " + ShortDate(o.to) + "\n");
  return saved.report.lost.empty() && logout.ok() ? kExitOk : kExitFailed;
}

}  // namespace tavrin
