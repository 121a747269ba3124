/*
 * Converts an office calendar to and from two text forms: the record-line data file, and a plain
 * CR LF copy used for dump and restore. Both forms share the same tab-separated value lines.
 * EntryValues produces these lines for writing, and ReadValue checks and applies them one at a
 * time while reading. A trailing "End" line, counting the lines before it, marks a complete file.
 * The last three functions track whether the calendar differs from what the session last saw on
 * disk; the save uses this to decide whether to write Office.Dat at all.
 */
#include "folder/office_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/calendar.h"
#include "base/text.h"
#include "folder/file_errors.h"
#include "folder/file_policy.h"
#include "folder/folder.h"
#include "format/codec.h"
#include "format/line_reader.h"
#include "platform/seams.h"
#include "platform/settings.h"

namespace tavrin {
namespace {

constexpr std::string_view kHeading = "Office 1";
// A limit on members summed over every team, not per team.
constexpr size_t kMaxMembers = 99 * 99;
// A user or location name of up to 32767 characters takes at most 8 letters
// per character once packed.
constexpr size_t kLongestLine = (2 * 32767 + 64) * 8 + 64;

FileProblem Problem(FileProblemKind kind, int line, const std::string& what) {
  FileProblem p;
  p.kind = kind;
  p.line = line;
  p.description = "Line " + std::to_string(line) + ": " + what;
  return p;
}

// `line` is the first line that is absent, one past the last line read.
FileProblem Missing(int line) {
  FileProblem p;
  p.kind = FileProblemKind::PrematureEnd;
  p.line = line;
  p.description = "Premature end of file: line " + std::to_string(line) + " is missing";
  return p;
}

// The tab-separated fields of one value line.
std::vector<std::string_view> Fields(std::string_view value) {
  // Splits on every tab, so the result is never empty: "" gives {""}, "Team\tA" gives
  // {"Team","A"}, and a trailing tab adds an empty last field.
  std::vector<std::string_view> f;
  for (;;) {
    const size_t tab = value.find('\t');
    f.push_back(value.substr(0, tab));
    if (tab == std::string_view::npos) break;
    value.remove_prefix(tab + 1);
  }
  return f;
}

// Any value other than InOffice or Away, including WorkingElsewhere, is written as "elsewhere".
const char* KindWord(PlaceKind k) {
  switch (k) {
    case PlaceKind::InOffice: return "office";
    case PlaceKind::Away: return "away";
    case PlaceKind::WorkingElsewhere: break;
  }
  return "elsewhere";
}

std::optional<PlaceKind> KindFromWord(std::string_view w) {
  if (w == "office") return PlaceKind::InOffice;
  if (w == "elsewhere") return PlaceKind::WorkingElsewhere;
  if (w == "away") return PlaceKind::Away;
  return std::nullopt;
}

// The value lines of the calendar, without the heading and the end.
std::vector<std::string> EntryValues(const OfficeCalendar& c) {
  // Closures come first, then places, then each team followed directly by its members; ReadValue
  // refuses a Member line unless its team is the latest Team line.
  std::vector<std::string> v;
  for (const Closure& cl : c.closures) v.push_back("Closed\t" + IsoDate(cl.date) + "\t" + OfficeFieldText(cl.name));
  for (const PlaceSetting& p : c.places)
    v.push_back("Place\t" + OfficeFieldText(p.location) + "\t" + KindWord(p.kind) + "\t" + std::to_string(p.desks));
  for (const Team& t : c.teams) {
    v.push_back("Team\t" + OfficeFieldText(t.name));
    for (const std::string& key : t.members)
      v.push_back("Member\t" + OfficeFieldText(t.name) + "\t" + OfficeFieldText(key));
  }
  return v;
}

// Reads one value (already decoded) into the calendar; `entries` counts the
// lines before the end line. done is set by the end line.
FileProblem ReadValue(std::string_view value, int line, int entries, OfficeCalendar& into, bool& done) {
  // Fields never returns an empty vector, so f[0] is always safe to read.
  const auto f = Fields(value);
  auto bad = [line](const std::string& what) { return Problem(FileProblemKind::DamagedRecord, line, what); };
  auto tooMany = [line](const char* what) {
    return Problem(FileProblemKind::CountOutOfRange, line, std::string("more ") + what + " than the file can hold");
  };
  // Checks every field, the keyword included; tabs are already removed by the split.
  for (std::string_view field : f)
    for (char ch : field)
      if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) return bad("a control character in a name");
  if (f[0] == "End") {
    if (f.size() != 2) return bad("the end line is damaged");
    const auto n = WholeNumber(f[1], 0, 1 << 30);
    if (!n || *n != entries)
      return bad("the end line counts " + std::string(f[1]) + " lines, not " + std::to_string(entries));
    done = true;
    return {};
  }
  if (f[0] == "Closed") {
    if (f.size() != 3) return bad("a closure needs a date and a name");
    const auto date = ParseIsoDate(f[1]);
    if (!date) return Problem(FileProblemKind::ValueOutOfRange, line, "\"" + std::string(f[1]) + "\" is not a date");
    if (!OfficeNameFits(f[2])) return bad("the closure's name is empty or too long");
    // Closures are unique by date, so a second name for the same day is refused.
    if (ClosureOn(into, *date)) return bad("a second closure on " + IsoDate(*date));
    if (into.closures.size() >= kMaxClosures) return tooMany("closures");
    into.closures.push_back({*date, std::string(f[2])});
    return {};
  }
  if (f[0] == "Place") {
    if (f.size() != 4 || f[1].empty()) return bad("a place needs a name, a kind and desks");
    const auto kind = KindFromWord(f[2]);
    const auto desks = WholeNumber(f[3], 0, kMaxDesks);
    // The extra digit test refuses anything in the desks field that is not plain digits, such as a
    // sign or a space.
    if (!kind || !desks || f[3].empty() || f[3].find_first_not_of("0123456789") != std::string_view::npos)
      return Problem(FileProblemKind::ValueOutOfRange, line, "the kind or the desks of a place are not known");
    for (const PlaceSetting& p : into.places)
      if (p.location == f[1]) return bad("a second entry for one place");
    if (into.places.size() >= kMaxPlaceSettings) return tooMany("places");
    into.places.push_back({std::string(f[1]), *kind, static_cast<int>(*desks)});
    return {};
  }
  if (f[0] == "Team") {
    if (f.size() != 2 || !OfficeNameFits(f[1])) return bad("the team's name is empty or too long");
    if (FindTeam(into, f[1])) return bad("a second team of one name");
    if (into.teams.size() >= kMaxTeams) return tooMany("teams");
    into.teams.push_back({std::string(f[1]), {}});
    return {};
  }
  if (f[0] == "Member") {
    if (f.size() != 3 || f[2].empty()) return bad("a member needs a team and a name");
    // Always the last team named: members follow their team.
    if (into.teams.empty() || into.teams.back().name != f[1]) return bad("a member of a team not named just before");
    Team& t = into.teams.back();
    if (std::find(t.members.begin(), t.members.end(), f[2]) != t.members.end()) return bad("a member named twice");
    // Recounts all teams for each member, so the limit holds across the whole calendar.
    size_t members = 0;
    for (const Team& each : into.teams) members += each.members.size();
    if (members >= kMaxMembers) return tooMany("members");
    t.members.emplace_back(f[2]);
    return {};
  }
  // An unknown keyword is skipped, but its line still counts toward the End number.
  return {};  // a later version's entry
}

}  // namespace

