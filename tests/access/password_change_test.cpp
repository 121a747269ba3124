/*
 * Tests ChangePassword directly against the model, the session and Pass.Dat, with every message
 * box scripted in advance. The fixture seeds the administrator and two users, then keeps a
 * snapshot of Pass.Dat, the in-memory passwords and the count of temp-file writes.
 * ExpectNothingSaved compares against that snapshot. LogIn and TargetUser pick who changes whose
 * password, and the returned outcome names the window that comes next. A user's own change reaches
 * Pass.Dat at once; the administrator's and a new user's first password stay in memory.
 */
#include "access/password_change.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "access/password_hash.h"
#include "format/file_contents.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "support/password_office.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

using Op = test::FaultyFileSystem::Op;

// The administrator and two users, their passwords hashed and saved.
class PasswordChangeTest : public test::TavrinTest {
 protected:
  // The snapshot is taken after seeding, so the seeding's own writes are not counted against a
  // test.
  void SetUp() override {
    TavrinTest::SetUp();
    test::SeedPasswordOffice(office(), session());
    savedFile = ReadAll(PathOf("Pass.Dat"));
    savedModel = office().Passwords;
    writes = files.calls(Op::WriteTemp);
  }

  // Only user 0 is the administrator.
  void LogIn(int user) {
    session().CurrentUser = static_cast<int16_t>(user);
    session().IsAdmin = user == 0;
  }

  // Passwords 0..count as Pass.Dat holds them.
  std::array<std::string, kSlots> PassFile() {
    int16_t count = 0;
    std::array<std::string, kSlots> values{};
    const FileProblem p = ParsePasswords(ReadAll(PathOf("Pass.Dat")), count, values);
    EXPECT_TRUE(p.ok()) << p.description;
    return values;
  }

  // Counting WriteTemp calls also catches a write that would have left Pass.Dat byte for byte the
  // same.
  void ExpectNothingSaved() {
    EXPECT_EQ(files.calls(Op::WriteTemp), writes);
    EXPECT_EQ(ReadAll(PathOf("Pass.Dat")), savedFile);
  }

  std::string savedFile;
  std::array<std::string, kSlots> savedModel;
  int writes = 0;
};

