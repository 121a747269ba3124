// tavrin-serve (its test build) started as a child process on a free port of
// the loopback address, and the office helper that writes and changes its
// data folder as another desk would.
#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tools/cli_child.h"

namespace tavrin::test {

// Starts program with args, without the TAVRIN_ variables of this process;
// output and error go to the files given.
inline pid_t Spawn(const std::string& program, std::vector<std::string> args, const std::string& outPath,
                   const std::string& errPath, bool fastHash) {
  std::vector<std::string> env = EnvironmentWithout({"TAVRIN_"});
  if (fastHash) env.push_back("TAVRIN_TEST_FAST_HASH=1");
  return SpawnChild(program, std::move(args), std::move(env), {}, outPath, errPath);
}

// Runs the office helper on folder (see serve_office.cpp); its exit status.
inline int RunOffice(const std::string& folder, std::vector<std::string> options, const std::string& scratch,
                     bool fastHash = true) {
  options.insert(options.begin(), folder);
  return WaitExit(Spawn(TAVRIN_SERVE_OFFICE_PATH, options, scratch + "office.out", scratch + "office.err", fastHash));
}

class ServeChild {
 public:
  // Starts tavrin-serve with args and --listen 127.0.0.1:0 unless args give
  // --listen; waits for it to say where it listens.
  ServeChild(std::vector<std::string> args, const std::string& scratch, bool fastHash = true)
      : errPath_(scratch + "serve.err") {
    bool listen = false;
    for (const std::string& a : args) listen = listen || a.starts_with("--listen");
    if (!listen) args.insert(args.end(), {"--listen", "127.0.0.1:0"});
    pid_ = Spawn(TAVRIN_SERVE_PATH, args, scratch + "serve.out", errPath_, fastHash);
    const std::regex serving("serving .* on https?://127\\.0\\.0\\.1:([0-9]+)/");
    for (int i = 0; i < 300 && pid_ > 0; ++i) {
      std::smatch m;
      const std::string err = ReadText(errPath_);
      if (std::regex_search(err, m, serving)) {
        port_ = std::stoi(m[1]);
        return;
      }
      int ws = 0;
      if (waitpid(pid_, &ws, WNOHANG) == pid_) {
        exit_ = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~ServeChild() { Stop(); }
  ServeChild(const ServeChild&) = delete;
  ServeChild& operator=(const ServeChild&) = delete;

  int port() const { return port_; }
  // The exit status: of a server that ended by itself, or after SIGTERM.
  int Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      exit_ = WaitExit(pid_);
      pid_ = -1;
    }
    return exit_;
  }
  std::string Err() const { return ReadText(errPath_); }

 private:
  std::string errPath_;
  pid_t pid_ = -1;
  int port_ = 0;
  int exit_ = -1;
};

}  // namespace tavrin::test
