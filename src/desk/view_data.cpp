#include "desk/view_data.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "desk/desk.h"
#include "folder/office_file.h"
#include "folder/whole_set.h"
#include "format/file_contents.h"
#include "format/file_digest.h"
#include "platform/settings.h"

namespace tavrin {
namespace {

// One file's part of a stamp: its identity, a quick hint of a change, and the
// digest of its bytes, which alone tells that it is unchanged. A file that
// cannot be read adds what went wrong.
void AddFileToStamp(DataStamp& s, const std::string& path, const FileStatus& read, const FileDigest& digest) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    s.parts.insert(s.parts.end(), {-1, 0, 0, 0, 0});
  } else {
    s.parts.insert(s.parts.end(),
                   {static_cast<int64_t>(st.st_dev), static_cast<int64_t>(st.st_ino), static_cast<int64_t>(st.st_size),
                    static_cast<int64_t>(st.st_mtim.tv_sec), static_cast<int64_t>(st.st_mtim.tv_nsec)});
  }
  const auto [high, low] = digest.Whole();
  s.parts.insert(s.parts.end(), {static_cast<int64_t>(read.fault), static_cast<int64_t>(digest.state),
                                 static_cast<int64_t>(high), static_cast<int64_t>(low)});
}

}  // namespace

bool LoadViewData(Desk& desk, Office& m, std::string& error) {
  auto set = std::make_unique<Office>();  // the timetable is too large for the stack
  // Taken first: a save during the read makes the next look read again.
  DataStamp stamp = ReadDataStamp(desk.folder().path());
  const WholeSetResult r = ReadWholeSet(desk.folder().path(), *set);
  if (!r.ok) {
    error = r.error;
    return false;
  }
  m = *set;
  desk.readAt = Now();
  desk.readStamp = std::move(stamp);
  return true;
}

std::string AsOfText(const Desk& desk) {
  const DateTime& at = desk.readAt;
  char text[32];
  std::snprintf(text, sizeof text, "as of %02d:%02d:%02d", at.seconds / 3600 % 24, at.seconds / 60 % 60,
                at.seconds % 60);
  return text;
}

DataStamp ReadDataStamp(const std::string& folder) {
  DataStamp s;
  std::string contents;
  FileDigest digest;
  for (DataFile file : {DataFile::Pass, DataFile::Users, DataFile::Where, DataFile::Start, DataFile::TimeTable}) {
    const std::string path = folder + DataFileName(file);
    AddFileToStamp(s, path, ReadAndDigest(path, MaxDataFileBytes(file), contents, digest), digest);
  }
  const std::string office = folder + kOfficeFileName;
  AddFileToStamp(s, office, ReadAndDigest(office, MaxOfficeFileBytes(), contents, digest), digest);
  return s;
}

}  // namespace tavrin
