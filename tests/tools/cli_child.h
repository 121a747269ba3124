// tavrin-cli (its test build) started as a child process with its own
// standard output and error, on no default data folder, with cheap password
// hashes, and waited for. The pieces below CliRun start and wait for any
// program of the tests the same way (tavrin-serve's tests use them too).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace tavrin::test {

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder of a test's own, /tmp/<name>-XXXXXX/ (the path ends in "/"),
// removed with everything in it when the test ends.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name) {
    std::string made = "/tmp/" + name + "-XXXXXX";
    if (!::mkdtemp(made.data())) throw std::runtime_error("cannot make " + made + ": " + std::strerror(errno));
    path_ = made + "/";
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// This process's environment without the variables that begin with one of
// `prefixes` ("NAME=" for one variable, "TAVRIN_" for a family).
inline std::vector<std::string> EnvironmentWithout(std::initializer_list<std::string_view> prefixes) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    bool drop = false;
    for (std::string_view p : prefixes) drop = drop || std::string_view(*e).starts_with(p);
    if (!drop) env.push_back(*e);
  }
  return env;
}

// Starts program with args in env, its standard input read from inPath (when
// not empty), output and error written to the files given. -1 (and the cause
// in *spawnError) when it cannot start.
inline pid_t SpawnChild(const std::string& program, std::vector<std::string> args, std::vector<std::string> env,
                        const std::string& inPath, const std::string& outPath, const std::string& errPath,
                        int* spawnError = nullptr) {
  args.insert(args.begin(), program);
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!inPath.empty()) posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawnError) *spawnError = rc;
  return rc == 0 ? pid : -1;
}

// The exit status of a child (128 + the signal that ended it); -1 for none.
inline int WaitExit(pid_t pid) {
  int ws = 0;
  if (pid < 0 || waitpid(pid, &ws, 0) != pid) return -1;
  return WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
}

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Starts the tool without waiting for it; -1 (and the cause in run.err of
// FinishCli) when it cannot start. scratch: a folder of the test's own
// (ending in "/") for the captured output.
// stdinText, when given, is what the tool reads on its standard input.
inline pid_t StartCli(std::vector<std::string> args, const std::string& scratch, int* spawnError = nullptr,
                      const std::string* stdinText = nullptr) {
  const std::string inPath = scratch + ".stdin";
  if (stdinText) std::ofstream(inPath, std::ios::binary) << *stdinText;
  std::vector<std::string> env = EnvironmentWithout({"TAVRIN_DATA_FOLDER=", "TAVRIN_TEST_FAST_HASH="});
  env.push_back("TAVRIN_TEST_FAST_HASH=1");
  env.push_back("TAVRIN_DATA_FOLDER=" + scratch + "no-such-default/");
  return SpawnChild(TAVRIN_CLI_PATH, std::move(args), std::move(env), stdinText ? inPath : std::string(),
                    scratch + ".stdout", scratch + ".stderr", spawnError);
}

// Waits for a tool started by StartCli on the same scratch folder.
inline CliRun FinishCli(pid_t pid, const std::string& scratch, int spawnError = 0) {
  CliRun run;
  if (pid < 0) {
    run.err = std::string("cannot start tavrin-cli: ") + std::strerror(spawnError);
    return run;
  }
  run.status = WaitExit(pid);
  run.out = ReadText(scratch + ".stdout");
  run.err = ReadText(scratch + ".stderr");
  return run;
}

// Starts the tool and waits for it.
inline CliRun RunCli(std::vector<std::string> args, const std::string& scratch,
                     const std::string* stdinText = nullptr) {
  int error = 0;
  const pid_t pid = StartCli(std::move(args), scratch, &error, stdinText);
  return FinishCli(pid, scratch, error);
}

}  // namespace tavrin::test
