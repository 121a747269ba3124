// Text helpers: the single-byte code page of the office (Windows-1252) against
// UTF-8, and reading numbers out of stored text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin {

// Windows-1252 bytes to UTF-8. The five unassigned codes (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) pass through as the C1 controls of the same number.
std::string Cp1252ToUtf8(std::string_view bytes);
// UTF-8 to Windows-1252; a character outside the code page (or a malformed
// sequence) becomes "?".
std::string Utf8ToCp1252(std::string_view utf8);

// The numeric value of a text as the data files need it: leading spaces and
// tabs skipped, an optional sign, digits with at most one decimal point; the
// reading stops at the first other character. Text that is not a number reads
// as 0.
double NumberValue(std::string_view text);

// NumberValue rounded to a whole number (halves to even), or nullopt when the
// result does not fit between lo and hi.
std::optional<int64_t> WholeNumber(std::string_view text, int64_t lo, int64_t hi);

// Text from the data folder on its way to a log line, a message or a
// terminal: every control character becomes "?", so that it can neither start
// a new line nor send an escape sequence. Cp1252Printable takes the office's
// bytes (C0 controls, DEL and the five codes that stand for C1 controls);
// Utf8Printable takes UTF-8 (C0 controls, DEL, U+0080..U+009F), keeping line
// feeds and tabs when keepLines is true.
std::string Cp1252Printable(std::string_view bytes);
std::string Utf8Printable(std::string_view utf8, bool keepLines = false);

// Removes leading and trailing spaces (only the space character).
std::string TrimSpaces(std::string_view s);

}  // namespace tavrin
