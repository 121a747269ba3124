#include "folder/folder.h"

#include <utility>

#include "folder/file_paths.h"
#include "folder/whole_set.h"

namespace tavrin {

Folder::Folder(std::string path) : path_(FolderWithSlash(std::move(path))) {}

LockHandle Folder::Lock() const { return LockHandle::Take(LockPath()); }

LockHandle Folder::LockWaiting(double seconds, const std::function<bool()>& keepWaiting) const {
  return LockHandle::TakeWaiting(LockPath(), seconds, keepWaiting);
}

FileStatus Folder::ReadAndDigest(DataFile file, std::string& contents, FileDigest& digest) const {
  return tavrin::ReadAndDigest(Path(file), MaxDataFileBytes(file), contents, digest);
}

bool Folder::Unchanged(DataFile file, const FileDigest& was) const {
  std::string contents;
  FileDigest now;
  ReadAndDigest(file, contents, now);
  return SameBytes(was, now);
}

}  // namespace tavrin
