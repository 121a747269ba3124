// The record codec. The step functions (ToBinary, ScrambleBits, PackBits,
// UnpackBits, UnscrambleBits, BitsToChar) work on digit strings one digit at a
// time, exactly as the format reads. EncodeRecord and DecodeRecord produce the
// same results without building the digit strings: the key's flip pattern is
// applied a byte at a time, runs of digits are found by counting leading bits
// of whole 64-bit words, unpacked runs are shifted into a bit accumulator, and
// the check folds its running sum with two comparisons a letter rather than
// divisions (CheckRun). A timetable line holds tens of thousands of packed
// letters, and a full load decodes a hundred of them, so this matters.
#include "store/codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <numeric>
#include <vector>

#include "platform/seams.h"
#include "store/text.h"

namespace tavrin {
namespace {

constexpr int kPrimes[10] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29};
constexpr int kLargestPrime = 29;
constexpr char kRunMark = '\x01';
constexpr std::string_view kCheckFailed = "Oh dear!\r\nCRC wrong!\r\nByebye!";

// ---- the check -------------------------------------------------------------

// Sum of the decimal digits of (residue × code), for every residue below the
// largest prime and every character code.
struct DigitSumTable {
  uint8_t sum[kLargestPrime * 256];  // [residue × 256 + code]
};

constexpr DigitSumTable MakeDigitSums() {
  DigitSumTable t{};
  for (int r = 0; r < kLargestPrime; ++r) {
    for (int c = 0; c < 256; ++c) {
      int v = r * c;
      int s = 0;
      while (v > 0) {
        s += v % 10;
        v /= 10;
      }
      t.sum[r * 256 + c] = static_cast<uint8_t>(s);
    }
  }
  return t;
}

constexpr DigitSumTable kDigitSums = MakeDigitSums();

constexpr uint64_t kPow10[20] = {1ull,
                                 10ull,
                                 100ull,
                                 1000ull,
                                 10000ull,
                                 100000ull,
                                 1000000ull,
                                 10000000ull,
                                 100000000ull,
                                 1000000000ull,
                                 10000000000ull,
                                 100000000000ull,
                                 1000000000000ull,
                                 10000000000000ull,
                                 100000000000000ull,
                                 1000000000000000ull,
                                 10000000000000000ull,
                                 100000000000000000ull,
                                 1000000000000000000ull,
                                 10000000000000000000ull};

inline int DecimalDigits(uint64_t s) {
  const int t = (std::bit_width(s) * 1233) >> 12;  // about log10 of the bit width
  return t + (s >= kPow10[t]);
}

// The first half of the digits plus the last half; with an odd count the
// middle digit belongs to neither. The divisors are constants per digit count
// so that the compiler turns the divisions into multiplications.
template <int N>
inline uint64_t FoldDigits(uint64_t s) {
  constexpr int h = N / 2;
  return s / kPow10[N - h] + s % kPow10[h];
}

inline uint64_t FoldSum(uint64_t s) {
  switch (DecimalDigits(s)) {
    case 4: return FoldDigits<4>(s);
    case 5: return FoldDigits<5>(s);
    case 6: return FoldDigits<6>(s);
    case 7: return FoldDigits<7>(s);
    case 8: return FoldDigits<8>(s);
    case 9: return FoldDigits<9>(s);
    case 10: return FoldDigits<10>(s);
    case 11: return FoldDigits<11>(s);
    case 12: return FoldDigits<12>(s);
    case 13: return FoldDigits<13>(s);
    case 14: return FoldDigits<14>(s);
    case 15: return FoldDigits<15>(s);
    case 16: return FoldDigits<16>(s);
    case 17: return FoldDigits<17>(s);
    case 18: return FoldDigits<18>(s);
    case 19: return FoldDigits<19>(s);
    case 20: return FoldDigits<20>(s);
    default: return s;  // three digits or fewer stay as they are
  }
}

inline void AppendNumber(std::string& out, uint64_t n) {
  if (n < 10) {
    out.push_back(static_cast<char>('0' + n));
    return;
  }
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, r.ptr);
}

