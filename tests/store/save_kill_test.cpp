// A process killed at any moment of a save leaves every data file whole: a
// child saves over and over and is killed at random moments; after each kill
// every file must read completely and hold one save's contents.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <random>

#include "folder/save_all.h"
#include "folder/timetable_file.h"
#include "folder/whole_set.h"
#include "format/file_contents.h"
#include "model/office.h"
#include "model/session.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

class SaveKillTest : public test::TavrinTest {
 protected:
  // A model that says which save it belongs to in every file.
  void SetGeneration(int g) {
    Office& m = office();
    m.UserCount = 3;
    for (int i = 1; i <= 3; ++i) m.UserNames[i] = "user " + std::to_string(i) + " of " + std::to_string(g);
    m.LocationCount = 2;
    m.Locations[1] = "place of " + std::to_string(g);
    m.Locations[2] = "other of " + std::to_string(g);
    m.StartDate = g;
    for (int u = 0; u < kSlots; ++u)
      for (int d = 0; d < kDays; ++d) m.TimeTable[u][d] = {RowValue(u, g), RowValue(u, g)};
  }
  // "00", "11" .. "88": each row one run, so that saves stay quick.
  int16_t RowValue(int u, int g) { return static_cast<int16_t>((u + g) % 9 * 11); }

  // A child saves over and over (save(g) after SetGeneration of its g-th
  // model) and is killed after a random while.
  void KillWhileSaving(int kill, std::mt19937& gen, const std::function<void(int)>& save) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A process of its own, which has read nothing of the folder yet.
      session().SetBase = {};
      try {
        for (int g = 1;; ++g) {
          SetGeneration(kill * 1000 + g);
          save(g);
        }
      } catch (...) {
      }
      ::_exit(3);
    }
    // A save takes some tens of milliseconds here (most of it making the
    // text, the rest writing and flushing): kills land in every part of it.
    ::usleep(gen() % 120000);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saving child stopped by itself";
  }

  // Every file reads whole and agrees with itself.
  void ExpectWholeFiles(int kill) {
    auto m = std::make_unique<Office>();
    for (DataFile f : {DataFile::Pass, DataFile::Users, DataFile::Where, DataFile::Start, DataFile::TimeTable}) {
      std::string contents;
      ASSERT_TRUE(RealFileSystem().ReadFile(PathOf(DataFileName(f)), contents).ok());
      const FileProblem p = ParseDataFile(f, contents, *m);
      ASSERT_TRUE(p.ok()) << "after kill " << kill << ", " << DataFileName(f) << ": " << p.description;
    }
    EXPECT_EQ(m->UserCount, 3);
    const std::string users = m->UserNames[1].substr(m->UserNames[1].find(" of "));
    for (int i = 2; i <= 3; ++i) EXPECT_EQ(m->UserNames[i].substr(m->UserNames[i].find(" of ")), users);
    EXPECT_EQ(m->Locations[1].substr(5), m->Locations[2].substr(5));
    const int g = m->TimeTable[0][0][kAM] / 11;
    for (int u = 0; u < kSlots; ++u)
      for (int d = 0; d < kDays; ++d)
        ASSERT_TRUE(m->TimeTable[u][d][kAM] == RowValue(u, g) && m->TimeTable[u][d][kPM] == RowValue(u, g))
            << "after kill " << kill << ", row " << u << " day " << d;
  }

  // The five files read as one set, all of one save: the generation each
  // file carries is the start date's.
  void ExpectOneSet(const Office& m, int kill) {
    const int g = m.StartDate;
    const std::string of = " of " + std::to_string(g);
    ASSERT_EQ(m.UserCount, 3) << "after kill " << kill;
    for (int i = 1; i <= 3; ++i) ASSERT_EQ(m.UserNames[i], "user " + std::to_string(i) + of) << "after kill " << kill;
    ASSERT_EQ(m.Locations[1], "place" + of) << "after kill " << kill;
    ASSERT_EQ(m.Locations[2], "other" + of) << "after kill " << kill;
    for (int u = 0; u < kSlots; ++u)
      ASSERT_TRUE(m.TimeTable[u][0][kAM] == RowValue(u, g) && m.TimeTable[u][999][kPM] == RowValue(u, g))
          << "after kill " << kill << ", row " << u << " is of another save";
  }
};

TEST_F(SaveKillTest, KillsDuringSavesOfAllFiveLeaveOneWholeSetThatTheNextHolderFinishes) {
  SetGeneration(0);
  SaveAll(office(), session());
  std::mt19937 gen(2424);
  int lastSeen = 0;
  for (int kill = 0; kill < 40; ++kill) {
    KillWhileSaving(kill, gen, [this](int) { SaveAll(office(), session()); });
    if (HasFatalFailure()) return;
    auto read = std::make_unique<Office>();
    const WholeSetResult r = ReadWholeSet(Folder(), *read);
    ASSERT_TRUE(r.ok) << "after kill " << kill << ": " << r.error;
    ExpectOneSet(*read, kill);
    if (HasFatalFailure()) return;
    EXPECT_GE(read->StartDate, lastSeen) << "an older set came back";
    lastSeen = read->StartDate;
    // Every other time, a later holder of the lock (another process) takes
    // over first: afterwards the data files themselves are that set.
    if (kill % 2 == 1) {
      int status = 0;
      const pid_t holder = ::fork();
      if (holder == 0) {
        std::string failed;
        ::_exit(SettleDataFolder(Folder(), failed).ok() ? 0 : 1);
      }
      ASSERT_EQ(::waitpid(holder, &status, 0), holder);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      EXPECT_FALSE(Exists(PathOf(kSaveSetNoteName)));
      auto plain = std::make_unique<Office>();
      for (DataFile f : {DataFile::Pass, DataFile::Users, DataFile::Where, DataFile::Start, DataFile::TimeTable})
        ASSERT_TRUE(ParseDataFile(f, ReadAll(PathOf(DataFileName(f))), *plain).ok());
      ExpectOneSet(*plain, kill);
      EXPECT_EQ(plain->StartDate, read->StartDate);
      if (HasFatalFailure()) return;
    }
  }
}

TEST_F(SaveKillTest, KillsDuringSavesLeaveEveryFileWhole) {
  SetGeneration(0);
  SaveAll(office(), session());
  std::mt19937 gen(4242);
  for (int kill = 0; kill < 40; ++kill) {
    KillWhileSaving(kill, gen, [this](int g) {
      if (g % 3 == 0) {
        SaveTimeTable(office(), session());
      } else {
        SaveAll(office(), session());
      }
    });
    if (HasFatalFailure()) return;
    ExpectWholeFiles(kill);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace tavrin
