// Reading whole files from a hostile folder: the five data files, their
// recovery copies, the note of a save set, Office.Dat with its copy and the
// office's note of a save set. The first byte of an input picks what it is
// read as (and, for Users, the user count); the rest is the file.
//
// Whatever the input: no crash, no hang, no unbounded allocation; a problem
// names a line within the file; a data file or a note that reads writes back
// to a file that reads to the same values.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "folder/office_file.h"
#include "folder/whole_set.h"
#include "format/file_contents.h"
#include "fuzz_seams.h"

using namespace tavrin;

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

constexpr DataFile kFiles[] = {DataFile::TimeTable, DataFile::Users, DataFile::Where, DataFile::Pass, DataFile::Start};

void RequireSameValues(DataFile file, const Office& a, const Office& b) {
  switch (file) {
    case DataFile::TimeTable: Require(a.TimeTable == b.TimeTable); break;
    case DataFile::Users:
      for (int i = 1; i <= a.UserCount; ++i) Require(a.UserNames[i] == b.UserNames[i]);
      break;
    case DataFile::Where:
      Require(a.LocationCount == b.LocationCount);
      for (int i = 1; i <= a.LocationCount; ++i) Require(a.Locations[i] == b.Locations[i]);
      break;
    case DataFile::Pass:
      Require(a.UserCount == b.UserCount);
      for (int i = 0; i <= a.UserCount; ++i) Require(a.Passwords[i] == b.Passwords[i]);
      break;
    case DataFile::Start: Require(a.StartDate == b.StartDate); break;
  }
}

size_t Lines(std::string_view text) {
  size_t n = 1;
  for (char c : text) n += c == '\n' || c == '\r';
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz::PrepareSeams();
  const uint8_t pick = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  static auto first = std::make_unique<Office>();
  static auto second = std::make_unique<Office>();
  *first = Office();
  *second = Office();
  if (pick >= 240) {
    // Office.Dat and its copy: what reads writes back to the same values, and
    // the office's note, which only a whole note names.
    OfficeCalendar a, b;
    if (pick < 246) {
      if (!ParseOfficeFile(text, a).ok()) return 0;
      Require(ParseOfficeFile(ComposeOfficeFile(a), b).ok() && a == b);
    } else if (pick < 252) {
      if (!ParseOfficeCopy(text, a).ok()) return 0;
      Require(ParseOfficeCopy(ComposeOfficeCopy(a), b).ok() && a == b);
    } else if (const auto note = ParseOfficeSetNote(text)) {
      Require(ComposeOfficeSetNote(*note) == text);
    }
    return 0;
  }
  const int kind = pick % 11;
  if (kind == 10) {
    // The note of a save set: only a whole note names a set, and it is the
    // very text that names that set.
    if (const auto staged = ParseSaveSetNote(text)) Require(ComposeSaveSetNote(*staged) == text);
    return 0;
  }
  const DataFile file = kFiles[kind % 5];
  const bool copy = kind >= 5;
  const int16_t users = static_cast<int16_t>((pick / 11) % 100);
  first->UserCount = users;
  second->UserCount = users;
  const FileProblem p = copy ? ParseRecoveryCopy(file, text, *first) : ParseDataFile(file, text, *first);
  if (!p.ok()) {
    Require(p.line >= 1 && static_cast<size_t>(p.line) <= Lines(text) + 1);
    Require(!p.description.empty());
    return 0;
  }
  if (copy) {
    const std::string again = ComposeRecoveryCopy(file, *first);
    Require(ParseRecoveryCopy(file, again, *second).ok());
  } else {
    const std::string again = ComposeDataFile(file, *first);
    Require(ParseDataFile(file, again, *second).ok());
  }
  RequireSameValues(file, *first, *second);
  return 0;
}
