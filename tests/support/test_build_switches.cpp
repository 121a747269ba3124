// Linked only into the test builds of the program and of tavrin-cli, which the
// process-level tests start: TAVRIN_TEST_FAST_HASH=1 lowers the password hash
// cost there, as UseFastPasswordHashing does in the tests' own processes. The
// shipped program and tool read no such switch.
#include <cstdlib>
#include <cstring>

#include "access/password_hash.h"

namespace {

const bool kSwitchesRead = [] {
  const char* v = std::getenv("TAVRIN_TEST_FAST_HASH");
  if (v && std::strcmp(v, "1") == 0) tavrin::UseFastPasswordHashing(true);
  return true;
}();

}  // namespace
