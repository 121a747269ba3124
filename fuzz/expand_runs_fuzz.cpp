// Expanding run-compressed timetable text from damaged or hostile files: no
// crash, no hang, nothing longer than allowed; a failure comes with a reason;
// what expands compresses back to text that expands the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "format/codec.h"
#include "fuzz_seams.h"

using namespace tavrin;

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::PrepareSeams();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  constexpr size_t kMaxLength = 1u << 16;
  RecordError error;
  const std::optional<std::string> text = ExpandRuns(input, &error, kMaxLength);
  if (!text) {
    Require(!error.description.empty());
    return 0;
  }
  Require(text->size() <= kMaxLength);
  Require(text->find('\x01') == std::string::npos);
  Require(ExpandRuns(CompressRuns(*text), nullptr, kMaxLength) == *text);
  return 0;
}
