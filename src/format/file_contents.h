// The five data files as text, without prompts, windows or file access:
// reading a file's contents into an office, and making the contents of a file
// from an office. The same for the plain-text recovery copies (".Bak") that a
// fatal file error offers to write.
//
// The load and save routines (filework/list_storage.h, folder/timetable_file.h,
// folder/save_all.h) are
// these plus the failure policy of filework/file_load.h (retry prompts,
// creating a new file, FatalFileError). Whatever must look at a data folder
// without asking the user anything uses these directly:
//
//   check    folder/folder_check.h: ReadFile each file and ParseDataFile into
//            a scratch Office (on the heap: it is large). Pass is parsed
//            before Users: the user file has no count of its own and reads
//            the office's UserCount. Every damage comes back as a FileProblem
//            with its line number; nothing ends the program.
//   dump     ComposeRecoveryCopy(file, office): the same plain text that the
//            recovery copies hold (counts, names, timetable values; password
//            lines stay encoded).
//   restore  folder/restore.h: ParseRecoveryCopy reads such copies back (Pass
//            before Users again), and the office is saved as one set.
//            Passwords are stored as hashes: SealPasswordsNow(office) runs
//            before Pass.Dat is composed from values that may be in the clear.
//
// Parsers fill the office as they read, line by line, so that on a problem
// the values read before it stay stored (the load routines rely on this) and
// nothing out of range is ever stored. Composers draw a fresh record key and
// check for every line from the program's random generator.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "model/data_files.h"
#include "model/office.h"

namespace tavrin {

enum class FileProblemKind {
  None,
  PrematureEnd,     // a line was to be read after the last line (also: an empty file)
  NoBar,            // a line without "|"
  KeyOutOfRange,    // the record key before the first "|" is not 0..254
  DamagedRecord,    // a record body the codec cannot read, or a run that does not expand
  DamagedCheck,     // the record check does not match (the load routines show "CRC wrong!" and end)
  CountOutOfRange,  // a count below 0 or above 99
  NumberTooLarge,   // a number that does not fit its variable
  ValueOutOfRange,  // a timetable value outside 0..99
  ShortRow,         // a timetable row shorter than its 2000 values
};

struct FileProblem {
  FileProblemKind kind = FileProblemKind::None;
  int line = 0;             // 1-based line of the file; for PrematureEnd the line that is missing
  std::string description;  // one line of English, naming the line

  bool ok() const { return kind == FileProblemKind::None; }
};

// "<file name>:<line>: <what>", the problem's description without its own
// "Line N: " opening: how a reading of the whole set names a damaged file.
std::string ProblemInFile(std::string_view fileName, const FileProblem& p);

// Called after each day of each timetable row, with the row (0..99) and the
// day (0..999), so that long work can show progress and let events run.
using RowDayHook = std::function<void(int row, int day)>;

// ---- reading data files ---------------------------------------------------------
// Lines end in CR LF (a lone LF is taken as a line end too); lines after the
// last one needed are never looked at.

// Pass.Dat: the count, then passwords 0..count (surrounding spaces removed).
FileProblem ParsePasswords(std::string_view contents, int16_t& userCount, std::array<std::string, kSlots>& passwords);
// Users.Dat: names 1..userCount, unchanged; names[0] becomes "!Admin" first.
FileProblem ParseUsers(std::string_view contents, int userCount, std::array<std::string, kSlots>& names);
// Where.Dat: the count, then locations 1..count (surrounding spaces removed).
FileProblem ParseLocations(std::string_view contents, int16_t& locationCount,
                           std::array<std::string, kSlots>& locations);
// Start.Dat: the start date.
FileProblem ParseStartDate(std::string_view contents, int32_t& startDate);
// TimeTable.Dat: 100 rows of 2000 values 0..99; characters after the 4000th
// of an expanded row are ignored. A shorter row still gives the value where
// it runs out the one character left (none reads as 0), then ShortRow.
FileProblem ParseTimeTable(std::string_view contents, TimeTableData& timeTable, const RowDayHook& hook = {});

// The same, its rows decoded by a few threads at once, for a timetable read
// while a save holds the lock. A file with any problem is read again by
// ParseTimeTable, whose problem (and line) it answers.
FileProblem ParseTimeTableInParallel(std::string_view contents, TimeTableData& timeTable);

// Any of the five into an office (Users reads into.UserCount).
FileProblem ParseDataFile(DataFile file, std::string_view contents, Office& into, const RowDayHook& hook = {});

// ---- writing data files ---------------------------------------------------------
// Counts are taken as they are; callers keep them 0..99. A timetable value
// outside 0..99 is written as 0 (the file has room for two digits only).

std::string ComposePasswords(int userCount, const std::array<std::string, kSlots>& passwords);
std::string ComposeUsers(int userCount, const std::array<std::string, kSlots>& names);
std::string ComposeLocations(int locationCount, const std::array<std::string, kSlots>& locations);
std::string ComposeStartDate(int32_t startDate);
std::string ComposeTimeTable(const TimeTableData& timeTable, const RowDayHook& hook = {});
// The 4000-character plain text of one row: two digits per value, AM then PM.
std::string TimeTableRowText(const TimeTableRow& row);

std::string ComposeDataFile(DataFile file, const Office& from, const RowDayHook& hook = {});

// ---- recovery copies --------------------------------------------------------------
// Pass: " <count> " then the password lines as in Pass.Dat (still encoded);
// Start: " <date> " ("-<n> " when negative); TimeTable: 100 lines of 2000
// values, each followed by a tab; Users: the names 1..UserCount as plain
// lines; Where: " <count> " then the names. Lines end in CR LF.

std::string ComposeRecoveryCopy(DataFile file, const Office& from, const RowDayHook& hook = {});
// Reads a copy back into the office's variables of that file (Users reads
// into.UserCount, so read the Pass copy first).
FileProblem ParseRecoveryCopy(DataFile file, std::string_view contents, Office& into);

}  // namespace tavrin
