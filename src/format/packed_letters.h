// What the packed letters of a record stand for: "A".."Z" are runs of 1..26
// ones, "`".."z" runs of 0..26 zeros, and codes above "z" longer runs of
// zeros; any other code below 96 is not a packed letter. Shared by the codec
// and the record check, which counts the digits while it runs over the letters;
// both write numbers the same way.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

namespace tavrin::packed {

struct LetterTable {
  uint8_t length[256];
  uint8_t ones[256];
  bool bad[256];
  // length, plus 1 << kBadShift for a code that is not a packed character:
  // summed over a record, the low bits count its digits and the high bits its
  // bad characters.
  uint64_t tally[256];
};
inline constexpr int kBadShift = 48;
inline constexpr uint64_t kDigitMask = (uint64_t{1} << kBadShift) - 1;

constexpr LetterTable MakeLetterTable() {
  LetterTable t{};
  for (int v = 0; v < 256; ++v) {
    if (v >= 'A' && v <= 'Z') {
      t.length[v] = static_cast<uint8_t>(v - 64);
      t.ones[v] = 1;
    } else if (v >= 96) {
      t.length[v] = static_cast<uint8_t>(v - 96);
    } else {
      t.bad[v] = true;
    }
    t.tally[v] = t.length[v] | (uint64_t{t.bad[v]} << kBadShift);
  }
  return t;
}

inline constexpr LetterTable kLetters = MakeLetterTable();

// Appends n in decimal, as the record check and the record key are written.
inline void AppendNumber(std::string& out, uint64_t n) {
  if (n < 10) {
    out.push_back(static_cast<char>('0' + n));
    return;
  }
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, r.ptr);
}

}  // namespace tavrin::packed
