// The check that closes every record: "<a><b><m><S>", where a and b pick two
// of the first ten primes P, m is a modulus 100..999 and S a running sum over
// the packed letters. For letter k (from 1): A = A + P[a], reset to 1 when it
// equals m; D = D + the digit sum of (A mod P[b]) × code; S = S + D, and while
// S has more than three digits it is replaced by its first half of digits
// plus its last half (the middle digit of an odd count belongs to neither).
// No letters: S is left out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrin {

struct CheckParams {
  int a = 10;  // prime index 0..9
  int b = 10;  // second index 0..9
  int m = 10;  // modulus 100..999
};

// The check over the packed letters. Unless a < 10 and 100 <= m <= 999 the
// parameters are drawn from the random generator first (and written back to
// params).
std::string RecordCheck(std::string_view packed, CheckParams& params);

// For the reader, which wants the letters looked at once: the check with
// parameters a, b (0..9) and m (100..999), and the sum of
// packed::kLetters.tally over the letters (their digits, and how many are not
// packed letters at all).
std::string RecordCheckAndTally(std::string_view packed, int a, int b, int m, uint64_t& tally);

}  // namespace tavrin
