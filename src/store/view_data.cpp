/*
 * Reads the data set for viewing. LoadViewData reads the whole set into a scratch office on the
 * heap and copies it into m only on success. It then notes the read time and a stamp of the files
 * taken before reading, which AsOfText and ViewDataStamp report.
 */
#include "store/view_data.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "platform/settings.h"
#include "store/file_contents.h"
#include "store/office_file.h"
#include "store/whole_set.h"

namespace tavrin {
namespace {

DateTime gReadAt;
DataStamp gReadStamp;

}  // namespace

bool LoadViewData(Office& m, std::string& error) {
  auto set = std::make_unique<Office>();  // the timetable is too large for the stack
  // Taken first: a save during the read makes the next look read again.
  DataStamp stamp = ReadDataStamp(DataFolder());
  const WholeSetResult r = ReadWholeSet(DataFolder(), *set);
  if (!r.ok) {
    error = r.error;
    return false;
  }
  // On failure, m, gReadAt and gReadStamp keep their earlier values.
  m = *set;
  gReadAt = Now();
  gReadStamp = std::move(stamp);
  return true;
}

DateTime ViewDataReadAt() { return gReadAt; }
const DataStamp& ViewDataStamp() { return gReadStamp; }

std::string AsOfText() {
  char text[32];
  // Splits seconds since midnight into hours, minutes and seconds, so 45296 becomes 12:34:56.
  std::snprintf(text, sizeof text, "as of %02d:%02d:%02d", gReadAt.seconds / 3600 % 24, gReadAt.seconds / 60 % 60,
                gReadAt.seconds % 60);
  return text;
}

DataStamp ReadDataStamp(const std::string& folder) {
  DataStamp s;
  for (const char* name : {"Pass.Dat", "Users.Dat", "Where.Dat", "Start.Dat", "TimeTable.Dat", kOfficeFileName}) {
    struct stat st{};
    // lstat does not follow links. A missing name adds -1 and four zeros, so every name still adds
    // five numbers and absence never matches a present file.
    if (::lstat((folder + name).c_str(), &st) != 0) {
      s.parts.insert(s.parts.end(), {-1, 0, 0, 0, 0});
      continue;
    }
    // Device, inode, size and modification time down to nanoseconds, so a file replaced or
    // rewritten gives different numbers.
    s.parts.insert(s.parts.end(), {static_cast<int64_t>(st.st_dev), static_cast<int64_t>(st.st_ino),
                                   static_cast<int64_t>(st.st_size), static_cast<int64_t>(st.st_mtim.tv_sec),
                                   static_cast<int64_t>(st.st_mtim.tv_nsec)});
  }
  return s;
}

}  // namespace tavrin
