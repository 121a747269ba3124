#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace tavrin {
namespace {

FileFault FaultOf(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EBUSY:
    case ETXTBSY:
    case EAGAIN: return FileFault::InUse;
    case ENOENT: return FileFault::NotFound;
    default: return FileFault::Other;
  }
}

FileStatus Failure(int err, const char* source) {
  FileStatus s;
  s.fault = FaultOf(err);
  s.description = std::strerror(err);
  s.source = source;
  return s;
}

std::string FolderOf(const std::string& path);

// The folder of a file is gone: not a file to create, so never NotFound.
FileStatus MissingFolder(const std::string& path) {
  FileStatus s = Failure(ENOENT, "open folder");
  s.fault = FileFault::Other;
  s.description = "Folder not found: " + FolderOf(path);
  return s;
}

// What a file that is not a regular file is, for the message naming it.
const char* KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

FileStatus NotRegular(mode_t mode) {
  FileStatus s;
  s.fault = FileFault::Other;
  s.description = std::string("Not a regular file: it is ") + KindOf(mode);
  s.source = "open";
  return s;
}

FileStatus TooLarge(size_t limit) {
  FileStatus s;
  s.fault = FileFault::Other;
  s.description = "File too large: a sound file of its kind holds at most " + std::to_string(limit) + " bytes";
  s.source = "read";
  return s;
}

// An open that refused to follow a symbolic link says ELOOP; a FIFO without
// a reader refuses a writer with ENXIO. Both are named as what they are.
FileStatus OpenFailure(int err, const std::string& path) {
  if (err == EISDIR) return NotRegular(S_IFDIR);
  if (err == ELOOP || err == ENXIO) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) return NotRegular(st.st_mode);
  }
  return Failure(err, "open");
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A file's device, inode, size and modification time as text:
// "dev:ino:size:sec.nsec".
std::string IdentityText(const struct stat& st) {
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
         std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

// The process's umask, read without changing it where the system tells it
// (so that another thread creating a file meanwhile keeps it); otherwise set
// and put back at once, one thread at a time.
mode_t UmaskNow() {
  if (FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(status);
    if (found) return static_cast<mode_t>(mask & 0777);
  }
  static std::mutex once;
  const std::lock_guard<std::mutex> guard(once);
  const mode_t m = ::umask(022);
  ::umask(m);
  return m;
}

// The mode of a file made for the first time in folder: read and write for
// all but the umask, and for the group as well when the folder is
// group-writable (a folder shared by a group, like a shared repository).
// The group is the folder's when the folder is set-group-ID: the system
// gives it.
mode_t NewFileMode(const std::string& folder) {
  mode_t mode = 0666 & ~UmaskNow();
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0 && (st.st_mode & S_IWGRP) != 0) mode |= S_IRGRP | S_IWGRP;
  return mode;
}

// Opens path with flags; with O_CREAT, a file made by this open gets
// NewFileMode. Never follows a link, never waits.
int OpenMaybeCreating(const std::string& path, int flags) {
  flags |= O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  if ((flags & O_CREAT) == 0) return ::open(path.c_str(), flags, 0);
  for (int tries = 0; tries < 3; ++tries) {
    const int fd = ::open(path.c_str(), flags | O_EXCL, 0600);
    if (fd >= 0) {
      ::fchmod(fd, NewFileMode(FolderOf(path)));
      return fd;
    }
    if (errno != EEXIST) return -1;
    // There already: open what is there (gone again meanwhile: make it).
    const int old = ::open(path.c_str(), flags & ~O_CREAT, 0);
    if (old >= 0 || errno != ENOENT) return old;
  }
  return -1;
}

