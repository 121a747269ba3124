// The record codec, written for speed: EncodeRecord and DecodeRecord never
// build the digit strings the format is defined in. The key's flip pattern is
// applied a byte at a time, runs of digits are found by counting leading bits
// of whole 64-bit words, and unpacked runs are shifted into a bit accumulator.
// The check is in record_check.cpp. A timetable line holds tens of thousands
// of packed letters, and a full load decodes a hundred of them, so this
// matters. tests/support/codec_steps.h follows the format digit by digit; the
// tests and fuzz targets check this file against it.
#include "format/codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <numeric>
#include <vector>

#include "base/text.h"
#include "format/packed_letters.h"
#include "platform/seams.h"

namespace tavrin {
namespace {

using packed::AppendNumber;

using packed::kBadShift;
using packed::kDigitMask;
using packed::kLetters;

constexpr char kRunMark = '\x01';

// ---- the key's flip pattern -------------------------------------------------

// The key's binary digits, most significant first, no leading zeros ("0" for 0).
std::string KeyDigits(int key) {
  if (key <= 0) return "0";
  std::string digits;
  for (unsigned v = static_cast<unsigned>(key); v > 0; v >>= 1) digits.push_back((v & 1) ? '1' : '0');
  std::reverse(digits.begin(), digits.end());
  return digits;
}

// The key digits repeat without regard to character boundaries, so character
// j meets the key at digit 8j mod L: the flips of a character repeat every
// L / gcd(L, 8) characters. flips[j] has a bit set where character j's digit
// is flipped (a key digit other than "1"). No key digits: nothing is flipped.
std::vector<uint8_t> FlipPattern(std::string_view keyDigits) {
  const size_t len = keyDigits.size();
  if (len == 0) return {0};
  const size_t period = len / std::gcd(len, size_t{8});
  std::vector<uint8_t> flips(period);
  size_t k = 0;
  for (size_t j = 0; j < period; ++j) {
    uint8_t f = 0;
    for (int t = 0; t < 8; ++t) {
      f = static_cast<uint8_t>((f << 1) | (keyDigits[k] != '1'));
      if (++k == len) k = 0;
    }
    flips[j] = f;
  }
  return flips;
}

// XORs bytes [0, n) of out with the repeating pattern.
void ApplyFlips(char* out, size_t n, const std::vector<uint8_t>& flips) {
  const size_t period = flips.size();
  if (period == 1) {
    const char f = static_cast<char>(flips[0]);
    if (f == 0) return;
    for (size_t j = 0; j < n; ++j) out[j] ^= f;
    return;
  }
  size_t k = 0;
  for (size_t j = 0; j < n; ++j) {
    out[j] ^= static_cast<char>(flips[k]);
    if (++k == period) k = 0;
  }
}

// ---- packed letters ---------------------------------------------------------

// Writes a run of n >= 1 equal digits as letters at out; returns the new end.
inline char* PutRun(char* out, uint64_t n, bool ones) {
  const char base = ones ? 64 : 96;
  for (; n > 26; n -= 26) *out++ = static_cast<char>(base + 26);
  *out++ = static_cast<char>(base + n);
  return out;
}

constexpr std::array<uint8_t, 256> MakeBitCounts() {
  std::array<uint8_t, 256> t{};
  for (int v = 0; v < 256; ++v) t[v] = static_cast<uint8_t>(std::popcount(static_cast<unsigned>(v)));
  return t;
}

constexpr std::array<uint8_t, 256> kBitCounts = MakeBitCounts();

// The most letters the scrambled text can pack into: one a run (a run ends
// wherever a digit differs from the one before), and one more for every 26
// further digits of a long run.
size_t MostLetters(std::string_view text, const std::vector<uint8_t>& flips) {
  if (text.empty()) return 0;
  const size_t period = flips.size();
  size_t k = 0;
  size_t changes = 0;
  unsigned last = (static_cast<unsigned char>(text[0]) ^ flips[0]) >> 7;  // the digit before the first
  for (const char ch : text) {
    const unsigned c = static_cast<unsigned char>(ch) ^ flips[k];
    if (++k == period) k = 0;
    changes += kBitCounts[(c ^ ((c >> 1) | (last << 7))) & 0xFF];
    last = c & 1;
  }
  return changes + 1 + text.size() * 8 / 26;
}

// Packed letters of the scrambled text, straight from the character codes,
// written at out (MostLetters of them at most); returns the new end.
char* PackText(std::string_view text, const std::vector<uint8_t>& flips, char* out) {
  const size_t n = text.size();
  if (n == 0) return out;
  const size_t period = flips.size();
  size_t k = 0;
  auto scrambled = [&](size_t j) -> uint64_t {
    const uint64_t c = static_cast<unsigned char>(text[j]) ^ flips[k];
    if (++k == period) k = 0;
    return c;
  };
  bool ones = (static_cast<unsigned char>(text[0]) ^ flips[0]) & 0x80;
  uint64_t run = 0;
  for (size_t j = 0; j < n; j += 8) {
    const size_t take = std::min<size_t>(8, n - j);
    uint64_t word = 0;
    for (size_t t = 0; t < take; ++t) word = (word << 8) | scrambled(j + t);
    word <<= 64 - 8 * take;  // leftmost digit in the top bit
    int left = static_cast<int>(8 * take);
    for (;;) {
      const uint64_t same = ones ? ~word : word;  // leading zeros: digits equal to the run's
      const int t = std::min(same == 0 ? 64 : std::countl_zero(same), left);
      run += t;
      left -= t;
      if (left == 0) break;
      out = PutRun(out, run, ones);
      ones = !ones;
      run = 0;
      word <<= t;  // t < 64 here
    }
  }
  return PutRun(out, run, ones);
}

RecordError* Report(RecordError* error, std::string description) {
  if (error) error->description = std::move(description);
  return error;
}

// Top-aligned digit patterns of the packed letters up to "z": a letter's
// ones, or nothing for zeros.
struct PatternTable {
  uint64_t bits[256];
};

constexpr PatternTable MakePatterns() {
  PatternTable t{};
  for (int v = 'A'; v <= 'Z'; ++v) t.bits[v] = ~uint64_t{0} << (64 - (v - 64));
  return t;
}

constexpr PatternTable kPatterns = MakePatterns();

inline void StoreBigEndian(char* out, uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  std::memcpy(out, &word, 8);
}

// The value of packed letters already known to be valid, with totalDigits
// digits in all, unscrambled with the flip pattern.
std::string UnpackText(std::string_view packed, uint64_t totalDigits, const std::vector<uint8_t>& flips) {
  const size_t full = static_cast<size_t>(totalDigits / 8);
  const int tail = static_cast<int>(totalDigits % 8);
  // Every letter stores 8 bytes where the next character starts, so the
  // buffer has room for 8 more.
  std::string value(full + 9, '\0');
  char* out = value.data();
  uint64_t acc = 0;  // the digits not yet complete as a character, from the top bit down
  int pending = 0;   // how many: below 8 between letters
  for (const char ch : packed) {
    const unsigned char v = static_cast<unsigned char>(ch);
    int n = kLetters.length[v];
    if (n > 26) {
      // Codes above "z" stand for longer runs of zeros.
      for (; n > 26; n -= 26) {
        pending += 26;
        StoreBigEndian(out, acc);
        out += pending >> 3;
        acc <<= pending & ~7;
        pending &= 7;
      }
    }
    acc |= kPatterns.bits[v] >> pending;
    pending += n;
    StoreBigEndian(out, acc);
    out += pending >> 3;
    acc <<= pending & ~7;
    pending &= 7;
  }
  ApplyFlips(value.data(), full, flips);
  if (tail) {
    // The last, shorter group: its digits meet the first digits of the
    // character's flip pattern.
    const uint8_t f = flips[full % flips.size()];
    value[full] = static_cast<char>(((acc >> 56) ^ f) >> (8 - tail));
  }
  value.resize(full + (tail ? 1 : 0));
  return value;
}

}  // namespace

std::string EncodeRecord(std::string_view text, int key) {
  const std::vector<uint8_t> flips = FlipPattern(KeyDigits(key));
  std::string body(MostLetters(text, flips), '\0');
  body.resize(static_cast<size_t>(PackText(text, flips, body.data()) - body.data()));
  CheckParams params;
  const std::string check = RecordCheck(body, params);
  body.reserve(body.size() + check.size() + 2);
  body.push_back('|');
  body += check;
  body.push_back('|');
  return body;
}

std::optional<std::string> DecodeRecord(std::string_view body, int key, RecordError* error) {
  const size_t p1 = body.find('|');
  const size_t p2 = p1 == std::string_view::npos ? p1 : body.find('|', p1 + 1);
  if (p2 == std::string_view::npos) {
    Report(error, "the record has no second \"|\"");
    return std::nullopt;
  }
  const std::string_view packed = body.substr(0, p1);
  const std::string_view check = body.substr(p1 + 1, p2 - p1 - 1);

  // A check whose parameters are not single digits and a three-digit modulus
  // from 100 to 999 can never equal a recomputed one.
  uint64_t tally = 0;
  bool matches =
      check.size() >= 5 && std::all_of(check.begin(), check.begin() + 5, [](char c) { return c >= '0' && c <= '9'; });
  if (matches) {
    const int m = (check[2] - '0') * 100 + (check[3] - '0') * 10 + (check[4] - '0');
    matches = m >= 100 && RecordCheckAndTally(packed, check[0] - '0', check[1] - '0', m, tally) == check;
  }
  if (!matches) {
    Report(error, "the record check does not match");
    if (error) error->badCheck = true;
    return std::nullopt;
  }

  if (key < 0) {
    Report(error, "the record key is negative");
    return std::nullopt;
  }
  if (tally >> kBadShift) {
    const auto bad =
        std::find_if(packed.begin(), packed.end(), [](char c) { return kLetters.bad[static_cast<unsigned char>(c)]; });
    Report(error, "the record holds a character of code " + std::to_string(static_cast<unsigned char>(*bad)) +
                      " among its packed letters");
    return std::nullopt;
  }
  const uint64_t totalDigits = tally & kDigitMask;
  return UnpackText(packed, totalDigits, FlipPattern(KeyDigits(key)));
}

// ---- run compression ----------------------------------------------------------

std::string CompressRuns(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 4);
  size_t i = 0;
  while (i < text.size()) {
    size_t j = i + 1;
    while (j < text.size() && text[j] == text[i]) ++j;
    AppendNumber(out, j - i);
    out.push_back(kRunMark);
    out.push_back(text[i]);
    out.push_back(kRunMark);
    i = j;
  }
  return out;
}