// Digits a packed character stands for, and whether they are ones. Codes below
// 96 other than "A".."Z" are not packed characters.
struct LetterTable {
  uint8_t length[256];
  uint8_t ones[256];
  bool bad[256];
  // length, plus 1 << kBadShift for a code that is not a packed character:
  // summed over a record, the low bits count its digits and the high bits its
  // bad characters.
  uint64_t tally[256];
};
constexpr int kBadShift = 48;
constexpr uint64_t kDigitMask = (uint64_t{1} << kBadShift) - 1;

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

constexpr LetterTable kLetters = MakeLetterTable();

// The running state of the check over a sequence of letters; with kTally it
// also sums kLetters.tally over them.
//
// The sum S is folded after every letter, and on a timetable line that is
// tens of thousands of folds in a row, each waiting for the one before. Once
// the digit total D has n >= 4 digits, S stays below 2 × 10^h (h = n / 2)
// while D grows by less than 100 a letter, so S + D nearly always has n
// digits too. Writing D = q × 10^h + r, the last h digits of S + D are
// T = S + r less 10^h as often as T reaches it (w = 0, 1 or 2 times), and
// the first h digits are q + w (n even) or (q + w) / 10 (n odd). So the step
// is S = T + base[w], two comparisons of T deciding w, and the bases change
// only when q does. D is then kept as q and r alone. Any other case (D below
// 1000, D close to the next power of ten) takes the plain fold.
// Keeps the compiler from folding a value back into the expression it came
// from, so that sums meant to be formed side by side stay that way.
inline int64_t Opaque(int64_t v) {
#if defined(__GNUC__)
  asm("" : "+r"(v));
#endif
  return v;
}

template <bool kTally>
class CheckRun {
 public:
  CheckRun(int a, int b) : pb_(kPrimes[b]), step_(kPrimes[a] % kPrimes[b]) {}

  // Makes the next letter's remainder of A by P[b] equal to 1 (A was reset).
  void ResetRunningValue() { row_ = ((1 - step_ + pb_) % pb_) * 256; }

  void Run(const unsigned char* p, size_t count) {
    size_t i = 0;
    while (i < count) {
      if (quick_) {
        i = RunQuick(p, i, count);
      } else {
        digitTotal_ += NextDigitSum(p[i++]);
        PlainFold();
      }
    }
  }

  uint64_t sum() const { return sum_; }
  uint64_t letters() const { return letters_; }

 private:
  int NextDigitSum(unsigned c) {
    if constexpr (kTally) letters_ += kLetters.tally[c];
    row_ += step_ * 256;
    if (row_ >= pb_ * 256) row_ -= pb_ * 256;
    return kDigitSums.sum[row_ + c];
  }

  // S = S + D, folded; then the quick step is taken up when it applies.
  void PlainFold() {
    sum_ += digitTotal_;
    if (sum_ >= 1000) sum_ = FoldSum(sum_);
    if (digitTotal_ < 1000) return;
    const int digits = DecimalDigits(digitTotal_);
    const int64_t unit = static_cast<int64_t>(kPow10[digits / 2]);
    const int64_t quotient = static_cast<int64_t>(digitTotal_) / unit;
    // Quick while D < 10^n - 2 × 10^h, so that S + D stays below 10^n.
    const int64_t limit = static_cast<int64_t>(kPow10[digits - digits / 2]) - 2;
    if (static_cast<int64_t>(sum_) >= 2 * unit || quotient >= limit) return;
    quick_ = true;
    odd_ = digits % 2 == 1;
    unit_ = unit;
    quotient_ = quotient;
    quotientLimit_ = limit;
    low_ = static_cast<int64_t>(digitTotal_) % unit;
    SetBases();
  }

  void SetBases() {
    if (odd_) {
      top_ = quotient_ / 10;
      const int64_t tenth = quotient_ % 10;
      base1_ = top_ + (tenth + 1 >= 10) - unit_;
      base2_ = top_ + (tenth + 2 >= 10) - 2 * unit_;
    } else {
      top_ = quotient_;
      base1_ = top_ + 1 - unit_;
      base2_ = top_ + 2 - 2 * unit_;
    }
  }