size_t MaxOfficeFileBytes() {
  // The extra two lines are the heading and End.
  const size_t lines = kMaxClosures + kMaxPlaceSettings + kMaxTeams + kMaxMembers + 2;
  // Closures and teams have short names; places and members may be long.
  return lines * 2200 + (kMaxPlaceSettings + 1) * kLongestLine;
}

// ---- the file --------------------------------------------------------------------

FileProblem ParseOfficeFile(std::string_view contents, OfficeCalendar& into) {
  // Cleared first, so after a problem `into` holds only the entries read before the failing line.
  into = OfficeCalendar();
  LineReader r(contents);
  std::string_view line;
  bool done = false;
  while (!done) {
    // The input ran out before an End line was read.
    if (!r.Next(line)) return Missing(r.number() + 1);
    const int n = r.number();
    if (line.size() > kLongestLine) return Problem(FileProblemKind::DamagedRecord, n, "the line is too long");
    if (line.find('|') == std::string_view::npos) return Problem(FileProblemKind::NoBar, n, "no \"|\"");
    const auto record = SplitRecordLine(line);
    // A line that fails to split into a key and a body is reported here, after the bar check
    // above.
    if (!record) return Problem(FileProblemKind::KeyOutOfRange, n, "the record key is not 0 to 254");
    RecordError error;
    const auto value = DecodeRecord(record->body, record->key, &error);
    if (!value && error.badCheck) return Problem(FileProblemKind::DamagedCheck, n, "the record check does not match");
    if (!value) return Problem(FileProblemKind::DamagedRecord, n, "damaged record (" + error.description + ")");
    if (n == 1) {
      if (*value != kHeading) return Problem(FileProblemKind::DamagedRecord, n, "this is not an office file");
      continue;
    }
    FileProblem p = ReadValue(*value, n, n - 1, into, done);
    if (!p.ok()) return p;
  }
  // Closures come back sorted by date, whatever order the file had them in.
  std::sort(into.closures.begin(), into.closures.end(),
            [](const Closure& a, const Closure& b) { return a.date < b.date; });
  return {};
}