// Opens path with flags as a regular file, never through a symbolic link and
// never waiting; anything else is refused and named. On success fd is open
// and st describes it. A missing file is NotFound unless its folder is gone
// (or the file was to be created), which is MissingFolder.
FileStatus OpenRegular(const std::string& path, int flags, int& fd, struct stat& st) {
  fd = OpenMaybeCreating(path, flags);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT && ((flags & O_CREAT) != 0 || !IsFolder(FolderOf(path)))) return MissingFolder(path);
    return OpenFailure(err, path);
  }
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    fd = -1;
    return Failure(err, "open");
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    fd = -1;
    return NotRegular(st.st_mode);
  }
  return FileStatus::Ok();
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The temporary that replaces path takes the mode, owner and group of the
// regular file it replaces (the owner only where the system allows it, as
// for root), so that a save never locks the rest of the office out of a
// shared folder; a file made for the first time gets NewFileMode.
void TakeModeOfReplaced(int fd, const std::string& path) {
  struct stat old {};
  if (::lstat(path.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) {
    ::fchmod(fd, NewFileMode(FolderOf(path)));
    return;
  }
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
    if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      // not a member of the file's group: the folder's rules give the group
    }
  }
  ::fchmod(fd, old.st_mode & 0777);  // after the change of owner, which may clear bits
}

// The pattern of a new temporary beside path: ".<name>.tmp-XXXXXX".
std::string TempPattern(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  static_assert(kTempNameExtra == sizeof(".") - 1 + sizeof(".tmp-XXXXXX") - 1);
  return dir + "." + name + ".tmp-XXXXXX";
}

// A new temporary beside path holding what produce makes, created exclusively
// (never through a link) and held under flock while it is written, flushed
// to disk when asked. With renameTo, it is renamed there before it is closed
// (and so before the flock goes), which is when it stops being a temporary.
FileStatus WriteTempStreamed(const std::string& path, const ContentsProducer& produce, std::string& tempPath,
                             bool flush, const std::string* renameTo = nullptr) {
  const std::string pattern = TempPattern(path);
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  int fd = ::mkostemp(buf.data(), O_CLOEXEC);
  if (fd < 0) return Failure(errno, "create");
  tempPath.assign(buf.data());
  TakeModeOfReplaced(fd, path);
  ::flock(fd, LOCK_EX | LOCK_NB);  // ours alone: only just created
  auto fail = [&](int err, const char* source) {
    ::close(fd);
    ::unlink(tempPath.c_str());
    return Failure(err, source);
  };
  // Small pieces are gathered, so that a CSV row is not a system call.
  constexpr size_t kGather = 1 << 16;
  std::string pending;
  int writeErr = 0;
  auto writeAll = [&](std::string_view data) {
    size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        writeErr = errno;
        return false;
      }
      done += static_cast<size_t>(n);
    }
    return true;
  };
  const PieceSink sink = [&](std::string_view piece) {
    if (writeErr) return false;
    if (pending.size() + piece.size() <= kGather) {
      pending.append(piece);
      return true;
    }
    if (!writeAll(pending)) return false;
    pending.clear();
    if (piece.size() >= kGather) return writeAll(piece);
    pending.append(piece);
    return true;
  };
  const bool made = produce(sink);
  if (writeErr) return fail(writeErr, "write");
  if (!made) return fail(ECANCELED, "write");
  if (!writeAll(pending)) return fail(writeErr, "write");
  if (flush && ::fsync(fd) != 0) return fail(errno, "flush");
  if (renameTo) {
    if (::rename(tempPath.c_str(), renameTo->c_str()) != 0) return fail(errno, "rename");
    // The file is in place: a failed close still says it may be short.
    if (::close(fd) != 0) return Failure(errno, "close");
    return FileStatus::Ok();
  }
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tempPath.c_str());
    return Failure(err, "close");
  }
  return FileStatus::Ok();
}

FileStatus WriteTempFile(const std::string& path, std::string_view contents, std::string& tempPath, bool flush) {
  return WriteTempStreamed(
      path, [&](const PieceSink& sink) { return sink(contents); }, tempPath, flush);
}

