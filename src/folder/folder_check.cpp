#include "folder/folder_check.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>

#include "platform/settings.h"

#include "base/calendar.h"
#include "base/person_key.h"
#include "base/text.h"
#include "folder/file_paths.h"
#include "folder/office_file.h"
#include "folder/whole_set.h"
#include "format/file_contents.h"
#include "model/person_keys.h"
#include "platform/file_system.h"

namespace tavrin {
namespace {

// ---- lines ------------------------------------------------------------------------

// The lines of a file cut as the program's readers cut them: a line ends at
// CR LF, at a lone LF or at a lone CR; a last line without a line end counts.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end;
    if (pos < text.size()) {
      if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
      ++pos;
    }
  }
  return lines;
}

// The reader's description without its "Line N" opening, which the report
// gives in its own place.
std::string WhatOf(const FileProblem& p) {
  const std::string opening = "Line " + std::to_string(p.line);
  const std::string& d = p.description;
  if (d.compare(0, opening.size() + 2, opening + ": ") == 0) return d.substr(opening.size() + 2);
  if (d.compare(0, opening.size() + 1, opening + " ") == 0) return "the line " + d.substr(opening.size() + 1);
  return d;
}

std::string Quoted(std::string_view text) {
  constexpr size_t kShown = 40;
  return "\"" + Utf8Printable(Cp1252ToUtf8(text.substr(0, kShown))) + (text.size() > kShown ? "...\"" : "\"");
}

const char* HalfName(int h) { return h == kAM ? "AM" : "PM"; }

// A number as a copy writes it: digits with a minus sign or a space before
// them and a space after them (" 3 ", "-3 "). Anything else is refused, even
// what a loader would read as 0.
std::optional<int64_t> CopyNumber(std::string_view text) {
  const std::string t = TrimSpaces(text);
  size_t i = !t.empty() && t[0] == '-' ? 1 : 0;
  if (i == t.size() || t.size() > 12) return std::nullopt;
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
    v = v * 10 + (t[i] - '0');
  }
  return t[0] == '-' ? -v : v;
}

// Collects the problems of one folder's files.
class Report {
 public:
  explicit Report(std::vector<FolderProblem>& problems) : problems_(problems) {}

  void Add(const std::string& path, int line, std::string what, bool disagreement = false, bool warning = false) {
    problems_.push_back({path, line, std::move(what), disagreement, warning});
  }

  // Reads a whole file (from source when that is another path: a staged
  // file of a save set); false (with the problem noted under path) when it
  // cannot be read.
  bool Read(const std::string& path, std::string& contents, size_t limit, const std::string& source = {}) {
    const FileStatus s = Files().ReadFile(source.empty() ? path : source, contents, limit);
    if (s.ok()) return true;
    Add(path, 0, s.fault == FileFault::NotFound ? "file not found" : "cannot be read: " + s.description);
    return false;
  }

  // Notes a reader's problem; true when there was none.
  bool Parsed(const std::string& path, const FileProblem& p) {
    if (p.ok()) return true;
    Add(path, p.line, WhatOf(p));
    return false;
  }

  // Lines after the last one the file's counts call for.
  void NoMoreLinesThan(const std::string& path, std::string_view contents, size_t wanted, const std::string& because) {
    const size_t have = SplitLines(contents).size();
    if (have > wanted)
      Add(path, static_cast<int>(wanted) + 1,
          std::to_string(have - wanted) + (have - wanted == 1 ? " line" : " lines") + " more than " + because +
              " calls for (" + std::to_string(wanted) + ")",
          true);
  }

  // Timetable values that name no location: the first one of each row.
  void ValuesNameLocations(const std::string& path, const TimeTableData& t, int locationCount) {
    for (int u = 0; u < kSlots; ++u) {
      bool found = false;
      for (int d = 0; d < kDays && !found; ++d)
        for (int h = kAM; h <= kPM && !found; ++h)
          if (t[u][d][h] > locationCount) {
            Add(path, u + 1,
                "row " + std::to_string(u) + ", day " + std::to_string(d) + " " + HalfName(h) + ": location " +
                    std::to_string(t[u][d][h]) + " is not one of the " + std::to_string(locationCount) + " locations",
                true);
            found = true;
          }
    }
  }

