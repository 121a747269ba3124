// The fatal file error path and its recovery copies.
#include <gtest/gtest.h>

#include "access/password_hash.h"
#include "file_test_support.h"
#include "filework/data_loads.h"
#include "folder/file_errors.h"
#include "folder/timetable_file.h"
#include "format/codec.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "support/office_builder.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

using test::FatalText;
using test::Rec;
using test::RenameText;
using Op = test::FaultyFileSystem::Op;

// Counts the calls that close every window, so a test can check that the fatal path closes the
// windows once and first.
class CountingForms final : public FormHost {
 public:
  int unloads = 0;
  void UnloadAllForms() override { ++unloads; }
};

class FileErrorsTest : public test::TavrinTest {
 protected:
  void SetUp() override {
    TavrinTest::SetUp();
    // Registered for each test and removed in TearDown, before the base teardown runs.
    InstallForms(&forms);
  }
  void TearDown() override {
    InstallForms(nullptr);
    TavrinTest::TearDown();
  }
  // Every recovery copy in these tests carries this one stamp, since the clock stands still.
  std::string Copy(const std::string& stem) const { return PathOf(stem + "16-12-2024 12-00-00.Bak"); }
  static std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  }
  CountingForms forms;
};

// The source appears in the fatal box text, so each test can tell its failures apart.
FileStatus IoError(const char* source) { return FileStatus{FileFault::Other, "Input/output error", source}; }

TEST_F(FileErrorsTest, YesWritesTheFiveCopiesOfTheModel) {
  session().LoadedFiles = 0x1F;  // all five were loaded
  // Row(99, {{99, 1}}, 999) puts the pair at day 999 of row 99, as the check of row 99 below
  // shows.
  test::OfficeBuilder()
      .Users({"Ann", " Bob "})
      .Passwords({"root", "a", "b"})
      .Locations({"Office"})
      .Start(9116)
      .Row(1, {{7, 12}})
      .Row(99, {{99, 1}}, 999)
      .Into(office());
  Office& m = office();
  // A failure on the lock file names that file; the copies are still of the data.
  // The windows close first; the copies are written between the first box and "Done!".
  auto& first = dialogs.Expect(FatalText("Input/output error", "lock"), Buttons::YesNo, Answer::Yes);
  first.icon = Icon::Critical;
  // Runs while the first box is up: the windows are already closed and nothing has been written.
  first.during = [&] {
    EXPECT_EQ(forms.unloads, 1);
    EXPECT_TRUE(FilesInFolder().empty());
  };
  auto& done = dialogs.Expect("Done!", Buttons::Ok, Answer::Ok);
  done.icon = Icon::Information;
  // All five copies exist by the time "Done!" is shown.
  done.during = [&] { EXPECT_EQ(FilesInFolder().size(), 5u); };
  dialogs.Expect(RenameText(PathOf("Lock.Dat")), Buttons::Ok, Answer::Ok).icon = Icon::None;
  // Every path ends by throwing ProgramEnded, after the last box.
  EXPECT_THROW(FatalFileError(office(), session(), PathOf("Lock.Dat"), IoError("lock")), ProgramEnded);
  EXPECT_EQ(forms.unloads, 1);

  EXPECT_EQ(FilesInFolder(),
            (std::vector<std::string>{"Pass16-12-2024 12-00-00.Bak", "Start16-12-2024 12-00-00.Bak",
                                      "TimeTable16-12-2024 12-00-00.Bak", "Users16-12-2024 12-00-00.Bak",
                                      "Where16-12-2024 12-00-00.Bak"}));
  // Passwords only as hashes, in record lines of the Pass.Dat form.
  const std::string pass = ReadAll(Copy("Pass"));
  // The count goes in as plain text with spaces around it; the passwords follow as record lines.
  ASSERT_EQ(pass.substr(0, 5), " 2 \r\n");
  const auto lines = test::SplitCrLf(pass);
  ASSERT_EQ(lines.size(), 4u);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(lines[i][0], ' ');
  const auto values = test::DecodeLines(pass.substr(5));
  EXPECT_EQ(values, (std::vector<std::string>{m.Passwords[0], m.Passwords[1], m.Passwords[2]}));
  // The fatal path stored hashes in the model itself, so the copy and the model agree.
  EXPECT_TRUE(PasswordMatches("a", m.Passwords[1]));
  EXPECT_EQ(ReadAll(Copy("Start")), " 9116 \r\n");
  const auto rows = test::SplitCrLf(ReadAll(Copy("TimeTable")));
  ASSERT_EQ(rows.size(), 100u);
  // 2000 tab-ended values: 1000 days, AM and PM.
  EXPECT_EQ(rows[0], Repeat("0\t", 2000));
  EXPECT_EQ(rows[1], "7\t12\t" + Repeat("0\t", 1998));
  EXPECT_EQ(rows[99], Repeat("0\t", 1998) + "99\t1\t");
  // All-single-digit rows take 4000 characters plus CR LF, which is 4002. Rows 1 and 99 each hold
  // one two-digit value, adding 1 apiece: 100 * 4002 + 2.
  EXPECT_EQ(ReadAll(Copy("TimeTable")).size(), 100u * (4000 + 2) + 2);
  // Names are kept with their spaces, one per line.
  EXPECT_EQ(ReadAll(Copy("Users")), "Ann\r\n Bob \r\n");
  EXPECT_EQ(ReadAll(Copy("Where")), " 1 \r\nOffice\r\n");
  // once as the clear passwords are hashed, then at the first timetable
  // value; the clock stands still
  EXPECT_EQ(pump.calls, 2);
}

