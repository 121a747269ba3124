// Linked only into the test builds of the program and of tavrin-cli, which the
// process-level tests start. There TAVRIN_TEST_FAST_HASH=1 lowers the password
// hash cost (as UseFastPasswordHashing does in the tests' own processes),
// TAVRIN_TEST_LOCK_RETRY_MS shortens the lock window's automatic retries and
// TAVRIN_TEST_LOCK_AUTO=1 starts them at once, and
// TAVRIN_TEST_STOP_AFTER_STAGING=NAME stops the process (SIGSTOP) once a save
// has staged the file NAME, for a test to act while it waits,
// TAVRIN_TEST_STOP_BEFORE_RENAME=NAME stops it just before any write puts a
// file written aside in place as NAME, and TAVRIN_TEST_STOP_IN_SAVE=STEP once
// a merge save reaches STEP (SetMergeSaveStepHook). The shipped program and
// tool read no such switch.
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "access/lock.h"
#include "access/password_hash.h"
#include "folder/file_policy.h"
#include "folder/merge_save.h"
#include "platform/file_system.h"

namespace {

bool EndsWithName(const std::string& path, const char* name) {
  const std::string suffix = std::string("/") + name;
  return path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The real file system, stopping before the rename of one file.
class StopBeforeRename final : public tavrin::FileSystem {
 public:
  explicit StopBeforeRename(const char* name) : name_(name) {}
  tavrin::FileStatus ReadFile(const std::string& path, std::string& contents, size_t limit) override {
    return Real().ReadFile(path, contents, limit);
  }
  tavrin::FileStatus ReadTail(const std::string& path, std::string& contents, size_t limit, bool& partial) override {
    return Real().ReadTail(path, contents, limit, partial);
  }
  tavrin::FileStatus WriteTemp(const std::string& path, std::string_view contents, std::string& temp) override {
    return Real().WriteTemp(path, contents, temp);
  }
  tavrin::FileStatus Replace(const std::string& temp, const std::string& path) override {
    if (EndsWithName(path, name_)) ::raise(SIGSTOP);
    return Real().Replace(temp, path);
  }
  void Discard(const std::string& temp) override { Real().Discard(temp); }
  tavrin::FileStatus Append(const std::string& path, std::string_view text) override {
    return Real().Append(path, text);
  }
  tavrin::FileStatus TakeLock(const std::string& path, tavrin::LockHandle& out) override {
    return Real().TakeLock(path, out);
  }
  tavrin::FileStatus CheckLock(tavrin::LockHandle& held) override { return Real().CheckLock(held); }
  tavrin::FileStatus CheckLockKept(const tavrin::LockHandle& held) override { return Real().CheckLockKept(held); }
  bool FolderExists(const std::string& path) override { return Real().FolderExists(path); }
  tavrin::FileStatus OpenedIdentity(const std::string& path, std::string& id) override {
    return Real().OpenedIdentity(path, id);
  }

 private:
  static tavrin::FileSystem& Real() { return tavrin::RealFileSystem(); }
  const char* name_;
};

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
  if (const char* rename = std::getenv("TAVRIN_TEST_STOP_BEFORE_RENAME"); rename && *rename) {
    static StopBeforeRename stopping(rename);
    tavrin::InstallFileSystem(&stopping);
  }
  const char* stopInSave = std::getenv("TAVRIN_TEST_STOP_IN_SAVE");
  if (stopInSave && *stopInSave) tavrin::SetMergeSaveStepHook(StopInSave);
  return true;
}();

}  // namespace