std::optional<std::string> ExpandRuns(std::string_view compressed, RecordError* error, size_t maxLength) {
  std::string text;
  const char* const begin = compressed.data();
  const char* const end = begin + compressed.size();
  // Once only spaces remain, the text is complete.
  const char* stop = end;
  while (stop > begin && stop[-1] == ' ') --stop;
  const char* p = begin;
  while (p < stop) {
    // The count: decimal digits, spaces allowed around them, up to the first mark.
    const char* q = p;
    while (q < end && *q == ' ') ++q;
    size_t n = 0;
    bool digits = false, tooLong = false;
    while (q < end && *q >= '0' && *q <= '9') {
      const size_t digit = static_cast<size_t>(*q - '0');
      if (!tooLong &&
          (__builtin_mul_overflow(n, size_t{10}, &n) || __builtin_add_overflow(n, digit, &n) || n > maxLength))
        tooLong = true;
      digits = true;
      ++q;
    }
    while (q < end && *q == ' ') ++q;
    if (q == end || *q != kRunMark) {
      const void* mark = std::memchr(q, kRunMark, static_cast<size_t>(end - q));
      Report(error, mark ? "a run count in the compressed text is not a number"
                         : "the compressed text ends in something that is not a run");
      return std::nullopt;
    }
    if (!digits) {
      Report(error, "a run count in the compressed text is not a number");
      return std::nullopt;
    }
    // The run's character, between this mark and the next.
    if (end - q < 3 || q[1] == kRunMark || q[2] != kRunMark) {
      const void* mark = end - q < 2 ? nullptr : std::memchr(q + 1, kRunMark, static_cast<size_t>(end - q - 1));
      Report(error, mark ? "a run in the compressed text does not hold exactly one character"
                         : "a run in the compressed text has no closing mark");
      return std::nullopt;
    }
    if (tooLong || n > maxLength - text.size()) {
      Report(error, "the compressed text expands to more than " + std::to_string(maxLength) + " characters");
      return std::nullopt;
    }
    if (n == 1)
      text.push_back(q[1]);
    else
      text.append(n, q[1]);
    p = q + 3;
  }
  return text;
}

// ---- record lines ---------------------------------------------------------------

std::optional<RecordLine> SplitRecordLine(std::string_view line) {
  const size_t bar = line.find('|');
  if (bar == std::string_view::npos) return std::nullopt;
  // The key field: a number, spaces allowed around it (halves round to even).
  std::string_view field = line.substr(0, bar);
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  size_t digits = 0, points = 0;
  for (const char c : field) {
    if (c >= '0' && c <= '9')
      ++digits;
    else if (c == '.')
      ++points;
    else
      return std::nullopt;
  }
  if (digits == 0 || points > 1) return std::nullopt;
  const std::optional<int64_t> key = WholeNumber(field, 0, 254);
  if (!key) return std::nullopt;
  return RecordLine{static_cast<int>(*key), line.substr(bar + 1)};
}

int DrawRecordKey() { return std::clamp(static_cast<int>(Rnd() * 255), 0, 254); }

std::string MakeRecordLine(std::string_view value, bool keySpace) {
  const int key = DrawRecordKey();
  std::string line;
  if (keySpace) line.push_back(' ');
  AppendNumber(line, static_cast<uint64_t>(key));
  line.push_back('|');
  line += EncodeRecord(value, key);
  line += "\r\n";
  return line;
}

}  // namespace tavrin