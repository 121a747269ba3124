/*
 * Builds the viewer's report and saves it. MakeReportContents turns the grid into tab-separated
 * text. ReportNameProblem checks a typed name one code point at a time, using the local UTF-8
 * decoder and control-character test. OutputSelectedReport chains them: it asks for a name, shows
 * any problem in a box, or else hands the text to WriteBesideDataFiles at a path inside the
 * session's folder. It ends with the same "Done!" box whatever happened.
 */
#include "viewer/report.h"

#include <optional>

#include "base/calendar.h"
#include "folder/file_paths.h"
#include "folder/file_policy.h"
#include "folder/folder.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/seams.h"
#include "platform/settings.h"

namespace tavrin {
namespace {

// The code point at s[i] of well-formed UTF-8 (no overlong forms, no
// surrogates); advances i. nullopt for a malformed sequence.
std::optional<char32_t> NextCodePoint(std::string_view s, size_t& i) {
  // Reads bytes as unsigned so the lead-byte masks and comparisons below see 0x80–0xFF rather than
  // negative values.
  const auto byte = [&s](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  size_t extra = 0;
  char32_t cp = 0;
  char32_t least = 0;
  // The lead byte's top bits give the count of continuation bytes and keep its payload bits. least
  // is the smallest value that length may encode, so C0 80, which decodes to 0, is rejected as
  // overlong further down.
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  // The sequence needs bytes i through i+extra. A three-byte lead E2 as the last byte of the
  // string has i+2 >= size and fails here instead of reading past the end.
  if (i + extra >= s.size()) return std::nullopt;
  for (size_t k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  i += extra + 1;
  return cp;
}

// Covers the C0 range (NUL included), DEL and the C1 range 0x80–0x9F, all tested on decoded code
// points rather than raw bytes.
bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

}  // namespace

std::string MakeReportContents(const ViewGrid& grid) {
  std::string out;
  const int rows = grid.Rows();
  const int cols = grid.Cols();
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      out += grid.Text(r, c);
      out += '\t';
    }
    out += "\r\n";
    if (r != 0) out += "\r\n";
  }
  return out;
}

std::string ReportNameProblem(std::string_view typed) {
  if (typed.empty()) return "The report name is empty.";
  if (typed == "." || typed == "..") return "A report name cannot be \".\" or \"..\".";
  // Only NextCodePoint advances i, so each pass either moves past one whole code point or returns
  // a problem.
  for (size_t i = 0; i < typed.size();) {
    const std::optional<char32_t> cp = NextCodePoint(typed, i);
    if (!cp) return "The report name is not valid text.";
    if (*cp == U'/' || *cp == U'\\') {
      return "A report name cannot contain \"/\" or \"\\\": the report is always written to the data folder.";
    }
    if (IsControl(*cp)) return "A report name cannot contain control characters.";
  }
  // Counted with the temporary name the save writes first.
  if (typed.size() + kReportExtension.size() > kLongestSavedName) return "The report name is too long.";
  return {};
}

void OutputSelectedReport(Office& office, const Session& session, const ViewGrid& grid) {
  const std::string typed = InputBox(kReportPrompt, kAppTitle, FileStamp(Now()));
  if (!typed.empty()) {
    if (const std::string problem = ReportNameProblem(typed); !problem.empty()) {
      MsgBox(problem + "\r\nNo report was written.", Buttons::Ok, Icon::Exclamation);
    } else {
      // The typed name is always joined to the session folder's path. Separators and dot names
      // were already refused, so the report cannot land outside that folder.
      const std::string path = FolderOf(session).Path(typed + std::string(kReportExtension));
      const FileStatus s = WriteBesideDataFiles(office, session, path, MakeReportContents(grid));
      if (!s.ok()) {
        MsgBox("The report could not be written to " + path + ":\r\n" + s.description + " (" + s.source + ").",
               Buttons::Ok, Icon::Exclamation);
      }
    }
  }
  MsgBox("Done!");
}

}  // namespace tavrin
