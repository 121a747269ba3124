// What a data file's bytes were when a desk read them: a digest of each line
// (xxHash's XXH3, fast and not cryptographic). One rule decides whether a file
// changed since it was read: it did unless its bytes digest the same. The
// file's identity (inode, size, modification time) may hint quickly that a
// file changed, never that it did not: a freed inode is handed to the next
// file, sizes repeat, and a rewrite in place can put the time back.
// Qt-free.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace tavrin {

struct FileDigest {
  enum class State : uint8_t {
    Unknown,  // not read: counts as changed
    Missing,  // no file was there
    Read,     // the bytes were read
  };
  State state = State::Unknown;
  uint64_t size = 0;
  // One per line, its line end included; a last line without an end counts too.
  std::vector<uint64_t> lines;

  bool operator==(const FileDigest&) const = default;
  // The one short text of the file's bytes ("-" when missing, "?" when not
  // known): a 128-bit digest of the size and the line digests, as the save
  // set's base records it.
  std::string Text() const;
  // The same 128 bits as two numbers (high, low); zeros unless read.
  std::array<uint64_t, 2> Whole() const;
};

FileDigest DigestLines(std::string_view contents);

// Whether the bytes are the ones read: both read and the same, or both missing.
bool SameBytes(const FileDigest& was, const FileDigest& now);

// Reads path (bounded by limit, as FileSystem::ReadFile) and digests what it
// read. A missing file is Missing (the status says NotFound); any other
// failure leaves the digest Unknown. The status is the reading's.
FileStatus ReadAndDigest(const std::string& path, size_t limit, std::string& contents, FileDigest& digest);

}  // namespace tavrin
