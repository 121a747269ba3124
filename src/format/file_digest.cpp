/*
 * Reads a data file's bytes and records them as one XXH3 digest per line plus the byte count. That
 * record is condensed into a 128-bit value and shown as short text. DigestLines hashes small
 * contents in one pass. Large contents are split at line ends into four pieces, digested on
 * threads and joined in order, so the line list is the same either way. ReadAndDigest clears its
 * outputs before reading and sets the state from the read's outcome.
 */
#include "format/file_digest.h"

#include <xxhash.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace tavrin {

namespace {

// The digests of the lines of text, appended to `out`.
void DigestLinesInto(std::string_view text, std::vector<uint64_t>& out) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // A last line without LF still gets a digest: "a\r\nb" gives digests of "a\r\n" and "b".
    end = end == std::string_view::npos ? text.size() : end + 1;
    out.push_back(XXH3_64bits(text.data() + at, end - at));
    at = end;
  }
}

// Below this a file is digested in one go; above it (a large timetable) in
// a few pieces at once, each ending at a line end, so that the lines and
// their digests are the same either way.
constexpr size_t kDigestInPiecesFrom = size_t{1} << 20;
constexpr size_t kPieces = 4;

}  // namespace

FileDigest DigestLines(std::string_view contents) {
  FileDigest d;
  d.state = FileDigest::State::Read;
  d.size = contents.size();
  if (contents.size() < kDigestInPiecesFrom) {
    DigestLinesInto(contents, d.lines);
    return d;
  }
  std::array<size_t, kPieces + 1> cut{};
  cut[kPieces] = contents.size();
  for (size_t k = 1; k < kPieces; ++k) {
    // Taking the max keeps the cuts ascending when one line spans a quarter; such a piece is empty
    // and adds no digests.
    const size_t from = std::max(cut[k - 1], k * contents.size() / kPieces);
    const size_t end = contents.find('\n', from);
    cut[k] = end == std::string_view::npos ? contents.size() : end + 1;
  }
  std::array<std::vector<uint64_t>, kPieces> pieces;
  std::array<std::thread, kPieces - 1> others;
  // Each thread writes only its own vector, and all are joined before concatenation, so order
  // follows the pieces.
  for (size_t k = 1; k < kPieces; ++k)
    others[k - 1] = std::thread([&, k] { DigestLinesInto(contents.substr(cut[k], cut[k + 1] - cut[k]), pieces[k]); });
  DigestLinesInto(contents.substr(0, cut[1]), pieces[0]);
  for (std::thread& t : others) t.join();
  for (const auto& piece : pieces) d.lines.insert(d.lines.end(), piece.begin(), piece.end());
  return d;
}

std::array<uint64_t, 2> FileDigest::Whole() const {
  if (state != State::Read) return {0, 0};
  // Seeding with the size mixes the byte count into the line digests.
  const XXH128_hash_t h = XXH3_128bits_withSeed(lines.data(), lines.size() * sizeof(uint64_t), size);
  return {h.high64, h.low64};
}

std::string FileDigest::Text() const {
  if (state == State::Missing) return "-";
  if (state == State::Unknown) return "?";
  const auto [high, low] = Whole();
  char text[40];
  // "x" plus 32 hex digits needs 34 bytes with the terminator, within the 40 given.
  std::snprintf(text, sizeof text, "x%016llx%016llx", static_cast<unsigned long long>(high),
                static_cast<unsigned long long>(low));
  return text;
}

bool SameBytes(const FileDigest& was, const FileDigest& now) {
  // Two Unknown digests compare equal yet still count as changed.
  return was.state != FileDigest::State::Unknown && was == now;
}

FileStatus ReadAndDigest(const std::string& path, size_t limit, std::string& contents, FileDigest& digest) {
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
