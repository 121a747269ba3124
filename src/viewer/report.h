// The report of the viewer: the grid on screen written to a tab-delimited
// ".Prn" file in the data folder under a name the user types.
#pragma once

#include <string>
#include <string_view>

#include "model/office.h"
#include "model/session.h"
#include "publish/view_grid.h"

namespace tavrin {

inline constexpr std::string_view kReportPrompt = "Enter filename for report : (Extension will be .Prn)";
inline constexpr std::string_view kReportExtension = ".Prn";

// The report file's contents (Windows-1252, as the grid's texts): every row's
// cells each followed by a tab, then CR LF, and after every row but row 0 one
// more CR LF.
std::string MakeReportContents(const ViewGrid& grid);

// Why a typed report name (UTF-8) cannot be used, or an empty string when it
// can. The report always lands directly in the data folder, so a name may not
// hold a path separator ("/" or "\"), be "." or "..", hold a NUL or any other
// control character, be malformed UTF-8, or make a file name longer than the
// file system allows.
std::string ReportNameProblem(std::string_view typed);

// The "Output Selected Report" button: asks for the name (the present date and
// time as the preset answer), writes the grid to the session's folder + name + ".Prn",
// replacing any file of that name, and says "Done!". An empty answer (cleared
// or cancelled) writes nothing. A name that cannot be used, or a file that
// cannot be written, is told to the user and the program goes on; "Done!" is
// shown in every case.
void OutputSelectedReport(Office& office, const Session& session, const ViewGrid& grid);

}  // namespace tavrin