TEST_F(FileErrorsTest, EmptyModelCopiesAndANegativeStartDate) {
  office().Passwords[0] = "root";
  office().StartDate = -5;
  EXPECT_TRUE(WriteRecoveryCopies(office(), session(), Folder(), "01-01-2000 00-00-00").status.ok());
  EXPECT_EQ(ReadAll(PathOf("Users01-01-2000 00-00-00.Bak")), "");
  // The count line and one line for password 0.
  EXPECT_EQ(test::SplitCrLf(ReadAll(PathOf("Pass01-01-2000 00-00-00.Bak"))).size(), 2u);
  EXPECT_EQ(ReadAll(PathOf("Where01-01-2000 00-00-00.Bak")), " 0 \r\n");
  // A positive number gets a leading space, as " 0 " shows; a negative number has its minus sign
  // there instead.
  EXPECT_EQ(ReadAll(PathOf("Start01-01-2000 00-00-00.Bak")), "-5 \r\n");
}

TEST_F(FileErrorsTest, NoWritesNothingAndGoesToTheLastMessage) {
  // The helper queues the box answered No, then the last message.
  test::ExpectFatalFileError(dialogs, "Input/output error", "read", PathOf("Users.Dat"));
  EXPECT_THROW(FatalFileError(office(), session(), PathOf("Users.Dat"), IoError("read")), ProgramEnded);
  EXPECT_TRUE(FilesInFolder().empty());
}

TEST_F(FileErrorsTest, ACopyThatCannotBeWrittenIsReportedAndTheProgramStillEnds) {
  session().LoadedFiles = 0x1F;
  // Only the write of the Start copy fails; the other four go through.
  files.Fail(Op::WriteTemp, "Start16", FileFault::Other);
  dialogs.Expect(FatalText("Input/output error", "write"), Buttons::YesNo, Answer::Yes);
  dialogs
      .Expect("Oh dear!\r\nThis copy could not be written :\r\n" + Copy("Start") +
                  "\r\nInput/output error\r\nCopies written: 4 of 5",
              Buttons::Ok, Answer::Ok)
      .icon = Icon::Critical;
  // The last message still comes, naming the file that failed.
  dialogs.Expect(RenameText(PathOf("Where.Dat")), Buttons::Ok, Answer::Ok);
  EXPECT_THROW(FatalFileError(office(), session(), PathOf("Where.Dat"), IoError("write")), ProgramEnded);
  EXPECT_EQ(FilesInFolder().size(), 4u);
}

TEST_F(FileErrorsTest, TwoFailuresInOneSecondReplaceTheFirstCopies) {
  office().StartDate = 1;
  // The same stamp both times, so the second write lands on the same five names.
  WriteRecoveryCopies(office(), session(), Folder(), "16-12-2024 12-00-00");
  office().StartDate = 2;
  WriteRecoveryCopies(office(), session(), Folder(), "16-12-2024 12-00-00");
  EXPECT_EQ(FilesInFolder().size(), 5u);
  EXPECT_EQ(ReadAll(Copy("Start")), " 2 \r\n");
}

TEST_F(FileErrorsTest, CopiesOfAPartlyLoadedModel) {
  for (auto& row : office().TimeTable)
    for (auto& day : row) day = {9, 9};
  // Rows 0 and 1 whole, row 2 broken at day 3 AM.
  std::string row2 = "010101010101-1" + std::string(3986, '0');
  std::string file =
      Rec(CompressRuns(Repeat("01", 2000)), 1) + Rec(CompressRuns(Repeat("01", 2000)), 2) + Rec(CompressRuns(row2), 3);
  WriteAll(PathOf("TimeTable.Dat"), file);
  dialogs.Expect(FatalText("Line 3: the value \"-1\" of day 3 AM is not 0 to 99", "LoadTimeTable"), Buttons::YesNo,
                 Answer::Yes);
  dialogs.Expect("Done!", Buttons::Ok, Answer::Ok);
  dialogs.Expect(RenameText(PathOf("TimeTable.Dat")), Buttons::Ok, Answer::Ok);
  EXPECT_THROW(LoadTimeTable(office(), session()), ProgramEnded);
  const auto rows = test::SplitCrLf(ReadAll(Copy("TimeTable")));
  ASSERT_EQ(rows.size(), 100u);
  // Every "01" reads as 1.
  EXPECT_EQ(rows[0], Repeat("1\t", 2000));
  EXPECT_EQ(rows[1], Repeat("1\t", 2000));
  // The six values before the failure are stored. The refused "-1" and everything after it keep
  // the preset 9, so the row is 6 + 1994 values.
  EXPECT_EQ(rows[2], Repeat("1\t", 6) + Repeat("9\t", 1994));
  // Row 3 is never reached, so the copy keeps its 9s.
  EXPECT_EQ(rows[3], Repeat("9\t", 2000));
}

}  // namespace
}  // namespace tavrin
