/*
 * Reference steps of the record format, done on strings of '0' and '1' digits. ScrambleBits turns
 * text into 8 digits per byte, flipped against a repeating key. PackBits writes each run of equal
 * digits as letters. UnpackBits and UnscrambleBits undo the two steps in reverse order, with
 * BitsToChar turning each group of 8 digits back into a byte.
 */
#include "support/codec_steps.h"

#include <algorithm>

namespace tavrin {

std::string ToBinary(int64_t n) {
  // Zero and every negative number give "0".
  if (n <= 0) return "0";
  std::string digits;
  // Digits come out least significant first and are reversed after.
  for (uint64_t v = static_cast<uint64_t>(n); v > 0; v >>= 1) digits.push_back((v & 1) ? '1' : '0');
  std::reverse(digits.begin(), digits.end());
  return digits;
}

std::string ScrambleBits(std::string_view text, std::string_view keyDigits) {
  std::string digits;
  digits.reserve(text.size() * 8);
  size_t k = 0;
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    for (int bit = 7; bit >= 0; --bit) {
      bool one = (c >> bit) & 1;
      if (!keyDigits.empty()) {
        // Any key digit other than '1' flips the bit. k wraps round the key, and an empty key
        // leaves every bit as it is.
        if (keyDigits[k] != '1') one = !one;
        if (++k == keyDigits.size()) k = 0;
      }
      digits.push_back(one ? '1' : '0');
    }
  }
  return digits;
}

std::string PackBits(std::string_view digits) {
  std::string packed;
  size_t i = 0;
  while (i < digits.size()) {
    const bool ones = digits[i] == '1';
    size_t j = i + 1;
    while (j < digits.size() && (digits[j] == '1') == ones) ++j;
    const uint64_t n = j - i;
    // For ones, base 64 makes 'A' stand for 1. For zeros, base 96 makes 'a' stand for 1.
    const char base = ones ? 64 : 96;
    // Runs longer than 26 take full letters first. For example, 30 ones gives (30-1)/26 = 1 'Z',
    // then 64+4 = 'D'. A run of exactly 26 gives a single 'Z'.
    for (uint64_t z = (n - 1) / 26; z > 0; --z) packed.push_back(static_cast<char>(base + 26));
    packed.push_back(static_cast<char>(base + (n - 26 * ((n - 1) / 26))));
    i = j;
  }
  return packed;
}

std::optional<std::string> UnpackBits(std::string_view packed) {
  std::string digits;
  for (const char ch : packed) {
    const int v = static_cast<unsigned char>(ch);
    if (v >= 'A' && v <= 'Z')
      digits.append(static_cast<size_t>(v - 64), '1');
    else if (v >= 96)
      digits.append(static_cast<size_t>(v - 96), '0');
    else
      return std::nullopt;
  }
  return digits;
}

std::string UnscrambleBits(std::string_view digits, std::string_view keyDigits) {
  size_t b = 0, e = digits.size();
  while (b < e && digits[b] == ' ') ++b;
  while (e > b && digits[e - 1] == ' ') --e;
  digits = digits.substr(b, e - b);
  std::string text;
  text.reserve(digits.size() / 8 + 1);
  size_t k = 0;
  std::string group;
  for (size_t i = 0; i < digits.size(); ++i) {
    bool one = digits[i] == '1';
    if (!keyDigits.empty()) {
      if (keyDigits[k] != '1') one = !one;
      if (++k == keyDigits.size()) k = 0;
    }
    group.push_back(one ? '1' : '0');
    if (group.size() == 8) {
      text.push_back(BitsToChar(group));
      group.clear();
    }
  }
  // A last group shorter than 8 digits still becomes one character.
  if (!group.empty()) text.push_back(BitsToChar(group));
  return text;
}

char BitsToChar(std::string_view digits) {
  unsigned value = 0;
  // Masking to 8 bits means that, of a longer string, only the last 8 digits count. For example,
  // "101" gives 5.
  for (const char d : digits) value = ((value << 1) | (d == '1')) & 0xFF;
  return static_cast<char>(value);
}

}  // namespace tavrin
