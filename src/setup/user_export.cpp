/*
 * Builds a user's timetable export and the path it is written to. The path is the data folder's
 * path, then the user's name converted from Cp1252 to UTF-8 and made safe, then ".Prn". The text
 * is tab-separated with "\r\n" line ends: one line per working day counted from startDate.
 */
#include "setup/user_export.h"

#include "base/calendar.h"
#include "base/text.h"
#include "format/safe_file_name.h"
#include "platform/file_system.h"
#include "platform/settings.h"

namespace tavrin {

std::string UserExportPath(const Folder& folder, const std::string& userName) {
  return folder.path() + SafeFileName(Cp1252ToUtf8(userName)) + ".Prn";
}

std::string BuildUserExport(const std::string& userName, const TimeTableRow& row,
                            const std::array<std::string, kSlots>& locations, int32_t startDate) {
  std::string out;
  out.reserve(40 * kDays);
  out += userName;
  out += "\r\nDate\tAM:\tPM\r\n";
  WorkingDayWalk walk(startDate);
  for (int d = 0; d < kDays; ++d) {
    out += ShortDate(walk.Next());
    out += '\t';
    const int am = row[d][kAM];
    const int pm = row[d][kPM];
    if (am != 0) {
      out += LocationName(locations, am);
      out += '\t';
    }
    if (pm != 0) {
      // With no AM location, an extra tab keeps the PM location in the third field: am 0, pm 3
      // gives date, tab, tab, location 3, tab.
      if (am == 0) out += '\t';
      out += LocationName(locations, pm);
      out += '\t';
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace tavrin
