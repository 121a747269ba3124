// The record check, computed fast. Followed literally, every letter folds the
// running sum S by dividing it by powers of ten, and each fold waits for the
// one before: on a timetable line that is tens of thousands of dependent
// divisions. Three observations remove them:
//
//   1. The digit sum of (A mod P[b]) × code comes from a table (kDigitSums),
//      and A mod P[b] comes round every P[b] letters, so a whole round of
//      table rows is laid out in the order the letters use them.
//   2. Once the digit total D has n >= 4 digits, S stays below 2 × 10^h
//      (h = n / 2) and D grows by less than 100 a letter, so S + D nearly
//      always has n digits as well. With D = q × 10^h + r, the fold of S + D
//      is T = S + r less 10^h taken w = 0, 1 or 2 times, plus q + w (n even)
//      or (q + w) / 10 (n odd). Two comparisons decide w, and the three
//      possible results ("bases") change only when q does.
//   3. Anywhere that does not hold (D below 1000, D about to gain a digit)
//      the plain fold is used, so the result is the literal one everywhere.
//
// tests/store/codec_test.cpp checks this against the check computed as
// decimal text over random letters of every length that folds differently.
#include "format/record_check.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "format/packed_letters.h"
#include "platform/seams.h"

namespace tavrin {
namespace {

using packed::AppendNumber;

using packed::kLetters;

constexpr int kPrimes[10] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29};
constexpr int kLargestPrime = 29;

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

// Keeps the compiler from folding a value back into the expression it came
// from, so that sums meant to be formed side by side stay that way (an empty
// assembly statement: it emits nothing, the compiler just cannot see through
// it).
inline int64_t Opaque(int64_t v) {
#if defined(__GNUC__)
  asm("" : "+r"(v));
#endif
  return v;
}

// The running state of the check over a sequence of letters; with kTally it
// also sums kLetters.tally over them. "Quick" is observation 2 above.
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

}  // namespace

std::string RecordCheck(std::string_view packed, CheckParams& params) {
  if (!ValidCheckParams(params)) DrawCheckParams(params);
  return ComputeCheck(packed, params.a, params.b, params.m);
}

std::string RecordCheckAndTally(std::string_view packed, int a, int b, int m, uint64_t& tally) {
  return ComputeCheck<true>(packed, a, b, m, &tally);
}

}  // namespace tavrin
