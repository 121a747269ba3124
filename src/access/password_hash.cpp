#include "access/password_hash.h"

#include <sodium.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "store/files.h"

namespace tavrin {
namespace {

bool gFast = [] {
  const char* v = std::getenv("TAVRIN_TEST_FAST_HASH");
  return v && std::strcmp(v, "1") == 0;
}();

void EnsureSodium() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium could not start");
}

}  // namespace

bool IsPasswordHash(std::string_view stored) {
  return stored.substr(0, std::strlen(crypto_pwhash_STRPREFIX)) == crypto_pwhash_STRPREFIX &&
         stored.size() < crypto_pwhash_STRBYTES;
}

std::string HashPassword(std::string_view password) {
  EnsureSodium();
  char out[crypto_pwhash_STRBYTES];
  const unsigned long long ops = gFast ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
  const size_t mem = gFast ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
  if (crypto_pwhash_str(out, password.data(), password.size(), ops, mem) != 0)
    throw std::runtime_error("out of memory while hashing a password");
  return out;
}

bool PasswordMatches(std::string_view typed, std::string& stored) {
  if (IsPasswordHash(stored)) {
    EnsureSodium();
    return crypto_pwhash_str_verify(stored.c_str(), typed.data(), typed.size()) == 0;
  }
  if (typed.size() != stored.size() ||
      sodium_memcmp(typed.data(), stored.data(), typed.size()) != 0)
    return false;
  stored = HashPassword(typed);
  return true;
}

void SealPasswords(Model& m) {
  for (int i = 0; i <= m.UserCount && i < kSlots; ++i)
    if (!IsPasswordHash(m.Passwords[i])) m.Passwords[i] = HashPassword(m.Passwords[i]);
}

void InstallPasswordHashing() {
  InstallPasswordSealer([](Model& m) { SealPasswords(m); });
}

void UseFastPasswordHashing(bool fast) { gFast = fast; }

}  // namespace tavrin
