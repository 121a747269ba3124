// Test doubles of the program's seams and a fixture that installs them over a
// fresh model and a temporary data folder.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "desk/desk.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/seams.h"

namespace tavrin::test {

// A script of the message boxes and prompts a test expects, in order, each
// with the answer to give. Anything unexpected fails the test.
class ScriptedDialogs final : public Dialogs {
 public:
  struct Step {
    bool prompt = false;
    std::string text;
    std::optional<Buttons> buttons;  // nullopt: any
    std::optional<Icon> icon;        // nullopt: any
    std::string title = "Tavrin";
    std::optional<std::string> defaultAnswer;  // prompts; nullopt: any
    Answer answer = Answer::Ok;
    std::string typed;             // the prompt's answer
    std::function<void()> during;  // runs while the box is "open"
  };

  // Expects a message box; returns the step for further settings.
  Step& Expect(std::string text, Buttons buttons, Answer answer, std::string title = "Tavrin");
  Step& ExpectPrompt(std::string text, std::string typed, std::string title = "Tavrin");

  Answer Message(std::string_view text, Buttons buttons, Icon icon, std::string_view title) override;
  std::string Prompt(std::string_view text, std::string_view title, std::string_view def) override;

  bool done() const { return steps_.empty(); }
  // Fails the test for every expected step that never came, and forgets them.
  void VerifyDone();
  // Every box shown so far, "title: text".
  const std::vector<std::string>& shown() const { return shown_; }

 private:
  std::deque<Step> steps_;
  std::vector<std::string> shown_;
};

class ThrowingEnder final : public Ender {
 public:
  void End(int exitCode) override { throw ProgramEnded{exitCode}; }
};

class FakeClock final : public Clock {
 public:
  DateTime now{9116, 12 * 3600};  // 16/12/2024 12:00:00
  double timer = 0;               // seconds since midnight, settable
  double timerStep = 0;           // added after every Timer() call
  DateTime Now() override { return now; }
  double Timer() override {
    const double t = timer;
    timer += timerStep;
    return t;
  }
};

class SeededRandom final : public Random {
 public:
  void Seed(uint64_t seed) override { gen_.seed(seed); }
  double Next() override { return std::uniform_real_distribution<double>(0.0, 1.0)(gen_); }

 private:
  std::mt19937_64 gen_{12345};
};

class CountingPump final : public EventPump {
 public:
  int calls = 0;
  std::function<void()> onPump;
  void Pump() override {
    ++calls;
    if (onPump) onPump();
  }
};

// Fails chosen operations of the real file system. A rule matches an
// operation by kind and by a piece of the path; it skips `skip` matching
// calls, then fails `times` of them (-1: all).
class FaultyFileSystem final : public FileSystem {
 public:
  enum class Op { Read, WriteTemp, Replace, Append, Lock, CheckLock };
  struct Rule {
    Op op;
    std::string pathPart;
    FileFault fault = FileFault::Other;
    int skip = 0;
    int times = 1;
    // WriteTemp only: write this many bytes before failing (device full).
    std::optional<size_t> failAfterBytes;
    std::string description = "Input/output error";
  };

  Rule& Fail(Op op, std::string pathPart, FileFault fault, int times = 1);
  void Clear() { rules_.clear(); }
  int calls(Op op) const { return counts_[static_cast<int>(op)]; }

  FileStatus ReadFile(const std::string& path, std::string& contents, size_t limit = kAnySize) override;
  FileStatus ReadTail(const std::string& path, std::string& contents, size_t limit, bool& partial) override;
  FileStatus WriteTemp(const std::string& path, std::string_view contents, std::string& tempPath) override;
  FileStatus Replace(const std::string& tempPath, const std::string& path) override;
  void Discard(const std::string& tempPath) override;
  FileStatus Append(const std::string& path, std::string_view text) override;
  FileStatus TakeLock(const std::string& path, LockHandle& out) override;
  FileStatus CheckLock(LockHandle& held) override;
  bool FolderExists(const std::string& path) override;

 private:
  std::optional<Rule> Hit(Op op, const std::string& path);
  std::vector<Rule> rules_;
  int counts_[6] = {};
};

// Installs the doubles, holds the test's desk with its office and session
// (fresh for every test) on a new temporary folder, removed afterwards, and
// points the data folder there.
class TavrinTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The office and the session the test works on; windows are made on them.
  Office& office() { return desk_->office(); }
  Session& session() { return desk_->session(); }
  Desk& desk() { return *desk_; }
  // Empties both in place, as at the start of a run (windows made before keep
  // working on them), and forgets what the desk had read.
  void ResetOffice();

  std::string Folder() const { return folder_; }  // ends in "/"
  // The folder of the test's desk, which the code under test works on.
  const tavrin::Folder& folder() const { return desk_->folder(); }
  // Points the data folder and the test's desk at `folder` (ending in "/").
  void UseDataFolder(const std::string& folder);
  std::string PathOf(const std::string& name) const { return folder_ + name; }
  static std::string ReadAll(const std::string& path);
  static void WriteAll(const std::string& path, const std::string& contents);
  static bool Exists(const std::string& path);
  // Names of the files in the data folder, sorted.
  std::vector<std::string> FilesInFolder() const;

  ScriptedDialogs dialogs;
  ThrowingEnder ender;
  FakeClock clock;
  SeededRandom random;
  CountingPump pump;
  FaultyFileSystem files;

 private:
  std::string folder_;
  std::unique_ptr<Desk> desk_;
};

}  // namespace tavrin::test
