/*
 * Turns an Office and its day boards into the text, JSON and CSV outputs, and supplies the helpers
 * those outputs and their callers share. These include parsing dd/mm/yyyy dates, listing users in
 * name order and finding a user by person key. Every stored name passes through ShownText, which
 * converts the model's Windows-1252 text to UTF-8 and keeps it printable.
 */
#include "publish/publish.h"

#include <nlohmann/json.hpp>

#include "base/calendar.h"
#include "base/csv.h"
#include "base/text.h"
#include "publish/view_grid.h"

namespace tavrin {
namespace {

int ClampCount(int n) { return n < 0 ? 0 : n > kMaxIndex ? kMaxIndex : n; }

std::string UserText(const Office& m, int16_t u) { return ShownText(m.UserNames[static_cast<size_t>(u)]); }

std::vector<std::string> NamesOf(const Office& m, const std::vector<int16_t>& users) {
  std::vector<std::string> names;
  names.reserve(users.size());
  for (int16_t u : users) names.push_back(UserText(m, u));
  return names;
}

}  // namespace

// Accepts d/m/yyyy with a 1- or 2-digit day and month and exactly four year digits. "7/3/2025"
// parses, while "07/03/25", "/3/2025" and "29/2/2023" return nullopt.
std::optional<int64_t> ParseShortDate(std::string_view text) {
  int parts[3] = {0, 0, 0};
  size_t digits[3] = {0, 0, 0};
  int part = 0;
  for (char c : text) {
    if (c == '/') {
      if (++part > 2) return std::nullopt;
    } else if (c >= '0' && c <= '9') {
      // Capping each part at four digits stops parts[] from overflowing on long digit runs, before
      // the exact-length check below.
      if (++digits[part] > 4) return std::nullopt;
      parts[part] = parts[part] * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  if (part != 2 || digits[0] < 1 || digits[0] > 2 || digits[1] < 1 || digits[1] > 2 || digits[2] != 4)
    return std::nullopt;
  const int day = parts[0], month = parts[1], year = parts[2];
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  return DaysFromCivil(year, month, day);
}

std::vector<int16_t> UsersInNameOrder(const Office& m) { return MakeListToUser(m); }

std::vector<std::string> Utf8PersonKeysOf(const Office& m) {
  std::vector<std::string> keys = PersonKeysOf(m);
  // Resizing lets keys be indexed by user number. Clearing entry 0 keeps the administrator's key
  // from ever matching.
  keys.resize(kSlots);
  keys[0].clear();
  for (std::string& key : keys) key = Cp1252ToUtf8(key);
  return keys;
}

std::optional<int16_t> FindUser(const Office& m, std::string_view utf8Key) {
  const std::vector<std::string> keys = Utf8PersonKeysOf(m);
  // Only rows 1..UserCount are searched, with an exact byte comparison. When two users share a
  // key, the lower index wins.
  for (int u = 1; u <= ClampCount(m.UserCount); ++u)
    if (keys[static_cast<size_t>(u)] == utf8Key) return static_cast<int16_t>(u);
  return std::nullopt;
}

std::string ShownText(std::string_view cp1252) { return Utf8Printable(Cp1252ToUtf8(cp1252)); }

std::string BoardText(const Office& m, const DayBoard& b) {
  std::string out;
  // The first line looks like "Tuesday 17/12/2026, working day 12", followed by a "Closed:" line
  // only on a closed day.
  out += std::string(WeekdayName(b.date)) + " " + ShortDate(b.date) + ", working day " + std::to_string(b.workingDay) +
         "\n";
  if (!b.closed.empty()) out += "Closed: " + Cp1252ToUtf8(b.closed) + "\n";
  auto counts = [&](std::string_view label, const Headcount& h) {
    out += "  ";
    out += label;
    const std::vector<std::string> lines = HeadcountLines(h);
    // Joins the headcount lines after the label, as in "AM: In the office: 3 of 6 desks; Working
    // elsewhere: 1; …".
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "; " : ": ") + lines[i];
    out += "\n";
  };
  counts("AM", b.headcountAm);
  counts("PM", b.headcountPm);
  if (const std::string flag = OverbookedText(b); !flag.empty()) out += "  " + flag + "\n";
  auto half = [&](std::string_view label, const std::vector<int16_t>& users) {
    out += "  ";
    out += label;
    out += ": ";
    // An empty half is shown as "-", so every location keeps both of its lines.
    if (users.empty()) out += "-";
    for (size_t i = 0; i < users.size(); ++i) out += (i ? ", " : "") + UserText(m, users[i]);
    out += "\n";
  };
  for (const BoardLocation& l : b.locations) {
    out += '\n';
    out += ShownText(m.Locations[static_cast<size_t>(l.location)]);
    out += '\n';
    half("AM", l.am);
    half("PM", l.pm);
  }
  out += "\nNot recorded\n";
  half("AM", b.notRecordedAm);
  half("PM", b.notRecordedPm);
  return out;
}

std::string BoardJson(const Office& m, const DayBoard& b) {
  // ordered_json keeps the keys in the order they are set here.
  nlohmann::ordered_json j;
  j["date"] = ShortDate(b.date);
  j["working_day"] = b.workingDay;
  j["locations"] = nlohmann::ordered_json::array();
  for (const BoardLocation& l : b.locations) {
    nlohmann::ordered_json loc;
    loc["name"] = ShownText(m.Locations[static_cast<size_t>(l.location)]);
    loc["am"] = NamesOf(m, l.am);
    loc["pm"] = NamesOf(m, l.pm);
    j["locations"].push_back(std::move(loc));
  }
  j["not_recorded"]["am"] = NamesOf(m, b.notRecordedAm);
  j["not_recorded"]["pm"] = NamesOf(m, b.notRecordedPm);
  // An open day writes closed as null rather than leaving the key out, so readers always find it.
  if (b.closed.empty())
    j["closed"] = nullptr;
  else
    j["closed"] = Cp1252ToUtf8(b.closed);
  auto counts = [](const Headcount& h) {
    nlohmann::ordered_json c;
    c["in_office"] = h.inOffice;
    c["desks"] = h.desks;
    c["working_elsewhere"] = h.workingElsewhere;
    c["away"] = h.away;
    c["not_recorded"] = h.notRecorded;
    c["overbooked"] = h.overbooked;  // the office's, whatever team is shown
    return c;
  };
  j["headcount"]["am"] = counts(b.headcountAm);
  j["headcount"]["pm"] = counts(b.headcountPm);
  // The text is valid UTF-8 by construction; replace rather than throw all the same.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string LongFormCsv(const Office& m, const std::vector<int16_t>& users, int64_t from, int64_t to) {
  std::string out;
  // This sink never refuses, so the whole CSV is built in memory.
  WriteLongFormCsv(m, users, from, to, [&](std::string_view piece) {
    out += piece;
    return true;
  });
  return out;
}

bool WriteLongFormCsv(const Office& m, const std::vector<int16_t>& users, int64_t from, int64_t to,
                      const TextSink& sink) {
  // Every date and location field once, already in CSV form.
  struct Day {
    int index;
    std::string fields;  // ",dd/mm/yyyy,Mon,"
  };
  std::vector<Day> days;
  WorkingDayWalk walk(m.StartDate);
  // The walk is advanced once per working day, even for skipped dates, because Next yields the
  // dates in index order and d must stay in step with it.
  for (int d = 0; d < kDays; ++d) {
    const int64_t date = walk.Next();
    // Dates outside [from, to] and closure days produce no rows for any user.
    if (date < from || date > to || ClosureOn(m.Calendar, date)) continue;
    std::string f = ",";
    AppendCsvField(f, ShortDate(date));
    f += ',';
    AppendCsvField(f, WeekdayAbbrev(date));
    f += ',';
    days.push_back({d, std::move(f)});
  }
  // places[0] stays empty, so a half with nothing recorded gives an empty CSV field.
  std::vector<std::string> places(kSlots);
  for (int v = 1; v <= ClampCount(m.LocationCount); ++v)
    AppendCsvField(places[static_cast<size_t>(v)], ShownText(m.Locations[static_cast<size_t>(v)]));

  // Rows go out in pieces of about 64 KiB (or one row, when longer): with
  // long names the whole file would not fit in memory.
  constexpr size_t kPiece = 1 << 16;
  std::string piece;
  piece.reserve(kPiece + 256);
  AppendCsvRecord(piece, {"Name", "Date", "Weekday", "AM", "PM"});
  for (int16_t u : users) {
    std::string name;
    AppendCsvField(name, UserText(m, u));
    for (const Day& day : days) {
      const DayPlaces p = PlacesOf(m, u, day.index);
      piece += name;
      piece += day.fields;
      piece += places[static_cast<size_t>(p.am)];
      piece += ',';
      piece += places[static_cast<size_t>(p.pm)];
      // Each row reads name, date, weekday, AM place and PM place, and ends in CRLF.
      piece += "\r\n";
      if (piece.size() >= kPiece) {
        // A sink that returns false stops the export at once, and the function returns false.
        if (!sink(piece)) return false;
        piece.clear();
      }
    }
  }
  // The rest is sent only when something is left. The result is then whatever the sink returns.
  return piece.empty() || sink(piece);
}

std::string EventSummary(const Office& m, const DayPlaces& p) {
  auto name = [&](int v) { return ShownText(m.Locations[static_cast<size_t>(v)]); };
  // Both halves at 0 give an empty summary.
  if (p.am == 0 && p.pm == 0) return {};
  // The same place for both halves gives only its name, with no AM or PM prefix.
  if (p.am == p.pm) return name(p.am);
  // A DayPlaces from PlacesOf never has pm 0 with am set. This case, and the next, serve values
  // built elsewhere.
  if (p.pm == 0) return "AM " + name(p.am);
  if (p.am == 0) return "PM " + name(p.pm);
  return "AM " + name(p.am) + " / PM " + name(p.pm);
}

}  // namespace tavrin
