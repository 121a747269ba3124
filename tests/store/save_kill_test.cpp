// A process killed at any moment of a save leaves every data file whole: a
// child saves over and over and is killed at random moments; after each kill
// every file must read completely and hold one save's contents.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <random>

#include "store/file_contents.h"
#include "store/timetable_file.h"
#include "store/model.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

class SaveKillTest : public test::TavrinTest {
 protected:
  // A model that says which save it belongs to in every file.
  static void SetGeneration(int g) {
    Model& m = M();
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
  static int16_t RowValue(int u, int g) { return static_cast<int16_t>((u + g) % 9 * 11); }

  // Every file reads whole and agrees with itself.
  void ExpectWholeFiles(int kill) {
    auto m = std::make_unique<Model>();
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
};

TEST_F(SaveKillTest, KillsDuringSavesLeaveEveryFileWhole) {
  SetGeneration(0);
  SaveAll();
  std::mt19937 gen(4242);
  for (int kill = 0; kill < 40; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      try {
        for (int g = 1;; ++g) {
          SetGeneration(kill * 1000 + g);
          if (g % 3 == 0) {
            SaveTimeTable();
          } else {
            SaveAll();
          }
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
    ExpectWholeFiles(kill);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace tavrin
