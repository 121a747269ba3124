// A data folder of its own for a benchmark run, removed at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "folder/folder.h"
#include "model/session.h"
#include "platform/settings.h"

namespace tavrin {

class BenchFolder {
 public:
  BenchFolder() : folder_(MakeFolder()), data_(folder_) { OverrideDataFolder(folder_); }
  ~BenchFolder() {
    OverrideDataFolder("");
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  const std::string& path() const { return folder_; }  // ending in "/"
  std::string Path(const char* name) const { return folder_ + name; }
  // The folder as the routines take it; Bind makes it the session's.
  const Folder& data() const { return data_; }
  void Bind(Session& session) const { session.folder = &data_; }

 private:
  static std::string MakeFolder() {
    char tmpl[] = "/tmp/tavrin-bench-XXXXXX";
    return std::string(::mkdtemp(tmpl)) + "/";
  }

  std::string folder_;
  Folder data_;
};

}  // namespace tavrin
