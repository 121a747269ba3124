/*
 * Converts text between Windows-1252 and UTF-8, reads numbers from stored text, and makes text
 * printable. Only 0x80..0x9F differ from Latin-1, and kHigh maps those 32 codes both ways.
 * Malformed or unmappable input never fails; it yields '?' instead. NumberValue reads digits by
 * hand, with no locale, and WholeNumber builds on it.
 */
#include "base/text.h"

#include <cmath>

namespace tavrin {
namespace {

// Unicode code points of Windows-1252 codes 0x80..0x9F.
constexpr char32_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Three bytes at most are enough here, because every code point this file produces is below
// U+10000.
void PutUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

char ToCp1252(char32_t cp) {
  // Code points below 0x80 and from 0xA0 to 0xFF map to the same byte. The C1 codes of the five
  // unassigned bytes are found in kHigh, so they round-trip.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  // This reserve is only a size guess, since each high byte grows to two or three UTF-8 bytes.
  out.reserve(bytes.size() + bytes.size() / 4);
  for (unsigned char c : bytes) {
    if (c < 0x80)
      out.push_back(static_cast<char>(c));
    else if (c < 0xA0)
      PutUtf8(out, kHigh[c - 0x80]);
    else
      PutUtf8(out, c);
  }
  return out;
}

std::string Utf8ToCp1252(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int len = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      len = 1;
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      out.push_back('?');
      ++i;
      continue;
    }
    // A sequence cut off by the end of the text gives a single '?' and ends the conversion.
    if (i + len > s.size()) {
      out.push_back('?');
      break;
    }
    bool good = true;
    for (int k = 1; k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) {
        good = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    // On a bad continuation byte only the lead byte is dropped. The following byte is then read
    // again as a possible lead.
    if (!good) {
      out.push_back('?');
      ++i;
      continue;
    }
    // Code points that fit no Windows-1252 code, such as four-byte characters, become '?'.
    out.push_back(ToCp1252(cp));
    i += len;
  }
  return out;
}

double NumberValue(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    negative = t[i] == '-';
    ++i;
  }
  double value = 0;
  // `scale` is the place value of the next fractional digit. For "12.5", value is 12 when '.' sets
  // scale to 1, then '5' makes scale 0.1 and value 12.5. A second '.' stops the reading.
  double scale = 0;  // 0 before the decimal point
  bool any = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      any = true;
      if (scale == 0) {
        value = value * 10 + (c - '0');
      } else {
        scale /= 10;
        value += (c - '0') * scale;
      }
    } else if (c == '.' && scale == 0) {
      scale = 1;
    } else {
      break;
    }
  }
  // A sign or point with no digit, such as "-" or ".", reads as 0.
  if (!any) return 0;
  return negative ? -value : value;
}

std::optional<int64_t> WholeNumber(std::string_view text, int64_t lo, int64_t hi) {
  // nearbyint uses the current rounding mode, by default to nearest with halves to even, so "2.5"
  // gives 2 and "3.5" gives 4.
  const double v = std::nearbyint(NumberValue(text));
  if (!std::isfinite(v) || v < static_cast<double>(lo) || v > static_cast<double>(hi)) return std::nullopt;
  return static_cast<int64_t>(v);
}

std::string Cp1252Printable(std::string_view bytes) {
  // The bytes are replaced one for one, so the result keeps the input's length.
  std::string out(bytes);
  for (char& ch : out) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) ch = '?';
  }
  return out;
}

std::string Utf8Printable(std::string_view s, bool keepLines) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) {
      out.push_back(keepLines && (c == '\n' || c == '\t') ? static_cast<char>(c) : '?');
    } else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
      out.push_back('?');  // a C1 control, such as the one-character CSI
      ++i;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

std::string TrimSpaces(std::string_view s) {
  // For example, "  a b  " gives "a b". An all-space text gives "".
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return std::string(s.substr(b, e - b));
}

}  // namespace tavrin
