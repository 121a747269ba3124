/*
 * Reads and writes the office's data files. Each parser walks lines with a LineReader, decodes
 * every record line through SplitRecordLine and DecodeRecord in ReadRecord, and turns the values
 * into counts, dates, names, passwords or timetable values. Each composer does the reverse with
 * MakeRecordLine under fresh random keys. A failure comes back as a FileProblem holding a kind,
 * the line number and a description opening with "Line N", which ProblemInFile reshapes. Timetable
 * rows are run-compressed before encoding and expanded after decoding. Recovery copies are a
 * plainer form: numbers as text, tab-separated timetable values, unencoded names, with only the
 * passwords kept as record lines.
 */
#include "format/file_contents.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "base/text.h"
#include "format/codec.h"
#include "format/line_reader.h"

namespace tavrin {
namespace {

// Each day holds an AM and a PM value of two characters each, so a row takes four characters per
// day; the "4000 needed" in ShortRow's message rests on this length.
constexpr int kRowChars = kDays * 4;  // 2000 values of two digits

FileProblem Problem(FileProblemKind kind, int line, std::string description) {
  FileProblem p;
  p.kind = kind;
  p.line = line;
  p.description = std::move(description);
  return p;
}

std::string LineNo(int line) { return "Line " + std::to_string(line); }

FileProblem Missing(const LineReader& r) {
  const int line = r.number() + 1;
  return Problem(FileProblemKind::PrematureEnd, line,
                 "Premature end of file: line " + std::to_string(line) + " is missing");
}

// Reads the next record line and decodes its value.
FileProblem ReadRecord(LineReader& r, std::string& value) {
  std::string_view line;
  if (!r.Next(line)) return Missing(r);
  const int n = r.number();
  // Tested before SplitRecordLine, which returns nullopt both for a missing bar and for a bad key,
  // so that the two are reported as different kinds.
  if (line.find('|') == std::string_view::npos) return Problem(FileProblemKind::NoBar, n, LineNo(n) + " has no \"|\"");
  const auto record = SplitRecordLine(line);
  if (!record) return Problem(FileProblemKind::KeyOutOfRange, n, LineNo(n) + ": the record key is not 0 to 254");
  RecordError error;
  auto decoded = DecodeRecord(record->body, record->key, &error);
  // badCheck is tested first because DecodeRecord sets it for any mismatched check, whatever else
  // is wrong; every other failure is a damaged record with DecodeRecord's reason.
  if (!decoded && error.badCheck)
    return Problem(FileProblemKind::DamagedCheck, n, LineNo(n) + ": the record check does not match");
  if (!decoded)
    return Problem(FileProblemKind::DamagedRecord, n, LineNo(n) + ": damaged record (" + error.description + ")");
  value = std::move(*decoded);
  return {};
}

// A count 0..99 from a value text.
FileProblem CountOf(std::string_view text, int line, int16_t& count) {
  // Asking WholeNumber for the whole int16_t range separates two cases: text beyond it is
  // NumberTooLarge, while a number that fits but lies outside 0..kMaxIndex is CountOutOfRange and
  // names its value.
  const auto n = WholeNumber(text, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
  if (!n) return Problem(FileProblemKind::NumberTooLarge, line, LineNo(line) + ": the count is too large");
  if (*n < 0 || *n > kMaxIndex)
    return Problem(FileProblemKind::CountOutOfRange, line,
                   LineNo(line) + ": the count " + std::to_string(*n) + " is not 0 to 99");
  count = static_cast<int16_t>(*n);
  return {};
}

FileProblem DateOf(std::string_view text, int line, int32_t& date) {
  const auto n = WholeNumber(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  if (!n) return Problem(FileProblemKind::NumberTooLarge, line, LineNo(line) + ": the start date is too large");
  date = static_cast<int32_t>(*n);
  return {};
}

FileProblem ReadCount(LineReader& r, int16_t& count) {
  std::string value;
  FileProblem p = ReadRecord(r, value);
  if (!p.ok()) return p;
  // After ReadRecord, number() is the line just read, so a bad count names that line.
  return CountOf(value, r.number(), count);
}

// A timetable value from its two characters (or, in a recovery copy, its
// decimal text): 0..99; text that is not a number reads as 0.
bool ValueOf(std::string_view text, int16_t& value) {
  // The two-digit form written by the composers is read directly, "07" giving 7; other text, such
  // as a recovery copy's "7", goes to WholeNumber limited to 0..kMaxIndex.
  if (text.size() == 2 && text[0] >= '0' && text[0] <= '9' && text[1] >= '0' && text[1] <= '9') {
    value = static_cast<int16_t>((text[0] - '0') * 10 + (text[1] - '0'));
    return true;
  }
  const auto n = WholeNumber(text, 0, kMaxIndex);
  if (!n) return false;
  value = static_cast<int16_t>(*n);
  return true;
}

const char* HalfName(int h) { return h == kAM ? "AM" : "PM"; }

FileProblem BadValue(int line, int day, int half, std::string_view text) {
  return Problem(FileProblemKind::ValueOutOfRange, line,
                 LineNo(line) + ": the value \"" + std::string(text) + "\" of day " + std::to_string(day) + " " +
                     HalfName(half) + " is not 0 to 99");
}

FileProblem ShortRow(int line, int day, int half, size_t length) {
  return Problem(FileProblemKind::ShortRow, line,
                 LineNo(line) + ": the row ends before day " + std::to_string(day) + " " + HalfName(half) + " (" +
                     std::to_string(length) + " characters, 4000 needed)");
}

// Two digits per value, "00" to "99".
const char* TwoDigits(int v) {
  // Built once, on the first call, as a function-local static.
  static const auto table = [] {
    std::array<char, 200> t{};
    for (int i = 0; i < 100; ++i) {
      t[2 * i] = static_cast<char>('0' + i / 10);
      t[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return t;
  }();
  // An out-of-range value is written as "00", so 150 or -1 is stored as 0.
  if (v < 0 || v > kMaxIndex) v = 0;
  return &table[2 * v];
}

// " 3 " / "-3 ": a number in a recovery copy.
std::string CopyNumberLine(int64_t n) {
  // The sign or a space, the magnitude, then a space: -3 gives "-3 \r\n" and 3 gives " 3 \r\n".
  std::string s(1, n < 0 ? '-' : ' ');
  s += std::to_string(n < 0 ? -n : n);
  s += " \r\n";
  return s;
}

// Keeps loop bounds within 0..kMaxIndex whatever count an Office holds.
int Clamp(int n) { return n < 0 ? 0 : n > kMaxIndex ? kMaxIndex : n; }

}  // namespace

std::string ProblemInFile(std::string_view fileName, const FileProblem& p) {
  const std::string opening = "Line " + std::to_string(p.line) + ": ";
  const std::string what =
      p.description.compare(0, opening.size(), opening) == 0 ? p.description.substr(opening.size()) : p.description;
  return std::string(fileName) + ":" + std::to_string(p.line) + ": " + what;
}

// ---- reading ----------------------------------------------------------------------

FileProblem ParsePasswords(std::string_view contents, int16_t& userCount, std::array<std::string, kSlots>& passwords) {
  LineReader r(contents);
  FileProblem p = ReadCount(r, userCount);
  if (!p.ok()) return p;
  std::string value;
  // Slot 0 is read as well, so the file holds the count line plus userCount + 1 passwords; CountOf
  // has already limited userCount to 0..kMaxIndex.
  for (int i = 0; i <= userCount; ++i) {
    p = ReadRecord(r, value);
    if (!p.ok()) return p;
    passwords[i] = TrimSpaces(value);
  }
  return {};
}

FileProblem ParseUsers(std::string_view contents, int userCount, std::array<std::string, kSlots>& names) {
  // Slot 0 is the admin name and is not stored. The loop takes its bound from userCount, so
  // through ParseDataFile the passwords file, which sets UserCount, must be read before this one.
  names[0] = kAdminName;
  LineReader r(contents);
  for (int i = 1; i <= Clamp(userCount); ++i) {
    FileProblem p = ReadRecord(r, names[i]);
    if (!p.ok()) return p;
  }
  return {};
}

FileProblem ParseLocations(std::string_view contents, int16_t& locationCount,
                           std::array<std::string, kSlots>& locations) {
  LineReader r(contents);
  FileProblem p = ReadCount(r, locationCount);
  if (!p.ok()) return p;
  std::string value;
  // Locations start at slot 1; slot 0 is left as it was.
  for (int i = 1; i <= locationCount; ++i) {
    p = ReadRecord(r, value);
    if (!p.ok()) return p;
    locations[i] = TrimSpaces(value);
  }
  return {};
}

FileProblem ParseStartDate(std::string_view contents, int32_t& startDate) {
  LineReader r(contents);
  std::string value;
  FileProblem p = ReadRecord(r, value);
  if (!p.ok()) return p;
  return DateOf(value, r.number(), startDate);
}

namespace {
// Rows first .. first + count - 1 from contents that begins with row `first`.
FileProblem ParseTimeTableRows(std::string_view contents, TimeTableData& timeTable, int first, int count,
                               const RowDayHook& hook) {
  LineReader r(contents);
  std::string stored;
  // u indexes timeTable itself, while contents already begins at row first, so a part's rows land
  // in their own place.
  for (int u = first; u < first + count; ++u) {
    FileProblem p = ReadRecord(r, stored);
    if (!p.ok()) return p;
    const int line = r.number();
    RecordError error;
    // ExpandRuns refuses a row that would expand past its default limit, reporting it here as a
    // damaged row.
    const auto plain = ExpandRuns(stored, &error);
    if (!plain)
      return Problem(FileProblemKind::DamagedRecord, line, LineNo(line) + ": damaged row (" + error.description + ")");
    const std::string_view text = *plain;
    TimeTableRow& row = timeTable[u];
    size_t at = 0;
    for (int d = 0; d < kDays; ++d) {
      for (int h = kAM; h <= kPM; ++h) {
        // at advances only when two characters remain, so it never passes text.size() and the
        // subtraction cannot wrap.
        if (text.size() - at < 2) {
          // The value is taken from what is left (one character or none,
          // which reads as 0) before the row is found too short.
          ValueOf(text.substr(at), row[d][h]);
          return ShortRow(line, d, h, text.size());
        }
        const std::string_view two = text.substr(at, 2);
        if (!ValueOf(two, row[d][h])) return BadValue(line, d, h, two);
        at += 2;
      }
      // The hook runs once per day, after both of its values are stored.
      if (hook) hook(u, d);
    }
  }
  return {};
}
}  // namespace

FileProblem ParseTimeTable(std::string_view contents, TimeTableData& timeTable, const RowDayHook& hook) {
  return ParseTimeTableRows(contents, timeTable, 0, kSlots, hook);
}

FileProblem ParseTimeTableInParallel(std::string_view contents, TimeTableData& timeTable) {
  constexpr int kParts = 4;
  // Rounded up, so the last part may be shorter; count below takes the rows actually left.
  constexpr int kRowsPerPart = (kSlots + kParts - 1) / kParts;
  // Where each part's first row begins; a file too short for that is read
  // plainly, which names the problem.
  std::array<size_t, kParts> starts{};
  LineReader lines(contents);
  std::string_view skipped;
  for (int part = 0; part < kParts; ++part) {
    // Skips lines until part * kRowsPerPart have been read, so offset() is where that part's first
    // row begins; a file ending early is parsed plainly instead.
    while (lines.number() < part * kRowsPerPart)
      if (!lines.Next(skipped)) return ParseTimeTable(contents, timeTable);
    starts[static_cast<size_t>(part)] = lines.offset();
  }
  std::array<bool, kParts> ok{};
  // Each part writes only its own rows of timeTable and its own ok slot.
  auto parse = [&](int part) {
    const int first = part * kRowsPerPart;
    const int count = std::min(kRowsPerPart, kSlots - first);
    ok[static_cast<size_t>(part)] =
        ParseTimeTableRows(contents.substr(starts[static_cast<size_t>(part)]), timeTable, first, count, {}).ok();
  };
  std::vector<std::thread> helpers;
  // Three helper threads take parts 1 to 3 while the calling thread parses part 0; all are joined
  // before ok is read.
  for (int part = 1; part < kParts; ++part) helpers.emplace_back(parse, part);
  parse(0);
  for (std::thread& t : helpers) t.join();
  for (bool good : ok)
    if (!good) return ParseTimeTable(contents, timeTable);  // the plain reading names the problem and its line
  return {};
}

FileProblem ParseDataFile(DataFile file, std::string_view contents, Office& into, const RowDayHook& hook) {
  switch (file) {
    case DataFile::TimeTable: return ParseTimeTable(contents, into.TimeTable, hook);
    // Uses into.UserCount as it stands, so the Pass file must be parsed first.
    case DataFile::Users: return ParseUsers(contents, into.UserCount, into.UserNames);
    case DataFile::Where: return ParseLocations(contents, into.LocationCount, into.Locations);
    case DataFile::Pass: return ParsePasswords(contents, into.UserCount, into.Passwords);
    case DataFile::Start: return ParseStartDate(contents, into.StartDate);
  }
  return {};
}

// ---- writing ----------------------------------------------------------------------

std::string ComposePasswords(int userCount, const std::array<std::string, kSlots>& passwords) {
  // The count line comes first, then passwords 0..userCount, matching the order ParsePasswords
  // reads.
  std::string out = MakeRecordLine(std::to_string(userCount), true);
  for (int i = 0; i <= Clamp(userCount); ++i) out += MakeRecordLine(passwords[i], true);
  return out;
}

std::string ComposeUsers(int userCount, const std::array<std::string, kSlots>& names) {
  std::string out;
  for (int i = 1; i <= Clamp(userCount); ++i) out += MakeRecordLine(names[i], true);
  return out;
}

std::string ComposeLocations(int locationCount, const std::array<std::string, kSlots>& locations) {
  // Location and start-date lines have no space before the key.
  std::string out = MakeRecordLine(std::to_string(locationCount), false);
  for (int i = 1; i <= Clamp(locationCount); ++i) out += MakeRecordLine(locations[i], false);
  return out;
}

std::string ComposeStartDate(int32_t startDate) { return MakeRecordLine(std::to_string(startDate), false); }

std::string TimeTableRowText(const TimeTableRow& row) {
  std::string text(kRowChars, '0');
  char* out = text.data();
  for (int d = 0; d < kDays; ++d) {
    std::memcpy(out, TwoDigits(row[d][kAM]), 2);
    std::memcpy(out + 2, TwoDigits(row[d][kPM]), 2);
    out += 4;
  }
  return text;
}

std::string ComposeTimeTable(const TimeTableData& timeTable, const RowDayHook& hook) {
  std::string out;
  for (int u = 0; u < kSlots; ++u) {
    std::string text;
    if (hook) {
      // Row by row as the values are taken, so that progress is seen.
      text.resize(kRowChars);
      char* at = text.data();
      for (int d = 0; d < kDays; ++d) {
        std::memcpy(at, TwoDigits(timeTable[u][d][kAM]), 2);
        std::memcpy(at + 2, TwoDigits(timeTable[u][d][kPM]), 2);
        at += 4;
        hook(u, d);
      }
    } else {
      text = TimeTableRowText(timeTable[u]);
    }
    out += MakeRecordLine(CompressRuns(text), true);
    // Rows are alike in size more often than not: room for all at once.
    if (u == 0) out.reserve(out.size() * (kSlots + 1));
  }
  return out;
}

std::string ComposeDataFile(DataFile file, const Office& from, const RowDayHook& hook) {
  switch (file) {
    case DataFile::TimeTable: return ComposeTimeTable(from.TimeTable, hook);
    case DataFile::Users: return ComposeUsers(from.UserCount, from.UserNames);
    case DataFile::Where: return ComposeLocations(from.LocationCount, from.Locations);
    case DataFile::Pass: return ComposePasswords(from.UserCount, from.Passwords);
    case DataFile::Start: return ComposeStartDate(from.StartDate);
  }
  return {};
}

// ---- recovery copies ----------------------------------------------------------------

std::string ComposeRecoveryCopy(DataFile file, const Office& from, const RowDayHook& hook) {
  std::string out;
  switch (file) {
    case DataFile::Pass:
      out = CopyNumberLine(from.UserCount);
      for (int i = 0; i <= Clamp(from.UserCount); ++i) out += MakeRecordLine(from.Passwords[i], true);
      break;
    case DataFile::Start: out = CopyNumberLine(from.StartDate); break;
    case DataFile::TimeTable:
      // At most three characters per value ("99" and a tab), two values per day.
      out.reserve(kSlots * kDays * 2 * 3);
      for (int u = 0; u < kSlots; ++u) {
        for (int d = 0; d < kDays; ++d) {
          for (int h = kAM; h <= kPM; ++h) {
            // Values are written as they stand, not limited as TwoDigits limits them; each is
            // followed by a tab, the last one too.
            out += std::to_string(from.TimeTable[u][d][h]);
            out += '\t';
          }
          if (hook) hook(u, d);
        }
        out += "\r\n";
      }
      break;
    case DataFile::Users:
      for (int i = 1; i <= Clamp(from.UserCount); ++i) out += from.UserNames[i] + "\r\n";
      break;
    case DataFile::Where:
      out = CopyNumberLine(from.LocationCount);
      for (int i = 1; i <= Clamp(from.LocationCount); ++i) out += from.Locations[i] + "\r\n";
      break;
  }
  return out;
}

FileProblem ParseRecoveryCopy(DataFile file, std::string_view contents, Office& into) {
  LineReader r(contents);
  std::string_view line;
  switch (file) {
    case DataFile::Pass: {
      if (!r.Next(line)) return Missing(r);
      // The count is plain text in a recovery copy, but the passwords after it are still record
      // lines.
      FileProblem p = CountOf(line, r.number(), into.UserCount);
      if (!p.ok()) return p;
      std::string value;
      for (int i = 0; i <= into.UserCount; ++i) {
        p = ReadRecord(r, value);
        if (!p.ok()) return p;
        into.Passwords[i] = TrimSpaces(value);
      }
      return {};
    }
    case DataFile::Start:
      if (!r.Next(line)) return Missing(r);
      return DateOf(line, r.number(), into.StartDate);
    case DataFile::TimeTable:
      for (int u = 0; u < kSlots; ++u) {
        if (!r.Next(line)) return Missing(r);
        const int n = r.number();
        size_t at = 0;
        for (int d = 0; d < kDays; ++d) {
          for (int h = kAM; h <= kPM; ++h) {
            const size_t tab = line.find('\t', at);
            // Every value must end with a tab, so a line missing its last tab is a short row.
            if (tab == std::string_view::npos) return ShortRow(n, d, h, line.size());
            const std::string_view text = line.substr(at, tab - at);
            if (!ValueOf(text, into.TimeTable[u][d][h])) return BadValue(n, d, h, text);
            at = tab + 1;
          }
        }
      }
      return {};
    case DataFile::Users:
      into.UserNames[0] = kAdminName;
      // Reads as many names as into.UserCount says, so the Pass copy must be parsed first.
      for (int i = 1; i <= Clamp(into.UserCount); ++i) {
        if (!r.Next(line)) return Missing(r);
        // Names are kept exactly as read, unlike locations, which are trimmed.
        into.UserNames[i] = std::string(line);
      }
      return {};
    case DataFile::Where: {
      if (!r.Next(line)) return Missing(r);
      FileProblem p = CountOf(line, r.number(), into.LocationCount);
      if (!p.ok()) return p;
      for (int i = 1; i <= into.LocationCount; ++i) {
        if (!r.Next(line)) return Missing(r);
        into.Locations[i] = TrimSpaces(line);
      }
      return {};
    }
  }
  return {};
}

}  // namespace tavrin