 private:
  std::vector<FolderProblem>& problems_;
};

std::string CopyPath(const std::string& folder, DataFile file, const std::string& stamp) {
  return folder + DataFileStem(file) + stamp + ".Bak";
}

// Entries of Office.Dat that name no user or location any more: read past.
void OfficeNamesKnown(Report& report, const std::string& path, const Office& m) {
  const std::vector<std::string> keys = PersonKeysOf(m);
  const int locations = std::clamp<int>(m.LocationCount, 0, kMaxIndex);
  for (const PlaceSetting& p : m.Calendar.places) {
    bool known = false;
    for (int k = 1; k <= locations; ++k) known = known || m.Locations[static_cast<size_t>(k)] == p.location;
    if (!known) report.Add(path, 0, "the place " + Quoted(Cp1252Printable(p.location)) + " is no location", true, true);
  }
  for (const Team& t : m.Calendar.teams)
    for (const std::string& key : t.members)
      if (std::find(keys.begin() + 1, keys.end(), key) == keys.end())
        report.Add(path, 0,
                   "the team " + Quoted(Cp1252Printable(t.name)) + " names " + Quoted(Cp1252Printable(key)) +
                       ", who is no user",
                   true, true);
}

// A count or date line of a copy, written as the copy writes numbers.
void CopyNumberLine(Report& report, const std::string& path, std::string_view contents, const char* what) {
  const std::vector<std::string_view> lines = SplitLines(contents);
  if (!lines.empty() && !CopyNumber(lines[0]))
    report.Add(path, 1, std::string(what) + " " + Quoted(lines[0]) + " is not a whole number");
}

// Every line of the timetable copy: 2000 values in plain digits, each
// followed by a tab, and nothing after them.
void CopyRowsWhole(Report& report, const std::string& path, std::string_view contents) {
  const std::vector<std::string_view> lines = SplitLines(contents);
  for (size_t u = 0; u < lines.size() && u < kSlots; ++u) {
    const std::string_view line = lines[u];
    int values = 0;
    size_t at = 0;
    std::optional<std::string> bad;
    while (at < line.size()) {
      size_t tab = line.find('\t', at);
      const bool ended = tab != std::string_view::npos;
      if (!ended) tab = line.size();
      const std::string_view field = line.substr(at, tab - at);
      if (!bad && values < 2 * kDays &&
          (field.empty() || field.size() > 2 || field.find_first_not_of("0123456789") != std::string_view::npos))
        bad = "day " + std::to_string(values / 2) + " " + HalfName(values % 2) + ": " + Quoted(field) +
              " is not a location number";
      if (!ended && !bad) bad = "the last value is not followed by a tab";
      ++values;
      at = tab + 1;
    }
    const int lineNo = static_cast<int>(u) + 1;
    if (values != 2 * kDays)
      report.Add(path, lineNo, std::to_string(values) + " values, not " + std::to_string(2 * kDays));
    else if (bad)
      report.Add(path, lineNo, *bad);
  }
}

}  // namespace

std::string DescribeProblem(const FolderProblem& p) { return p.path + ":" + std::to_string(p.line) + ": " + p.what; }

