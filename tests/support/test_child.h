// This test program started again as a child process that runs one test of
// its own (one that skips itself unless its environment says it is such a
// child): the tests where two desks work on one data folder at once. The
// child reads its orders line by line on descriptor kChildOrders and answers
// on kChildReplies.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tavrin::test {

inline constexpr int kChildOrders = 3;   // a child reads its orders on this descriptor
inline constexpr int kChildReplies = 4;  // and answers on this one

// One line from fd, without its end; what there was when fd ended.
inline std::string ReadLine(int fd) {
  std::string line;
  char c;
  while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

inline bool WriteLine(int fd, const std::string& text) {
  const std::string line = text + "\n";
  return ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

// The child, killed if it is still there when the parent's test ends.
class TestChild {
 public:
  // Where the child's standard output goes.
  enum class Output { BesideErrors, Dropped };

  // Runs the test `filter` names in a child with the environment of this
  // process and `extraEnv` ("NAME=value") besides.
  TestChild(const std::string& filter, const std::vector<std::string>& extraEnv, Output output) {
    int orders[2], replies[2];
    if (::pipe2(orders, O_CLOEXEC) != 0) return;
    if (::pipe2(replies, O_CLOEXEC) != 0) {
      ::close(orders[0]);
      ::close(orders[1]);
      return;
    }
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filterArg = "--gtest_filter=" + filter;
    char* argv[] = {program.data(), filterArg.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, orders[0], kChildOrders);
    posix_spawn_file_actions_adddup2(&actions, replies[1], kChildReplies);
    if (output == Output::BesideErrors)
      posix_spawn_file_actions_adddup2(&actions, 2, 1);  // the child's report shows beside the test's
    else
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(orders[0]);
    ::close(replies[1]);
    orders_ = orders[1];
    replies_ = replies[0];
  }
  TestChild(const TestChild&) = delete;
  TestChild& operator=(const TestChild&) = delete;
  ~TestChild() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    CloseOrders();
    if (replies_ >= 0) ::close(replies_);
  }
  pid_t pid() const { return pid_; }

  // The child's next answer; empty when it ended or said nothing in time.
  std::string Reply(int ms) {
    pollfd p{replies_, POLLIN, 0};
    if (::poll(&p, 1, ms) != 1) return {};
    return ReadLine(replies_);
  }
  bool Order(const std::string& order) { return WriteLine(orders_, order); }

  // The child's exit status once it ended by itself; -1 (and the child
  // killed at the end of the test) when it did not within the time given.
  int Finish(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int status = 0;
    while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

  // Ends the child by ending its orders, and waits for it: its exit status.
  int End() {
    CloseOrders();
    int status = -1;
    if (pid_ > 0) ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  void CloseOrders() {
    if (orders_ >= 0) ::close(orders_);
    orders_ = -1;
  }

  pid_t pid_ = -1;
  int orders_ = -1;
  int replies_ = -1;
};

}  // namespace tavrin::test
