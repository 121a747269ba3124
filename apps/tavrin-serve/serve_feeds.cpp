/*
 * Gives out feed tokens and browser marks as HMAC-SHA256 values keyed by a server secret, over a
 * label and per-person or team random values. The secret and the values live in two small files in
 * the state folder. Refresh re-reads either file only when its stat fingerprint changes. Change
 * serialises writers across processes with a flock, reloads the file under it, applies an edit and
 * renames a whole new file into place. Sync and Revoke are the two edits, and mutex_ guards
 * secret_ and values_ for callers on other threads.
 */
#include "tavrin-serve/serve_feeds.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <sstream>
#include <stdexcept>

#include "tavrin-serve/serve_guard.h"

namespace tavrin::serve {
namespace {

// A secret shorter than this is refused on load; a new one is this many random bytes, written as
// hex.
constexpr size_t kSecretBytes = 32;
// Files above 1 MiB are refused by ReadSmall before any byte is read.
constexpr size_t kMaxValuesBytes = 1 << 20;

// Device, inode, size and nanosecond mtime; a rename over the file changes the inode even when
// size and time match. A missing file stamps as "-", so it compares equal to itself on every call.
std::string Stamp(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return "-";
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
         std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

// An odd-length string can never pass the len * 2 check; e.g. "abc" is refused, while "0a1b" gives
// two bytes.
bool Unhex(std::string_view hex, std::string& raw) {
  raw.assign(hex.size() / 2, '\0');
  size_t len = 0;
  if (sodium_hex2bin(reinterpret_cast<unsigned char*>(raw.data()), raw.size(), hex.data(), hex.size(), nullptr, &len,
                     nullptr) != 0 ||
      len * 2 != hex.size())
    return false;
  raw.resize(len);
  return true;
}

// Reads a small regular file of ours, not through a link.
bool ReadSmall(const std::string& path, std::string& out, std::string& error, bool& missing) {
  missing = false;
  // O_NOFOLLOW refuses a symlink as the last component, and O_NONBLOCK keeps a FIFO from blocking
  // the open before fstat rejects it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    missing = errno == ENOENT;
    error = path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) > kMaxValuesBytes) {
    ::close(fd);
    error = path + ": not a regular file of the server's";
    return false;
  }
  // Group and other bits are cleared so the file ends up 0600.
  if ((st.st_mode & 077) != 0) ::fchmod(fd, 0600);
  out.assign(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    // End of file or a read error stops the loop; the text is cut to what was read and the call
    // still succeeds.
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  out.resize(got);
  return true;
}

// Writes path whole (aside, then renamed over it), mode 0600.
bool WritePrivate(const std::string& path, const std::string& text, std::string& error) {
  // The temporary sits beside the target so the rename stays on one file system and replaces it in
  // one step.
  std::string temp = path + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  ::fchmod(fd, 0600);
  bool ok = true;
  size_t put = 0;
  while (ok && put < text.size()) {
    const ssize_t n = ::write(fd, text.data() + put, text.size() - put);
    if (n <= 0)
      ok = false;
    else
      put += static_cast<size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  // Close runs even when an earlier step failed.
  ok = ::close(fd) == 0 && ok;
  // On any failure the temporary is removed and the old file stays as it was.
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    error = path + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

FeedKeys::FeedKeys(std::string stateDir) : dir_(std::move(stateDir)) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
}

bool FeedKeys::LoadSecret(std::string& error) {
  const std::string path = dir_ + "secret";
  // Two passes: a secret made in the first pass is read back in the second, and EEXIST means
  // another process won the race and its file is read instead.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string text;
    bool missing = false;
    if (ReadSmall(path, text, error, missing)) {
      std::string raw;
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      // The text must decode as hex to at least 32 bytes.
      if (!Unhex(text, raw) || raw.size() < kSecretBytes) {
        error = path + ": not a secret of the server's (delete it to make a new one; every feed address changes)";
        return false;
      }
      secret_ = raw;
      secretStamp_ = Stamp(path);
      return true;
    }
    // Failures other than a missing file, such as a link or wrong permissions, are returned
    // unchanged.
    if (!missing) return false;
    // First start, or the secret was deleted: a new one, made exclusively.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;  // another process made it just now
      error = path + ": " + std::strerror(errno);
      return false;
    }
    const std::string hex = RandomHex(kSecretBytes) + "\n";
    const bool ok = ::write(fd, hex.data(), hex.size()) == static_cast<ssize_t>(hex.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
      error = path + ": cannot be written";
      ::unlink(path.c_str());
      return false;
    }
  }
  error = path + ": cannot be read";
  return false;
}

// A missing file gives empty values and true. Lines other than "team <64 hex>" or "person <hex
// key> <64 hex>" are skipped, so the header comment is ignored, and a later duplicate person line
// wins. People are stored by decoded key bytes.
bool FeedKeys::LoadValues(Values& into, std::string& error) const {
  const std::string path = dir_ + "feeds";
  std::string text;
  bool missing = false;
  into = Values{};
  if (!ReadSmall(path, text, error, missing)) return missing;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind, a, b, raw, check;
    words >> kind >> a >> b;
    if (kind == "team" && a.size() == 64 && Unhex(a, raw))
      into.team = a;
    else if (kind == "person" && b.size() == 64 && Unhex(a, raw) && Unhex(b, check))
      into.people[raw] = b;
  }
  return true;
}

