#include "format/safe_file_name.h"

#include "platform/file_system.h"

namespace tavrin {
namespace {

// Longest name kept, in bytes: a file name holds 255 bytes, and the temporary
// a save writes first adds a dot and ".tmp-XXXXXX" to the final name.
constexpr size_t kMaxNameBytes = 200;
static_assert(kMaxNameBytes + 8 + sizeof(".Prn") - 1 <= kLongestSavedName);

bool IsUnsafe(char32_t cp) {
  if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F)) return true;
  switch (cp) {
    case '/':
    case '\\':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|': return true;
    default: return false;
  }
}

// Length of the UTF-8 sequence starting at s[i], or 0 when it is malformed;
// its code point in cp.
size_t Utf8Length(std::string_view s, size_t i, char32_t& cp) {
  const auto b = static_cast<unsigned char>(s[i]);
  size_t len = 0;
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  if ((b & 0xE0) == 0xC0) {
    len = 2;
    cp = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    len = 3;
    cp = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    len = 4;
    cp = b & 0x07;
  } else
    return 0;
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  return len;
}

}  // namespace

std::string SafeFileName(std::string_view utf8Name) {
  std::string out;
  for (size_t i = 0; i < utf8Name.size();) {
    char32_t cp = 0;
    const size_t len = Utf8Length(utf8Name, i, cp);
    const size_t take = len == 0 ? 1 : len;
    const bool unsafe = len == 0 || IsUnsafe(cp);
    const size_t add = unsafe ? 1 : take;
    if (out.size() + add > kMaxNameBytes) break;
    if (unsafe)
      out += '_';
    else
      out.append(utf8Name.substr(i, take));
    i += take;
  }
  if (out.empty() || out == "." || out == "..") out = "_";
  return out;
}

}  // namespace tavrin
