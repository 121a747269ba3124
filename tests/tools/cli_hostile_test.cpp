// tavrin-cli on a folder anyone can write: planted FIFOs, links and devices
// are named, never waited on or followed; lock errors carry their cause;
// rejected arguments reach the terminal escaped; and a restore killed at any
// moment leaves one whole set that the next holder finishes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "folder/file_errors.h"
#include "folder/save_all.h"
#include "folder/whole_set.h"
#include "format/file_contents.h"
#include "support/test_env.h"
#include "tools/cli_child.h"

namespace tavrin {
namespace {

using ToolRun = test::CliRun;

class CliHostileTest : public test::TavrinTest {
 protected:
  // Starts the tool on the data folder; its output goes to files.
  pid_t Start(std::vector<std::string> args) {
    args.insert(args.begin(), {"--data-folder", Folder()});
    const pid_t pid = test::StartCli(std::move(args), scratch_);
    EXPECT_GT(pid, 0) << "cannot start tavrin-cli";
    return pid;
  }
  ToolRun Finish(pid_t pid) { return test::FinishCli(pid, scratch_); }
  ToolRun Cli(std::vector<std::string> args) { return Finish(Start(std::move(args))); }

  // A model that says which set it belongs to in every file.
  void SetGeneration(int g) {
    Office& m = office();
    m.UserCount = 3;
    for (int i = 1; i <= 3; ++i) m.UserNames[i] = "user " + std::to_string(i) + " of " + std::to_string(g);
    m.Passwords = {};
    for (int i = 0; i <= 3; ++i) m.Passwords[i] = "pw" + std::to_string(i);
    m.LocationCount = 2;
    m.Locations[1] = "place of " + std::to_string(g);
    m.Locations[2] = "other of " + std::to_string(g);
    m.StartDate = 9000 + g;
    for (int u = 0; u < kSlots; ++u)
      for (int d = 0; d < kDays; ++d)
        m.TimeTable[u][d] = {static_cast<int16_t>((u + g) % 3), static_cast<int16_t>((u + d / 500 + g) % 3)};
  }
  // The set read is wholly generation 1 or wholly generation 2.
  void ExpectOneGeneration(const Office& read, int kill) {
    const int g = read.StartDate - 9000;
    ASSERT_TRUE(g == 1 || g == 2) << "kill " << kill << ": start date " << read.StartDate;
    auto want = std::make_unique<Office>();
    std::swap(*want, office());
    SetGeneration(g);
    std::swap(*want, office());
    EXPECT_EQ(read.UserCount, 3) << "kill " << kill;
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(read.UserNames[i], want->UserNames[i]) << "kill " << kill;
    EXPECT_EQ(read.Locations[1], want->Locations[1]) << "kill " << kill;
    EXPECT_EQ(read.Locations[2], want->Locations[2]) << "kill " << kill;
    ASSERT_TRUE(read.TimeTable == want->TimeTable) << "kill " << kill << ": timetable of another set";
  }

