// File access of the program, with its failures told apart the way the
// failure policy needs them: a file in use (access refused, busy, locked), a
// missing file, and any other failure with the system's description and the
// operation that failed. The real implementation works on POSIX files; tests
// wrap it in a fault injector.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrin {

enum class FileFault { None, InUse, NotFound, Other };

struct FileStatus {
  FileFault fault = FileFault::None;
  std::string description;  // what the system said, e.g. "No space left on device"
  std::string source;       // the operation that failed, e.g. "write"

  bool ok() const { return fault == FileFault::None; }
  static FileStatus Ok() { return {}; }
};

class LockHandle;

class FileSystem {
 public:
  static constexpr size_t kAnySize = static_cast<size_t>(-1);

  virtual ~FileSystem() = default;

  // Reads a whole file of at most limit bytes. A missing file is NotFound, but
  // a missing folder is Other: the data folder itself being gone is not a file
  // to create. The file is opened without following a symbolic link and
  // without waiting; anything but a regular file (a link, a FIFO, a device, a
  // folder) is Other and named as what it is, and a file larger than limit is
  // Other too, never read whole.
  virtual FileStatus ReadFile(const std::string& path, std::string& contents, size_t limit = kAnySize) = 0;

  // Reads at most the last `limit` bytes of a file, opened as ReadFile opens
  // it; `partial` tells whether the file is longer than what was read. A file
  // that shrinks meanwhile gives what could be read.
  virtual FileStatus ReadTail(const std::string& path, std::string& contents, size_t limit, bool& partial) = 0;

  // Writes contents to a new temporary file in the folder of path and flushes
  // it to disk; on success tempPath names it. Nothing is left behind on failure.
  virtual FileStatus WriteTemp(const std::string& path, std::string_view contents, std::string& tempPath) = 0;

  // Renames a temporary from WriteTemp over path and flushes the folder, so
  // that path holds either its old or its new contents at every instant.
  virtual FileStatus Replace(const std::string& tempPath, const std::string& path) = 0;

  // Removes a temporary that will not be used.
  virtual void Discard(const std::string& tempPath) = 0;

  // Appends text to a regular file, creating it when missing; never through a
  // symbolic link.
  virtual FileStatus Append(const std::string& path, std::string_view text) = 0;

  // Opens path (created when missing; a regular file only, never through a
  // symbolic link) as a description of its own and takes an exclusive
  // open-file-description lock on it, held by `out` (which first lets go of
  // whatever it held). The lock taken is on the file path names once it is
  // held (a file replaced meanwhile is let go and tried again). A file that
  // is not empty or has other links (a link to a data file) is never
  // truncated: it is replaced by a new empty one while its own lock is held.
  // InUse only when another holder has the lock (another process, or another
  // handle of this one); every other failure (permission, a link, a FIFO, a
  // missing folder) is Other with its cause.
  virtual FileStatus TakeLock(const std::string& path, LockHandle& out) = 0;

  // Before a write by the holder of `held`: its path must still name the
  // very file whose lock it holds (same device and inode). When it does not
  // and the lock on what the path names now is free, `held` takes it (Ok).
  // InUse when another holder has it: another desk has taken over the
  // folder. Ok when `held` holds nothing.
  virtual FileStatus CheckLock(LockHandle& held) = 0;

  // The same check for a save, which never takes a new lock: Ok only while
  // the path of `held` still names the very file whose lock it holds (or
  // when it holds nothing); otherwise InUse, "Another desk has taken over
  // the data folder", even when nobody holds what the path names now, since
  // a desk may have saved under it meanwhile.
  virtual FileStatus CheckLockKept(const LockHandle& held);

  virtual bool FolderExists(const std::string& path) = 0;

  // What path names now, asked afresh: the file is opened (never through a
  // link, never waiting) and its open handle's status read, so that no cached
  // status of a network share answers. Device, inode, size and modification
  // time; a file replaced (a save renames a new file into place) or written
  // gives another text. NotFound when nothing is there.
  virtual FileStatus OpenedIdentity(const std::string& path, std::string& id);
};

// The lock of one file (a data folder's Lock.Dat), held by this object
// alone: it opens a file description of its own, so that handles are
// independent of one another. A process holds the locks of several folders at
// once, and two handles on the same file exclude each other even within one
// process (two threads of a server). Let go when the handle is destroyed or
// released; a moved-from handle holds nothing. No state is shared between
// handles: each is for one thread at a time.
class LockHandle {
 public:
  LockHandle() = default;
  ~LockHandle() { Release(); }
  LockHandle(LockHandle&& other) noexcept;
  LockHandle& operator=(LockHandle&& other) noexcept;
  LockHandle(const LockHandle&) = delete;
  LockHandle& operator=(const LockHandle&) = delete;

  // Takes the lock of path through the installed file system
  // (FileSystem::TakeLock). The handle holds it, or says in status() why not.
  static LockHandle Take(const std::string& path);
  // Takes it as Take does, waiting while another holder has it: tried again
  // every few milliseconds, so it is taken within a few milliseconds of its
  // release. Gives up (InUse) after `seconds`, or as soon as keepWaiting,
  // asked between tries, answers false. Any other failure at once.
  static LockHandle TakeWaiting(const std::string& path, double seconds, const std::function<bool()>& keepWaiting = {});

