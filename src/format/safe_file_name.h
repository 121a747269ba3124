// Names typed by users as names of files that stay in the folder they are
// written to: the user exports, the lost-records files and the published
// calendars.
#pragma once

#include <string>
#include <string_view>

namespace tavrin {

// A name (UTF-8) as a file name that stays directly in the data folder: every
// "/" and "\", every control character (NUL included) and every one of
// : * ? " < > | becomes "_"; a name that is then empty, "." or ".." is "_";
// a name too long for a file name (with room for a suffix of up to 8 bytes)
// is cut at a character boundary.
std::string SafeFileName(std::string_view utf8Name);

}  // namespace tavrin