  const test::ScratchFolder scratchFolder_{"tavrin-clih"};
  const std::string scratch_ = scratchFolder_.path();
};

TEST_F(CliHostileTest, PlantedFifosLinksAndDevicesAreNamedNeverWaitedOn) {
  ASSERT_EQ(::mkfifo(PathOf("Pass.Dat").c_str(), 0666), 0);
  ASSERT_EQ(::symlink("/dev/zero", PathOf("Start.Dat").c_str()), 0);
  ASSERT_EQ(::mkfifo(PathOf("TimeTable.Dat").c_str(), 0666), 0);
  for (const char* command : {"check", "dump"}) {
    const ToolRun r = Cli({command});
    EXPECT_EQ(r.status, 1) << command;
    const std::string& text = std::string(command) == "check" ? r.out : r.err;
    EXPECT_NE(text.find(PathOf("Pass.Dat") + ":0: cannot be read: Not a regular file: it is a FIFO"), std::string::npos)
        << text;
    EXPECT_NE(text.find(PathOf("Start.Dat") + ":0: cannot be read: Not a regular file: it is a symbolic link"),
              std::string::npos)
        << text;
  }
}

TEST_F(CliHostileTest, LockErrorsCarryTheirCauseAndAreNeverTavrinIsRunning) {
  WriteAll(scratch_ + "victim", "precious");
  struct Case {
    const char* kind;
    std::string cause;
  } cases[] = {{"link", "Not a regular file: it is a symbolic link"},
               {"fifo", "Not a regular file: it is a FIFO"},
               {"folder", "Not a regular file: it is a folder"}};
  for (const Case& c : cases) {
    std::filesystem::remove_all(PathOf("Lock.Dat"));
    if (std::string(c.kind) == "link") {
      ASSERT_EQ(::symlink((scratch_ + "victim").c_str(), PathOf("Lock.Dat").c_str()), 0);
    }
    if (std::string(c.kind) == "fifo") {
      ASSERT_EQ(::mkfifo(PathOf("Lock.Dat").c_str(), 0666), 0);
    }
    if (std::string(c.kind) == "folder") {
      ASSERT_EQ(::mkdir(PathOf("Lock.Dat").c_str(), 0777), 0);
    }
    const ToolRun r = Cli({"restore", "16-12-2024 14-05-09"});
    EXPECT_EQ(r.status, 1) << c.kind;
    EXPECT_NE(r.err.find("cannot take " + PathOf("Lock.Dat") + ": " + c.cause), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Tavrin is running"), std::string::npos) << r.err;
  }
  EXPECT_EQ(ReadAll(scratch_ + "victim"), "precious");
}

TEST_F(CliHostileTest, RejectedArgumentsAreShownEscapedAndCutShort) {
  const std::string evil = "x\x1b]0;owned\x07\r\n" + std::string(200, 'y');
  for (const std::vector<std::string>& args : {std::vector<std::string>{evil},
                                               {"check", evil},
                                               {"restore", evil},
                                               {"check", "--" + evil},
                                               {"today", evil},
                                               {"today", "--date", evil},
                                               {"export", "--" + evil},
                                               {"ics", "--to", scratch_, "--weeks-back", evil}}) {
    const ToolRun r = Cli(args);
    EXPECT_EQ(r.status, 64);
    EXPECT_NE(r.err.find("x\\x1b]0;owned\\x07\\x0d\\x0ayyyyy"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("y..."), std::string::npos) << r.err;
    for (char c : r.err) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << r.err;
    EXPECT_LT(r.err.size(), 200u);
  }
}

TEST_F(CliHostileTest, RestoreRefusesAStampLackingACopyAndNamesIt) {
  SetGeneration(1);
  SaveAll(office(), session());
  const std::string before = ReadAll(PathOf("Users.Dat"));
  WriteRecoveryCopies(office(), session(), Folder(), "01-02-2025 10-00-00");
  std::remove(PathOf("Users01-02-2025 10-00-00.Bak").c_str());
  std::remove(PathOf("Where01-02-2025 10-00-00.Bak").c_str());
  WriteAll(PathOf(".Pass.Dat.tmp-Ab12Cd"), std::string(1000, 'k'));  // left by a killed save
  const ToolRun r = Cli({"restore", "01-02-2025 10-00-00"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(PathOf("Users01-02-2025 10-00-00.Bak") + ":0: copy not found"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(PathOf("Where01-02-2025 10-00-00.Bak") + ":0: copy not found"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Pass01-02-2025"), std::string::npos) << r.err;
  EXPECT_EQ(ReadAll(PathOf("Users.Dat")), before);
  EXPECT_FALSE(Exists(PathOf(".Pass.Dat.tmp-Ab12Cd")));  // any holder of the lock clears them
}

// A dump that cannot write every copy (here a file size limit stands in for a
// full disk) leaves no partial stamp behind, and says so.
TEST_F(CliHostileTest, ADumpThatCannotWriteEveryCopyLeavesNoPartialStamp) {
  SetGeneration(1);
  SaveAll(office(), session());
  const std::string to = scratch_ + "copies/";
  ASSERT_EQ(::mkdir(to.c_str(), 0755), 0);
  // The copies of Pass and Start fit; the timetable's does not.
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  struct rlimit small = before;
  small.rlim_cur = 64 * 1024;
  const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const pid_t pid = Start({"dump", "--to", to});
  ::setrlimit(RLIMIT_FSIZE, &before);
  ::signal(SIGXFSZ, oldHandler);
  const ToolRun r = Finish(pid);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("copies already written under this stamp were removed"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(std::filesystem::is_empty(to));
}

// A restore that finishes a save cut short and then refuses its stamp says
// both, and never that nothing was changed; a stale note is dropped.
TEST_F(CliHostileTest, ARestoreOfAMissingStampSaysWhatItDidToASaveCutShort) {
  for (const bool stale : {false, true}) {
    SCOPED_TRACE(stale ? "stale" : "sound");
    SetGeneration(2);
    session().SetBase = {};
    SaveAll(office(), session());
    std::array<std::string, 5> names;
    std::array<SetBaseEntry, 5> base;
    for (size_t i = 0; i < 5; ++i) {
      names[i] = "." + std::string(DataFileName(kSaveAllOrder[i])) + ".tmp-Stg00" + std::to_string(i);
      WriteAll(PathOf(names[i]), ReadAll(PathOf(DataFileName(kSaveAllOrder[i]))));
    }
    SetGeneration(1);
    SaveAll(office(), session());
    for (size_t i = 0; i < 5; ++i)
      base[i] = {names[i], SetMemberDigest(PathOf(DataFileName(kSaveAllOrder[i])), kSaveAllOrder[i]),
                 SetMemberDigest(PathOf(names[i]), kSaveAllOrder[i])};
    WriteAll(PathOf(kSaveSetBaseName), ComposeSaveSetBase(base));
    WriteAll(PathOf(kSaveSetNoteName), ComposeSaveSetNote(names));
    if (stale) {
      // An older program saving the same names in place: fresh record keys,
      // so other bytes.
      ::usleep(20000);
      const std::string users = ComposeUsers(office().UserCount, office().UserNames);
      ASSERT_NE(users, ReadAll(PathOf("Users.Dat")));
      const int fd = ::open(PathOf("Users.Dat").c_str(), O_WRONLY | O_TRUNC);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::write(fd, users.data(), users.size()), static_cast<ssize_t>(users.size()));
      ::close(fd);
    }
    const ToolRun r = Cli({"restore", "09-09-2025 09-09-09"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(stale ? "dropped the save cut short" : "finished the save cut short"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("nothing was restored"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("nothing was changed"), std::string::npos) << r.err;
    auto read = std::make_unique<Office>();
    ASSERT_TRUE(ReadWholeSet(Folder(), *read).ok);
    EXPECT_EQ(read->StartDate, stale ? 9001 : 9002);
    EXPECT_FALSE(Exists(PathOf(kSaveSetNoteName)));
  }
}

// Restore A is stopped after staging TimeTable.Dat; Lock.Dat is removed;
// restore B takes a new lock, settles (removing A's staged file) and saves;
// A resumes. A must commit nothing and say that another desk took over: the
// set is B's, whole, for every reader and for the next holder.
TEST_F(CliHostileTest, ARestoreThatLostTheLockWhileStoppedCommitsNothingAndSaysSo) {
  SetGeneration(1);
  WriteRecoveryCopies(office(), session(), Folder(), "01-01-2025 01-01-01");
  SetGeneration(2);
  WriteRecoveryCopies(office(), session(), Folder(), "02-02-2025 02-02-02");
  SaveAll(office(), session());  // generation 2 on disk
  auto wantB = std::make_unique<Office>();
  *wantB = office();
  SetGeneration(1);

  ::setenv("TAVRIN_TEST_STOP_AFTER_STAGING", "TimeTable.Dat", 1);
  const pid_t a = Start({"restore", "01-01-2025 01-01-01"});
  ::unsetenv("TAVRIN_TEST_STOP_AFTER_STAGING");
  ASSERT_GT(a, 0);
  int ws = 0;
  ASSERT_EQ(::waitpid(a, &ws, WUNTRACED), a);
  ASSERT_TRUE(WIFSTOPPED(ws)) << "restore A ended before staging";

  ASSERT_EQ(std::remove(PathOf("Lock.Dat").c_str()), 0);
  // B restores the set on disk under a later stamp, so its files are new.
  SetGeneration(2);
  WriteRecoveryCopies(office(), session(), Folder(), "03-03-2025 03-03-03");
  const ToolRun b = test::RunCli({"--data-folder", Folder(), "restore", "03-03-2025 03-03-03"}, scratch_ + "b");
  ASSERT_EQ(b.status, 0) << b.err;

  ::kill(a, SIGCONT);
  const ToolRun ra = Finish(a);
  EXPECT_EQ(ra.status, 1);
  EXPECT_NE(ra.err.find("Another desk has taken over the data folder"), std::string::npos) << ra.err;
  EXPECT_EQ(ra.err.find("It is possible a corrupted file"), std::string::npos) << ra.err;
  EXPECT_FALSE(Exists(PathOf(kSaveSetNoteName)));

  auto read = std::make_unique<Office>();
  const WholeSetResult set = ReadWholeSet(Folder(), *read);
  ASSERT_TRUE(set.ok) << set.error;
  ExpectOneGeneration(*read, 0);
  EXPECT_EQ(read->StartDate, wantB->StartDate);
  const ToolRun check = Cli({"check"});
  EXPECT_EQ(check.status, 0) << check.out;
  std::string failed;
  ASSERT_TRUE(SettleDataFolder(Folder(), failed).ok()) << failed;
  auto plain = std::make_unique<Office>();
  ASSERT_TRUE(ReadWholeSet(Folder(), *plain).ok);
  ExpectOneGeneration(*plain, 0);
  EXPECT_EQ(plain->StartDate, wantB->StartDate);
}

TEST_F(CliHostileTest, ARestoreKilledAtAnyMomentLeavesOneWholeSet) {
  for (int g : {1, 2}) {
    SetGeneration(g);
    WriteRecoveryCopies(office(), session(), Folder(), g == 1 ? "01-01-2025 01-01-01" : "02-02-2025 02-02-02");
  }
  SetGeneration(1);
  SaveAll(office(), session());
  // One whole restore, to learn how long it takes here.
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(Cli({"restore", "02-02-2025 02-02-02"}).status, 0);
  const auto whole = std::chrono::steady_clock::now() - t0;
  // Kills spread over the restore; when the machine is busier than during
  // the first run and restores outlast the kills, the kills come sooner.
  constexpr int kKills = 8;
  auto step = whole / kKills;
  int cutShort = 0, kill = 0;
  for (; kill < 3 * kKills && cutShort < kKills; ++kill) {
    const char* stamp = kill % 2 ? "02-02-2025 02-02-02" : "01-01-2025 01-01-01";
    const pid_t child = Start({"restore", stamp});
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(step * (kill % kKills + 0.5));
    ::kill(child, SIGKILL);
    const ToolRun r = Finish(child);
    if (r.status != 0) {
      ++cutShort;
    } else {
      step /= 2;
    }
    // Every reader sees one whole set: the program's own reader and check.
    auto read = std::make_unique<Office>();
    const WholeSetResult set = ReadWholeSet(Folder(), *read);
    ASSERT_TRUE(set.ok) << "kill " << kill << ": " << set.error;
    ExpectOneGeneration(*read, kill);
    if (HasFatalFailure()) return;
    if (kill % 4 == 3) {
      const ToolRun check = Cli({"check"});
      EXPECT_EQ(check.status, 0) << "kill " << kill << ": " << check.out;
    }
  }
  EXPECT_EQ(cutShort, kKills);
  // The next holder finishes what was cut short and leaves five plain files.
  auto last = std::make_unique<Office>();
  ASSERT_TRUE(ReadWholeSet(Folder(), *last).ok);
  std::string failed;
  ASSERT_TRUE(SettleDataFolder(Folder(), failed).ok());
  std::vector<std::string> plain;
  for (const std::string& name : FilesInFolder())
    if (name.find(".Bak") == std::string::npos && name != "Lock.Dat") plain.push_back(name);
  EXPECT_EQ(plain, (std::vector<std::string>{"Pass.Dat", "Start.Dat", "TimeTable.Dat", "Users.Dat", "Where.Dat"}));
  auto settled = std::make_unique<Office>();
  ASSERT_TRUE(ReadWholeSet(Folder(), *settled).ok);
  ExpectOneGeneration(*settled, kill);
  EXPECT_EQ(settled->StartDate, last->StartDate);
}

}  // namespace
}  // namespace tavrin
