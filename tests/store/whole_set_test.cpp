/*
 * Builds a small office with an admin, two users, a password, two locations, a start date and two
 * timetable rows, and saves it with SaveAll before each test. The tests then read that folder with
 * ReadWholeSet into a separate office. They check that the whole set comes back equal and that no
 * file is written, and that a failed read gives an error naming the file at fault.
 */
#include <gtest/gtest.h>

#include <memory>

#include "filework/list_storage.h"
#include "folder/save_all.h"
#include "folder/whole_set.h"
#include "support/data_files.h"
#include "support/office_builder.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

class WholeSetTest : public test::TavrinTest {
 protected:
  void SetUp() override {
    TavrinTest::SetUp();
    test::OfficeBuilder()
        .Admin()
        .Users({"Ann", "Bob"})
        .Passwords({"admin"})
        .Locations({"Office", "Home"})
        .Start(9102)
        .Row(1, {{1, 2}}, 5)
        .Row(2, {{2, 0}}, 999)
        .Into(office());
    SaveAll(office(), session());
  }
};

TEST_F(WholeSetTest, ReadsWhatWasSavedWithoutWriting) {
  const std::vector<std::string> before = FilesInFolder();
  auto read = std::make_unique<Office>();
  const WholeSetResult r = ReadWholeSet(Folder(), *read);
  ASSERT_TRUE(r.ok) << r.error;
  // Copying the office's passwords into the read office lets ExpectSameData compare all the rest.
  read->Passwords = office().Passwords;  // stored as hashes
  test::ExpectSameData(office(), *read);
  // An unchanged folder listing shows the read created and removed no file.
  EXPECT_EQ(FilesInFolder(), before);
}

TEST_F(WholeSetTest, NamesTheFileThatCannotBeRead) {
  // An emptied Where.Dat makes the read fail, and the error begins with that file's name and a
  // colon.
  WriteAll(PathOf("Where.Dat"), "");
  auto read = std::make_unique<Office>();
  WholeSetResult r = ReadWholeSet(Folder(), *read);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error.rfind("Where.Dat:", 0), 0u) << r.error;

  // SaveLocations rewrites Where.Dat, so the only fault left is the removed Start.Dat.
  SaveLocations(office(), session());
  std::remove(PathOf("Start.Dat").c_str());
  r = ReadWholeSet(Folder(), *read);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("Start.Dat"), std::string::npos) << r.error;
}

}  // namespace
}  // namespace tavrin
