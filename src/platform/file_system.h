// File access of the program, with its failures told apart the way the
// failure policy needs them: a file in use (access refused, busy, locked), a
// missing file, and any other failure with the system's description and the
// operation that failed. The real implementation works on POSIX files; tests
// wrap it in a fault injector.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrin {

enum class FileFault { None, InUse, NotFound, Other };

struct FileStatus {
  FileFault fault = FileFault::None;
  std::string description;  // what the system said, e.g. "No space left on device"
  std::string source;       // the operation that failed, e.g. "write"

  bool ok() const { return fault == FileFault::None; }
  static FileStatus Ok() { return {}; }
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Reads a whole file. A missing file is NotFound, but a missing folder is
  // Other: the data folder itself being gone is not a file to create.
  virtual FileStatus ReadFile(const std::string& path, std::string& contents) = 0;

  // Writes contents to a new temporary file in the folder of path and flushes
  // it to disk; on success tempPath names it. Nothing is left behind on failure.
  virtual FileStatus WriteTemp(const std::string& path, std::string_view contents,
                               std::string& tempPath) = 0;

  // Renames a temporary from WriteTemp over path and flushes the folder, so
  // that path holds either its old or its new contents at every instant.
  virtual FileStatus Replace(const std::string& tempPath, const std::string& path) = 0;

  // Removes a temporary that will not be used.
  virtual void Discard(const std::string& tempPath) = 0;

  // Appends text to a file, creating it when missing.
  virtual FileStatus Append(const std::string& path, std::string_view text) = 0;

  // Opens path (created when missing, never truncated) and takes an exclusive
  // open-file-description lock on it, held until the process ends. InUse when
  // another process holds the lock.
  virtual FileStatus TakeLock(const std::string& path) = 0;

  virtual bool FolderExists(const std::string& path) = 0;
};

FileSystem& Files();
// nullptr puts back the real file system.
void InstallFileSystem(FileSystem* fs);
// The real POSIX implementation, for wrappers.
FileSystem& RealFileSystem();

// Removes the temporaries that a save cut short (a kill, a power cut) left in
// folder. Only the holder of the lock saves, so the holder may call this.
void RemoveLeftoverTemporaries(const std::string& folder);

// The longest file name, in bytes, that WriteFileAtomic can save: a file name
// holds 255 bytes, and the temporary written first beside the file is named
// "." + name + ".tmp-XXXXXX".
inline constexpr size_t kTempNameExtra = 12;
inline constexpr size_t kLongestSavedName = 255 - kTempNameExtra;

// WriteTemp then Replace; on a failed Replace the temporary is discarded.
FileStatus WriteFileAtomic(const std::string& path, std::string_view contents);

}  // namespace tavrin
