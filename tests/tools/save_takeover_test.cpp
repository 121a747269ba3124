// A desk stopped inside its save (tavrin-cli set, or the program's own save
// of a desk's changes, each a process of its own) while Lock.Dat is removed
// and another desk saves: once it goes on, it writes nothing, says that
// another desk has taken over, and nothing of the other desk's save is lost.
// And a set killed inside its save is no longer named as the holder.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "access/lock.h"
#include "base/calendar.h"
#include "desk/desk_save.h"
#include "folder/file_errors.h"
#include "folder/file_paths.h"
#include "folder/merge_save.h"
#include "folder/save_all.h"
#include "model/session.h"
#include "platform/file_system.h"
#include "support/lock_holder.h"
#include "support/test_env.h"
#include "tools/cli_child.h"

namespace tavrin {
namespace {

using test::CliRun;

constexpr int kOffice = 1, kHome = 2;

// Kills and waits for a child that the test has not waited for itself (a
// failed check leaves it stopped).
struct Reaper {
  pid_t pid = -1;
  ~Reaper() { End(); }
  void End() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
  }
};

std::string gStopAt;  // the step the forked desk stops at

void StopHere(const std::string& step) {
  if (step == gStopAt) ::raise(SIGSTOP);
}

class SaveTakeoverTest : public test::TavrinTest {
 protected:
  void SetUp() override {
    TavrinTest::SetUp();
    Office& m = office();
    m.UserCount = 2;
    m.UserNames[0] = kAdminName;
    m.UserNames[1] = "Ann";
    m.UserNames[2] = "Bob";
    m.Passwords[0] = "boss";
    m.Passwords[1] = "pw1";
    m.Passwords[2] = "pw2";
    m.LocationCount = 2;
    m.Locations[1] = "Office";
    m.Locations[2] = "Home";
    m.StartDate = static_cast<int32_t>(DaysFromCivil(2025, 1, 6));
  }

  // Everything as SetUp made it: no Lock.Dat, no Lock.Who, the office saved.
  void FreshFolder() {
    for (const char* name : {"Lock.Dat", "Lock.Who", "Login.Dat"}) std::remove(PathOf(name).c_str());
    auto m = std::make_unique<Office>(office());
    Session firstRun;  // a save of its own, against nothing read before
    firstRun.folder = &folder();
    SaveAll(*m, firstRun);
  }

  // tavrin-cli set, with the switches of its test build given.
  pid_t StartSet(const std::string& user, const std::string& password, const std::string& day, const char* am,
                 const std::string& child, const std::string& stopInSave = {}) {
    if (!stopInSave.empty()) ::setenv("TAVRIN_TEST_STOP_IN_SAVE", stopInSave.c_str(), 1);
    const std::string input = password + "\n";
    const pid_t pid = test::StartCli({"--data-folder", Folder(), "set", "--password-stdin", "--user", user, "--from",
                                      day, "--am", am, "--wait", "120"},
                                     scratch_ + child, nullptr, &input);
    ::unsetenv("TAVRIN_TEST_STOP_IN_SAVE");
    return pid;
  }

  // The program's desk in a process of its own: reads the folder, changes
  // Ann's first morning and her password, and saves them (both files),
  // stopping at `step`. Its exit status: 0 saved, 3 refused because another
  // desk took over, 4 anything else.
  pid_t StartDesk(const std::string& step) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    InstallFileSystem(nullptr);
    gStopAt = step;
    SetMergeSaveStepHook(StopHere);
    Desk desk(Folder());
    if (!ReadDeskCopy(Folder(), desk.read).ok) ::_exit(4);
    auto working = std::make_unique<Office>(*desk.read.base);
    working->TimeTable[1][0][kAM] = kOffice;
    working->Passwords[1] = "new password";
    const DeskSaveOutcome out = SaveDeskChanges(desk, *working);
    if (out.kind == DeskSaveOutcome::Kind::Saved) ::_exit(0);
    ::_exit(out.kind == DeskSaveOutcome::Kind::Failed && out.status.description == kTakenOverText ? 3 : 4);
  }

