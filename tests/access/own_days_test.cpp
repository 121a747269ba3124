// SetOwnDays where the files fail it, which tavrin-cli's own tests cannot
// make happen: what the outcome carries, and that a failure changes nothing
// and lets go of the lock.
#include "access/own_days.h"
#include "desk/desk.h"

#include <gtest/gtest.h>

#include <string>

#include "access/password_hash.h"
#include "base/calendar.h"
#include "folder/file_paths.h"
#include "folder/save_all.h"
#include "folder/whole_set.h"
#include "platform/file_system.h"
#include "platform/settings.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

using Op = test::FaultyFileSystem::Op;
using Result = OwnDaysOutcome::Result;
using RefusalLog = OwnDaysOutcome::RefusalLog;

// Fixture for SetOwnDays. SetUp seeds an administrator, user 1 with one bookable location, and a
// start date 30 days before the test clock's day. It saves all of it, so each call reads real
// files from the data folder.
class OwnDaysTest : public test::TavrinTest {
 protected:
  void SetUp() override {
    TavrinTest::SetUp();
    Office& m = office();
    m.UserNames[0] = kAdminName;
    m.UserNames[1] = "Ann";
    m.UserCount = 1;
    m.Passwords[0] = HashPassword("root-pw");
    m.Passwords[1] = HashPassword("ann-pw");
    m.Locations[1] = "Office";
    m.LocationCount = 1;
    m.StartDate = static_cast<int32_t>(clock.now.day - 30);
    SaveAll(office(), session());
  }
  // Set books user 1's morning at the only location for one working day, index 3 after the start
  // date (from and to are the same date). Each call goes through a fresh Desk on the data folder,
  // so nothing stays in memory between calls.
  OwnDaysOutcome Set(const std::string& password) {
    OwnDaysRequest r;
    r.user = "Ann";
    r.password = password;
    r.from = r.to = WorkingDayDate(office().StartDate, 3);
    r.am = "Office";
    r.wait = 0;
    Desk desk(DataFolder());
    return SetOwnDays(desk, r);
  }
  // SavedMorning rereads the whole set into a fresh heap Office and returns user 1's morning cell
  // for day 3, the one Set books. It is 0 while nothing was saved and 1 (Locations[1]) after a
  // save.
  int16_t SavedMorning() {
    auto m = std::make_unique<Office>();
    EXPECT_TRUE(ReadWholeSet(Folder(), *m).ok);
    return m->TimeTable[1][3][kAM];
  }
  // A missing Login.Dat reads as empty, so "no file" and "an empty file" pass the same checks.
  std::string Log() { return Exists(PathOf("Login.Dat")) ? ReadAll(PathOf("Login.Dat")) : std::string(); }
};

// Each case makes one file operation fail during a single Set. It then checks the outcome's
// fields, and that the time table, the login log and the lock are all left as they were.
TEST_F(OwnDaysTest, FailuresChangeNothingAndLetGoOfTheLock) {
  const struct Case {
    const char* what;
    Op op;
    FileFault fault;
    const char* password;
    Result result;
    RefusalLog refusalLog;
    bool statusTold;
  } cases[] = {
      {"a refusal whose entry cannot be written", Op::Append, FileFault::Other, "wrong", Result::Refused,
       RefusalLog::NotWritten, true},
      {"a refusal while the lock cannot be had", Op::Lock, FileFault::InUse, "wrong", Result::Refused,
       RefusalLog::LockNotTaken, false},
      {"a login entry that cannot be written", Op::Append, FileFault::Other, "ann-pw", Result::LoginNotLogged,
       RefusalLog::None, true},
      {"a lock that fails", Op::Lock, FileFault::Other, "ann-pw", Result::LockFailed, RefusalLog::None, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Lock faults go to Lock.Dat and append faults to Login.Dat. Clearing right after Set lets the
    // checks that follow read the files without the fault.
    files.Fail(c.op, c.op == Op::Lock ? "Lock.Dat" : "Login.Dat", c.fault);
    const OwnDaysOutcome out = Set(c.password);
    files.Clear();
    EXPECT_EQ(out.result, c.result);
    EXPECT_EQ(out.refusalLog, c.refusalLog);
    // statusTold is whether the outcome carries a failing status. Only a refusal made while the
    // lock is in use carries none.
    EXPECT_EQ(!out.status.ok(), c.statusTold);
    EXPECT_EQ(SavedMorning(), 0);
    // No case leaves a line in Login.Dat, not even the two refusals.
    EXPECT_EQ(Log(), "");
    EXPECT_FALSE(LockHeldOn(folder().LockPath()));
  }
  // With every fault cleared, the same request must now save one day and log out without losing
  // changes. It must also write one successful login line, with two spaces before the word and a
  // CRLF ending.
  const OwnDaysOutcome saved = Set("ann-pw");
  ASSERT_EQ(saved.result, Result::Saved);
  EXPECT_EQ(saved.days, 1);
  EXPECT_TRUE(saved.logout.ok());
  EXPECT_FALSE(saved.lostChanges);
  EXPECT_EQ(SavedMorning(), 1);
  EXPECT_NE(Log().find("Login attempt as Ann  Successful\r\n"), std::string::npos) << Log();
  EXPECT_FALSE(LockHeldOn(folder().LockPath()));
}

// A password that differs only in letter case is refused. The refusal is written to Login.Dat as a
// rejected login, and the lock is released.
TEST_F(OwnDaysTest, ARefusalIsLoggedAsTheUsersRejectedLogin) {
  const OwnDaysOutcome out = Set("ann-PW");
  EXPECT_EQ(out.result, Result::Refused);
  EXPECT_EQ(out.refusalLog, RefusalLog::Written);
  EXPECT_NE(Log().find("Login attempt as Ann  REJECTED\r\n"), std::string::npos) << Log();
  EXPECT_FALSE(LockHeldOn(folder().LockPath()));
}

}  // namespace
}  // namespace tavrin
