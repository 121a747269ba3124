#include "access/password_hash.h"

#include "desk/desk_save.h"

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "folder/file_paths.h"
#include "format/progress_ticker.h"
#include "platform/seams.h"

namespace tavrin {
namespace {

// Only tests switch this on (UseFastPasswordHashing); the program never does.
bool gFast = false;

void EnsureSodium() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium could not start");
}

unsigned long long OpsLimit() {
  return gFast ? crypto_pwhash_argon2id_OPSLIMIT_MIN : crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE;
}
size_t MemLimit() { return gFast ? crypto_pwhash_argon2id_MEMLIMIT_MIN : crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE; }

// 0 or 1 for a well-formed hash (1: other cost settings than ours), -1 for
// anything else.
int CheckHash(const std::string& hash) {
  return crypto_pwhash_argon2id_str_needs_rehash(hash.c_str(), OpsLimit(), MemLimit());
}

// The number after "<name>=" in the settings of a well-formed hash
// ("$argon2id$v=19$m=65536,t=2,p=1$salt$hash").
unsigned long long CostSetting(const std::string& hash, std::string_view name) {
  const size_t settings = hash.find("$m=");
  if (settings == std::string::npos) return 0;
  for (size_t at = settings + 1; at < hash.size() && hash[at] != '$';) {
    const size_t end = hash.find_first_of(",$", at);
    const std::string_view item = std::string_view(hash).substr(at, end - at);
    if (item.substr(0, name.size()) == name && item.size() > name.size() && item[name.size()] == '=')
      return std::strtoull(std::string(item.substr(name.size() + 1)).c_str(), nullptr, 10);
    if (end == std::string::npos || hash[end] == '$') break;
    at = end + 1;
  }
  return 0;
}

// A hash cheaper to attack than the program's own (made by fast test hashing,
// say).
bool IsWeakerHash(const std::string& hash) {
  return CheckHash(hash) == 1 && (CostSetting(hash, "t") < OpsLimit() || CostSetting(hash, "m") * 1024 < MemLimit());
}

}  // namespace

bool IsPasswordHash(std::string_view stored) {
  constexpr std::string_view prefix = crypto_pwhash_argon2id_STRPREFIX;
  if (stored.substr(0, prefix.size()) != prefix || stored.size() >= crypto_pwhash_argon2id_STRBYTES ||
      stored.find('\0') != std::string_view::npos)
    return false;
  EnsureSodium();
  return CheckHash(std::string(stored)) >= 0;
}

std::string HashPassword(std::string_view password) {
  EnsureSodium();
  char out[crypto_pwhash_argon2id_STRBYTES];
  if (crypto_pwhash_argon2id_str(out, password.data(), password.size(), OpsLimit(), MemLimit()) != 0)
    throw std::runtime_error("out of memory while hashing a password");
  return out;
}

namespace {
std::atomic<uint64_t> gHashChecks{0};
}  // namespace

uint64_t PasswordHashChecks() { return gHashChecks.load(); }

bool PasswordMatches(std::string_view typed, std::string& stored) {
  if (IsPasswordHash(stored)) {
    ++gHashChecks;
    if (crypto_pwhash_argon2id_str_verify(stored.c_str(), typed.data(), typed.size()) != 0) return false;
    // Renewed at the program's cost; fast test hashing never renews, so it
    // never lowers a stored hash.
    if (!gFast && IsWeakerHash(stored)) stored = HashPassword(typed);
    return true;
  }
  if (typed.size() != stored.size() ||
      (!typed.empty() && sodium_memcmp(typed.data(), stored.data(), typed.size()) != 0))
    return false;
  stored = HashPassword(typed);
  return true;
}

void SealPasswords(Office& m) {
  std::vector<size_t> clear;
  for (int i = 0; i <= m.UserCount && i < kSlots; ++i)
    if (!IsPasswordHash(m.Passwords[static_cast<size_t>(i)])) clear.push_back(static_cast<size_t>(i));
  if (clear.size() <= 1) {
    for (size_t i : clear) m.Passwords[i] = HashPassword(m.Passwords[i]);
    return;
  }

  // The first save after an earlier version's file may find every password in
  // the clear; each hash takes a good part of a second, so several are made at
  // once (each worker holds the hash's memory, a few workers only), while this
  // thread keeps the progress window up to date and lets events through.
  const size_t workers = std::min<size_t>({clear.size(), std::max(1u, std::thread::hardware_concurrency()), 4});
  std::vector<std::string> texts;
  texts.reserve(clear.size());
  for (size_t i : clear) texts.push_back(m.Passwords[i]);
  std::vector<std::string> hashes(clear.size());
  std::atomic<size_t> next{0};
  std::mutex lock;
  std::condition_variable progressed;
  size_t finished = 0;
  std::exception_ptr failed;
  auto work = [&] {
    for (size_t k; (k = next.fetch_add(1)) < texts.size();) {
      std::exception_ptr error;
      try {
        hashes[k] = HashPassword(texts[k]);
      } catch (...) {
        error = std::current_exception();
      }
      const std::lock_guard<std::mutex> hold(lock);
      if (error && !failed) failed = error;
      ++finished;
      progressed.notify_one();
    }
  };

  TheProgress().Open("Saving...");
  PumpEvents();  // the window shows before the work starts
  ProgressTicker ticker;
  std::vector<std::thread> pool;
  for (size_t w = 0; w < workers; ++w) pool.emplace_back(work);
  for (;;) {
    size_t done = 0;
    {
      std::unique_lock<std::mutex> hold(lock);
      progressed.wait_for(hold, std::chrono::milliseconds(100), [&] { return finished == texts.size(); });
      done = finished;
    }
    if (done == texts.size()) break;
    TheProgress().SetFraction(static_cast<double>(done) / static_cast<double>(texts.size()));
    ticker.PumpIfDue(0);
  }
  for (std::thread& t : pool) t.join();
  TheProgress().Close();
  if (failed) std::rethrow_exception(failed);
  for (size_t k = 0; k < clear.size(); ++k) m.Passwords[clear[k]] = std::move(hashes[k]);
}

bool IsSealOf(const std::string& before, const std::string& after) {
  if (IsPasswordHash(before) || !IsPasswordHash(after)) return false;
  std::string stored = after;  // a copy: PasswordMatches may rewrite it
  return PasswordMatches(before, stored);
}

void InstallPasswordHashing() {
  InstallPasswordSealer(&SealPasswords);
  InstallSealCheck(&IsSealOf);
}

void UseFastPasswordHashing(bool fast) { gFast = fast; }

}  // namespace tavrin
