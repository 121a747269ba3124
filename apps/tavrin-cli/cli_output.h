// What every tavrin-cli command writes to the terminal. Text may carry names
// and paths from the data folder or arguments typed by anyone: no control
// character goes out but the line ends and tabs of the tool's own.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "base/text.h"

namespace tavrin::cli {

inline void Out(std::string_view text) {
  const std::string safe = Utf8Printable(text, true);
  std::fwrite(safe.data(), 1, safe.size(), stdout);
}

// A file's contents written as they are (CSV, JSON): their own format
// already keeps control characters from the terminal, or needs its CR LF.
inline void OutData(std::string_view data) { std::fwrite(data.data(), 1, data.size(), stdout); }

inline void Err(std::string_view text) {
  const std::string safe = Utf8Printable(text);
  std::fputs("tavrin-cli: ", stderr);
  std::fwrite(safe.data(), 1, safe.size(), stderr);
  std::fputc('\n', stderr);
}

// An argument the tool refuses, as it is shown: anything but printable ASCII
// escaped, and cut short.
inline std::string Shown(std::string_view arg) {
  constexpr size_t kShown = 40;
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < arg.size() && i < kShown; ++i) {
    const unsigned char c = static_cast<unsigned char>(arg[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c >= 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (arg.size() > kShown) out += "...";
  return out;
}

}  // namespace tavrin::cli
