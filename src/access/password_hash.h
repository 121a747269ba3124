// Passwords are kept as salted, slow hashes (Argon2id) in the office and in
// Pass.Dat. A stored value that is not such a hash is a password written in the
// clear by an earlier version; it still matches by exact comparison, and
// SealPasswords replaces it by its hash.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/office.h"

namespace tavrin {

// True for a well-formed Argon2id hash string; anything else is a clear
// password (even one that merely begins like a hash).
bool IsPasswordHash(std::string_view stored);
// A fresh salt every call, so equal passwords give different hashes.
std::string HashPassword(std::string_view password);
// Exact, case-sensitive; an empty password matches an empty one. A clear
// stored value that matches is replaced by its hash in place, and so is a hash
// made at a lower cost than the program's (never in fast test hashing).
bool PasswordMatches(std::string_view typed, std::string& stored);
// How many typed passwords this process has checked against a stored hash:
// the slow step, which a wrong name must cost as much as a wrong password.
uint64_t PasswordHashChecks();
// Replaces every clear password 0..UserCount of the office by its hash.
void SealPasswords(Office& m);
// `after` is only `before`, a clear password, sealed as its hash.
bool IsSealOf(const std::string& before, const std::string& after);
// Installs SealPasswords as the store's password sealer, and IsSealOf as the
// merge's check. Called at start-up.
void InstallPasswordHashing();

// For tests: the lowest hash cost, so that tests run fast. The program itself
// never calls it; the test builds of the program and of tavrin-cli call it
// when TAVRIN_TEST_FAST_HASH=1 (tests/support/test_build_switches.cpp).
void UseFastPasswordHashing(bool fast);

}  // namespace tavrin
