// A data folder shared by a group of users: whichever desk saves, every
// other desk of the group can still open, lock, load and save every file.
// Two real users (plain numbers no account uses), each with a group of its
// own and both members of the office's group, take turns in child processes.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "access/lock.h"
#include "access/session_log.h"
#include "folder/save_all.h"
#include "folder/timetable_file.h"
#include "folder/whole_set.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/file_system.h"
#include "platform/settings.h"
#include "support/small_office.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

constexpr gid_t kOffice = 60000;
constexpr uid_t kAnn = 60001;  // group 60001, member of the office
constexpr uid_t kBob = 60002;  // group 60002, member of the office

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

class SharedFolderTest : public test::TavrinTest {
 protected:
  void SetUp() override {
    TavrinTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "acting as two users needs root";
    old_umask_ = ::umask(022);
    ASSERT_EQ(::chmod(Folder().c_str(), 0755), 0);  // the test's own folder lets them through
    share_ = PathOf("share/");
    ASSERT_EQ(::mkdir(share_.c_str(), 0700), 0);
    ASSERT_EQ(::chown(share_.c_str(), 0, kOffice), 0);
    ASSERT_EQ(::chmod(share_.c_str(), 02775), 0);
    UseDataFolder(share_);
  }
  void TearDown() override {
    if (old_umask_) ::umask(*old_umask_);
    TavrinTest::TearDown();
  }

  // Runs work in a child process as user uid, umask 022; true when the work
  // answered true and nothing failed in it.
  bool AsUser(uid_t uid, const std::function<bool()>& work) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
      const gid_t groups[] = {kOffice};
      bool ok = ::setgroups(1, groups) == 0 && ::setgid(uid) == 0 && ::setuid(uid) == 0;
      ::umask(022);
      try {
        ok = ok && work() && !::testing::Test::HasFailure();
      } catch (...) {
        ok = false;
      }
      ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // A desk's turn: take the lock, load the set (when there is one), change
  // it, save all five files, and write to the session log.
  bool Turn(int mark, bool load) {
    TryTakeLock(office(), session());
    if (!session().HaveLock) return false;
    if (load && !ReadWholeSet(DataFolder(), office()).ok) return false;
    if (!load) test::SmallOffice(office());
    office().TimeTable[1][0] = {static_cast<int16_t>(mark), static_cast<int16_t>(mark)};
    SaveAll(office(), session());
    AppendToSessionLog(office(), session(), "turn " + std::to_string(mark) + "\r\n");
    return true;
  }

  // Every file of the share: the group's to read and write.
  void ExpectGroupFiles(const char* after) {
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(share_)) {
      const struct stat st = StatOf(e.path());
      EXPECT_TRUE(S_ISREG(st.st_mode)) << after << ": " << e.path();
      EXPECT_EQ(st.st_mode & 0060, 0060u) << after << ": " << e.path() << " mode " << std::oct << st.st_mode;
      EXPECT_EQ(st.st_gid, kOffice) << after << ": " << e.path();
      ++count;
    }
    EXPECT_EQ(count, 7) << after;  // five data files, Login.Dat, Lock.Dat
  }

  std::string share_;
  std::optional<mode_t> old_umask_;
};

TEST_F(SharedFolderTest, AfterEitherUserSavesTheOtherCanStillLockLoadAndSave) {
  ASSERT_TRUE(AsUser(kAnn, [this] { return Turn(1, false); })) << "Ann starts the office";
  ExpectGroupFiles("Ann made the files");
  ASSERT_TRUE(AsUser(kBob, [this] { return Turn(2, true); })) << "Bob after Ann";
  ExpectGroupFiles("Bob saved");
  ASSERT_TRUE(AsUser(kAnn, [this] { return Turn(3, true); })) << "Ann after Bob";

  // Without the folder's set-group-ID bit a new file would take the saver's
  // own group: a replaced file keeps the office's.
  ASSERT_EQ(::chmod(share_.c_str(), 0775), 0);
  ASSERT_TRUE(AsUser(kBob, [this] { return Turn(4, true); })) << "Bob, folder without set-group-ID";
  ExpectGroupFiles("Bob saved without set-group-ID");
  ASSERT_TRUE(AsUser(kAnn, [this] { return Turn(5, true); })) << "Ann after that";

  auto m = std::make_unique<Office>();
  ASSERT_TRUE(ReadWholeSet(share_, *m).ok);
  EXPECT_EQ(m->TimeTable[1][0][kAM], 5);
  EXPECT_EQ(ReadAll(share_ + "Login.Dat"), "turn 1\r\nturn 2\r\nturn 3\r\nturn 4\r\nturn 5\r\n");
}

// A replaced file keeps its mode, owner and group, whatever the umask; a new
// file is the group's to write only in a group-writable folder.
TEST_F(SharedFolderTest, ReplacedFilesKeepModeOwnerAndGroupAndNewOnesFollowTheFolder) {
  struct Case {
    mode_t mode;
    uid_t owner;
    gid_t group;
  };
  for (const Case c :
       {Case{0444, 0, 0}, Case{0640, kAnn, kOffice}, Case{0600, kBob, kBob}, Case{0664, kAnn, kOffice}}) {
    const std::string path = share_ + "Pass.Dat";
    WriteAll(path, "old");
    ASSERT_EQ(::chown(path.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    ASSERT_TRUE(WriteFileAtomic(path, "new").ok());
    const struct stat st = StatOf(path);
    EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << c.mode;
    EXPECT_EQ(st.st_uid, c.owner) << std::oct << c.mode;
    EXPECT_EQ(st.st_gid, c.group) << std::oct << c.mode;
    EXPECT_EQ(ReadAll(path), "new");
  }
  ASSERT_TRUE(WriteFileAtomic(share_ + "Users.Dat", "new").ok());
  ASSERT_TRUE(Files().Append(share_ + "Login.Dat", "line\r\n").ok());
  const std::string plain = PathOf("plain/");
  ASSERT_EQ(::mkdir(plain.c_str(), 0755), 0);
  ASSERT_TRUE(WriteFileAtomic(plain + "Users.Dat", "new").ok());
  ASSERT_TRUE(Files().Append(plain + "Login.Dat", "line\r\n").ok());
  for (const char* name : {"Users.Dat", "Login.Dat"}) {
    EXPECT_EQ(StatOf(share_ + name).st_mode & 0777, 0664u) << name;
    EXPECT_EQ(StatOf(share_ + name).st_gid, kOffice) << name;
  }
  for (const char* name : {"Users.Dat", "Login.Dat"}) EXPECT_EQ(StatOf(plain + name).st_mode & 0777, 0644u) << name;
}

}  // namespace
}  // namespace tavrin
