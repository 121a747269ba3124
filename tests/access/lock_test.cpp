#include "access/lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <chrono>
#include <string>
#include <thread>

#include "folder/file_paths.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"

#include "model/office.h"
#include "model/session.h"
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

// Lock.Dat is never truncated: a name holding more than an empty file of its
// own is replaced by a new empty file, and a data file linked to it keeps
// every byte.
TEST_F(LockTest, ALockFileThatIsMoreThanAnEmptyFileIsReplacedNeverEmptied) {
  struct Case {
    const char* what;
    bool linkToData;
  };
  for (const Case& c : {Case{"a link to Pass.Dat", true}, Case{"a file with something in it", false}}) {
    SCOPED_TRACE(c.what);
    std::remove(PathOf("Lock.Dat").c_str());
    WriteAll(PathOf("Pass.Dat"), "the passwords");
    if (c.linkToData) {
      ASSERT_EQ(::link(PathOf("Pass.Dat").c_str(), PathOf("Lock.Dat").c_str()), 0);
    } else {
      WriteAll(PathOf("Lock.Dat"), "written by hand");
    }
    for (int way = 0; way < 2; ++way) {  // the session's lock, and a moment's
      LockHandle moment;
      if (way == 0) {
        TryTakeLock(office(), session());
        ASSERT_TRUE(session().HaveLock);
        ASSERT_TRUE(session().heldLock);
      } else {
        moment = LockHandle::TakeWaiting(folder().LockPath(), 5);
        ASSERT_TRUE(moment.held());
      }
      const LockHandle& held = way == 0 ? *session().heldLock : moment;
      EXPECT_EQ(ReadAll(PathOf("Pass.Dat")), "the passwords");
      struct stat lock {
      }, pass{};
      ASSERT_EQ(::lstat(PathOf("Lock.Dat").c_str(), &lock), 0);
      ASSERT_EQ(::lstat(PathOf("Pass.Dat").c_str(), &pass), 0);
      EXPECT_NE(lock.st_ino, pass.st_ino);
      EXPECT_EQ(lock.st_nlink, 1u);
      EXPECT_EQ(lock.st_size, 0);
      EXPECT_EQ(pass.st_nlink, 1u);
      EXPECT_TRUE(LockedElsewhere(PathOf("Lock.Dat")));
      EXPECT_TRUE(held.CheckKept().ok()) << "the lock is on the file Lock.Dat names";
      LetGoOfLock(session());
      moment.Release();
      // The second way meets Lock.Dat linked again, or written into again.
      std::remove(PathOf("Lock.Dat").c_str());
      if (c.linkToData) {
        ASSERT_EQ(::link(PathOf("Pass.Dat").c_str(), PathOf("Lock.Dat").c_str()), 0);
      } else {
        WriteAll(PathOf("Lock.Dat"), "written by hand");
      }
    }
    for (const std::string& name : FilesInFolder()) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
  }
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

// ---- the lock for a moment -----------------------------------------------------------

TEST_F(LockTest, AWaitingDeskTakesTheLockSoonAfterItsReleaseAndLetsGoAgain) {
  OtherHolder other(PathOf("Lock.Dat"));
  ASSERT_TRUE(other.held());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(LockHandle::TakeWaiting(folder().LockPath(), 0.05).status().fault, FileFault::InUse);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));

  // How soon after the release is measured by BM_LockHandOver.
  std::thread letGo([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    other.Release();
  });
  LockHandle mine = LockHandle::TakeWaiting(folder().LockPath(), 60);
  EXPECT_TRUE(mine.held());
  letGo.join();
  EXPECT_TRUE(LockHeldOn(PathOf("Lock.Dat")));
  mine.Release();
  EXPECT_FALSE(mine.held());
  EXPECT_FALSE(LockHeldOn(PathOf("Lock.Dat")));
  // A desk that waited without end gives up as soon as it is asked to.
  OtherHolder again(PathOf("Lock.Dat"));
  int asked = 0;
  EXPECT_EQ(LockHandle::TakeWaiting(folder().LockPath(), 600, [&] { return ++asked < 3; }).status().fault,
            FileFault::InUse);
  EXPECT_EQ(asked, 3);
}

TEST_F(LockTest, TheHolderNoteIsBelievedOnlyWhileTheLockIsHeld) {
  const DateTime since{static_cast<int32_t>(DaysFromCivil(2026, 12, 17)), 9 * 3600 + 12 * 60 + 5};
  EXPECT_EQ(LockHolderNoteText("Ann", since), "Ann\r\n17/12/2026 09:12:05\r\n");
  const auto parsed = ParseLockHolderNote(LockHolderNoteText("Ann", since));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->user, "Ann");
  EXPECT_EQ(parsed->since.day, since.day);
  EXPECT_EQ(parsed->since.seconds, since.seconds);
  for (const char* bad : {"", "Ann", "Ann\r\n", "\r\n17/12/2026 09:12:05\r\n", "Ann\r\n32/12/2026 09:12:05\r\n",
                          "Ann\r\n17/12/2026 09:12:05\r\nmore"})
    EXPECT_FALSE(ParseLockHolderNote(bad)) << bad;

  // Login.Dat names Bob as the newest login; the note names Ann.
  WriteAll(PathOf("Login.Dat"), "17/12/2026 08:00:00  SessionID : 5  Login attempt as Bob  Successful\r\n");
  WriteLockHolderNote(folder(), "Ann", since);
  EXPECT_EQ(CurrentLockHolderName(folder()), "Bob") << "nobody holds the lock: the note is stale";
  {
    OtherHolder other(PathOf("Lock.Dat"));
    EXPECT_EQ(CurrentLockHolderName(folder()), "Ann");
    EXPECT_EQ(CurrentLockHolderLine(folder()), "In use by Ann since 09:12 on Thu 17/12/2026");
    RemoveLockHolderNote(folder());
    EXPECT_EQ(CurrentLockHolderName(folder()), "Bob");
  }
  WriteAll(PathOf("Login.Dat"), "");
  EXPECT_EQ(CurrentLockHolderName(folder()), "another desk");
}

