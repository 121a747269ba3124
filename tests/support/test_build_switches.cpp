// Linked only into the test builds of the program and of tavrin-cli, which the
// process-level tests start. There TAVRIN_TEST_FAST_HASH=1 lowers the password
// hash cost (as UseFastPasswordHashing does in the tests' own processes),
// TAVRIN_TEST_LOCK_RETRY_MS shortens the lock window's automatic retries and
// TAVRIN_TEST_LOCK_AUTO=1 starts them at once. The shipped program and tool
// read no such switch.
#include <cstdlib>
#include <cstring>

#include "access/lock.h"
#include "access/password_hash.h"

namespace {

const bool kSwitchesRead = [] {
  const char* v = std::getenv("TAVRIN_TEST_FAST_HASH");
  if (v && std::strcmp(v, "1") == 0) tavrin::UseFastPasswordHashing(true);
  tavrin::SetLockRetryIntervalMs(tavrin::LockRetryIntervalFrom(std::getenv("TAVRIN_TEST_LOCK_RETRY_MS")));
  const char* autoRetry = std::getenv("TAVRIN_TEST_LOCK_AUTO");
  tavrin::SetLockAutoRetryAtStart(autoRetry && std::strcmp(autoRetry, "1") == 0);
  return true;
}();

}  // namespace
