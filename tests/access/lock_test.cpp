#include "access/lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "store/office.h"
#include "store/session.h"
#include "support/lock_holder.h"
#include "support/prompt_texts.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

using Op = test::FaultyFileSystem::Op;

using test::LockedElsewhere;
using test::OtherHolder;

using LockTest = test::TavrinTest;

TEST_F(LockTest, FirstRunCreatesAnEmptyLockFileAndHoldsIt) {
  ASSERT_FALSE(Exists(PathOf("Lock.Dat")));
  TryTakeLock(office(), session());
  EXPECT_TRUE(session().HaveLock);
  EXPECT_TRUE(Exists(PathOf("Lock.Dat")));
  EXPECT_EQ(ReadAll(PathOf("Lock.Dat")), "");
  EXPECT_TRUE(LockedElsewhere(PathOf("Lock.Dat")));
}

TEST_F(LockTest, AFileLeftBehindIsNoObstacleAndIsEmptiedOnceHeld) {
  WriteAll(PathOf("Lock.Dat"), "left over by a crashed run");
  TryTakeLock(office(), session());
  EXPECT_TRUE(session().HaveLock);
  EXPECT_EQ(ReadAll(PathOf("Lock.Dat")), "");
}

TEST_F(LockTest, TakingTheLockClearsTemporariesOfASaveCutShort) {
  WriteAll(PathOf(".Pass.Dat.tmp-a1B2c3"), "half a save");
  WriteAll(PathOf("Pass.Dat"), "kept");
  WriteAll(PathOf(".hidden.tmp-notes"), "not ours");
  TryTakeLock(office(), session());
  ASSERT_TRUE(session().HaveLock);
  EXPECT_FALSE(Exists(PathOf(".Pass.Dat.tmp-a1B2c3")));
  EXPECT_EQ(ReadAll(PathOf("Pass.Dat")), "kept");
  EXPECT_TRUE(Exists(PathOf(".hidden.tmp-notes")));
}

TEST_F(LockTest, HeldLockIsNeverTakenAgain) {
  TryTakeLock(office(), session());
  ASSERT_TRUE(session().HaveLock);
  const int taken = files.calls(Op::Lock);
  TryTakeLock(office(), session());  // a later login in the same run
  TryTakeLock(office(), session());
  EXPECT_EQ(files.calls(Op::Lock), taken);
  EXPECT_TRUE(session().HaveLock);
  EXPECT_TRUE(LockedElsewhere(PathOf("Lock.Dat")));
}

TEST_F(LockTest, LockOfAnotherInstanceMeansWaitingQuietlyUntilItIsGone) {
  OtherHolder other(PathOf("Lock.Dat"));
  ASSERT_TRUE(other.held());
  TryTakeLock(office(), session());
  TryTakeLock(office(), session());
  EXPECT_FALSE(session().HaveLock);  // no message box either: the script is empty
  other.Release();
  TryTakeLock(office(), session());
  EXPECT_TRUE(session().HaveLock);
}

TEST_F(LockTest, AnyOtherFailureIsFatalAndNamesLockDat) {
  files.Fail(Op::Lock, "Lock.Dat", FileFault::Other);
  test::ExpectFatalFileError(dialogs, "Input/output error", "lock", PathOf("Lock.Dat"));
  EXPECT_THROW(TryTakeLock(office(), session()), ProgramEnded);
  EXPECT_FALSE(session().HaveLock);
}

TEST_F(LockTest, RetryIntervalIsAMinuteUnlessATestShortensIt) {
  // The program reads no switch: the environment changes nothing.
  ::setenv("TAVRIN_TEST_LOCK_RETRY_MS", "250", 1);
  EXPECT_EQ(LockRetryIntervalMs(), 60000);
  ::unsetenv("TAVRIN_TEST_LOCK_RETRY_MS");
  // What the test build of the program makes of the switch.
  EXPECT_EQ(LockRetryIntervalFrom(nullptr), 60000);
  for (const auto& [value, expected] : {std::pair{"250", 250}, {"0", 60000}, {"abc", 60000}, {"999999", 60000}}) {
    EXPECT_EQ(LockRetryIntervalFrom(value), expected) << value;
    SetLockRetryIntervalMs(LockRetryIntervalFrom(value));
    EXPECT_EQ(LockRetryIntervalMs(), expected) << value;
  }
  SetLockRetryIntervalMs(60000);
}

}  // namespace
}  // namespace tavrin
