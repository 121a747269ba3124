/*
 * Writes CSV fields and records: a field is quoted when it holds a comma, quote, CR or LF, inner
 * quotes are doubled, and a field that starts like a formula gets an apostrophe in front.
 */
#include "base/csv.h"

namespace tavrin {

void AppendCsvField(std::string& out, std::string_view utf8) {
  const bool formula = !utf8.empty() && std::string_view("=+-@\t\r").find(utf8.front()) != std::string_view::npos;
  const bool quote = utf8.find_first_of(",\"\r\n") != std::string_view::npos;
  if (quote) out += '"';
  // The apostrophe goes inside the quotes, so it stays part of the field's text: =1,2 is written
  // as "'=1,2".
  if (formula) out += '\'';
  for (char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  if (quote) out += '"';
}

void AppendCsvRecord(std::string& out, const std::vector<std::string>& fields) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    AppendCsvField(out, fields[i]);
  }
  out += "\r\n";
}

}  // namespace tavrin