// Whether path names the file of dev and ino now, asked of a freshly opened
// description (a network share answers a bare stat from its cache). Opening
// and closing another description leaves the lock of one held alone.
bool NamesFile(const std::string& path, dev_t dev, ino_t ino) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat now {};
  const bool same = ::fstat(fd, &now) == 0 && S_ISREG(now.st_mode) && now.st_dev == dev && now.st_ino == ino;
  ::close(fd);
  return same;
}

class PosixFileSystem final : public FileSystem {
 public:
  FileStatus ReadFile(const std::string& path, std::string& contents, size_t limit) override {
    contents.clear();
    int fd = -1;
    struct stat st {};
    if (FileStatus s = OpenRegular(path, O_RDONLY, fd, st); !s.ok()) return s;
    if (st.st_size > 0 && static_cast<unsigned long long>(st.st_size) > limit) {
      ::close(fd);
      return TooLarge(limit);
    }
    if (st.st_size > 0) contents.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        const int err = errno;
        ::close(fd);
        contents.clear();
        return Failure(err, "read");
      }
      if (n == 0) break;
      // The file may grow while it is read: never past the limit.
      if (static_cast<size_t>(n) > limit - contents.size()) {
        ::close(fd);
        std::string().swap(contents);
        return TooLarge(limit);
      }
      contents.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return FileStatus::Ok();
  }

  FileStatus ReadTail(const std::string& path, std::string& contents, size_t limit, bool& partial) override {
    contents.clear();
    partial = false;
    int fd = -1;
    struct stat st {};
    if (FileStatus s = OpenRegular(path, O_RDONLY, fd, st); !s.ok()) return s;
    const auto size = static_cast<uint64_t>(st.st_size > 0 ? st.st_size : 0);
    const uint64_t from = size > limit ? size - limit : 0;
    contents.resize(static_cast<size_t>(size - from));
    size_t got = 0;
    while (got < contents.size()) {
      const ssize_t n = ::pread(fd, contents.data() + got, contents.size() - got, static_cast<off_t>(from + got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        const int err = errno;
        ::close(fd);
        contents.clear();
        return Failure(err, "read");
      }
      if (n == 0) break;  // the file shrank meanwhile: what was read is still its end
      got += static_cast<size_t>(n);
    }
    ::close(fd);
    contents.resize(got);
    partial = from > 0;
    return FileStatus::Ok();
  }

  FileStatus WriteTemp(const std::string& path, std::string_view contents, std::string& tempPath) override {
    return WriteTempFile(path, contents, tempPath, true);
  }

  FileStatus Replace(const std::string& tempPath, const std::string& path) override {
    if (::rename(tempPath.c_str(), path.c_str()) != 0) return Failure(errno, "rename");
    int dfd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      ::fsync(dfd);  // some file systems refuse a folder sync; the rename stands
      ::close(dfd);
    }
    return FileStatus::Ok();
  }

  void Discard(const std::string& tempPath) override { ::unlink(tempPath.c_str()); }

  FileStatus Append(const std::string& path, std::string_view text) override {
    int fd = -1;
    struct stat st {};
    if (FileStatus s = OpenRegular(path, O_WRONLY | O_CREAT | O_APPEND, fd, st); !s.ok()) return s;
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        const int err = errno;
        ::close(fd);
        return Failure(err, "write");
      }
      done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) return Failure(errno, "close");
    return FileStatus::Ok();
  }

  FileStatus TakeLock(const std::string& path, LockHandle& out) override {
    out.Release();
    int fd = -1;
    const FileStatus s = OpenAndLock(path, fd);
    if (!s.ok()) return s;
    // Nothing is ever truncated through Lock.Dat: a name that holds more than
    // an empty file of its own (something written into it, or a link to a
    // data file) is replaced by a new empty file, under the lock of the old
    // one, so that no other desk takes the name meanwhile. An empty one is
    // left untouched, so that a lock taken for a moment writes nothing.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (st.st_size != 0 || st.st_nlink != 1)) {
      const int fresh = ReplaceLockFile(path);
      if (fresh >= 0) {
        ::close(fd);
        fd = fresh;
      }
    }
    out.Hold(fd, path);
    return FileStatus::Ok();
  }

  FileStatus CheckLock(LockHandle& held) override {
    if (!held.held()) return FileStatus::Ok();
    if (held.StillNamesHeldFile()) return FileStatus::Ok();
    // Lock.Dat was removed or replaced while held: what the path names now
    // is free for anyone, so take it at once, or find that someone has.
    int fd = -1;
    FileStatus s = OpenAndLock(held.path(), fd);
    if (s.fault == FileFault::InUse) return TakenOver();
    if (!s.ok()) return s;
    held.Hold(fd, std::string(held.path()));
    return FileStatus::Ok();
  }

  FileStatus CheckLockKept(const LockHandle& held) override {
    if (!held.held()) return FileStatus::Ok();
    return held.StillNamesHeldFile() ? FileStatus::Ok() : TakenOver();
  }

  bool FolderExists(const std::string& path) override { return IsFolder(path); }

  FileStatus OpenedIdentity(const std::string& path, std::string& id) override {
    id = "-";
    int fd = -1;
    struct stat st {};
    if (FileStatus s = OpenRegular(path, O_RDONLY, fd, st); !s.ok()) return s;
    ::close(fd);
    id = IdentityText(st);
    return FileStatus::Ok();
  }

 private:
  static FileStatus TakenOver() {
    FileStatus s = Failure(EAGAIN, "lock");
    s.description = "Another desk has taken over the data folder";
    s.source = "Lock.Dat";
    return s;
  }

  // Opens path as a regular file (never through a link, never waiting) and
  // locks it. InUse only when another open file description holds the lock,
  // or when the name kept being given to other files while it was locked
  // (what was locked is then no longer Lock.Dat, and holding it would be
  // holding nothing).
  static FileStatus OpenAndLock(const std::string& path, int& out) {
    for (int tries = 0; tries < 3; ++tries) {
      int fd = -1;
      struct stat st {};
      if (FileStatus s = OpenRegular(path, O_RDWR | O_CREAT, fd, st); !s.ok()) {
        s.fault = FileFault::Other;  // a file that cannot be opened is no lock held by anyone
        return s;
      }
      struct flock fl {};
      fl.l_type = F_WRLCK;
      fl.l_whence = SEEK_SET;
      fl.l_start = 0;
      fl.l_len = 0;
      if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EAGAIN || err == EACCES) return Failure(EAGAIN, "lock");
        FileStatus s = Failure(err, "lock");
        s.fault = FileFault::Other;
        return s;
      }
      // The name may have been given to another file between the open and
      // the lock (removed, or replaced by a desk that took it).
      if (NamesFile(path, st.st_dev, st.st_ino)) {
        out = fd;
        return FileStatus::Ok();
      }
      ::close(fd);
    }
    return Failure(EAGAIN, "lock");
  }

  // A new empty Lock.Dat, locked before it is renamed into place; -1 when it
  // cannot be made (the old one is held then, as it is).
  static int ReplaceLockFile(const std::string& path) {
    std::string temp = TempPattern(path);
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    TakeModeOfReplaced(fd, path);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
      ::close(fd);
      ::unlink(temp.c_str());
      return -1;
    }
    const int dfd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      ::fsync(dfd);
      ::close(dfd);
    }
    return fd;
  }
};

