#include "access/password_hash.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <string>

#include "folder/file_paths.h"
#include "model/office.h"
#include "model/session.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

using PasswordHashTest = test::TavrinTest;

TEST_F(PasswordHashTest, HashesAreSaltedAndHoldNoTraceOfThePassword) {
  const std::string a = HashPassword("Zebra-42");
  const std::string b = HashPassword("Zebra-42");
  EXPECT_TRUE(IsPasswordHash(a));
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find("Zebra"), std::string::npos);
  std::string sa = a, sb = b;
  EXPECT_TRUE(PasswordMatches("Zebra-42", sa));
  EXPECT_TRUE(PasswordMatches("Zebra-42", sb));
  EXPECT_EQ(sa, a) << "a hash that matches stays as it is";
}

// The same comparisons hold whether the stored value is a hash or a password
// written in the clear by an earlier version.
TEST_F(PasswordHashTest, ComparisonIsExactForHashedAndClearValues) {
  struct Case {
    std::string stored;
    std::string typed;
    bool matches;
  };
  const Case cases[] = {
      {"Secret", "Secret", true},
      {"Secret", "secret", false},
      {"Secret", "SECRET", false},
      {"Secret", "Secret ", false},
      {"Secret", " Secret", false},
      {"Secret", "Secre", false},
      {"Secret", "", false},
      {"", "", true},
      {"", " ", false},
      {"Gr\xFC\xDF"
       "e",
       "Gr\xFC\xDF"
       "e",
       true},  // Windows-1252 text
      {"Gr\xFC\xDF"
       "e",
       "Gr\xDC\xDF"
       "e",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("stored \"" + c.stored + "\", typed \"" + c.typed + "\"");
    std::string hashed = HashPassword(c.stored);
    const std::string hashedBefore = hashed;
    EXPECT_EQ(PasswordMatches(c.typed, hashed), c.matches);
    EXPECT_EQ(hashed, hashedBefore);

    std::string clear = c.stored;
    EXPECT_EQ(PasswordMatches(c.typed, clear), c.matches);
    if (c.matches) {
      EXPECT_TRUE(IsPasswordHash(clear)) << "a matching clear value is replaced by its hash";
      EXPECT_TRUE(PasswordMatches(c.stored, clear));
    } else {
      EXPECT_EQ(clear, c.stored) << "a clear value that does not match stays as it is";
    }
  }
}

// An earlier version stored passwords as typed: one that merely looks like a
// hash is still a password, and its owner still gets in with it.
TEST_F(PasswordHashTest, ClearValuesThatLookLikeHashesAreStillPasswords) {
  const std::string real = HashPassword("x");
  const std::string lookalikes[] = {
      "$argon2id$", "$argon2id$v=19$m=8,t=1,p=1$notbase64!$x", real.substr(0, real.size() - 10),  // cut short
      "$argon2i$" + real.substr(10),  // another algorithm's prefix
  };
  for (const std::string& value : lookalikes) {
    SCOPED_TRACE(value);
    EXPECT_FALSE(IsPasswordHash(value));
    std::string stored = value;
    EXPECT_FALSE(PasswordMatches("x", stored));
    EXPECT_TRUE(PasswordMatches(value, stored));
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_NE(stored, value);
  }
}

TEST_F(PasswordHashTest, SealingHashesTheClearPasswordsOfTheUsersOnly) {
  Office& m = office();
  m.UserCount = 3;
  const std::string kept = HashPassword("bob-pw");
  m.Passwords[0] = "Rubek";
  m.Passwords[1] = "";
  m.Passwords[2] = kept;
  m.Passwords[3] = " spaced ";
  m.Passwords[4] = "beyond the users";

  SealPasswordsNow(office());  // the sealer the store calls before writing passwords

  for (int i = 0; i <= 3; ++i) EXPECT_TRUE(IsPasswordHash(m.Passwords[i])) << i;
  EXPECT_EQ(m.Passwords[2], kept);
  EXPECT_TRUE(PasswordMatches("Rubek", m.Passwords[0]));
  EXPECT_TRUE(PasswordMatches("", m.Passwords[1]));
  EXPECT_TRUE(PasswordMatches(" spaced ", m.Passwords[3]));
  EXPECT_EQ(m.Passwords[4], "beyond the users");
}

// Hashes made with the fast test setting are renewed at the program's cost on
// the next good match; the fast setting never lowers a stored hash.
TEST_F(PasswordHashTest, CheapHashesAreRenewedAtTheProgramsCost) {
  const std::string cheap = HashPassword("pw");

  UseFastPasswordHashing(false);
  std::string wrong = cheap;
  EXPECT_FALSE(PasswordMatches("PW", wrong));
  EXPECT_EQ(wrong, cheap);
  std::string renewed = cheap;
  EXPECT_TRUE(PasswordMatches("pw", renewed));
  EXPECT_NE(renewed, cheap);
  EXPECT_EQ(crypto_pwhash_argon2id_str_needs_rehash(renewed.c_str(), crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE,
                                                    crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE),
            0);

  UseFastPasswordHashing(true);
  std::string strong = renewed;
  EXPECT_TRUE(PasswordMatches("pw", strong));
  EXPECT_EQ(strong, renewed);
}

}  // namespace
}  // namespace tavrin
