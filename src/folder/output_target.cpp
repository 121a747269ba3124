#include "folder/output_target.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

#include "base/text.h"
#include "folder/whole_set.h"
#include "format/file_contents.h"
#include "platform/settings.h"

namespace tavrin {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool StartsIgnoringCase(std::string_view s, std::string_view start) {
  return s.size() >= start.size() && SameIgnoringCase(s.substr(0, start.size()), start);
}

// The files of the data folder known by their whole name.
bool IsKeptPlainName(std::string_view name) {
  for (DataFile f : kSaveAllOrder)
    if (SameIgnoringCase(name, DataFileName(f))) return true;
  for (std::string_view fixed : {kLoginLogName, kLockName})
    if (SameIgnoringCase(name, fixed)) return true;
  // The note, and whatever goes with it.
  return StartsIgnoringCase(name, kSaveSetNoteName);
}

// "<stem>dd-mm-yyyy hh-nn-ss.Bak", by its shape.
bool IsRecoveryCopyName(std::string_view name) {
  constexpr std::string_view kStampShape = "00-00-0000 00-00-00";
  constexpr std::string_view kBak = ".Bak";
  for (DataFile f : kRecoveryOrder) {
    const std::string stem = DataFileStem(f);
    if (name.size() != stem.size() + kStampShape.size() + kBak.size()) continue;
    if (!StartsIgnoringCase(name, stem) || !SameIgnoringCase(name.substr(name.size() - kBak.size()), kBak)) continue;
    const std::string_view stamp = name.substr(stem.size(), kStampShape.size());
    bool shaped = true;
    for (size_t i = 0; i < stamp.size() && shaped; ++i)
      shaped = kStampShape[i] == '0' ? stamp[i] >= '0' && stamp[i] <= '9' : stamp[i] == kStampShape[i];
    if (shaped) return true;
  }
  return false;
}

// ".<kept name>.tmp-XXXXXX": a staged file or a save's temporary.
bool IsKeptTemporary(std::string_view name) {
  constexpr std::string_view kTmp = ".tmp-";
  const size_t tmp = name.rfind(kTmp);
  if (name.size() < 2 || name[0] != '.' || tmp == std::string_view::npos || tmp < 2) return false;
  const std::string_view target = name.substr(1, tmp - 1);
  return IsTemporaryOf(name, target) && (IsKeptPlainName(target) || IsRecoveryCopyName(target));
}

FileStatus Refused(std::string description) {
  FileStatus s;
  s.fault = FileFault::Other;
  s.description = std::move(description);
  s.source = "check";
  return s;
}

FileStatus KeptFile(std::string_view name) {
  return Refused("Tavrin keeps " + Utf8Printable(name) + " in the data folder: choose another file");
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a plain file";
}

struct Split {
  std::string folder;  // "." for a bare name
  std::string name;    // empty for a path ending in "/"
};

Split SplitPath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool SameNode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The kept file of the data folder (dataFolder) that is the node self, else the one that
// is the node st, if any ("" if none), in one look through the folder. The
// folder's entries are looked at without following links: a link kept under
// a data file's name is itself what the name keeps.
std::string KeptFileThatIs(const std::string& dataFolder, const struct stat& self, const struct stat& st) {
  DIR* dir = ::opendir(dataFolder.c_str());
  if (!dir) return {};
  std::string isSelf, isSt;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (!IsKeptFileName(name)) continue;
    struct stat kept {};
    if (::fstatat(::dirfd(dir), e->d_name, &kept, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (SameNode(kept, self)) {
      isSelf = name;
      break;
    }
    if (isSt.empty() && SameNode(kept, st)) isSt = name;
  }
  ::closedir(dir);
  return isSelf.empty() ? isSt : isSelf;
}

constexpr int kMostLinks = 16;

FileStatus Check(const std::string& dataFolder, const std::string& path, int links) {
  if (path.empty()) return Refused("No file name was given");
  const Split at = SplitPath(path);
  // A file not there yet, or there under a kept name: judged by its folder
  // (through every link) and its name.
  struct stat data {
  }, folder{};
  const bool haveData = ::stat(dataFolder.c_str(), &data) == 0;
  if (haveData && !at.name.empty() && IsKeptFileName(at.name) && ::stat(at.folder.c_str(), &folder) == 0 &&
      SameNode(folder, data))
    return KeptFile(at.name);

  struct stat self {};
  if (::lstat(path.c_str(), &self) != 0) return FileStatus::Ok();  // nothing there: the write tells its own failure
  struct stat st = self;
  if (S_ISLNK(self.st_mode)) {
    if (::stat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return FileStatus::Ok();  // a loop of links: no writer gets through it
      // A link to nothing: a writer that follows it makes the file it names.
      if (links >= kMostLinks) return Refused("Too many levels of symbolic links");
      std::vector<char> buf(4096);
      const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size() - 1);
      if (n <= 0) return FileStatus::Ok();
      std::string target(buf.data(), static_cast<size_t>(n));
      if (target[0] != '/') target = at.folder + "/" + target;
      return Check(dataFolder, target, links + 1);
    }
  }
  if (haveData) {
    if (const std::string kept = KeptFileThatIs(dataFolder, self, st); !kept.empty()) return KeptFile(kept);
  }
  if (!S_ISREG(st.st_mode))
    return Refused(std::string("Not a regular file: it is ") + KindOf(st.st_mode) + ", and it is never written over");
  return FileStatus::Ok();
}

}  // namespace

bool IsKeptFileName(std::string_view name) {
  return IsKeptPlainName(name) || IsRecoveryCopyName(name) || IsKeptTemporary(name);
}

FileStatus CheckOutputTarget(const Folder& folder, const std::string& path) { return Check(folder.path(), path, 0); }

}  // namespace tavrin
