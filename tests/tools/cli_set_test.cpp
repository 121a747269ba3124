// tavrin-cli set, run as child processes: its usage and refusals, what it
// writes, many desks setting their days at once beside readers, and a holder
// of the lock for a whole session.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "access/session_log.h"
#include "base/calendar.h"
#include "folder/file_paths.h"
#include "folder/merge_save.h"
#include "folder/save_all.h"
#include "folder/timetable_file.h"
#include "folder/whole_set.h"
#include "platform/file_system.h"
#include "platform/settings.h"
#include "support/lock_holder.h"
#include "support/test_env.h"
#include "tools/cli_child.h"

namespace tavrin {
namespace {

using test::CliRun;

constexpr int kDesks = 20;
constexpr int kSetsPerDesk = 10;

// Start Monday 6 January 2025.
int64_t Day(int d) { return WorkingDayDate(static_cast<int32_t>(DaysFromCivil(2025, 1, 6)), d); }

class CliSetTest : public test::TavrinTest {
 protected:
  void SetUp() override {
    TavrinTest::SetUp();
    Office& m = office();
    m.UserCount = kDesks + 1;
    m.UserNames[0] = kAdminName;
    m.Passwords[0] = "boss";
    for (int u = 1; u <= kDesks; ++u) {
      m.UserNames[u] = "User " + std::to_string(u);
      m.Passwords[u] = "pw" + std::to_string(u);
    }
    m.UserNames[kDesks + 1] = "User 1";  // a second user of that name
    m.Passwords[kDesks + 1] = "twin";
    m.LocationCount = 3;
    m.Locations[1] = "Office";
    m.Locations[2] = "Home";
    m.Locations[3] = "Caf\xe9";
    m.StartDate = static_cast<int32_t>(DaysFromCivil(2025, 1, 6));
    SaveAll(office(), session());
  }

  CliRun Set(std::vector<std::string> args, const std::string& password, const std::string& child = "set") {
    args.insert(args.begin(), {"--data-folder", Folder(), "set", "--password-stdin"});
    const std::string input = password + "\n";
    return test::RunCli(std::move(args), scratch_ + child, &input);
  }

  std::unique_ptr<Office> Disk() {
    DeskCopy copy;
    const WholeSetResult r = ReadDeskCopy(Folder(), copy);
    EXPECT_TRUE(r.ok) << r.error;
    return std::make_unique<Office>(*copy.base);
  }

  std::string Log() {
    std::string text;
    RealFileSystem().ReadFile(folder().LoginLogPath(), text);
    return text;
  }

  std::string Id(const std::string& path) {
    std::string id;
    Files().OpenedIdentity(path, id);
    return id;
  }

