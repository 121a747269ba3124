// Reading record lines from damaged or hostile files. An input is either a
// whole stored line (key field, "|", body), or, when it starts with "#", a key
// byte, three bytes for the check's parameters and packed letters, to which a
// matching check is added so that the letters themselves get read.
//
// Whatever the input: no crash, no hang, no unbounded allocation; the check
// agrees with its definition; a failure comes with a reason; a value read
// agrees with the step-by-step reading and reads back the same once written
// again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "format/codec.h"
#include "fuzz_seams.h"
#include "support/codec_steps.h"

using namespace tavrin;

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// The check as the format defines it, the running sum kept as decimal text.
std::string CheckByTheLetter(std::string_view packed, int a, int b, int m) {
  static const int P[10] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29};
  long long A = 0, D = 0;
  std::string S;
  for (const char ch : packed) {
    A += P[a];
    if (A == m) A = 1;
    const long long v = (A % P[b]) * static_cast<unsigned char>(ch);
    for (const char d : std::to_string(v)) D += d - '0';
    S = std::to_string((S.empty() ? 0 : std::stoll(S)) + D);
    if (S.size() > 3) {
      const size_t h = S.size() / 2;
      S = std::to_string(std::stoll(S.substr(0, h)) + std::stoll(S.substr(S.size() - h)));
    }
  }
  return std::to_string(a) + std::to_string(b) + std::to_string(m) + S;
}

// checkMade: the check was made for these letters, so it must match.
void ReadBody(std::string_view body, int key, bool checkMade) {
  RecordError error;
  const std::optional<std::string> value = DecodeRecord(body, key, &error);
  if (!value) {
    Require(!error.description.empty());
    Require(!(checkMade && error.badCheck));
    return;
  }
  const std::string_view packed = body.substr(0, body.find('|'));
  const std::optional<std::string> digits = UnpackBits(packed);
  Require(digits.has_value());
  Require(UnscrambleBits(*digits, ToBinary(key)) == *value);

  const std::string again = EncodeRecord(*value, key);
  Require(again.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz|0123456789") ==
          std::string::npos);
  Require(DecodeRecord(again, key) == *value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::PrepareSeams();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (size >= 5 && input[0] == '#') {
    const int key = data[1] % 255;
    CheckParams params{data[2] % 10, data[3] % 10, 100 + data[4] * 899 / 255};
    std::string packed(input.substr(5));
    for (char& c : packed)
      if (c == '|') c = '`';
    const std::string check = RecordCheck(packed, params);
    Require(check == CheckByTheLetter(packed, params.a, params.b, params.m));
    const std::string body = packed + "|" + check + "|";
    ReadBody(body, key, true);
    return 0;
  }
  const std::optional<RecordLine> line = SplitRecordLine(input);
  if (!line) return 0;
  Require(line->key >= 0 && line->key <= 254);
  ReadBody(line->body, line->key, false);
  return 0;
}