TEST_F(PasswordChangeTest, WrongOldPasswordChangesAndSavesNothing) {
  struct Case {
    const char* what;
    int user;
    int target;
    const char* old;
  };
  const Case cases[] = {
      {"own, wrong", 1, 1, "bob-pw"},
      {"own, other letter case", 1, 1, "ANN-PW"},
      {"own, empty", 1, 1, ""},
      // The administrator confirms with his own password, not the user's.
      {"administrator typing the user's old password", 0, 1, "ann-pw"},
      {"administrator, other letter case", 0, 2, "rubek"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogIn(c.user);
    session().TargetUser = static_cast<int16_t>(c.target);
    // The old password is checked first: differing new entries are not reported.
    dialogs.Expect("Old Password Incorrect!", Buttons::Ok, Answer::Ok);
    // Every case is refused before its differing new entries are looked at, with this one message
    // box.
    EXPECT_EQ(ChangePassword(office(), session(), c.old, "new", "other"), PasswordOutcome::OldPasswordIncorrect);
    dialogs.VerifyDone();
    // The whole password array is compared, so neither the target's slot nor any other slot may
    // change.
    EXPECT_EQ(office().Passwords, savedModel);
    ExpectNothingSaved();
  }
}

TEST_F(PasswordChangeTest, OwnPasswordIsSavedAtOnceAsAHash) {
  LogIn(1);
  // Each new password is the old one of the next change; empty ones are accepted.
  const struct {
    const char* old;
    const char* fresh;
  } steps[] = {{"ann-pw", "Fresh pw"}, {"Fresh pw", ""}, {"", "again"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string("new password \"") + step.fresh + "\"");
    dialogs.Expect("Password changed.", Buttons::Ok, Answer::Ok);
    // A user's own change returns to the main menu.
    EXPECT_EQ(ChangePassword(office(), session(), step.old, step.fresh, step.fresh), PasswordOutcome::BackToMainMenu);
    dialogs.VerifyDone();

    // The new value on disk must be a hash that matches the new password and not the old one. User
    // 2's slot is untouched, and the model holds the same hash as the file.
    std::array<std::string, kSlots> onDisk = PassFile();
    EXPECT_TRUE(IsPasswordHash(onDisk[1]));
    EXPECT_TRUE(PasswordMatches(step.fresh, onDisk[1]));
    EXPECT_FALSE(PasswordMatches(step.old, onDisk[1]));
    EXPECT_EQ(onDisk[2], savedModel[2]);
    EXPECT_EQ(onDisk[1], office().Passwords[1]);
  }
}

// The administrator confirms with his own password (slot 0). User 2 gets a hash in the model only,
// the administrator's own password still matches, and Pass.Dat is not written.
TEST_F(PasswordChangeTest, AdministratorSetsAPasswordInMemoryOnly) {
  LogIn(0);
  session().TargetUser = 2;
  dialogs.Expect("Password changed.", Buttons::Ok, Answer::Ok);
  EXPECT_EQ(ChangePassword(office(), session(), "Rubek", "b2", "b2"), PasswordOutcome::BackToPasswordEditor);

  EXPECT_TRUE(IsPasswordHash(office().Passwords[2]));
  EXPECT_TRUE(PasswordMatches("b2", office().Passwords[2]));
  EXPECT_TRUE(PasswordMatches("Rubek", office().Passwords[0]));
  EXPECT_EQ(office().Passwords[1], savedModel[1]);
  ExpectNothingSaved();
}

// Setup adds the user to its working copy and sets NewUserMode and TargetUser;
// whoever is logged in, the window asks no old password and says nothing.
TEST_F(PasswordChangeTest, NewUsersFirstPasswordAsksNoOldPasswordAndSavesNothing) {
  // This runs for both the administrator and user 1. Any old password is accepted, and NewUserMode
  // is cleared after one success, so the next call checks the old password again.
  for (int user : {0, 1}) {
    SCOPED_TRACE(user);
    LogIn(user);
    session().NewUserMode = true;
    session().TargetUser = 3;
    EXPECT_EQ(ChangePassword(office(), session(), "anything at all", "first", "first"), PasswordOutcome::BackToSetup);
    EXPECT_FALSE(session().NewUserMode);
    EXPECT_TRUE(IsPasswordHash(office().Passwords[3]));
    EXPECT_TRUE(PasswordMatches("first", office().Passwords[3]));
    ExpectNothingSaved();

    // From then on the old password is asked again.
    dialogs.Expect("Old Password Incorrect!", Buttons::Ok, Answer::Ok);
    EXPECT_EQ(ChangePassword(office(), session(), "anything at all", "x", "x"), PasswordOutcome::OldPasswordIncorrect);
  }
}

TEST_F(PasswordChangeTest, DifferingNewEntriesChangeNothing) {
  struct Case {
    bool newUser;
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {false, "abc", "abd"}, {false, "abc", "ABC"}, {false, "abc", "abc "}, {false, "", "x"}, {true, "abc", "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " / " + c.second);
    LogIn(1);
    session().NewUserMode = c.newUser;
    session().TargetUser = 3;
    dialogs.Expect("New passwords don't match!", Buttons::Ok, Answer::Ok);
    EXPECT_EQ(ChangePassword(office(), session(), "ann-pw", c.first, c.second), PasswordOutcome::NewPasswordsDiffer);
    dialogs.VerifyDone();
    // A mismatch leaves NewUserMode as it was.
    EXPECT_EQ(session().NewUserMode, c.newUser);
    // Slot 3 stays empty and user 1's own password still matches.
    EXPECT_TRUE(office().Passwords[3].empty());
    EXPECT_TRUE(PasswordMatches("ann-pw", office().Passwords[1]));
    ExpectNothingSaved();
  }
}

}  // namespace
}  // namespace tavrin