bool FeedKeys::WriteValues(const Values& v, std::string& error) const {
  std::string text = "# tavrin-serve feed values: delete a line (or use --revoke) to renew that address\n";
  text += "team " + v.team + "\n";
  for (const auto& [key, value] : v.people) text += "person " + HexOf(key) + " " + value + "\n";
  return WritePrivate(dir_ + "feeds", text, error);
}

// A failed load leaves the previous values and stamp in place, so the next call tries again.
bool FeedKeys::Refresh(std::string& error) {
  std::lock_guard lock(mutex_);
  const std::string secretPath = dir_ + "secret";
  if (secret_.empty() || Stamp(secretPath) != secretStamp_)
    if (!LoadSecret(error)) return false;
  const std::string valuesPath = dir_ + "feeds";
  const std::string stamp = Stamp(valuesPath);
  if (stamp != valuesStamp_) {
    Values v;
    if (!LoadValues(v, error)) return false;
    values_ = std::move(v);
    valuesStamp_ = stamp;
  }
  return true;
}

// The file is reloaded under the flock rather than taken from values_, so edits by another process
// since the last Refresh are kept. The stamp is taken after the write, so the next Refresh does
// not read our own write back.
template <typename F>
bool FeedKeys::Change(F change, std::string& error) {
  if (!Refresh(error)) return false;
  const std::string lockPath = dir_ + "feeds.lock";
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
    error = lockPath + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  std::lock_guard lock(mutex_);
  Values v;
  bool ok = LoadValues(v, error);
  if (ok) {
    bool changed = false;
    if (v.team.empty()) {
      v.team = RandomHex(32);
      changed = true;
    }
    // The edit runs even when a team value was just added, because || evaluates change(v) first.
    changed = change(v) || changed;
    if (changed) ok = WriteValues(v, error);
    if (ok) {
      values_ = std::move(v);
      valuesStamp_ = Stamp(dir_ + "feeds");
    }
  }
  ::close(fd);
  return ok;
}

bool FeedKeys::Sync(const std::vector<std::string>& keys, std::string& error) {
  // Called four times a second: when the values as last read already fit the
  // keys, the file is neither locked nor read again.
  if (!Refresh(error)) return false;
  const std::set<std::string> present(keys.begin(), keys.end());
  {
    std::lock_guard lock(mutex_);
    // Compares the sorted present keys with the stored entries one by one; any difference in size
    // or key falls through to the locked edit.
    if (!values_.team.empty() && values_.people.size() == present.size() &&
        std::equal(present.begin(), present.end(), values_.people.begin(),
                   [](const std::string& key, const auto& entry) { return key == entry.first; }))
      return true;
  }
  return Change(
      [&](Values& v) {
        bool changed = false;
        // People no longer present lose their values, and new keys get random ones; existing
        // values stay, so their addresses do not change.
        for (auto it = v.people.begin(); it != v.people.end();) {
          if (!present.count(it->first)) {
            it = v.people.erase(it);
            changed = true;
          } else {
            ++it;
          }
        }
        for (const std::string& key : keys)
          if (!v.people.count(key)) {
            v.people[key] = RandomHex(32);
            changed = true;
          }
        return changed;
      },
      error);
}

bool FeedKeys::Revoke(const std::string& key, std::string& error) {
  return Change(
      [&](Values& v) {
        // Adds a value when the key had none; the file is always written.
        v.people[key] = RandomHex(32);
        return true;
      },
      error);
}

// Returns the 32-byte MAC as 64 hex characters.
std::string FeedKeys::Mac(std::string_view message) const {
  unsigned char out[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256_state st;
  crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char*>(secret_.data()), secret_.size());
  crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(message.data()), message.size());
  crypto_auth_hmacsha256_final(&st, out);
  return HexOf(std::string_view(reinterpret_cast<const char*>(out), sizeof out));
}

std::string FeedKeys::PersonToken(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.people.find(key);
  if (it == values_.people.end() || secret_.empty()) return {};
  // The token changes when the secret or that person's value changes; the label keeps person, team
  // and browser MACs apart.
  return Mac("tavrin-feed-person\n" + key + "\n" + it->second);
}

std::string FeedKeys::TeamToken() const {
  std::lock_guard lock(mutex_);
  if (values_.team.empty() || secret_.empty()) return {};
  return Mac("tavrin-feed-team\n" + values_.team);
}

bool FeedKeys::PersonMatches(const std::string& key, std::string_view token) const {
  const std::string want = PersonToken(key);
  // A key without a value is still compared, against a token nobody has.
  return SameSecret(want.empty() ? std::string(64, '-') : want, token) && !want.empty();
}

bool FeedKeys::TeamMatches(std::string_view token) const {
  const std::string want = TeamToken();
  return SameSecret(want.empty() ? std::string(64, '-') : want, token) && !want.empty();
}

std::string FeedKeys::KnownMark(const std::string& key) const {
  std::lock_guard lock(mutex_);
  if (secret_.empty()) return {};
  // Only the key and the secret go in, so revoking a person's feed value leaves this mark
  // unchanged.
  return Mac("tavrin-known-browser\n" + key);
}

}  // namespace tavrin::serve