// Setup's note names the work after the name, so that a reader that does
// not know it still shows the whole line; this one tells the two apart.
TEST_F(LockTest, TheHolderNoteSaysWhenTheHolderIsInSetup) {
  const DateTime since{static_cast<int32_t>(DaysFromCivil(2026, 12, 17)), 9 * 3600 + 12 * 60 + 5};
  EXPECT_EQ(LockHolderNoteText("Bob Lee", since, kSetupWork), "Bob Lee (Setup)\r\n17/12/2026 09:12:05\r\n");
  const struct {
    const char* note;
    const char* user;
    const char* work;
    const char* waiting;
  } cases[] = {
      {"Bob Lee (Setup)\r\n17/12/2026 09:12:05\r\n", "Bob Lee", "Setup", "Waiting for Bob Lee to close Setup\x85"},
      {"Bob Lee\r\n17/12/2026 09:12:05\r\n", "Bob Lee", "", "Waiting for Bob Lee to finish\x85"},
      {"Bob (Lab)\r\n17/12/2026 09:12:05\r\n", "Bob (Lab)", "", "Waiting for Bob (Lab) to finish\x85"},
      {" (Setup)\r\n17/12/2026 09:12:05\r\n", " (Setup)", "", "Waiting for  (Setup) to finish\x85"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    const auto parsed = ParseLockHolderNote(c.note);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->user, c.user);
    EXPECT_EQ(parsed->work, c.work);
    WriteHeldFile(PathOf("Lock.Who"), c.note);  // as its writer holds it
    OtherHolder other(PathOf("Lock.Dat"));
    EXPECT_EQ(CurrentWaitingText(folder()), c.waiting);
  }
  WriteHeldFile(PathOf("Lock.Who"), "Bob Lee (Setup)\r\n17/12/2026 09:12:05\r\n");
  OtherHolder other(PathOf("Lock.Dat"));
  EXPECT_EQ(CurrentLockHolderLine(folder()), "In use by Bob Lee (Setup) since 09:12 on Thu 17/12/2026");
  DropHeldFile(PathOf("Lock.Who"));
}

// A note is believed only while its writer holds it: a desk killed while it
// held the lock (in Setup) leaves Lock.Who and an open login in Login.Dat,
// and neither names whoever holds the lock afterwards.
TEST_F(LockTest, ANoteLeftByAKilledHolderNamesNobody) {
  const DateTime since{static_cast<int32_t>(DaysFromCivil(2026, 12, 17)), 9 * 3600 + 12 * 60 + 5};
  WriteAll(PathOf("Login.Dat"), "17/12/2026 09:12:00  SessionID : 5  Login attempt as Ann  Successful\r\n");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t setupDesk = ::fork();
  ASSERT_GE(setupDesk, 0);
  if (setupDesk == 0) {
    InstallFileSystem(nullptr);
    const LockHandle lock = LockHandle::TakeWaiting(folder().LockPath(), 5);
    const bool held = lock.held();
    if (held) WriteLockHolderNote(folder(), "Ann", since);
    const char c = held ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    ::pause();  // until killed
    ::_exit(0);
  }
  ::close(ready[1]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(c, 'y');
  EXPECT_EQ(CurrentLockHolderLine(folder()), "In use by Ann since 09:12 on Thu 17/12/2026");

  ::kill(setupDesk, SIGKILL);
  ::waitpid(setupDesk, nullptr, 0);
  ASSERT_TRUE(Exists(PathOf("Lock.Who")));
  OtherHolder olderCopy(PathOf("Lock.Dat"));
  ASSERT_TRUE(olderCopy.held());
  EXPECT_EQ(CurrentLockHolderName(folder()), "another desk");
  EXPECT_EQ(CurrentLockHolderLine(folder()), "In use by another desk");

  // The next holder names itself in a note of its own, and removes only that.
  WriteLockHolderNote(folder(), "Bob", since);
  EXPECT_EQ(CurrentLockHolderName(folder()), "Bob");
  // Replaced by someone else meanwhile.
  WriteAll(PathOf("Cy.Who"), "Cy\r\n17/12/2026 09:12:05\r\n");
  ASSERT_EQ(std::rename(PathOf("Cy.Who").c_str(), PathOf("Lock.Who").c_str()), 0);
  RemoveLockHolderNote(folder());
  EXPECT_TRUE(Exists(PathOf("Lock.Who")));
  EXPECT_EQ(CurrentLockHolderName(folder()), "another desk");
}

}  // namespace
}  // namespace tavrin