std::string ComposeOfficeFile(const OfficeCalendar& c) {
  const std::vector<std::string> values = EntryValues(c);
  std::string out = MakeRecordLine(kHeading, false);
  for (const std::string& v : values) out += MakeRecordLine(v, false);
  // One more than the value lines, because the heading counts too; this matches the check in
  // ReadValue.
  out += MakeRecordLine("End\t" + std::to_string(values.size() + 1), false);
  return out;
}

std::string ComposeOfficeCopy(const OfficeCalendar& c) {
  // The same lines as ComposeOfficeFile, written as raw text with no record encoding.
  std::string out(kHeading);
  out += "\r\n";
  const std::vector<std::string> values = EntryValues(c);
  for (const std::string& v : values) out += v + "\r\n";
  out += "End\t" + std::to_string(values.size() + 1) + "\r\n";
  return out;
}

FileProblem ParseOfficeCopy(std::string_view contents, OfficeCalendar& into) {
  into = OfficeCalendar();
  LineReader r(contents);
  std::string_view line;
  if (!r.Next(line)) return Missing(1);
  // Here the heading is compared as raw text, since the copy is not encoded.
  if (line != kHeading) return Problem(FileProblemKind::DamagedRecord, 1, "this is not a copy of an office file");
  bool done = false;
  while (!done) {
    if (!r.Next(line)) return Missing(r.number() + 1);
    // Lines are counted the same way as in the data file, so a copy's End number equals the data
    // file's.
    FileProblem p = ReadValue(line, r.number(), r.number() - 1, into, done);
    if (!p.ok()) return p;
  }
  std::sort(into.closures.begin(), into.closures.end(),
            [](const Closure& a, const Closure& b) { return a.date < b.date; });
  return {};
}

std::string IsoDate(int64_t date) {
  const CivilDate d = CivilFromDays(date);
  char text[24];
  // The year is printed with at least four digits.
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(d.year), d.month, d.day);
  return text;
}

std::optional<int64_t> ParseIsoDate(std::string_view t) {
  // Only the exact shape dddd-dd-dd passes this test.
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
  // Returns -1 on any non-digit; -1 then fails the range test below.
  auto num = [&](size_t at, size_t len) -> int {
    int v = 0;
    for (size_t i = at; i < at + len; ++i) {
      if (t[i] < '0' || t[i] > '9') return -1;
      v = v * 10 + (t[i] - '0');
    }
    return v;
  };
  const int y = num(0, 4), m = num(5, 2), d = num(8, 2);
  // "2024-02-30" is refused because DaysInMonth gives 29. Four digits cap the year at 9999.
  if (y < 1900 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return std::nullopt;
  return DaysFromCivil(y, m, d);
}

// ---- in the program -------------------------------------------------------------

std::string OfficePath(const Folder& folder) { return folder.Path(kOfficeFileName); }

bool OfficeCalendarChanged(const Office& office, const Session& session) {
  // While the disk state is unknown, the calendar always counts as changed, so the next save
  // writes it.
  return session.OfficeOnDiskUnknown || !(office.Calendar == session.OfficeOnDisk);
}

void RememberOfficeCalendar(Session& session, const OfficeCalendar& saved) {
  // Records what the save wrote, so an unchanged calendar is not written again.
  session.OfficeOnDisk = saved;
  session.OfficeOnDiskUnknown = false;
}

void ForgetOfficeCalendarOnDisk(Session& session) { session.OfficeOnDiskUnknown = true; }

}  // namespace tavrin