  // Quick steps from letter i on; returns where the plain fold takes over.
  //
  // The remainder of A by P[b] comes round every P[b] letters, so the rows
  // of digit sums are laid out in the order the coming letters use them and
  // the letters are taken a whole round at a time.
  size_t RunQuick(const unsigned char* p, size_t i, size_t count) {
    const int rounds = pb_;
    uint8_t rows[kLargestPrime * 256];
    int64_t rowOf[kLargestPrime];  // row_ after the letter that uses rows[j]
    for (int j = 0; j < rounds; ++j) {
      rowOf[j] = (row_ + (j + 1) * int64_t{step_} * 256) % (int64_t{pb_} * 256);
      std::memcpy(rows + j * 256, kDigitSums.sum + rowOf[j], 256);
    }
    const uint8_t* const rowsEnd = rows + rounds * 256;

    // Locals, so that the loop keeps them in registers.
    uint64_t letters = letters_;
    int64_t sum = static_cast<int64_t>(sum_), low = low_;
    int64_t top = top_, base1 = base1_, base2 = base2_;
    const int64_t unit = unit_, twoUnits = 2 * unit_;
    const unsigned char* at = p + i;
    const unsigned char* const end = p + count;

    // One letter with its row of digit sums; false when the plain fold takes over.
    auto step = [&](const uint8_t* row) {
      const unsigned c = *at++;
      if constexpr (kTally) letters += kLetters.tally[c];
      low += row[c];
      if (low >= unit) [[unlikely]] {
        low -= unit;
        if (++quotient_ >= quotientLimit_) {
          // D is close to the next power of ten: this letter takes the plain fold.
          quick_ = false;
          letters_ = letters;
          row_ = rowOf[(row - rows) / 256];
          sum_ = static_cast<uint64_t>(sum);
          digitTotal_ = static_cast<uint64_t>(quotient_ * unit + low);
          PlainFold();
          return false;
        }
        SetBases();
        top = top_;
        base1 = base1_;
        base2 = base2_;
      }
      // S + low reaches unit once S reaches unit - low. The three candidates
      // and both comparisons depend on S only through one addition each, and
      // two selects (not branches: which way they go is anybody's guess)
      // pick the result, so the next letter waits as little as it can.
      const int64_t k0 = low + top, k1 = low + base1, k2 = low + base2;
      const int64_t once = unit - low, twice = twoUnits - low;
      const int64_t s0 = Opaque(sum + k0), s1 = Opaque(sum + k1), s2 = Opaque(sum + k2);
      int64_t next = sum >= once ? s1 : s0;
      next = sum >= twice ? s2 : next;
      sum = next;
      return true;
    };

    while (end - at >= rounds) {
      for (const uint8_t* row = rows; row != rowsEnd; row += 256)
        if (!step(row)) return static_cast<size_t>(at - p);
    }
    const uint8_t* row = rows;
    for (; at != end; row += 256)
      if (!step(row)) return static_cast<size_t>(at - p);
    if (row != rows) row_ = rowOf[(row - rows) / 256 - 1];
    letters_ = letters;
    sum_ = static_cast<uint64_t>(sum);
    low_ = low;
    return count;
  }

  const int pb_;
  const int step_;   // P[a] mod P[b]
  int64_t row_ = 0;  // remainder of A by P[b], times 256
  uint64_t letters_ = 0;
  uint64_t digitTotal_ = 0;  // D, while not quick
  uint64_t sum_ = 0;
  // The quick step: D = quotient_ × unit_ + low_.
  bool quick_ = false;
  bool odd_ = false;
  int64_t unit_ = 0, quotient_ = 0, quotientLimit_ = 0, low_ = 0, top_ = 0, base1_ = 0, base2_ = 0;
};

// The check with given parameters (a and b 0..9, m 100..999). When tally is
// given, it also receives the sum of kLetters.tally over the letters.
template <bool kTally = false>
std::string ComputeCheck(std::string_view packed, int a, int b, int m, uint64_t* tally = nullptr) {
  // A = (k + 1) × P[a] at letter k until it equals m, which happens only
  // when P[a] divides m; from there it is 1 + (k - k0) × P[a] and never
  // meets m again (P[a] cannot divide both m and m - 1).
  const auto* letters = reinterpret_cast<const unsigned char*>(packed.data());
  size_t resetAt = packed.size();
  if (m % kPrimes[a] == 0) resetAt = std::min(resetAt, static_cast<size_t>(m / kPrimes[a] - 1));
  CheckRun<kTally> run(a, b);
  run.Run(letters, resetAt);
  if (resetAt < packed.size()) {
    run.ResetRunningValue();
    run.Run(letters + resetAt, packed.size() - resetAt);
  }
  if (tally) *tally = run.letters();
  std::string check;
  check.reserve(16);
  check.push_back(static_cast<char>('0' + a));
  check.push_back(static_cast<char>('0' + b));
  AppendNumber(check, static_cast<uint64_t>(m));
  if (!packed.empty()) AppendNumber(check, run.sum());
  return check;
}

