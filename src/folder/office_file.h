// Office.Dat: the office's own calendar (model/office_calendar.h) as a data
// file, its plain-text copy for dump and restore, and its load and save in
// the program. Written with the record lines of the other data files and put
// in place the same way.
#pragma once

#include <string>
#include <string_view>

#include "format/file_contents.h"
#include "model/office.h"
#include "model/office_calendar.h"
#include "model/session.h"

namespace tavrin {

class Folder;

inline constexpr const char* kOfficeFileName = "Office.Dat";
// The longest file that can be sound: every entry at its longest (names and
// keys of up to 32767 characters are possible for users and locations).
size_t MaxOfficeFileBytes();

// ---- the file -------------------------------------------------------------------
// Office.Dat holds record lines like Where.Dat ("57|<packed letters>|<check>|",
// CR LF), one entry per line; each value is fields separated by a tab:
//   "Office 1"                                  the first line
//   "Closed" TAB yyyy-mm-dd TAB name
//   "Place" TAB location TAB office|elsewhere|away TAB desks
//   "Team" TAB name
//   "Member" TAB team TAB person key            (after its "Team" line)
//   "End" TAB number of lines before it         the last line
// A line of a word not listed is passed over (a later version's entry).

// Reads the file into `into` (cleared first); a problem names its line.
FileProblem ParseOfficeFile(std::string_view contents, OfficeCalendar& into);
// The file's contents, each line under a fresh random key.
std::string ComposeOfficeFile(const OfficeCalendar& c);

// The dump and restore form: the same values as plain lines (CR LF).
std::string ComposeOfficeCopy(const OfficeCalendar& c);
FileProblem ParseOfficeCopy(std::string_view contents, OfficeCalendar& into);

// "yyyy-mm-dd", and back (nullopt for anything else, or a year outside
// 1900..9999).
std::string IsoDate(int64_t date);
std::optional<int64_t> ParseIsoDate(std::string_view text);

// ---- in the program -----------------------------------------------------------

// Office.Dat of `folder`.
std::string OfficePath(const Folder& folder);

// Whether the office's calendar differs from what the session last found in
// (or wrote to) Office.Dat.
bool OfficeCalendarChanged(const Office& office, const Session& session);
// After a save put Office.Dat in place.
void RememberOfficeCalendar(Session& session, const OfficeCalendar& saved);
// Makes the next save of the whole set write Office.Dat whatever it holds
// (a restore, which did not load it).
void ForgetOfficeCalendarOnDisk(Session& session);

}  // namespace tavrin