PosixFileSystem gPosix;
std::atomic<FileSystem*> gFiles{&gPosix};

}  // namespace

FileStatus FileSystem::CheckLockKept(const LockHandle& held) { return gPosix.CheckLockKept(held); }

FileStatus FileSystem::OpenedIdentity(const std::string& path, std::string& id) {
  return gPosix.OpenedIdentity(path, id);
}

LockHandle::LockHandle(LockHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      dev_(other.dev_),
      ino_(other.ino_),
      status_(std::move(other.status_)) {
  other.path_.clear();
}

LockHandle& LockHandle::operator=(LockHandle&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    other.path_.clear();
    dev_ = other.dev_;
    ino_ = other.ino_;
    status_ = std::move(other.status_);
  }
  return *this;
}

LockHandle LockHandle::Take(const std::string& path) {
  LockHandle h;
  h.status_ = Files().TakeLock(path, h);
  if (!h.status_.ok()) h.Release();  // a file system that failed holds nothing
  return h;
}

LockHandle LockHandle::TakeWaiting(const std::string& path, double seconds, const std::function<bool()>& keepWaiting) {
  // A lock held for a save is let go within milliseconds; tries this far
  // apart take it soon after, and cost a waiting desk next to nothing.
  constexpr auto kBetweenTries = std::chrono::milliseconds(2);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    LockHandle h = Take(path);
    if (h.status_.fault != FileFault::InUse) return h;
    if (std::chrono::steady_clock::now() >= deadline) return h;
    if (keepWaiting && !keepWaiting()) return h;
    std::this_thread::sleep_for(kBetweenTries);
  }
}