bool ValidCheckParams(const CheckParams& p) {
  return p.a >= 0 && p.a < 10 && p.b >= 0 && p.b < 10 && p.m >= 100 && p.m <= 999;
}

void DrawCheckParams(CheckParams& p) {
  p.a = std::clamp(static_cast<int>(Rnd() * 10), 0, 9);
  p.m = std::clamp(static_cast<int>(Rnd() * 900) + 100, 100, 999);
  // A generator stuck on one value must not hang the writer.
  for (int tries = 0;; ++tries) {
    p.b = std::clamp(static_cast<int>(Rnd() * 10), 0, 9);
    if (p.b != p.a) break;
    if (tries == 1000) {
      p.b = (p.a + 1) % 10;
      break;
    }
  }
}

// ---- the key's flip pattern -------------------------------------------------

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

// ---- step functions ---------------------------------------------------------

std::string ToBinary(int64_t n) {
  if (n <= 0) return "0";
  std::string digits;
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
    const char base = ones ? 64 : 96;
    for (uint64_t z = (n - 1) / 26; z > 0; --z) packed.push_back(static_cast<char>(base + 26));
    packed.push_back(static_cast<char>(base + (n - 26 * ((n - 1) / 26))));
    i = j;
  }
  return packed;
}

std::optional<std::string> UnpackBits(std::string_view packed) {
  std::string digits;
  for (const char ch : packed) {
    const unsigned char v = static_cast<unsigned char>(ch);
    if (kLetters.bad[v]) return std::nullopt;
    digits.append(kLetters.length[v], kLetters.ones[v] ? '1' : '0');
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
  if (!group.empty()) text.push_back(BitsToChar(group));
  return text;
}

char BitsToChar(std::string_view digits) {
  unsigned value = 0;
  for (const char d : digits) value = ((value << 1) | (d == '1')) & 0xFF;
  return static_cast<char>(value);
}

// ---- the check, records ------------------------------------------------------

std::string RecordCheck(std::string_view packed, CheckParams& params) {
  if (!ValidCheckParams(params)) DrawCheckParams(params);
  return ComputeCheck(packed, params.a, params.b, params.m);
}

std::string EncodeRecord(std::string_view text, int key) {
  const std::vector<uint8_t> flips = FlipPattern(ToBinary(key));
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
  bool matches = check.size() >= 5 &&
                 std::all_of(check.begin(), check.begin() + 5, [](char c) { return c >= '0' && c <= '9'; });
  if (matches) {
    const int m = (check[2] - '0') * 100 + (check[3] - '0') * 10 + (check[4] - '0');
    matches = m >= 100 && ComputeCheck<true>(packed, check[0] - '0', check[1] - '0', m, &tally) == check;
  }
  if (!matches) {
    MsgBox(kCheckFailed, Buttons::Ok, Icon::None);
    EndProgram();
  }

  if (key < 0) {
    Report(error, "the record key is negative");
    return std::nullopt;
  }
  if (tally >> kBadShift) {
    const auto bad = std::find_if(packed.begin(), packed.end(),
                                  [](char c) { return kLetters.bad[static_cast<unsigned char>(c)]; });
    Report(error, "the record holds a character of code " + std::to_string(static_cast<unsigned char>(*bad)) +
                      " among its packed letters");
    return std::nullopt;
  }
  const uint64_t totalDigits = tally & kDigitMask;
  return UnpackText(packed, totalDigits, FlipPattern(ToBinary(key)));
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
      if (!tooLong && (__builtin_mul_overflow(n, size_t{10}, &n) || __builtin_add_overflow(n, digit, &n) ||
                       n > maxLength))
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
    if (n == 1) text.push_back(q[1]);
    else text.append(n, q[1]);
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
    if (c >= '0' && c <= '9') ++digits;
    else if (c == '.') ++points;
    else return std::nullopt;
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