  const test::ScratchFolder scratchFolder_{"tavrin-set"};
  const std::string scratch_ = scratchFolder_.path();
};

TEST_F(CliSetTest, SetsTheDaysAndWritesTheTimeTableAloneWithALoginAndLogout) {
  const std::string users = Id(folder().Path(DataFile::Users)), pass = Id(folder().Path(DataFile::Pass)),
                    where = Id(folder().Path(DataFile::Where)), start = Id(folder().Path(DataFile::Start));
  // Monday 6 to Friday 17 January, Mondays and Fridays only: 6, 10, 13, 17.
  const CliRun run = Set({"--user", "User 2", "--from", "06/01/2025", "--to", "17/01/2025", "--weekdays", "mon,FRI",
                          "--am", "Caf\xc3\xa9", "--pm", "Home"},
                         "pw2");
  ASSERT_EQ(run.status, 0) << run.err;
  auto m = Disk();
  for (int d = 0; d < 10; ++d) {
    const bool chosen = d == 0 || d == 4 || d == 5 || d == 9;
    EXPECT_EQ(m->TimeTable[2][d][kAM], chosen ? 3 : 0) << d;
    EXPECT_EQ(m->TimeTable[2][d][kPM], chosen ? 2 : 0) << d;
  }
  EXPECT_EQ(Id(folder().Path(DataFile::Users)), users);
  EXPECT_EQ(Id(folder().Path(DataFile::Pass)), pass);
  EXPECT_EQ(Id(folder().Path(DataFile::Where)), where);
  EXPECT_EQ(Id(folder().Path(DataFile::Start)), start);
  const std::string log = Log();
  EXPECT_NE(log.find("  Login attempt as User 2  Successful\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("  User logout : User 2"), std::string::npos) << log;

  // The administrator's password serves for anyone, and the log says so;
  // --clear empties both halves; the second "User 1" is "User 1 (2)".
  const CliRun admin = Set({"--user", "User 1 (2)", "--from", "10/01/2025", "--clear"}, "boss", "admin");
  ASSERT_EQ(admin.status, 0) << admin.err;
  const CliRun own = Set({"--user", "User 2", "--from", "10/01/2025", "--clear"}, "pw2", "own");
  ASSERT_EQ(own.status, 0) << own.err;
  m = Disk();
  EXPECT_EQ(m->TimeTable[2][4][kAM], 0);
  EXPECT_EQ(m->TimeTable[2][0][kAM], 3) << "other days stay";
  EXPECT_NE(Log().find("Login attempt as !Admin  Successful"), std::string::npos);
}

// Days the office is closed are passed by; their values stay.
TEST_F(CliSetTest, ClosedDaysArePassedBy) {
  ASSERT_TRUE(SetClosure(office().Calendar, DaysFromCivil(2025, 1, 7), "Staff day"));
  SaveAll(office(), session());
  const CliRun run = Set({"--user", "User 2", "--from", "06/01/2025", "--to", "08/01/2025", "--am", "Home"}, "pw2");
  ASSERT_EQ(run.status, 0) << run.err;
  auto m = Disk();
  EXPECT_EQ(m->TimeTable[2][0][kAM], 2);
  EXPECT_EQ(m->TimeTable[2][1][kAM], 0);  // Tuesday 7 January, closed
  EXPECT_EQ(m->TimeTable[2][2][kAM], 2);
  EXPECT_EQ(m->Calendar.closures.size(), 1u);
  // Nothing to set: the message says the office is closed and why.
  ASSERT_TRUE(SetClosure(office().Calendar, DaysFromCivil(2025, 1, 8), "Move"));
  session().SetBase = {};  // the set saved since this desk's last save
  SaveAll(office(), session());
  const struct {
    std::vector<std::string> args;
    const char* says;
  } refused[] = {
      {{"--from", "07/01/2025"}, "the office is closed on 07/01/2025 (Staff day); nothing was changed"},
      {{"--from", "07/01/2025", "--to", "08/01/2025"},
       "the office is closed on every working day from 07/01/2025 to 08/01/2025: 07/01/2025 (Staff day), "
       "08/01/2025 (Move); nothing was changed"},
      {{"--from", "06/01/2025", "--to", "10/01/2025", "--weekdays", "tue"},
       "the office is closed on every working day from 06/01/2025 to 10/01/2025 on the weekdays given: "
       "07/01/2025 (Staff day); nothing was changed"},
      {{"--from", "06/01/2025", "--to", "06/01/2025", "--weekdays", "tue"},
       "no working day on 06/01/2025 falls on the weekdays given; nothing was changed"},
  };
  for (const auto& r : refused) {
    std::vector<std::string> args = {"--user", "User 2", "--am", "Home"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    const CliRun closed = Set(args, "pw2", "closed");
    EXPECT_EQ(closed.status, 1) << closed.err;
    EXPECT_EQ(closed.err, "tavrin-cli: " + std::string(r.says) + "\n");
  }
}

TEST_F(CliSetTest, RefusalsAndTheirExitStatus) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* password;
    int status;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"no --user", {"--from", "06/01/2025", "--am", "Home"}, "pw2", 64, "needs --user and --from"},
      {"nothing to set", {"--user", "User 2", "--from", "06/01/2025"}, "pw2", 64, "needs --am, --pm or --clear"},
      {"--clear with --am",
       {"--user", "User 2", "--from", "06/01/2025", "--clear", "--am", "Home"},
       "pw2",
       64,
       "does not go with"},
      {"--to before --from",
       {"--user", "User 2", "--from", "07/01/2025", "--to", "06/01/2025", "--am", "Home"},
       "pw2",
       64,
       "is before"},
      {"a bad weekday",
       {"--user", "User 2", "--from", "06/01/2025", "--weekdays", "mon,funday", "--am", "Home"},
       "pw2",
       64,
       "not a day of the week"},
      {"a bad wait", {"--user", "User 2", "--from", "06/01/2025", "--am", "Home", "--wait", "-1"}, "pw2", 64, "--wait"},
      {"wrong password",
       {"--user", "User 2", "--from", "06/01/2025", "--am", "Home"},
       "pw3",
       1,
       "unknown user or wrong password; nothing was changed"},
      {"unknown user",
       {"--user", "Nobody", "--from", "06/01/2025", "--am", "Home"},
       "pw2",
       1,
       "unknown user or wrong password; nothing was changed"},
      {"unknown location",
       {"--user", "User 2", "--from", "06/01/2025", "--am", "Moon"},
       "pw2",
       1,
       "no location named \"Moon\""},
      {"a Saturday", {"--user", "User 2", "--from", "11/01/2025", "--am", "Home"}, "pw2", 1, "is not a working day"},
      {"before the timetable",
       {"--user", "User 2", "--from", "03/01/2025", "--am", "Home"},
       "pw2",
       1,
       "is not a working day"},
  };
  const std::string before = Id(folder().Path(DataFile::TimeTable));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun run = Set(c.args, c.password);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
  EXPECT_EQ(Id(folder().Path(DataFile::TimeTable)), before);
  // A refused set writes nothing but the one entry a desk writes for a wrong
  // password of a user who exists: the whole line, REJECTED.
  const std::string log = Log();
  std::smatch entry;
  ASSERT_TRUE(std::regex_match(log, entry,
                               std::regex("(\\d\\d/\\d\\d/\\d{4}(?: \\d\\d:\\d\\d:\\d\\d)?)  SessionID : "
                                          "(\\d+)  Login attempt as User 2  REJECTED\r\n")))
      << log;

  // Without --password-stdin a standard input that is not a terminal is refused.
  const std::string input = "pw2\n";
  const CliRun piped =
      test::RunCli({"--data-folder", Folder(), "set", "--user", "User 2", "--from", "06/01/2025", "--am", "Home"},
                   scratch_ + "piped", &input);
  EXPECT_EQ(piped.status, 64);
  EXPECT_NE(piped.err.find("--password-stdin"), std::string::npos);

  const CliRun help = test::RunCli({"set", "--help"}, scratch_ + "help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Example:"), std::string::npos);
}

// Twenty desks each set their own days ten times, all at once, while others
// read the folder: every half-day ends with its last value, the folder checks
// sound, and no reading failed.
TEST_F(CliSetTest, ManyDesks) {
  // Set j of desk k: days j..j+2 in the morning at location (k + j) % 3 + 1,
  // given by name as a script would.
  auto value = [](int k, int j) { return (k + j) % 3 + 1; };
  const std::string names[] = {"", "Office", "Home", "Caf\xc3\xa9"};
  std::atomic<int> writersLeft{kDesks};
  std::atomic<int> failedWrites{0}, failedReads{0}, reads{0};
  std::vector<std::string> failures(kDesks);
  std::vector<std::thread> threads;
  for (int k = 1; k <= kDesks; ++k) {
    threads.emplace_back([&, k] {
      for (int j = 0; j < kSetsPerDesk; ++j) {
        const CliRun run = Set({"--user", "User " + std::to_string(k), "--from", ShortDate(Day(j)), "--to",
                                ShortDate(Day(j + 2)), "--am", names[value(k, j)], "--wait", "300"},
                               "pw" + std::to_string(k), "desk" + std::to_string(k));
        if (run.status != 0) {
          ++failedWrites;
          failures[k - 1] = run.err;
        }
      }
      --writersLeft;
    });
  }
  for (int r = 0; r < 3; ++r) {
    threads.emplace_back([&, r] {
      while (writersLeft > 0) {
        const CliRun run = test::RunCli({"--data-folder", Folder(), "today", "--date", "06/01/2025", "--json"},
                                        scratch_ + "reader" + std::to_string(r));
        ++reads;
        if (run.status != 0) {
          ++failedReads;
          ADD_FAILURE() << run.err;
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failedWrites, 0);
  for (const std::string& f : failures) EXPECT_EQ(f, "");
  EXPECT_EQ(failedReads, 0);
  EXPECT_GT(reads, 0);

  auto m = Disk();
  for (int k = 1; k <= kDesks; ++k)
    for (int d = 0; d < kSetsPerDesk + 2; ++d)
      EXPECT_EQ(m->TimeTable[k][d][kAM], value(k, std::min(d, kSetsPerDesk - 1))) << k << " " << d;
  const CliRun check = test::RunCli({"--data-folder", Folder(), "check"}, scratch_ + "check");
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  // Every set logged its login and logout.
  const std::string log = Log();
  size_t logins = 0;
  for (size_t at = log.find("Successful"); at != std::string::npos; at = log.find("Successful", at + 1)) ++logins;
  EXPECT_EQ(logins, static_cast<size_t>(kDesks * kSetsPerDesk));
}

// An older copy of the program holds Lock.Dat for its whole session: a set
// waits and saves when it exits; with a short --wait it gives up, names the
// holder and writes nothing.
TEST_F(CliSetTest, ALongHolder) {
  AppendToSessionLog(
      office(), session(),
      LoginAttemptText({static_cast<int32_t>(DaysFromCivil(2026, 12, 17)), 9 * 3600 + 12 * 60}, 77, "Old Desk") +
          LoginResultText(true));
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const std::string lockPath = folder().LockPath();
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT, 0666);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    const bool held = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
    const char c = held ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    ::pause();  // until killed, as a session ends
    ::_exit(0);
  }
  ::close(ready[1]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(c, 'y');

  const std::string before = Id(folder().Path(DataFile::TimeTable));
  const CliRun gaveUp = Set({"--user", "User 3", "--from", "06/01/2025", "--am", "Home", "--wait", "0.3"}, "pw3");
  EXPECT_EQ(gaveUp.status, 2) << gaveUp.err;
  EXPECT_NE(gaveUp.err.find("In use by Old Desk since 09:12"), std::string::npos) << gaveUp.err;
  EXPECT_NE(gaveUp.err.find("Lock.Dat stayed held for 0.3 seconds: "), std::string::npos) << gaveUp.err;
  EXPECT_EQ(Id(folder().Path(DataFile::TimeTable)), before);

  const std::string input = "pw3\n";
  const pid_t waiting = test::StartCli({"--data-folder", Folder(), "set", "--password-stdin", "--user", "User 3",
                                        "--from", "06/01/2025", "--am", "Home", "--wait", "60"},
                                       scratch_ + "waiting", nullptr, &input);
  ASSERT_GT(waiting, 0);
  ::usleep(500 * 1000);
  EXPECT_EQ(Id(folder().Path(DataFile::TimeTable)), before) << "nothing saved over the holder";
  ::kill(holder, SIGTERM);
  ::waitpid(holder, nullptr, 0);
  const CliRun saved = test::FinishCli(waiting, scratch_ + "waiting");
  EXPECT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(Disk()->TimeTable[3][0][kAM], 2);
}

// A set killed at any moment leaves one whole set, and the next desk saves.
TEST_F(CliSetTest, AKillAtAnyMomentLeavesOneWholeSet) {
  const std::string input = "pw4\n";
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const pid_t pid = test::StartCli({"--data-folder", Folder(), "set", "--password-stdin", "--user", "User 4",
                                      "--from", ShortDate(Day(i)), "--am", "Office"},
                                     scratch_ + "killed", nullptr, &input);
    ASSERT_GT(pid, 0);
    ::usleep(static_cast<useconds_t>(i * 25 * 1000));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    const CliRun check = test::RunCli({"--data-folder", Folder(), "check"}, scratch_ + "check");
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    const CliRun next = Set({"--user", "User 5", "--from", ShortDate(Day(i)), "--pm", "Home"}, "pw5", "next");
    EXPECT_EQ(next.status, 0) << next.err;
  }
  auto m = Disk();
  for (int i = 0; i < 12; ++i) EXPECT_EQ(m->TimeTable[5][i][kPM], 2);
  // No temporary of a killed save is left once another desk has saved.
  for (const auto& e : std::filesystem::directory_iterator(Folder()))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

// A set asks for the value it read before it waited for the lock, and
// another desk saves a different value meanwhile: the set's value is what it
// asked for, so it is written, and it says what it overwrote.
TEST_F(CliSetTest, ASetOfTheValueItReadWinsOverAChangeSavedWhileItWaited) {
  office().TimeTable[6][0][kAM] = 1;  // User 6 at the Office on Monday 6 January
  SaveAll(office(), session());
  auto holder = std::make_unique<test::OtherHolder>(folder().LockPath());
  ASSERT_TRUE(holder->held());
  // The set opens Lock.Dat to try it only once it has read the data.
  const int watch = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, folder().LockPath().c_str(), IN_OPEN), 0);
  const std::string input = "pw6\n";
  const pid_t set = test::StartCli({"--data-folder", Folder(), "set", "--password-stdin", "--user", "User 6", "--from",
                                    "06/01/2025", "--am", "Office", "--wait", "300"},
                                   scratch_ + "waiting", nullptr, &input);
  ASSERT_GT(set, 0);
  pollfd ready{watch, POLLIN, 0};
  const bool tried = ::poll(&ready, 1, 120000) == 1;
  ::close(watch);
  EXPECT_TRUE(tried) << "the set never tried the lock";

  // The holder saves Home there, then lets go.
  office().TimeTable[6][0][kAM] = 2;
  ASSERT_TRUE(WriteFileAtomic(folder().Path(DataFile::TimeTable), ComposeDataFile(DataFile::TimeTable, office())).ok());
  holder.reset();
  const CliRun run = test::FinishCli(set, scratch_ + "waiting");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "set 1 day of User 6 from 06/01/2025 to 06/01/2025\n");
  EXPECT_EQ(Disk()->TimeTable[6][0][kAM], 1) << "what set said it saved is on disk";
  EXPECT_EQ(run.err,
            "tavrin-cli: 1 half-day was changed at another desk since you read it; it now holds your value.\n"
            "tavrin-cli: 06/01/2025 AM: Home -> Office\n");
}

// Many sets of one half-day at once, each asking for one of two values,
// signed by the user (Office) or the administrator (Home): every set saves,
// and the half-day ends with the value of the set that saved last (whose
// login is the last in the log: each set logs it under the lock, just before
// its save).
TEST_F(CliSetTest, ConcurrentSetsOfOneHalfDayEndWithTheValueOfTheLastToSave) {
  constexpr int kRounds = 6;
  constexpr int kSets = 16;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::remove(folder().LoginLogPath().c_str());
    std::vector<pid_t> sets;
    const std::string own = "pw7\n", admin = "boss\n";
    for (int i = 0; i < kSets; ++i) {
      const bool office = (i + round) % 2 == 0;
      sets.push_back(test::StartCli({"--data-folder", Folder(), "set", "--password-stdin", "--user", "User 7", "--from",
                                     "07/01/2025", "--pm", office ? "Office" : "Home", "--wait", "300"},
                                    scratch_ + "set" + std::to_string(i), nullptr, office ? &own : &admin));
      ASSERT_GT(sets.back(), 0);
    }
    for (int i = 0; i < kSets; ++i) {
      const CliRun run = test::FinishCli(sets[static_cast<size_t>(i)], scratch_ + "set" + std::to_string(i));
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.out, "set 1 day of User 7 from 07/01/2025 to 07/01/2025\n");
    }
    const std::string log = Log();
    const size_t user = log.rfind("Login attempt as User 7  Successful");
    const size_t boss = log.rfind("Login attempt as !Admin  Successful");
    ASSERT_TRUE(user != std::string::npos || boss != std::string::npos) << log;
    const bool userLast = boss == std::string::npos || (user != std::string::npos && user > boss);
    EXPECT_EQ(Disk()->TimeTable[7][1][kPM], userLast ? 1 : 2) << log;
    if (HasFailure()) return;
  }
}

