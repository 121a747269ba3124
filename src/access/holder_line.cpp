/*
 * Tells who is working on the data from the text at the end of the login log. FindLogHolder cuts
 * the text at each "SessionID : " marker into entries and collects every successful login with its
 * session number and stamp. A later logout or exit entry of the same session closes those logins,
 * and the newest login still open is the answer. HolderLineText turns that answer, or its absence,
 * into the displayed line, and CurrentHolderLine feeds it the log tail read from disk.
 * ParseLogStamp is also what the lock note reader uses for its moment.
 */
#include "access/holder_line.h"

#include <cstdio>
#include <vector>

#include "base/calendar.h"
#include "folder/file_paths.h"
#include "platform/file_system.h"

namespace tavrin {
namespace {

constexpr std::string_view kSession = "SessionID : ";
constexpr std::string_view kAttempt = "  Login attempt as ";
constexpr std::string_view kLogout = "  User logout : ";
constexpr std::string_view kExit = "  User exit : ";
constexpr std::string_view kSuccessful = "  Successful";
// A longer name counts as damage and makes its login unreadable.
constexpr size_t kLongestName = 255;

// Reads exactly n decimal digits starting at `at` into value; false if one is not a digit or they
// run past the end of s.
bool Digits(std::string_view s, size_t at, size_t n, int& value) {
  if (at + n > s.size()) return false;
  value = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
  }
  return true;
}

// "dd/mm/yyyy" at the start of s.
std::optional<int64_t> ParseDate(std::string_view s) {
  int d = 0, mo = 0, y = 0;
  if (s.size() < 10 || s[2] != '/' || s[5] != '/') return std::nullopt;
  if (!Digits(s, 0, 2, d) || !Digits(s, 3, 2, mo) || !Digits(s, 6, 4, y)) return std::nullopt;
  // DaysInMonth checks the day against its month and year, so "31/04/2026" or "29/02/2025" give
  // nothing.
  if (mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo)) return std::nullopt;
  return DaysFromCivil(y, mo, d);
}

// The stamp that ends right before `end`: "dd/mm/yyyy hh:nn:ss", or the date
// alone at midnight.
std::optional<DateTime> ParseStampBefore(std::string_view text, size_t end) {
  // For "17/12/2026 09:12:05" ending at end = 19, the space is at 10, the colons at 13 and 16, and
  // the hour starts at 11.
  if (end >= 19 && text[end - 9] == ' ' && text[end - 6] == ':' && text[end - 3] == ':') {
    int h = 0, mi = 0, s = 0;
    const size_t t = end - 8;
    if (Digits(text, t, 2, h) && Digits(text, t + 3, 2, mi) && Digits(text, t + 6, 2, s) && h < 24 && mi < 60 &&
        s < 60) {
      if (const auto day = ParseDate(text.substr(end - 19, 10))) {
        return DateTime{static_cast<int32_t>(*day), h * 3600 + mi * 60 + s};
      }
    }
    // Once the time's shape is there but its numbers are out of range, the date alone is not
    // tried.
    return std::nullopt;
  }
  if (end >= 10) {
    if (const auto day = ParseDate(text.substr(end - 10, 10))) return DateTime{static_cast<int32_t>(*day), 0};
  }
  return std::nullopt;
}

// Bytes from 0x80 up pass, since names are Windows-1252; control characters do not.
bool PlainName(std::string_view name) {
  if (name.empty() || name.size() > kLongestName) return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

// One successful login found in the tail. session is -1 when no number was read. readable means
// the number, the stamp and the name all parsed. open stays true until a logout or exit of its
// session follows it.
struct OpenLogin {
  int session = -1;
  bool readable = false;
  LogHolder holder;
  bool open = true;
};

}  // namespace

std::optional<DateTime> ParseLogStamp(std::string_view stamp) {
  // With the time, never the date alone.
  if (stamp.size() != 19 || stamp[10] != ' ') return std::nullopt;
  return ParseStampBefore(stamp, stamp.size());
}

