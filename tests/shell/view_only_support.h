// The office of the view-only tests, written to disk as another desk left it,
// and a record of the data folder to show that looking changes nothing.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "access/password_hash.h"
#include "base/calendar.h"
#include "format/file_contents.h"
#include "model/office.h"
#include "model/session.h"
#include "support/office_builder.h"

namespace tavrin::test {

// Monday 2 December 2024 starts the timetable; the tests' clock stands on
// Monday 16 December 2024, working day 10.
inline int32_t OfficeStart() { return static_cast<int32_t>(DaysFromCivil(2024, 12, 2)); }
inline constexpr int kToday = 10;

// Ann's password is hashed, Bob's and the administrator's are in the clear
// as an older version left them. Ann is in the Office all of today, Bob at
// Home in the morning.
inline std::unique_ptr<Office> MakeOffice() {
  return OfficeBuilder()
      .Admin()
      .Users({"Ann", "Bob"})
      .Passwords({"Rubek", HashPassword("ann-pw"), "bob-pw"})
      .Locations({"Office", "Home", "Lab"})
      .Start(OfficeStart())
      .Row(1, {{1, 0}}, kToday)
      .Row(2, {{2, 3}}, kToday)
      .Build();
}

// Writes the five data files of m into folder (ending in "/") as they are,
// clear passwords included.
inline void WriteOffice(const std::string& folder, const Office& m) {
  for (DataFile f : {DataFile::Pass, DataFile::Users, DataFile::Where, DataFile::Start, DataFile::TimeTable}) {
    const std::string path = folder + DataFileName(f);
    const std::string tmp = path + ".new";
    FILE* out = std::fopen(tmp.c_str(), "wb");
    const std::string contents = ComposeDataFile(f, m);
    std::fwrite(contents.data(), 1, contents.size(), out);
    std::fclose(out);
    std::rename(tmp.c_str(), path.c_str());
  }
}

// Every entry of the folder: its bytes and its modification time.
using FolderRecord = std::map<std::string, std::pair<std::string, long long>>;
inline FolderRecord RecordFolder(const std::string& folder) {
  FolderRecord r;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    std::string bytes;
    if (S_ISREG(st.st_mode)) {
      FILE* in = std::fopen(e.path().c_str(), "rb");
      char buf[65536];
      size_t n;
      while (in && (n = std::fread(buf, 1, sizeof buf, in)) > 0) bytes.append(buf, n);
      if (in) std::fclose(in);
    }
    r[e.path().filename().string()] = {bytes, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
  }
  return r;
}

}  // namespace tavrin::test