// A set has written TimeTable.Dat aside when Lock.Dat is removed under it and
// another desk takes the folder over, removing the set's file as a leftover:
// the set says that another desk took over, never that the sound
// TimeTable.Dat is missing, and writes nothing more.
TEST_F(CliSetTest, ASetWhoseFolderWasTakenOverSaysSo) {
  const std::string before = ReadAll(folder().Path(DataFile::TimeTable));
  const std::string input = "pw8\n";
  ::setenv("TAVRIN_TEST_STOP_BEFORE_RENAME", "TimeTable.Dat", 1);
  const pid_t set = test::StartCli({"--data-folder", Folder(), "set", "--password-stdin", "--user", "User 8", "--from",
                                    "06/01/2025", "--am", "Home"},
                                   scratch_ + "taken", nullptr, &input);
  ::unsetenv("TAVRIN_TEST_STOP_BEFORE_RENAME");
  ASSERT_GT(set, 0);
  int ws = 0;
  ASSERT_EQ(::waitpid(set, &ws, WUNTRACED), set);
  ASSERT_TRUE(WIFSTOPPED(ws)) << "the set ended before its rename";

  ASSERT_EQ(std::remove(folder().LockPath().c_str()), 0);
  test::OtherHolder other(folder().LockPath());
  ASSERT_TRUE(other.held());
  std::string failed;
  ASSERT_TRUE(SettleDataFolder(Folder(), failed).ok()) << failed;
  const std::string log = Log();

  ::kill(set, SIGCONT);
  const CliRun run = test::FinishCli(set, scratch_ + "taken");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "tavrin-cli: another desk took over the data folder while this set held Lock.Dat; nothing of this set "
            "was saved\n");
  EXPECT_EQ(ReadAll(folder().Path(DataFile::TimeTable)), before);
  EXPECT_EQ(Log(), log) << "nothing more is written";
}

}  // namespace
}  // namespace tavrin