  bool held() const { return fd_ >= 0; }
  // Why the last take failed; Ok once it succeeded (let go since or not).
  const FileStatus& status() const { return status_; }
  // The file whose lock is held (what was asked for, as given).
  const std::string& path() const { return path_; }

  // FileSystem::CheckLock and CheckLockKept of the installed file system on
  // this handle.
  FileStatus Check();
  FileStatus CheckKept() const;

  // Lets go of the lock (nothing when none is held), so that another holder
  // can take it at once.
  void Release();

  // For file systems: the handle takes over fd, an open description locked
  // on path, and lets go of what it held before. Whether path still names
  // the very file whose lock is held, asked of a freshly opened description
  // (a network share answers a bare stat from its cache).
  void Hold(int fd, const std::string& path);
  bool StillNamesHeldFile() const;
  void SetStatus(FileStatus status) { status_ = std::move(status); }

 private:
  int fd_ = -1;
  std::string path_;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  FileStatus status_;
};

// True when some holder (this process included) has a lock on the file at
// path; false when nobody does or nothing is there.
bool LockHeldOn(const std::string& path);

// A small file that stands for its writer only while the writer lives (who
// holds the lock, beside Lock.Dat): written aside and renamed into place with
// an exclusive open-file-description lock taken before the rename and held
// until DropHeldFile or the end of the process. Not flushed: it only
// informs. One such file per path, several paths at once (one beside each
// folder's lock held); writing one again at the same path lets go of the one
// before. Safe from several threads.
FileStatus WriteHeldFile(const std::string& path, std::string_view contents);
// Removes path when it still names the file held for it, and lets go.
void DropHeldFile(const std::string& path);
// Reads path as ReadFile does, at most limit bytes, and tells whether its
// writer still holds it (held); a file whose writer has ended is not.
FileStatus ReadHeldFile(const std::string& path, std::string& contents, size_t limit, bool& held);

// The installed file system, the seam of the tests' faults. Installed before
// threads use it; asking for it is safe from any thread.
FileSystem& Files();
// nullptr puts back the real file system.
void InstallFileSystem(FileSystem* fs);
// The real POSIX implementation, for wrappers.
FileSystem& RealFileSystem();

// Removes the temporaries that a save cut short (a kill, a power cut) left in
// folder: ".<name>.tmp-XXXXXX" for each name that isOwnName accepts, the
// names the program itself writes; anything else is left alone. Only the
// holder of the lock saves, so the holder may call this, and only after a
// save set cut short has been finished (folder/whole_set.h).
void RemoveLeftoverTemporaries(const std::string& folder, bool (*isOwnName)(std::string_view name));

// True for a name WriteTemp gives a temporary of target: ".<target>.tmp-XXXXXX".
bool IsTemporaryOf(std::string_view name, std::string_view target);

// What a path names at this moment, as text that changes whenever the file
// is replaced or written: device, inode, size and change time; "-" when
// nothing is there. Links are not followed.
std::string FileIdentity(const std::string& path);

// The longest file name, in bytes, that WriteFileAtomic can save: a file name
// holds 255 bytes, and the temporary written first beside the file is named
// "." + name + ".tmp-XXXXXX".
inline constexpr size_t kTempNameExtra = 12;
inline constexpr size_t kLongestSavedName = 255 - kTempNameExtra;
// True when the last part of path (after its last "/") is at most
// kLongestSavedName bytes; the folders before it may be as long as the
// system allows.
inline bool FitsSavedName(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return (slash == std::string_view::npos ? path.size() : path.size() - slash - 1) <= kLongestSavedName;
}

// WriteTemp then Replace; on a failed Replace the temporary is discarded.
FileStatus WriteFileAtomic(const std::string& path, std::string_view contents);

// For files made anew from the data on every run (the published calendars):
// written aside and renamed into place, so that a reader never sees half a
// file, but not flushed, since a power cut can lose no more than a copy the
// next run makes again. Outside the data folder only; never through a link.
FileStatus WriteFileReplacing(const std::string& path, std::string_view contents);

// Contents made while they are written, so that a large output never sits in
// memory as a whole: the producer hands every piece to the sink it is given,
// stops when the sink returns false (a write failed) and returns whether it
// made everything.
using PieceSink = std::function<bool(std::string_view piece)>;
using ContentsProducer = std::function<bool(const PieceSink& sink)>;

// WriteFileAtomic and WriteFileReplacing with streamed contents. Until the
// rename, the temporary is held under an exclusive flock, so that
// RemoveLeftoverTemporariesOf leaves a run still writing alone.
FileStatus WriteFileAtomicStreamed(const std::string& path, const ContentsProducer& produce);
FileStatus WriteFileReplacingStreamed(const std::string& path, const ContentsProducer& produce);

// Removes the temporaries that a write of one of `names` in folder cut short
// (a killed run) left there: ".<name>.tmp-XXXXXX" only, and none that a
// running write still holds. Nothing else in the folder is touched.
void RemoveLeftoverTemporariesOf(const std::string& folder, const std::vector<std::string>& names);

}  // namespace tavrin
