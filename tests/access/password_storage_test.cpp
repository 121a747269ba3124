// Passwords on disk: what an earlier version wrote in the clear still works,
// and nothing the program writes decodes to a password.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "access/password_hash.h"
#include "filework/list_storage.h"
#include "folder/file_errors.h"
#include "folder/save_all.h"
#include "format/file_contents.h"
#include "model/office.h"
#include "model/session.h"
#include "store/file_test_support.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

const std::array<std::string, 3> kClear = {"Rubek-Adm1n", "Zebra-42", "Quokka 7"};

class PasswordStorageTest : public test::TavrinTest {
 protected:
  // The model as an earlier version left it: passwords in the clear.
  void FillClearModel() {
    Office& m = office();
    m.UserCount = 2;
    m.UserNames = {kAdminName, "Ann", "Bob"};
    for (int i = 0; i <= 2; ++i) m.Passwords[i] = kClear[i];
    m.LocationCount = 1;
    m.Locations[1] = "Office";
  }

  // Fails for every text the file decodes to that is one of the passwords,
  // and for a password that stands in the file as it is.
  void ExpectNoPasswordIn(const std::string& path, DataFile file, bool recoveryCopy, Office& scratch) {
    SCOPED_TRACE(path);
    const std::string contents = ReadAll(path);
    ASSERT_FALSE(contents.empty());
    for (const std::string& p : kClear) EXPECT_EQ(contents.find(p), std::string::npos) << p;

    const FileProblem problem =
        recoveryCopy ? ParseRecoveryCopy(file, contents, scratch) : ParseDataFile(file, contents, scratch);
    ASSERT_TRUE(problem.ok()) << problem.description;
    for (const auto* texts : {&scratch.UserNames, &scratch.Passwords, &scratch.Locations})
      for (const std::string& t : *texts)
        for (const std::string& p : kClear) EXPECT_NE(t, p);
    if (file == DataFile::Pass) {
      ASSERT_EQ(scratch.UserCount, 2);
      for (int i = 0; i <= 2; ++i) {
        EXPECT_TRUE(IsPasswordHash(scratch.Passwords[i])) << i;
        EXPECT_TRUE(PasswordMatches(kClear[i], scratch.Passwords[i])) << i;
      }
    }
  }
};

TEST_F(PasswordStorageTest, ClearPassDatOfAnEarlierVersionStillLetsEveryoneIn) {
  std::array<std::string, kSlots> clear{}, names{};
  for (int i = 0; i <= 2; ++i) clear[i] = kClear[i];
  names[1] = "Ann";
  names[2] = "Bob";
  WriteAll(PathOf("Pass.Dat"), ComposePasswords(2, clear));
  WriteAll(PathOf("Users.Dat"), ComposeUsers(2, names));

  LoadPasswords(office(), session());
  LoadUsers(office(), session());
  for (int i = 0; i <= 2; ++i) {
    std::string stored = office().Passwords[i];
    EXPECT_FALSE(PasswordMatches(kClear[(i + 1) % 3], stored)) << i;
    EXPECT_TRUE(PasswordMatches(kClear[i], stored)) << i;
  }

  // Ann logs in (her value is hashed in the model at once); the others stay
  // as loaded until the next save.
  ASSERT_TRUE(PasswordMatches(kClear[1], office().Passwords[1]));
  EXPECT_TRUE(IsPasswordHash(office().Passwords[1]));
  SavePasswords(office(), session());

  auto scratch = std::make_unique<Office>();
  ExpectNoPasswordIn(PathOf("Pass.Dat"), DataFile::Pass, false, *scratch);

  // Read back as the login window does: everyone still gets in.
  LoadPasswords(office(), session());
  for (int i = 0; i <= 2; ++i) EXPECT_TRUE(PasswordMatches(kClear[i], office().Passwords[i])) << i;
}

// The first save of a file full of clear passwords hashes every one of them,
// seconds of work for a full office: the progress window shows "Saving..."
// meanwhile, and events keep running, so the program never looks hung.
TEST_F(PasswordStorageTest, HashingAWholeClearFileShowsTheProgressWindow) {
  test::RecordingProgress progress;
  InstallProgress(&progress);
  clock.timerStep = 1;  // every look at the clock finds half a second gone
  Office& m = office();
  m.UserCount = 99;
  for (int i = 0; i <= 99; ++i) m.Passwords[i] = "clear-" + std::to_string(i);
  int pumpsWhileOpen = 0;
  pump.onPump = [&] { pumpsWhileOpen += progress.open; };
  SavePasswords(office(), session());
  for (int i = 0; i <= 99; ++i) ASSERT_TRUE(IsPasswordHash(m.Passwords[i])) << i;
  EXPECT_EQ(progress.events, (std::vector<std::string>{"open Saving...", "close"}));
  EXPECT_GE(pumpsWhileOpen, 1);
  for (double f : progress.fractions) EXPECT_TRUE(f >= 0 && f < 1) << f;
  InstallProgress(nullptr);
}

TEST_F(PasswordStorageTest, NoSaveWritesAPasswordThatDecodes) {
  {
    SCOPED_TRACE("SavePasswords");
    FillClearModel();
    SavePasswords(office(), session());
    auto scratch = std::make_unique<Office>();
    ExpectNoPasswordIn(PathOf("Pass.Dat"), DataFile::Pass, false, *scratch);
  }
  {
    SCOPED_TRACE("SaveAll");
    FillClearModel();
    SaveAll(office(), session());
    auto scratch = std::make_unique<Office>();
    for (DataFile f : {DataFile::Pass, DataFile::Users, DataFile::Where, DataFile::Start, DataFile::TimeTable})
      ExpectNoPasswordIn(PathOf(DataFileName(f)), f, false, *scratch);
  }
  {
    SCOPED_TRACE("recovery copies");
    FillClearModel();
    const RecoveryCopies copies = WriteRecoveryCopies(office(), session(), Folder(), "16-12-2024 12-00-00");
    ASSERT_TRUE(copies.status.ok()) << copies.status.description;
    ASSERT_EQ(copies.paths.size(), kRecoveryOrder.size());
    auto scratch = std::make_unique<Office>();
    for (size_t i = 0; i < kRecoveryOrder.size(); ++i)  // the Pass copy first: Users reads its count
      ExpectNoPasswordIn(copies.paths[i], kRecoveryOrder[i], true, *scratch);
  }
}

}  // namespace
}  // namespace tavrin
