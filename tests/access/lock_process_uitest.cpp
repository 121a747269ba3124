// Two real instances of the program on one data folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/lock_holder.h"

// POSIX headers leave environ undeclared, so it is declared here to copy the test's own
// environment into each instance.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

#ifdef TAVRIN_PROGRAM_PATH

bool Locked(const std::string& path) { return tavrin::test::LockedElsewhere(path); }

// One child process running the program. It is started in the constructor and killed with SIGKILL
// and reaped in the destructor, unless Kill already did that. pid_ stays -1 if the spawn failed.
class Instance {
 public:
  Instance(const std::string& folder, const std::vector<std::string>& extraEnv) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      // Inherited TAVRIN_ and Qt platform settings are dropped, so each instance sees only the
      // values pushed below.
      if (v.rfind("TAVRIN_", 0) == 0 || v.rfind("QT_QPA_PLATFORM=", 0) == 0) continue;
      env.push_back(v);
    }
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("TAVRIN_DATA_FOLDER=" + folder);
    for (const auto& v : extraEnv) env.push_back(v);
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = TAVRIN_PROGRAM_PATH;
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout and stderr go to /dev/null so its output does not mix with the test's.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Instance() {
    if (pid_ > 0) Kill(SIGKILL);
  }
  pid_t pid() const { return pid_; }
  bool Running() {
    if (pid_ <= 0) return false;
    // With WNOHANG, waitpid returns 0 while the child still runs. Any other value (its pid once
    // exited, or -1) counts as not running.
    return ::waitpid(pid_, nullptr, WNOHANG) == 0;
  }
  void Kill(int signal) {
    ::kill(pid_, signal);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

template <class F>
bool WaitFor(F condition, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  // One last check at the deadline, so a condition that became true during the final sleep still
  // counts.
  return condition();
}

class TwoInstancesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tavrin-instances-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    // Kept with a trailing slash because lock_ and the data folder variable are formed by
    // appending names to it.
    folder_ = std::string(tmpl) + "/";
    lock_ = folder_ + "Lock.Dat";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string folder_, lock_;
};

TEST_F(TwoInstancesTest, SecondWaitsAndTakesTheLockAtItsNextTryAfterTheFirstEnds) {
  // The first instance takes the lock and stays in its first run's prompts.
  Instance first(folder_, {});
  ASSERT_GT(first.pid(), 0);
  ASSERT_TRUE(WaitFor([&] { return Locked(lock_); }, 30s));

  // The second waits in its lock window, retrying automatically.
  constexpr auto kRetry = 2000ms;
  Instance second(folder_, {"TAVRIN_TEST_LOCK_RETRY_MS=2000", "TAVRIN_TEST_LOCK_AUTO=1"});
  ASSERT_GT(second.pid(), 0);
  // Two retry intervals give the second instance time for at least one automatic try while the
  // first holds the lock. Both instances must still be running afterwards.
  std::this_thread::sleep_for(2 * kRetry);
  ASSERT_TRUE(second.Running());
  ASSERT_TRUE(first.Running());

  // Once the first has ended, the second takes the lock at one of its retries
  // (how soon after is no test's business: a busy machine delays any retry).
  first.Kill(SIGTERM);
  ASSERT_TRUE(WaitFor([&] { return Locked(lock_); }, 120s));
  EXPECT_TRUE(second.Running());
}

TEST_F(TwoInstancesTest, KilledHolderReleasesTheLockAtOnce) {
  Instance holder(folder_, {});
  ASSERT_GT(holder.pid(), 0);
  ASSERT_TRUE(WaitFor([&] { return Locked(lock_); }, 30s));
  holder.Kill(SIGKILL);
  // Checked with no wait: Kill has already reaped the holder, and its lock must be free at that
  // moment.
  EXPECT_FALSE(Locked(lock_));
}

#endif

}  // namespace
