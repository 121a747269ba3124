/*
 * The test doubles and the fixture that installs them. ScriptedDialogs plays back a queue of
 * expected message boxes and prompts, strictly in order, and fails the test on any box it did not
 * expect or any step left unshown. FaultyFileSystem hands each file operation to the real file
 * system unless a rule for that operation, whose path part the path contains, says to fail it.
 * TavrinTest gives each test a fresh temporary data folder, installs these doubles in SetUp and
 * uninstalls them in TearDown.
 */
#include "test_env.h"

#include "desk/desk_save.h"
#include "platform/dialogs.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "access/password_hash.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/settings.h"
#include "shell/startup.h"

namespace tavrin::test {

namespace {
// Names a button set for failure messages; the "?" after the switch covers a value outside the
// enum.
const char* ButtonsName(Buttons b) {
  switch (b) {
    case Buttons::Ok: return "Ok";
    case Buttons::OkCancel: return "OkCancel";
    case Buttons::YesNo: return "YesNo";
    case Buttons::YesNoCancel: return "YesNoCancel";
  }
  return "?";
}
}  // namespace

// Queues a message-box step and returns it, so a test can add the optional checks (icon, during)
// to it.
ScriptedDialogs::Step& ScriptedDialogs::Expect(std::string text, Buttons buttons, Answer answer, std::string title) {
  Step s;
  s.text = std::move(text);
  s.buttons = buttons;
  s.answer = answer;
  s.title = std::move(title);
  steps_.push_back(std::move(s));
  return steps_.back();
}

// Queues a prompt step; `typed` is what Prompt will return for it.
ScriptedDialogs::Step& ScriptedDialogs::ExpectPrompt(std::string text, std::string typed, std::string title) {
  Step s;
  s.prompt = true;
  s.text = std::move(text);
  s.typed = std::move(typed);
  s.title = std::move(title);
  steps_.push_back(std::move(s));
  return steps_.back();
}

// Every box is recorded in shown_, expected or not; an unexpected one gets the least committing
// answer: Ok for Ok, No for YesNo, Cancel for the rest.
Answer ScriptedDialogs::Message(std::string_view text, Buttons buttons, Icon icon, std::string_view title) {
  shown_.push_back(std::string(title) + ": " + std::string(text));
  const Answer fallback = buttons == Buttons::Ok ? Answer::Ok : buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
  // Steps are taken strictly in order, so a prompt at the front makes any message box unexpected.
  if (steps_.empty() || steps_.front().prompt) {
    ADD_FAILURE() << "Unexpected message box [" << ButtonsName(buttons) << "] titled \"" << title << "\": \"" << text
                  << "\"";
    return fallback;
  }
  Step s = std::move(steps_.front());
  steps_.pop_front();
  EXPECT_EQ(s.text, text);
  // The title is always compared, but buttons and icon only when the step set them.
  EXPECT_EQ(s.title, title) << "for \"" << text << "\"";
  if (s.buttons) {
    EXPECT_EQ(ButtonsName(*s.buttons), std::string(ButtonsName(buttons))) << "for \"" << text << "\"";
  }
  if (s.icon) {
    EXPECT_EQ(static_cast<int>(*s.icon), static_cast<int>(icon)) << "icon for \"" << text << "\"";
  }
  // `during` runs while the box would still be showing, before its answer is returned.
  if (s.during) s.during();
  return s.answer;
}

std::string ScriptedDialogs::Prompt(std::string_view text, std::string_view title, std::string_view def) {
  shown_.push_back(std::string(title) + ": " + std::string(text) + " [" + std::string(def) + "]");
  // The mirror of Message: a message-box step at the front, or none, makes the prompt unexpected,
  // and an empty string is typed.
  if (steps_.empty() || !steps_.front().prompt) {
    ADD_FAILURE() << "Unexpected prompt titled \"" << title << "\": \"" << text << "\" default \"" << def << "\"";
    return {};
  }
  Step s = std::move(steps_.front());
  steps_.pop_front();
  EXPECT_EQ(s.text, text);
  EXPECT_EQ(s.title, title) << "for \"" << text << "\"";
  if (s.defaultAnswer) {
    EXPECT_EQ(*s.defaultAnswer, def) << "default of \"" << text << "\"";
  }
  if (s.during) s.during();
  return s.typed;
}

// Each step never consumed is one failure; clearing the queue keeps a second call from reporting
// them again.
void ScriptedDialogs::VerifyDone() {
  for (const Step& s : steps_)
    ADD_FAILURE() << "Expected " << (s.prompt ? "prompt" : "message box") << " never came: \"" << s.text << "\"";
  steps_.clear();
}

// ---- FaultyFileSystem ---------------------------------------------------------

FaultyFileSystem::Rule& FaultyFileSystem::Fail(Op op, std::string pathPart, FileFault fault, int times) {
  // Only InUse and NotFound get a description here. Hit never counts a negative `times` down, so
  // such a rule fails every matching call; `times` 2 fails two calls, then lets them pass.
  Rule r;
  r.op = op;
  r.pathPart = std::move(pathPart);
  r.fault = fault;
  r.times = times;
  if (fault == FileFault::InUse) r.description = "Permission denied";
  if (fault == FileFault::NotFound) r.description = "No such file or directory";
  rules_.push_back(r);
  return rules_.back();
}

// Every call is counted per operation, failing or not. The first rule that matches wins. Its
// `skip` lets that many matching calls through first: with `skip` 1 and `times` 1, only the second
// matching call fails.
std::optional<FaultyFileSystem::Rule> FaultyFileSystem::Hit(Op op, const std::string& path) {
  ++counts_[static_cast<int>(op)];
  for (Rule& r : rules_) {
    if (r.op != op || path.find(r.pathPart) == std::string::npos || r.times == 0) continue;
    if (r.skip > 0) {
      --r.skip;
      continue;
    }
    if (r.times > 0) --r.times;
    return r;
  }
  return std::nullopt;
}

namespace {
// `source` names the step the failure stands for (open, create, write, rename, lock).
FileStatus StatusOf(const FaultyFileSystem::Rule& r, const char* source) {
  FileStatus s;
  s.fault = r.fault;
  s.description = r.description;
  s.source = source;
  return s;
}
}  // namespace

FileStatus FaultyFileSystem::ReadFile(const std::string& path, std::string& contents, size_t limit) {
  if (auto r = Hit(Op::Read, path)) {
    // Cleared so a failed read leaves no earlier contents behind.
    contents.clear();
    return StatusOf(*r, "open");
  }
  return RealFileSystem().ReadFile(path, contents, limit);
}

FileStatus FaultyFileSystem::ReadTail(const std::string& path, std::string& contents, size_t limit, bool& partial) {
  if (auto r = Hit(Op::Read, path)) {
    contents.clear();
    partial = false;
    return StatusOf(*r, "open");
  }
  return RealFileSystem().ReadTail(path, contents, limit, partial);
}

FileStatus FaultyFileSystem::WriteTemp(const std::string& path, std::string_view contents, std::string& tempPath) {
  if (auto r = Hit(Op::WriteTemp, path)) {
    // A partial write: at most failAfterBytes bytes really go to a temp file, which is discarded
    // at once, and tempPath is left as it was. With failAfterBytes 10 and 4 bytes of contents, all
    // 4 are written.
    if (r->failAfterBytes) {
      // Write the first bytes for real, then fail as a full device would.
      std::string temp;
      FileStatus s =
          RealFileSystem().WriteTemp(path, contents.substr(0, std::min(*r->failAfterBytes, contents.size())), temp);
      if (s.ok()) RealFileSystem().Discard(temp);
      FileStatus f = StatusOf(*r, "write");
      // An "Input/output error" description is reported as a full device.
      if (r->description == "Input/output error") f.description = "No space left on device";
      return f;
    }
    return StatusOf(*r, "create");
  }
  return RealFileSystem().WriteTemp(path, contents, tempPath);
}

FileStatus FaultyFileSystem::Replace(const std::string& tempPath, const std::string& path) {
  if (auto r = Hit(Op::Replace, path)) return StatusOf(*r, "rename");
  return RealFileSystem().Replace(tempPath, path);
}

// Discard and FolderExists are never failed by any rule.
void FaultyFileSystem::Discard(const std::string& tempPath) { RealFileSystem().Discard(tempPath); }

FileStatus FaultyFileSystem::Append(const std::string& path, std::string_view text) {
  if (auto r = Hit(Op::Append, path)) return StatusOf(*r, "open");
  return RealFileSystem().Append(path, text);
}

FileStatus FaultyFileSystem::TakeLock(const std::string& path, LockHandle& out) {
  if (auto r = Hit(Op::Lock, path)) return StatusOf(*r, "lock");
  return RealFileSystem().TakeLock(path, out);
}

FileStatus FaultyFileSystem::CheckLock(LockHandle& held) {
  if (auto r = Hit(Op::CheckLock, held.path())) return StatusOf(*r, "lock");
  return RealFileSystem().CheckLock(held);
}

bool FaultyFileSystem::FolderExists(const std::string& path) { return RealFileSystem().FolderExists(path); }

// ---- fixture --------------------------------------------------------------------

void TavrinTest::SetUp() {
  char tmpl[] = "/tmp/tavrin-test-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  // folder_ keeps a trailing slash.
  folder_ = std::string(tmpl) + "/";
  OverrideDataFolder(folder_);
  OverrideInitialAdminPassword("");
  desk_ = std::make_unique<Desk>(folder_);
  InstallDialogs(&dialogs);
  InstallEnder(&ender);
  InstallClock(&clock);
  InstallRandom(&random);
  InstallPump(&pump);
  InstallFileSystem(&files);
  UseFastPasswordHashing(true);
  InstallPasswordHashing();
}

void TavrinTest::UseDataFolder(const std::string& folder) {
  OverrideDataFolder(folder);
  desk_->MoveTo(DataFolder());
}

void TavrinTest::ResetOffice() {
  desk_->Reset();  // a fresh run has read nothing yet
}

void TavrinTest::TearDown() {
  // Checked before the dialogs are uninstalled, so unshown steps still fail this test.
  dialogs.VerifyDone();
  InstallDialogs(nullptr);
  InstallEnder(nullptr);
  InstallClock(nullptr);
  InstallRandom(nullptr);
  InstallPump(nullptr);
  InstallFileSystem(nullptr);
  // Resets any progress sink a test installed, though SetUp installs none.
  InstallProgress(nullptr);
  OverrideDataFolder("");
  std::error_code ec;
  // The error_code form throws nothing if the folder is already gone.
  std::filesystem::remove_all(folder_, ec);
}

std::string TavrinTest::ReadAll(const std::string& path) {
  // Binary mode keeps the bytes as stored, CR LF included.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void TavrinTest::WriteAll(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

// True for a folder as well as a file.
bool TavrinTest::Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::vector<std::string> TavrinTest::FilesInFolder() const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder_)) names.push_back(e.path().filename().string());
  // Sorted, so a test can compare against a fixed list whatever order the directory yields.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tavrin::test