  std::unique_ptr<Office> Disk() {
    DeskCopy copy;
    const WholeSetResult r = ReadDeskCopy(Folder(), copy);
    EXPECT_TRUE(r.ok) << r.error;
    return std::make_unique<Office>(*copy.base);
  }

  const test::ScratchFolder scratchFolder_{"tavrin-takeover"};
  const std::string scratch_ = scratchFolder_.path();
};

// Stopped after reading again, after its look at the lock, and with each
// file staged before its rename: Lock.Dat is removed, another set takes a
// new one and saves Bob's morning; the first desk then goes on.
TEST_F(SaveTakeoverTest, ADeskStoppedInsideItsSaveWritesNothingOverTheNextDesksSave) {
  struct Case {
    bool program;  // the program's desk, else tavrin-cli set
    const char* step;
    bool timetableWrittenBefore;  // the stopped desk wrote TimeTable.Dat before it stopped
  };
  const Case cases[] = {
      {false, "read again", false},      {false, "lock checked", false}, {false, "renaming TimeTable.Dat", false},
      {true, "read again", false},       {true, "lock checked", false},  {true, "renaming TimeTable.Dat", false},
      {true, "renaming Pass.Dat", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program ? "program: " : "set: ") + c.step);
    FreshFolder();
    const std::string passBefore = ReadAll(folder().Path(DataFile::Pass));
    const pid_t first = c.program ? StartDesk(c.step) : StartSet("Ann", "pw1", "06/01/2025", "Office", "ann", c.step);
    ASSERT_GT(first, 0);
    Reaper reaper{first};
    int ws = 0;
    ASSERT_EQ(::waitpid(first, &ws, WUNTRACED), first);
    ASSERT_TRUE(WIFSTOPPED(ws)) << "the first desk ended before it came to the step";

    ASSERT_EQ(std::remove(folder().LockPath().c_str()), 0);
    const CliRun second = test::FinishCli(StartSet("Bob", "pw2", "07/01/2025", "Home", "bob"), scratch_ + "bob");
    ASSERT_EQ(second.status, 0) << second.err;

    ::kill(first, SIGCONT);
    reaper.pid = -1;
    if (c.program) {
      EXPECT_EQ(test::WaitExit(first), 3) << "the desk must fail, saying another desk has taken over";
    } else {
      const CliRun run = test::FinishCli(first, scratch_ + "ann");
      EXPECT_EQ(run.status, 1) << run.err;
      EXPECT_NE(run.err.find("another desk took over the data folder"), std::string::npos) << run.err;
    }
    auto m = Disk();
    EXPECT_EQ(m->TimeTable[2][1][kAM], kHome) << "the second desk's save was written over";
    EXPECT_EQ(m->TimeTable[1][0][kAM], c.timetableWrittenBefore ? kOffice : 0);
    if (c.program) EXPECT_EQ(ReadAll(folder().Path(DataFile::Pass)), passBefore);
  }
}

// A set killed between its login and logout entries leaves its login open
// in Login.Dat; an older copy that holds Lock.Dat for its session afterwards
// must not be shown as that set's user.
TEST_F(SaveTakeoverTest, ASetKilledInsideItsSaveIsNotNamedAsTheHolder) {
  FreshFolder();
  const pid_t set = StartSet("Ann", "pw1", "06/01/2025", "Office", "ann", "read again");
  ASSERT_GT(set, 0);
  Reaper reaper{set};
  int ws = 0;
  ASSERT_EQ(::waitpid(set, &ws, WUNTRACED), set);
  ASSERT_TRUE(WIFSTOPPED(ws));
  EXPECT_EQ(CurrentLockHolderName(folder()), "Ann") << "named while it holds the lock";
  reaper.End();
  ASSERT_NE(ReadAll(folder().LoginLogPath()).find("Login attempt as Ann  Successful"), std::string::npos);

  test::OtherHolder olderCopy(folder().LockPath());
  ASSERT_TRUE(olderCopy.held());
  EXPECT_EQ(CurrentLockHolderName(folder()), "another desk");
  EXPECT_EQ(CurrentLockHolderLine(folder()), "In use by another desk");
}

}  // namespace
}  // namespace tavrin