namespace {

std::vector<FolderProblem> ReadDataFolderOnce(const Folder& folder, Office& m, const SetSources& set) {
  auto source = [&set](DataFile f) -> const std::string& { return set.PathOf(f); };
  std::vector<FolderProblem> problems;
  Report report(problems);
  std::string contents;

  // Pass before Users: the user file has no count of its own.
  const std::string pass = folder.Path(DataFile::Pass);
  bool userCountKnown = false;
  if (report.Read(pass, contents, MaxDataFileBytes(DataFile::Pass), source(DataFile::Pass))) {
    const FileProblem p = ParseDataFile(DataFile::Pass, contents, m);
    userCountKnown = p.ok() || p.line > 1;
    if (report.Parsed(pass, p))
      report.NoMoreLinesThan(pass, contents, static_cast<size_t>(m.UserCount) + 2,
                             "the user count " + std::to_string(m.UserCount));
  }
  const std::string users = folder.Path(DataFile::Users);
  if (report.Read(users, contents, MaxDataFileBytes(DataFile::Users), source(DataFile::Users)) && userCountKnown &&
      report.Parsed(users, ParseDataFile(DataFile::Users, contents, m)))
    report.NoMoreLinesThan(users, contents, static_cast<size_t>(m.UserCount),
                           "the user count " + std::to_string(m.UserCount) + " of Pass.Dat");

  const std::string timetable = folder.Path(DataFile::TimeTable);
  bool timetableRead = false;
  if (report.Read(timetable, contents, MaxDataFileBytes(DataFile::TimeTable), source(DataFile::TimeTable)) &&
      report.Parsed(timetable, ParseDataFile(DataFile::TimeTable, contents, m))) {
    timetableRead = true;
    report.NoMoreLinesThan(timetable, contents, kSlots, "one line per user row");
  }

  const std::string start = folder.Path(DataFile::Start);
  if (report.Read(start, contents, MaxDataFileBytes(DataFile::Start), source(DataFile::Start)) &&
      report.Parsed(start, ParseDataFile(DataFile::Start, contents, m)))
    report.NoMoreLinesThan(start, contents, 1, "the start date");

  const std::string where = folder.Path(DataFile::Where);
  if (report.Read(where, contents, MaxDataFileBytes(DataFile::Where), source(DataFile::Where)) &&
      report.Parsed(where, ParseDataFile(DataFile::Where, contents, m))) {
    report.NoMoreLinesThan(where, contents, static_cast<size_t>(m.LocationCount) + 1,
                           "the location count " + std::to_string(m.LocationCount));
    if (timetableRead) report.ValuesNameLocations(timetable, m.TimeTable, m.LocationCount);
  }
  // Office.Dat: missing means nothing set.
  m.Calendar = OfficeCalendar();
  const std::string office = OfficePath(folder);
  if (FileIdentity(set.officePath) != "-" && report.Read(office, contents, MaxOfficeFileBytes(), set.officePath) &&
      report.Parsed(office, ParseOfficeFile(contents, m.Calendar))) {
    if (userCountKnown) OfficeNamesKnown(report, office, m);
  }
  return problems;
}

}  // namespace

std::vector<FolderProblem> ReadDataFolder(const Folder& folder, Office& m) {
  // The set as a save commits it; read again while a desk is saving.
  const auto start = std::make_unique<Office>(m);
  std::vector<FolderProblem> problems;
  NoteVerdict note;
  const bool steady = ReadSteadySet(folder.path(), [&](const SetSources& set) {
    m = *start;
    problems = ReadDataFolderOnce(folder, m, set);
    note = set.note;
  });
  if (!steady) problems.push_back({folder.path(), 0, "the data files kept changing while they were read"});
  // A note that stands for nothing does not change what is read, but it is
  // there to be dealt with: the data files were read as they are.
  const std::string notePath = folder.Path(kSaveSetNoteName);
  if (note.state == NoteState::NotANote)
    problems.push_back({notePath, 0,
                        note.why + "; saves of all five files fail until the next desk to take the lock moves it "
                                   "aside",
                        true});
  else if (note.state == NoteState::Dropped)
    problems.push_back(
        {notePath, 0, "a save cut short that will be dropped (" + note.why + "); the data files were read as they are",
         true, true});
  return problems;
}