FileStatus LockHandle::Check() { return Files().CheckLock(*this); }

FileStatus LockHandle::CheckKept() const { return Files().CheckLockKept(*this); }

void LockHandle::Release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the one description that holds it releases the lock
  fd_ = -1;
}

void LockHandle::Hold(int fd, const std::string& path) {
  Release();
  struct stat st {};
  ::fstat(fd, &st);
  fd_ = fd;
  path_ = path;
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  status_ = FileStatus::Ok();
}

bool LockHandle::StillNamesHeldFile() const { return fd_ >= 0 && NamesFile(path_, dev_, ino_); }

bool LockHeldOn(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool held = false;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    held = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  }
  ::close(fd);
  return held;
}

namespace {
// The files of WriteHeldFile while held, by path.
std::mutex gHeldMutex;
std::map<std::string, int> gHeldFiles;

// Removes path when it still names the file of fd, and lets go of fd.
void LetGoOfHeldFile(const std::string& path, int fd) {
  struct stat held {
  }, now{};
  if (::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &now) == 0 && held.st_dev == now.st_dev &&
      held.st_ino == now.st_ino)
    ::unlink(path.c_str());
  ::close(fd);  // the lock goes with the one description that held it
}
}  // namespace

FileStatus WriteHeldFile(const std::string& path, std::string_view contents) {
  const std::lock_guard<std::mutex> guard(gHeldMutex);
  if (const auto before = gHeldFiles.find(path); before != gHeldFiles.end()) {
    ::close(before->second);  // replaced below: its name goes with the rename
    gHeldFiles.erase(before);
  }
  std::string temp = TempPattern(path);
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return Failure(errno, "create");
  TakeModeOfReplaced(fd, path);
  auto fail = [&](int err, const char* source) {
    ::close(fd);
    ::unlink(temp.c_str());
    return Failure(err, source);
  };
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) return fail(errno, "lock");
  size_t done = 0;
  while (done < contents.size()) {
    const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno, "write");
    done += static_cast<size_t>(n);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail(errno, "rename");
  gHeldFiles[path] = fd;
  return FileStatus::Ok();
}

void DropHeldFile(const std::string& path) {
  const std::lock_guard<std::mutex> guard(gHeldMutex);
  const auto held = gHeldFiles.find(path);
  if (held == gHeldFiles.end()) return;
  LetGoOfHeldFile(path, held->second);
  gHeldFiles.erase(held);
}