std::optional<LogHolder> FindLogHolder(std::string_view text, bool partial) {
  if (partial) {
    // The first entry is cut; whole entries begin after a line end.
    const size_t nl = text.find('\n');
    if (nl == std::string_view::npos) return std::nullopt;
    text.remove_prefix(nl + 1);
  }
  std::vector<OpenLogin> logins;
  size_t p = text.find(kSession);
  while (p != std::string_view::npos) {
    const size_t next = text.find(kSession, p + kSession.size());
    const std::string_view entry = text.substr(p, (next == std::string_view::npos ? text.size() : next) - p);
    size_t at = kSession.size();
    int session = 0;
    size_t digits = 0;
    while (at + digits < entry.size() && digits < 5 && entry[at + digits] >= '0' && entry[at + digits] <= '9') ++digits;
    const bool haveSession = digits > 0 && digits < 5 && Digits(entry, at, digits, session);
    at += digits;
    const std::string_view rest = entry.substr(at);
    if (rest.substr(0, kAttempt.size()) == kAttempt) {
      // The name runs to the line end, where the result follows it.
      const std::string_view afterName = rest.substr(kAttempt.size());
      // "Ann  Successful\r\n" gives the user "Ann". A line with no CR LF, cut off at the end of
      // the tail, is not counted.
      const size_t lineEnd = afterName.find("\r\n");
      const std::string_view line = afterName.substr(0, lineEnd);
      if (lineEnd != std::string_view::npos && line.size() > kSuccessful.size() &&
          line.substr(line.size() - kSuccessful.size()) == kSuccessful) {
        OpenLogin l;
        l.session = haveSession ? session : -1;
        l.holder.user = std::string(line.substr(0, line.size() - kSuccessful.size()));
        // Login entries have two spaces between the stamp and "SessionID".
        const bool spaced = p >= 2 && text.substr(p - 2, 2) == "  ";
        const auto since = spaced ? ParseStampBefore(text, p - 2) : std::nullopt;
        l.readable = haveSession && since && PlainName(l.holder.user);
        if (since) l.holder.since = *since;
        logins.push_back(std::move(l));
      }
    } else if (haveSession && (rest.substr(0, kLogout.size()) == kLogout || rest.substr(0, kExit.size()) == kExit)) {
      // Only logins already seen earlier in the log are closed; a later login reusing the number
      // stays open.
      for (OpenLogin& l : logins) {
        if (l.session == session) l.open = false;
      }
    }
    p = next;
  }
  // Newest first. An unreadable newest open login answers nothing instead of falling back to an
  // older one.
  for (auto it = logins.rbegin(); it != logins.rend(); ++it) {
    if (!it->open) continue;
    if (!it->readable) return std::nullopt;
    return it->holder;
  }
  return std::nullopt;
}

std::string HolderLineText(const std::optional<LogHolder>& holder) {
  if (!holder) return "In use by another desk";
  const int seconds = holder->since.seconds;
  char time[8];
  // A since.seconds of 33125 gives "09:12"; the seconds are dropped.
  std::snprintf(time, sizeof time, "%02d:%02d", seconds / 3600 % 24, seconds / 60 % 60);
  const std::string who = holder->work.empty() ? holder->user : holder->user + " (" + holder->work + ")";
  return "In use by " + who + " since " + time + " on " + std::string(WeekdayAbbrev(holder->since.day)) + " " +
         ShortDate(holder->since.day);
}

std::string CurrentHolderLine(const Folder& folder) {
  bool partial = false;
  std::string tail;
  // A log that cannot be read gives the same "another desk" line as a log that tells nothing.
  if (!Files().ReadTail(folder.LoginLogPath(), tail, kHolderLogTail, partial).ok()) return HolderLineText(std::nullopt);
  return HolderLineText(FindLogHolder(tail, partial));
}

}  // namespace tavrin
