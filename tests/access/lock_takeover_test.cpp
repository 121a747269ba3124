// Two real processes and one Lock.Dat: when the file a desk holds is removed
// or replaced, the desk takes the new one before its next write if nobody
// holds it, and writes nothing over the data if another desk does.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "access/lock.h"
#include "folder/save_all.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "support/lock_holder.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

using test::LockedElsewhere;
using test::OtherHolder;

// The boxes a desk shows, kept in a file for the test to read, answering Yes.
class RecordingDialogs final : public Dialogs {
 public:
  explicit RecordingDialogs(std::string path) : path_(std::move(path)) {}
  Answer Message(std::string_view text, Buttons buttons, Icon, std::string_view) override {
    std::ofstream(path_, std::ios::app) << text << "\n--\n";
    return buttons == Buttons::Ok ? Answer::Ok : Answer::Yes;
  }
  std::string Prompt(std::string_view, std::string_view, std::string_view) override { return {}; }

 private:
  std::string path_;
};

class LockTakeoverTest : public test::TavrinTest {
 protected:
  // A desk in a child process: takes the lock, says so, waits for the word,
  // saves all five files, says how that went, and waits for the word to end.
  pid_t StartDesk() {
    if (::pipe(toDesk_) != 0 || ::pipe(fromDesk_) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid != 0) {
      ::close(toDesk_[0]);
      ::close(fromDesk_[1]);
      return pid;
    }
    ::close(toDesk_[1]);
    ::close(fromDesk_[0]);
    RecordingDialogs boxes(PathOf("boxes.txt"));
    InstallDialogs(&boxes);
    InstallFileSystem(nullptr);
    TryTakeLock(office(), session());
    char c = session().HaveLock ? 'L' : 'x';
    (void)!::write(fromDesk_[1], &c, 1);
    (void)!::read(toDesk_[0], &c, 1);
    office().Locations[1] = "Desk one";
    session().LoadedFiles = 0x1F;
    c = 'S';
    try {
      SaveAll(office(), session());
    } catch (const ProgramEnded&) {
      c = 'E';
    }
    (void)!::write(fromDesk_[1], &c, 1);
    (void)!::read(toDesk_[0], &c, 1);
    ::_exit(0);
  }
  char Tell() {
    char c = 'g';
    (void)!::write(toDesk_[1], &c, 1);
    if (::read(fromDesk_[0], &c, 1) != 1) return '?';
    return c;
  }
  char Hear() {
    char c = '?';
    if (::read(fromDesk_[0], &c, 1) != 1) return '?';
    return c;
  }
  void End(pid_t pid) {
    char c = 'g';
    (void)!::write(toDesk_[1], &c, 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(toDesk_[1]);
    ::close(fromDesk_[0]);
  }
  void SetUp() override {
    TavrinTest::SetUp();
    office().LocationCount = 1;
    office().Locations[1] = "Before";
    SaveAll(office(), session());
    before_ = ReadAll(PathOf("Where.Dat"));
  }

  std::string before_;
  int toDesk_[2] = {-1, -1};
  int fromDesk_[2] = {-1, -1};
};

TEST_F(LockTakeoverTest, ADeskWhoseLockWasTakenOverWritesNothingOverTheData) {
  const pid_t desk = StartDesk();
  ASSERT_GT(desk, 0);
  ASSERT_EQ(Hear(), 'L');
  // Lock.Dat removed under the desk, and a second desk takes a new one.
  ASSERT_EQ(std::remove(PathOf("Lock.Dat").c_str()), 0);
  OtherHolder second(PathOf("Lock.Dat"));
  ASSERT_TRUE(second.held());
  EXPECT_EQ(Tell(), 'E');
  End(desk);
  EXPECT_EQ(ReadAll(PathOf("Where.Dat")), before_);
  const std::string boxes = ReadAll(PathOf("boxes.txt"));
  EXPECT_NE(boxes.find("Another desk has taken over the data folder"), std::string::npos) << boxes;
  // The unsaved data went to recovery copies instead.
  bool copy = false;
  for (const std::string& name : FilesInFolder())
    if (name.rfind("Where", 0) == 0 && name.find(".Bak") != std::string::npos)
      copy = ReadAll(PathOf(name)).find("Desk one") != std::string::npos;
  EXPECT_TRUE(copy);
  EXPECT_EQ(FilesInFolder().size(), 5u + 1 + 5 + 1);  // data, Lock.Dat, copies, boxes.txt
}

TEST_F(LockTakeoverTest, ADeskWhoseLockFileWasRemovedTakesTheNewOneAndSaves) {
  const pid_t desk = StartDesk();
  ASSERT_GT(desk, 0);
  ASSERT_EQ(Hear(), 'L');
  ASSERT_EQ(std::remove(PathOf("Lock.Dat").c_str()), 0);
  EXPECT_EQ(Tell(), 'S');
  EXPECT_TRUE(Exists(PathOf("Lock.Dat")));
  EXPECT_TRUE(LockedElsewhere(PathOf("Lock.Dat")));  // held by the desk again
  OtherHolder second(PathOf("Lock.Dat"));
  EXPECT_FALSE(second.held());
  End(desk);
  EXPECT_NE(ReadAll(PathOf("Where.Dat")), before_);
}

}  // namespace
}  // namespace tavrin
