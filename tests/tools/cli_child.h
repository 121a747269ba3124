// tavrin-cli (its test build) started as a child process with its own
// standard output and error, on no default data folder, with cheap password
// hashes, and waited for.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace tavrin::test {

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
  const std::string outPath = scratch + ".stdout", errPath = scratch + ".stderr", inPath = scratch + ".stdin";
  if (stdinText) std::ofstream(inPath, std::ios::binary) << *stdinText;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "TAVRIN_DATA_FOLDER=", 19) != 0 && std::strncmp(*e, "TAVRIN_TEST_FAST_HASH=", 22) != 0)
      env.push_back(*e);
  env.push_back("TAVRIN_TEST_FAST_HASH=1");
  env.push_back("TAVRIN_DATA_FOLDER=" + scratch + "no-such-default/");
  args.insert(args.begin(), TAVRIN_CLI_PATH);
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdinText) posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawnError) *spawnError = rc;
  return rc == 0 ? pid : -1;
}

// Waits for a tool started by StartCli on the same scratch folder.
inline CliRun FinishCli(pid_t pid, const std::string& scratch, int spawnError = 0) {
  CliRun run;
  if (pid < 0) {
    run.err = std::string("cannot start tavrin-cli: ") + std::strerror(spawnError);
    return run;
  }
  int ws = 0;
  waitpid(pid, &ws, 0);
  run.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  run.out = read(scratch + ".stdout");
  run.err = read(scratch + ".stderr");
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
