/*
 * A data folder. Its path always ends in "/"; it hands out its lock, reads and digests its data
 * files, and tells whether a path lies inside it.
 */
#include "folder/folder.h"

#include <filesystem>
#include <utility>

#include "folder/file_paths.h"
#include "folder/whole_set.h"

namespace tavrin {

Folder::Folder(std::string path) : path_(FolderWithSlash(std::move(path))) {}

bool Folder::Holds(const std::string& path) const {
  const size_t slash = path.find_last_of('/');
  // The directory part keeps its trailing slash; a bare file name is taken as ".".
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  std::error_code ec;
  // Compares the folders' filesystem identity, so different spellings of one folder match. A
  // missing path gives false, not an error.
  return std::filesystem::equivalent(folder.empty() ? "/" : folder, path_, ec) && !ec;
}

LockHandle Folder::Lock() const { return LockHandle::Take(this->LockPath()); }

LockHandle Folder::LockWaiting(double seconds, const std::function<bool()>& keepWaiting) const {
  return LockHandle::TakeWaiting(this->LockPath(), seconds, keepWaiting);
}

FileStatus Folder::ReadAndDigest(DataFile file, std::string& contents, FileDigest& digest) const {
  return tavrin::ReadAndDigest(Path(file), MaxDataFileBytes(file), contents, digest);
}

bool Folder::Unchanged(DataFile file, const FileDigest& was) const {
  std::string contents;
  FileDigest now;
  ReadAndDigest(file, contents, now);
  // The status of the read is not checked; only the two digests are compared.
  return SameBytes(was, now);
}

}  // namespace tavrin
