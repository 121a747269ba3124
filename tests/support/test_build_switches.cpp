// Linked only into the test builds of the program and of tavrin-cli, which the
// process-level tests start. There TAVRIN_TEST_FAST_HASH=1 lowers the password
// hash cost (as UseFastPasswordHashing does in the tests' own processes),
// TAVRIN_TEST_LOCK_RETRY_MS shortens the lock window's automatic retries and
// TAVRIN_TEST_LOCK_AUTO=1 starts them at once, and
// TAVRIN_TEST_STOP_AFTER_STAGING=NAME stops the process (SIGSTOP) once a save
// has staged the file NAME, and TAVRIN_TEST_STOP_IN_SAVE=STEP once a merge
// save reaches STEP (SetMergeSaveStepHook), for a test to act while it
// waits. The shipped
// program and tool read no such switch.
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "access/lock.h"
#include "access/password_hash.h"
#include "store/file_policy.h"
#include "store/merge_save.h"

namespace {

void StopAfterStaging(const std::string& path) {
  const char* name = std::getenv("TAVRIN_TEST_STOP_AFTER_STAGING");
  if (!name || !*name) return;
  const std::string suffix = std::string("/") + name;
  if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
    ::raise(SIGSTOP);
}

void StopInSave(const std::string& step) {
  const char* wanted = std::getenv("TAVRIN_TEST_STOP_IN_SAVE");
  if (wanted && step == wanted) ::raise(SIGSTOP);
}

const bool kSwitchesRead = [] {
  const char* v = std::getenv("TAVRIN_TEST_FAST_HASH");
  if (v && std::strcmp(v, "1") == 0) tavrin::UseFastPasswordHashing(true);
  tavrin::SetLockRetryIntervalMs(tavrin::LockRetryIntervalFrom(std::getenv("TAVRIN_TEST_LOCK_RETRY_MS")));
  const char* autoRetry = std::getenv("TAVRIN_TEST_LOCK_AUTO");
  tavrin::SetLockAutoRetryAtStart(autoRetry && std::strcmp(autoRetry, "1") == 0);
  const char* stop = std::getenv("TAVRIN_TEST_STOP_AFTER_STAGING");
  if (stop && *stop) tavrin::SetAfterStagingHook(StopAfterStaging);
  const char* stopInSave = std::getenv("TAVRIN_TEST_STOP_IN_SAVE");
  if (stopInSave && *stopInSave) tavrin::SetMergeSaveStepHook(StopInSave);
  return true;
}();

}  // namespace