FileStatus ReadHeldFile(const std::string& path, std::string& contents, size_t limit, bool& held) {
  held = false;
  contents.clear();
  int fd = -1;
  struct stat st {};
  if (FileStatus s = OpenRegular(path, O_RDONLY, fd, st); !s.ok()) return s;
  if (static_cast<uint64_t>(st.st_size) > limit) {
    ::close(fd);
    return TooLarge(limit);
  }
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  held = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  contents.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < contents.size()) {
    const ssize_t n = ::pread(fd, contents.data() + got, contents.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  contents.resize(got);
  return FileStatus::Ok();
}

FileSystem& Files() { return *gFiles.load(); }
void InstallFileSystem(FileSystem* fs) { gFiles = fs ? fs : &gPosix; }
FileSystem& RealFileSystem() { return gPosix; }

namespace {
bool IsTempSuffix(std::string_view suffix) {
  if (suffix.size() != 6) return false;
  for (char c : suffix)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

// The paths of the temporaries in folder, ".<target>.tmp-XXXXXX" as WriteTemp
// names them, whose target isOurs accepts.
template <class Accept>
std::vector<std::string> TemporariesIn(const std::string& folder, const Accept& isOurs) {
  std::vector<std::string> found;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return found;
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    const auto tmp = name.rfind(".tmp-");
    if (tmp == std::string_view::npos || tmp < 2) continue;
    const std::string_view target = name.substr(1, tmp - 1);
    if (IsTemporaryOf(name, target) && isOurs(target)) found.push_back(prefix + std::string(name));
  }
  ::closedir(dir);
  return found;
}
}  // namespace

bool IsTemporaryOf(std::string_view name, std::string_view target) {
  // "." + target + ".tmp-" + six letters or digits
  if (name.size() != 1 + target.size() + 5 + 6 || name[0] != '.') return false;
  if (name.substr(1, target.size()) != target || name.substr(1 + target.size(), 5) != ".tmp-") return false;
  return IsTempSuffix(name.substr(1 + target.size() + 5));
}

void RemoveLeftoverTemporaries(const std::string& folder, bool (*isOwnName)(std::string_view name)) {
  // unlink removes the name only: a planted link is removed, never followed.
  for (const std::string& path : TemporariesIn(folder, isOwnName)) ::unlink(path.c_str());
}

std::string FileIdentity(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return "-";
  return IdentityText(st) + ":" + std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
}

FileStatus WriteFileAtomic(const std::string& path, std::string_view contents) {
  std::string temp;
  FileStatus s = Files().WriteTemp(path, contents, temp);
  if (!s.ok()) return s;
  s = Files().Replace(temp, path);
  if (!s.ok()) Files().Discard(temp);
  return s;
}

FileStatus WriteFileReplacing(const std::string& path, std::string_view contents) {
  std::string temp;
  FileStatus s = WriteTempFile(path, contents, temp, false);
  if (!s.ok()) return s;
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    s = Failure(errno, "rename");
    ::unlink(temp.c_str());
  }
  return s;
}

FileStatus WriteFileAtomicStreamed(const std::string& path, const ContentsProducer& produce) {
  std::string temp;
  FileStatus s = WriteTempStreamed(path, produce, temp, true);
  if (!s.ok()) return s;
  s = Files().Replace(temp, path);
  if (!s.ok()) Files().Discard(temp);
  return s;
}

FileStatus WriteFileReplacingStreamed(const std::string& path, const ContentsProducer& produce) {
  std::string temp;
  return WriteTempStreamed(path, produce, temp, false, &path);
}

void RemoveLeftoverTemporariesOf(const std::string& folder, const std::vector<std::string>& names) {
  const std::set<std::string, std::less<>> targets(names.begin(), names.end());
  const auto isTarget = [&targets](std::string_view target) { return targets.contains(target); };
  for (const std::string& path : TemporariesIn(folder, isTarget)) {
    // A temporary still being written is held under flock by its writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      continue;
    }
    // unlink removes the name only: a planted link is removed, never followed.
    ::unlink(path.c_str());
    if (fd >= 0) ::close(fd);
  }
}

}  // namespace tavrin
