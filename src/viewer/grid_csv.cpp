/*
 * Builds CSV text from a ViewGrid and saves it through a file dialog. MakeGridCsv writes a header
 * with two fields per day column, then one record per user row. SaveGridAsCsv builds a suggested
 * path from DefaultExportFolder and DefaultCsvName and asks the user for a path. It checks that
 * path against the session's folder, writes the text with WriteFileAtomic, and reports any failure
 * in a message box.
 */
#include "viewer/grid_csv.h"

#include <algorithm>

#include "base/calendar.h"
#include "base/csv.h"
#include "base/text.h"
#include "folder/output_target.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/file_dialog.h"
#include "platform/file_system.h"
#include "platform/seams.h"
#include "platform/settings.h"

namespace tavrin {
namespace {

// Turns the slashes of ShortDate into dashes so the date can sit in a suggested file name:
// dd/mm/yyyy becomes dd-mm-yyyy.
std::string DashedDate(int64_t date) {
  std::string s = ShortDate(date);
  for (char& ch : s)
    if (ch == '/') ch = '-';
  return s;
}

}  // namespace

std::string MakeGridCsv(const ViewGrid& grid) {
  std::string out(kUtf8Bom);
  std::vector<std::string> fields;
  // The header holds 1 + 2 × (Cols − 1) fields, which is below 2 × Cols.
  fields.reserve(static_cast<size_t>(grid.Cols()) * 2);
  fields.emplace_back("Name");
  // Column 0 holds the names; row 0 of each day column holds its date text.
  for (int c = 1; c < grid.Cols(); ++c) {
    const std::string date = Cp1252ToUtf8(grid.Text(0, c));
    fields.push_back(date + " AM");
    fields.push_back(date + " PM");
  }
  AppendCsvRecord(out, fields);

  // Each location's name as a field, converted and quoted once; slot 0 and
  // the number past the last location are empty fields.
  std::array<std::string, kSlots + 1> field;
  // Appending to an empty string leaves just the escaped field, ready to follow a comma.
  for (int k = 1; k < kSlots; ++k) AppendCsvField(field[static_cast<size_t>(k)], Cp1252ToUtf8(grid.LocationText(k)));
  // The AM and PM fields of a day the office is closed, made once per column.
  std::vector<std::string> closed(static_cast<size_t>(std::max(grid.Cols(), 1)));
  for (int c = 1; c < grid.Cols(); ++c) {
    if (!grid.IsClosedColumn(c)) continue;
    std::string one;
    AppendCsvField(one, Cp1252ToUtf8(grid.ClosedText(c)));
    // Each entry starts with its own comma because the name field always comes before it in the
    // record.
    closed[static_cast<size_t>(c)] = ',' + one + ',' + one;
  }
  // A rough 16 bytes per cell, to avoid repeated growth on large grids.
  out.reserve(out.size() + static_cast<size_t>(grid.Rows()) * static_cast<size_t>(grid.Cols()) * 16);
  // Rows 0 and 1 are headings, so user records start at row 2.
  for (int r = 2; r < grid.Rows(); ++r) {
    AppendCsvField(out, Cp1252ToUtf8(grid.Text(r, 0)));
    for (int c = 1; c < grid.Cols(); ++c) {
      if (const std::string& shut = closed[static_cast<size_t>(c)]; !shut.empty()) {
        out += shut;
        continue;
      }
      const ViewGrid::Halves h = grid.HalvesOf(r, c);
      out += ',';
      // Indexes 0 and kSlots give empty fields, so a half with no location writes nothing between
      // its commas.
      out += field[static_cast<size_t>(h.am)];
      out += ',';
      out += field[static_cast<size_t>(h.PmOrAm())];
    }
    out += "\r\n";
  }
  return out;
}

std::string DefaultExportFolder(const std::string& documents, const std::string& home) {
  if (!documents.empty() && Files().FolderExists(documents)) return documents;
  return home;
}

std::string DefaultCsvName(const ViewGrid& grid) {
  // Fewer than two columns means there is no day column, so there are no dates to name.
  if (grid.Cols() < 2) return "Timetable.csv";
  return "Timetable " + DashedDate(grid.From()) + " to " + DashedDate(grid.To()) + ".csv";
}

bool SaveGridAsCsv(const Session& session, const ViewGrid& grid, const std::string& documents,
                   const std::string& home) {
  std::string suggested = DefaultExportFolder(documents, home);
  // A separator is added only when missing; an empty folder leaves the bare file name.
  if (!suggested.empty() && suggested.back() != '/') suggested += '/';
  suggested += DefaultCsvName(grid);
  const std::string path = TheFileChooser().SaveFileName(kCsvCaption, suggested, kCsvFilter, "csv");
  // An empty path means the dialog was cancelled.
  if (path.empty()) return false;
  if (session.ViewOnly && FolderOf(session).Holds(path)) {
    MsgBox(std::string(kViewOnlyNoDataFolder), Buttons::Ok, Icon::Exclamation);
    return false;
  }
  FileStatus s = CheckOutputTarget(FolderOf(session), path);
  // The write runs only if the target check passed, so both failures reach the same message.
  if (s.ok()) s = WriteFileAtomic(path, MakeGridCsv(grid));
  if (!s.ok()) {
    MsgBox("The file could not be written to " + path + ":\r\n" + s.description + " (" + s.source +
               ").\r\nNothing was saved.",
           Buttons::Ok, Icon::Exclamation);
    return false;
  }
  return true;
}

}  // namespace tavrin
