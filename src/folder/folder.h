// A data folder as a value: where it is, the paths of its files, its lock,
// and the one rule of "the file changed". Several folders live side by side
// in one process, each with its own lock.
#pragma once

#include <cassert>
#include <functional>
#include <string>
#include <string_view>

#include "format/file_digest.h"
#include "model/data_files.h"
#include "model/session.h"
#include "platform/file_system.h"

namespace tavrin {

class Folder {
 public:
  // path with or without its last "/".
  explicit Folder(std::string path);

  // The folder, ending in "/".
  const std::string& path() const { return path_; }
  // The path of a file of the folder.
  std::string Path(DataFile file) const { return path_ + DataFileName(file); }
  std::string Path(std::string_view name) const { return path_ + std::string(name); }
  std::string LoginLogPath() const { return Path(kLoginLogName); }
  std::string LockPath() const { return Path(kLockName); }
  // True when `path` would land directly in this folder (the same folder,
  // however it is spelled: links, "..", a relative path).
  bool Holds(const std::string& path) const;

  // The folder's lock (Lock.Dat), taken now, or waited for as
  // LockHandle::TakeWaiting waits; the handle says in status() why it holds
  // nothing.
  LockHandle Lock() const;
  LockHandle LockWaiting(double seconds, const std::function<bool()>& keepWaiting = {}) const;

  // A data file read whole (bounded by its kind's largest size) and the
  // digests of its lines (format/file_digest.h).
  FileStatus ReadAndDigest(DataFile file, std::string& contents, FileDigest& digest) const;
  // The one rule: a file is unchanged only when its bytes are the ones read
  // (`was`); a file that cannot be read now has changed, unless it was
  // missing then and still is.
  bool Unchanged(DataFile file, const FileDigest& was) const;

  bool operator==(const Folder&) const = default;

 private:
  std::string path_;
};

// The folder the session reads and saves: its desk's. Every session given
// to the routines of the folder belongs to a desk.
inline const Folder& FolderOf(const Session& session) {
  assert(session.folder);
  return *session.folder;
}

}  // namespace tavrin
