// Shared by the data file tests: record lines made by hand, the exact texts of
// the file prompts, a progress window double and a file system that logs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "format/codec.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/file_system.h"
#include "platform/seams.h"
#include "support/prompt_texts.h"

namespace tavrin::test {

// A stored line: key field (" 57" or "57"), "|", the body, CR LF.
inline std::string Rec(std::string_view value, int key = 57, bool keySpace = true) {
  return (keySpace ? " " : "") + std::to_string(key) + "|" + EncodeRecord(value, key) + "\r\n";
}

// The decoded values of a data file's lines, in order (the check must hold).
inline std::vector<std::string> DecodeLines(const std::string& contents) {
  std::vector<std::string> values;
  size_t at = 0;
  while (at < contents.size()) {
    size_t end = contents.find("\r\n", at);
    if (end == std::string::npos) end = contents.size();
    const std::string line = contents.substr(at, end - at);
    at = end + 2;
    auto rec = SplitRecordLine(line);
    if (!rec) {
      ADD_FAILURE() << "not a record line: " << line;
      values.push_back("?");
      continue;
    }
    auto v = DecodeRecord(rec->body, rec->key);
    values.push_back(v ? *v : std::string("?"));
  }
  return values;
}

inline std::vector<std::string> SplitCrLf(const std::string& contents) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < contents.size()) {
    size_t end = contents.find("\r\n", at);
    if (end == std::string::npos) end = contents.size();
    lines.push_back(contents.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Records what the progress window is asked to do.
class RecordingProgress final : public ProgressView {
 public:
  std::vector<std::string> events;  // "open Saving...", "close"
  std::vector<double> fractions;
  bool open = false;
  void Open(std::string_view caption) override {
    events.push_back("open " + std::string(caption));
    open = true;
  }
  void SetFraction(double f) override { fractions.push_back(f); }
  void Close() override {
    events.push_back("close");
    open = false;
  }
};

// Passes every call on to another file system; a test double overrides
// only the calls it watches or changes.
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& next) : next_(next) {}
  FileStatus ReadFile(const std::string& path, std::string& contents, size_t limit = kAnySize) override {
    return next_.ReadFile(path, contents, limit);
  }
  FileStatus ReadTail(const std::string& path, std::string& contents, size_t limit, bool& partial) override {
    return next_.ReadTail(path, contents, limit, partial);
  }
  FileStatus WriteTemp(const std::string& path, std::string_view contents, std::string& tempPath) override {
    return next_.WriteTemp(path, contents, tempPath);
  }
  FileStatus Replace(const std::string& tempPath, const std::string& path) override {
    return next_.Replace(tempPath, path);
  }
  void Discard(const std::string& tempPath) override { next_.Discard(tempPath); }
  FileStatus Append(const std::string& path, std::string_view text) override { return next_.Append(path, text); }
  FileStatus TakeLock(const std::string& path, LockHandle& out) override { return next_.TakeLock(path, out); }
  FileStatus CheckLock(LockHandle& held) override { return next_.CheckLock(held); }
  bool FolderExists(const std::string& path) override { return next_.FolderExists(path); }

 protected:
  FileSystem& next_;
};

// Logs every write step ("temp Users.Dat", "replace Users.Dat") on its way
// to another file system.
class LoggingFileSystem final : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  std::vector<std::string> log;

  FileStatus ReadFile(const std::string& path, std::string& contents, size_t limit = kAnySize) override {
    log.push_back("read " + Name(path));
    return next_.ReadFile(path, contents, limit);
  }
  FileStatus WriteTemp(const std::string& path, std::string_view contents, std::string& tempPath) override {
    log.push_back("temp " + Name(path));
    return next_.WriteTemp(path, contents, tempPath);
  }
  FileStatus Replace(const std::string& tempPath, const std::string& path) override {
    log.push_back("replace " + Name(path));
    return next_.Replace(tempPath, path);
  }

 private:
  static std::string Name(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }
};

}  // namespace tavrin::test
