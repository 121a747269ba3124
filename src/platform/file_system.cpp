#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tavrin {
namespace {

FileFault FaultOf(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
      return FileFault::InUse;
    case ENOENT:
      return FileFault::NotFound;
    default:
      return FileFault::Other;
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

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

class PosixFileSystem final : public FileSystem {
 public:
  FileStatus ReadFile(const std::string& path, std::string& contents) override {
    contents.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      const int err = errno;
      if (err == ENOENT && !FolderExists(FolderOf(path))) return MissingFolder(path);
      return Failure(err, "open");
    }
    struct stat st{};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      return Failure(EISDIR, "open");
    }
    if (st.st_size > 0) contents.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        const int err = errno;
        ::close(fd);
        return Failure(err, "read");
      }
      if (n == 0) break;
      contents.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return FileStatus::Ok();
  }

  FileStatus WriteTemp(const std::string& path, std::string_view contents,
                       std::string& tempPath) override {
    const auto slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = dir + "." + name + ".tmp-XXXXXX";
    static_assert(kTempNameExtra == sizeof(".") - 1 + sizeof(".tmp-XXXXXX") - 1);
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) return Failure(errno, "create");
    tempPath.assign(buf.data());
    ::fchmod(fd, 0666 & ~CurrentUmask());
    size_t done = 0;
    while (done < contents.size()) {
      const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        const int err = errno;
        ::close(fd);
        ::unlink(tempPath.c_str());
        return Failure(err, "write");
      }
      done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
      const int err = errno;
      ::close(fd);
      ::unlink(tempPath.c_str());
      return Failure(err, "flush");
    }
    if (::close(fd) != 0) {
      const int err = errno;
      ::unlink(tempPath.c_str());
      return Failure(err, "close");
    }
    return FileStatus::Ok();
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
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) {
      const int err = errno;
      if (err == ENOENT) return MissingFolder(path);
      return Failure(err, "open");
    }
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

  FileStatus TakeLock(const std::string& path) override {
    if (lockFd_ >= 0) {
      ::close(lockFd_);
      lockFd_ = -1;
    }
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
      const int err = errno;
      if (err == ENOENT) return MissingFolder(path);
      return Failure(err, "open");
    }
    struct flock fl{};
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
    if (::ftruncate(fd, 0) != 0) {
      // an empty lock file is tidier, but holding the lock is what counts
    }
    lockFd_ = fd;  // held until the process ends
    return FileStatus::Ok();
  }

  bool FolderExists(const std::string& path) override {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

 private:
  static mode_t CurrentUmask() {
    const mode_t m = ::umask(022);
    ::umask(m);
    return m;
  }
  int lockFd_ = -1;
};

PosixFileSystem gPosix;
FileSystem* gFiles = &gPosix;

}  // namespace

FileSystem& Files() { return *gFiles; }
void InstallFileSystem(FileSystem* fs) { gFiles = fs ? fs : &gPosix; }
FileSystem& RealFileSystem() { return gPosix; }

void RemoveLeftoverTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> leftovers;
  while (const dirent* e = ::readdir(dir)) {
    // WriteTemp names them ".<name>.tmp-XXXXXX".
    const std::string name = e->d_name;
    const auto tmp = name.rfind(".tmp-");
    if (name.size() > 1 && name[0] == '.' && tmp != std::string::npos && tmp > 1 &&
        name.size() == tmp + 5 + 6)
      leftovers.push_back(name);
  }
  ::closedir(dir);
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  for (const std::string& name : leftovers) ::unlink((prefix + name).c_str());
}

FileStatus WriteFileAtomic(const std::string& path, std::string_view contents) {
  std::string temp;
  FileStatus s = Files().WriteTemp(path, contents, temp);
  if (!s.ok()) return s;
  s = Files().Replace(temp, path);
  if (!s.ok()) Files().Discard(temp);
  return s;
}

}  // namespace tavrin
