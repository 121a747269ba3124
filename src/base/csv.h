// Comma-separated values as spreadsheets read them (RFC 4180): fields are
// quoted when they hold a comma, a quote, CR or LF, quotes inside are doubled,
// and records end in CR LF. Text is UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// The UTF-8 byte-order mark, which lets spreadsheets open a file as UTF-8.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Appends one field. A field that a spreadsheet would take for a formula
// (starting with "=", "+", "-", "@", a tab or CR) gets a "'" before it, so a
// name typed into the shared data cannot run anything on the reader's desk.
void AppendCsvField(std::string& out, std::string_view utf8);

// Appends the fields as one record, separated by commas and ended by CR LF.
void AppendCsvRecord(std::string& out, const std::vector<std::string>& fields);

}  // namespace tavrin
