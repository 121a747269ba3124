/*
 * Fingerprints file contents: each line, newline included, gets a 64-bit hash, and the whole-file
 * value hashes those line hashes, seeded with the byte count. ReadAndDigest reads a file and fills
 * both contents and digest.
 */
#include "store/file_digest.h"

#include <xxhash.h>

#include <cstdio>

namespace tavrin {

FileDigest DigestLines(std::string_view contents) {
  FileDigest d;
  d.state = FileDigest::State::Read;
  d.size = contents.size();
  d.lines.reserve(128);
  size_t at = 0;
  while (at < contents.size()) {
    size_t end = contents.find('\n', at);
    // A last line without "\n" still counts; "a\nb" gives lines "a\n" and "b".
    end = end == std::string_view::npos ? contents.size() : end + 1;
    d.lines.push_back(XXH3_64bits(contents.data() + at, end - at));
    at = end;
  }
  return d;
}

std::array<uint64_t, 2> FileDigest::Whole() const {
  // Missing and Unknown digests give zero.
  if (state != State::Read) return {0, 0};
  const XXH128_hash_t h = XXH3_128bits_withSeed(lines.data(), lines.size() * sizeof(uint64_t), size);
  return {h.high64, h.low64};
}

std::string FileDigest::Text() const {
  if (state == State::Missing) return "-";
  if (state == State::Unknown) return "?";
  const auto [high, low] = Whole();
  char text[40];
  std::snprintf(text, sizeof text, "x%016llx%016llx", static_cast<unsigned long long>(high),
                static_cast<unsigned long long>(low));
  return text;
}

bool SameBytes(const FileDigest& was, const FileDigest& now) {
  // An Unknown earlier digest never matches, not even another Unknown.
  return was.state != FileDigest::State::Unknown && was == now;
}

FileStatus ReadAndDigest(const std::string& path, size_t limit, std::string& contents, FileDigest& digest) {
  // Reset first so a failed read leaves Unknown; only NotFound becomes Missing.
  digest = FileDigest{};
  contents.clear();
  const FileStatus s = Files().ReadFile(path, contents, limit);
  if (s.ok()) {
    digest = DigestLines(contents);
  } else if (s.fault == FileFault::NotFound) {
    digest.state = FileDigest::State::Missing;
  }
  return s;
}

}  // namespace tavrin