bool IsFileStamp(std::string_view s) {
  constexpr std::string_view kForm = "00-00-0000 00-00-00";  // dd-mm-yyyy hh-nn-ss
  if (s.size() != kForm.size()) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (kForm[i] == '0' ? (s[i] < '0' || s[i] > '9') : s[i] != kForm[i]) return false;
  auto num = [&](size_t at, size_t len) {
    int v = 0;
    for (size_t i = at; i < at + len; ++i) v = v * 10 + (s[i] - '0');
    return v;
  };
  const int day = num(0, 2), month = num(3, 2), year = num(6, 4);
  return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month) && num(11, 2) <= 23 &&
         num(14, 2) <= 59 && num(17, 2) <= 59;
}

std::string OfficeCopyPath(const std::string& folder, const std::string& stamp) {
  return folder + "Office" + stamp + ".Bak";
}

std::vector<std::string> RecoveryCopyPaths(const std::string& folder, const std::string& stamp) {
  std::vector<std::string> paths;
  for (DataFile file : kRecoveryOrder) paths.push_back(CopyPath(folder, file, stamp));
  return paths;
}

std::vector<FolderProblem> ReadRecoveryCopies(const std::string& folder, const std::string& stamp, Office& m) {
  std::vector<FolderProblem> problems;
  Report report(problems);
  std::string contents;
  // The reader fills in order; the Users copy takes its count from the Pass
  // copy, which comes first. A copy counts as sound when it added no problem.
  bool userCountKnown = false, timetableSound = false, locationsSound = false;
  for (DataFile file : kRecoveryOrder) {
    const std::string path = CopyPath(folder, file, stamp);
    const size_t problemsBefore = problems.size();
    if (!report.Read(path, contents, MaxRecoveryCopyBytes(file))) continue;
    if (file == DataFile::Users && !userCountKnown) continue;
    const FileProblem p = ParseRecoveryCopy(file, contents, m);
    const bool countRead = p.ok() || p.line != 1;
    switch (file) {
      case DataFile::Pass:
        if (countRead) CopyNumberLine(report, path, contents, "the user count");
        userCountKnown = countRead && problems.size() == problemsBefore;
        if (report.Parsed(path, p))
          report.NoMoreLinesThan(path, contents, static_cast<size_t>(m.UserCount) + 2,
                                 "the user count " + std::to_string(m.UserCount));
        break;
      case DataFile::Start:
        if (countRead) CopyNumberLine(report, path, contents, "the start date");
        if (report.Parsed(path, p)) report.NoMoreLinesThan(path, contents, 1, "the start date");
        break;
      case DataFile::TimeTable:
        if (report.Parsed(path, p)) {
          report.NoMoreLinesThan(path, contents, kSlots, "one line per user row");
          CopyRowsWhole(report, path, contents);
        }
        timetableSound = problems.size() == problemsBefore;
        break;
      case DataFile::Users:
        if (report.Parsed(path, p))
          report.NoMoreLinesThan(path, contents, static_cast<size_t>(m.UserCount),
                                 "the user count " + std::to_string(m.UserCount) + " of the Pass copy");
        break;
      case DataFile::Where:
        if (countRead) CopyNumberLine(report, path, contents, "the location count");
        if (report.Parsed(path, p))
          report.NoMoreLinesThan(path, contents, static_cast<size_t>(m.LocationCount) + 1,
                                 "the location count " + std::to_string(m.LocationCount));
        locationsSound = problems.size() == problemsBefore;
        break;
    }
  }
  if (timetableSound && locationsSound)
    report.ValuesNameLocations(CopyPath(folder, DataFile::TimeTable, stamp), m.TimeTable, m.LocationCount);
  // The office's copy is there only when something was set.
  m.Calendar = OfficeCalendar();
  const std::string office = OfficeCopyPath(folder, stamp);
  if (FileIdentity(office) != "-" && report.Read(office, contents, MaxOfficeFileBytes()))
    report.Parsed(office, ParseOfficeCopy(contents, m.Calendar));
  return problems;
}

}  // namespace tavrin
