// The viewer's grid as a spreadsheet file: "Save as CSV…".
#pragma once

#include <string>
#include <string_view>

#include "model/session.h"
#include "publish/view_grid.h"

namespace tavrin {

inline constexpr std::string_view kCsvCaption = "Save as CSV";
inline constexpr std::string_view kCsvFilter = "CSV files (*.csv);;All files (*)";

// The grid as shown, as CSV (RFC 4180: fields quoted where needed, CR LF line
// ends; a field a spreadsheet would take for a formula starts with "'") in
// UTF-8 with a byte-order mark. A header row: "Name", then for every
// day column "dd/mm/yyyy AM" and "dd/mm/yyyy PM"; then one row per user row:
// the name, then for every day the AM and the PM location's plain name. A PM
// left at 0 after a morning is the morning's place; a half with nothing
// recorded, or a day that is no working day, is an empty field; on a day
// the office is closed both fields say "Closed: <name>".
std::string MakeGridCsv(const ViewGrid& grid);

// The folder the save dialog opens in: the user's documents folder when it
// exists, else the home folder (either may be empty when unknown).
std::string DefaultExportFolder(const std::string& documents, const std::string& home);

// The name the save dialog suggests: "Timetable dd-mm-yyyy to dd-mm-yyyy.csv"
// over the dates the grid was filled for (the viewer's From and To), or
// "Timetable.csv" without days.
std::string DefaultCsvName(const ViewGrid& grid);

// Told when, while only looking, the file would go into the data folder.
inline constexpr std::string_view kViewOnlyNoDataFolder =
    "While you are only looking, nothing is written into the data folder.\r\nChoose another folder.";

// The "Save as CSV…" button: asks for a file (any folder; opening in
// DefaultExportFolder), writes the grid aside and renames it into place. A
// cancelled dialog writes nothing; a failure is told to the user and leaves
// no file behind. While only looking, a file in the data folder is refused;
// in every mode, a file Tavrin keeps or anything but a regular file is refused
// (CheckOutputTarget).
// True when a file was written.
bool SaveGridAsCsv(const Session& session, const ViewGrid& grid, const std::string& documents, const std::string& home);

}  // namespace tavrin
