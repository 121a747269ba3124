// A data folder of its own for a benchmark run, removed at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/settings.h"

namespace tavrin {

class BenchFolder {
 public:
  BenchFolder() {
    char tmpl[] = "/tmp/tavrin-bench-XXXXXX";
    folder_ = std::string(::mkdtemp(tmpl)) + "/";
    OverrideDataFolder(folder_);
  }
  ~BenchFolder() {
    OverrideDataFolder("");
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  const std::string& path() const { return folder_; }  // ending in "/"
  std::string Path(const char* name) const { return folder_ + name; }

 private:
  std::string folder_;
};

}  // namespace tavrin
