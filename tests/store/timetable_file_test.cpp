// TimeTable.Dat with its progress, and SaveAll.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "file_test_support.h"
#include "filework/data_loads.h"
#include "folder/save_all.h"
#include "folder/timetable_file.h"
#include "folder/whole_set.h"
#include "format/codec.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "support/data_files.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

using test::CreateNew;
using test::FatalText;
using test::PermissionDenied;
using test::ReadFailure;
using test::Rec;
using test::RenameText;
using Op = test::FaultyFileSystem::Op;

class TimeTableFileTest : public test::TavrinTest {
 protected:
  void SetUp() override {
    TavrinTest::SetUp();
    InstallProgress(&progress);
  }
  std::string TT() const { return PathOf("TimeTable.Dat"); }
  // Every row of the model set to its own pattern, in long runs so that the
  // files stay small.
  int16_t Pattern(int seed, int u, int d) { return static_cast<int16_t>((u + d / 100 + seed) % 9 * 11); }
  void FillPattern(int seed) {
    for (int u = 0; u < kSlots; ++u)
      for (int d = 0; d < kDays; ++d) office().TimeTable[u][d] = {Pattern(seed, u, d), Pattern(seed, u, d)};
  }
  test::RecordingProgress progress;
};

TEST_F(TimeTableFileTest, SavedRowsHoldTwoDigitValuesAndLoadBack) {
  FillPattern(3);
  office().TimeTable[5][0] = {7, 12};
  SaveTimeTable(office(), session());
  const auto rows = test::DecodeLines(ReadAll(TT()));
  ASSERT_EQ(rows.size(), 100u);
  EXPECT_EQ(ExpandRuns(rows[5])->substr(0, 4), "0712");
  EXPECT_EQ(ExpandRuns(rows[5])->size(), 4000u);
  for (const std::string& line : test::SplitCrLf(ReadAll(TT()))) EXPECT_EQ(line[0], ' ');
  EXPECT_EQ(progress.events, (std::vector<std::string>{"open Saving...", "close"}));

  const auto saved = std::make_unique<TimeTableData>(office().TimeTable);
  office().TimeTable = {};
  LoadTimeTable(office(), session());
  EXPECT_TRUE(office().TimeTable == *saved);
  EXPECT_EQ(progress.events.back(), "close");
  EXPECT_FALSE(progress.open);
}

TEST_F(TimeTableFileTest, ProgressMovesAtMostTwiceASecond) {
  // Every look at the clock finds half a second gone: the bar moves at each
  // check point and events run each time.
  clock.timerStep = 0.5;
  SaveTimeTable(office(), session());
  ASSERT_FALSE(progress.fractions.empty());
  const double row50day500 = (50 + 500 / 999.0) / 99;
  EXPECT_NEAR(row50day500, 0.5101, 0.0001);
  EXPECT_TRUE(std::any_of(progress.fractions.begin(), progress.fractions.end(),
                          [&](double f) { return std::abs(f - row50day500) < 1e-12; }));
  EXPECT_TRUE(std::is_sorted(progress.fractions.begin(), progress.fractions.end()));
  EXPECT_EQ(pump.calls, static_cast<int>(progress.fractions.size()) + 1);  // + once after opening

  // A clock that moves an eighth of a second per look: one move in four.
  progress.fractions.clear();
  pump.calls = 0;
  clock.timerStep = 0.125;
  clock.timer = 0;
  LoadTimeTable(office(), session());
  const double looks = clock.timer / 0.125;
  EXPECT_NEAR(static_cast<double>(progress.fractions.size()), looks / 4, 2);
  EXPECT_EQ(pump.calls, static_cast<int>(progress.fractions.size()) + 1);

  // A clock that stands still: the bar never moves, events run once.
  progress.fractions.clear();
  pump.calls = 0;
  clock.timerStep = 0;
  SaveTimeTable(office(), session());
  EXPECT_TRUE(progress.fractions.empty());
  EXPECT_EQ(pump.calls, 1);
}

TEST_F(TimeTableFileTest, NinetyNineLinesThenANewFileFromThePartlyLoadedModel) {
  FillPattern(1);
  SaveTimeTable(office(), session());
  std::string file = ReadAll(TT());
  file.resize(file.rfind(" ", file.size() - 3));  // drop the last line
  ASSERT_EQ(test::SplitCrLf(file).size(), 99u);
  WriteAll(TT(), file);
  FillPattern(2);
  dialogs.Expect(ReadFailure(TT(), "Premature end of file!"), Buttons::YesNo, Answer::No).during = [this] {
    EXPECT_EQ(office().TimeTable[98][10][kAM], Pattern(1, 98, 10));  // read from the file
    EXPECT_EQ(office().TimeTable[99][10][kAM], Pattern(2, 99, 10));  // as before the load
  };
  dialogs.Expect(CreateNew(), Buttons::YesNo, Answer::Yes);
  LoadTimeTable(office(), session());
  // The new file holds what the model held: rows 0..98 from the old file, 99 as before.
  office().TimeTable = {};
  LoadTimeTable(office(), session());
  EXPECT_EQ(office().TimeTable[98][10][kAM], Pattern(1, 98, 10));
  EXPECT_EQ(office().TimeTable[99][10][kAM], Pattern(2, 99, 10));
  EXPECT_EQ(progress.events,
            (std::vector<std::string>{"open Saving...", "close", "open Loading...", "open Saving...", "close",
                                      "open Loading...", "close", "open Loading...", "close"}));
}

TEST_F(TimeTableFileTest, InUseWhileLoadingOrSaving) {
  SaveTimeTable(office(), session());
  files.Fail(Op::Read, "TimeTable.Dat", FileFault::InUse);
  dialogs.Expect(PermissionDenied(TT()), Buttons::YesNo, Answer::Yes);
  LoadTimeTable(office(), session());
  files.Fail(Op::WriteTemp, "TimeTable.Dat", FileFault::InUse);
  dialogs.Expect(PermissionDenied(TT()), Buttons::YesNo, Answer::No);
  EXPECT_THROW(SaveTimeTable(office(), session()), ProgramEnded);
}

TEST_F(TimeTableFileTest, ShortRowIsFatalAfterStoringWhatItHad) {
  // The value where the row runs out is taken from what is left of it (no
  // character reads as 0) before the row is found too short.
  const struct {
    size_t length;
    int16_t lastPM;
  } cases[] = {{3998, 0}, {3999, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    std::string file;
    for (int u = 0; u < 100; ++u) file += Rec(CompressRuns(std::string(u == 3 ? c.length : 4000, '1')), u);
    WriteAll(TT(), file);
    office().TimeTable[3][999][kPM] = 5;
    office().TimeTable[4][0][kAM] = 5;
    dialogs.Expect(
        FatalText("Line 4: the row ends before day 999 PM (" + std::to_string(c.length) + " characters, 4000 needed)",
                  "LoadTimeTable"),
        Buttons::YesNo, Answer::No);
    dialogs.Expect(RenameText(TT()), Buttons::Ok, Answer::Ok);
    EXPECT_THROW(LoadTimeTable(office(), session()), ProgramEnded);
    dialogs.VerifyDone();
    EXPECT_FALSE(progress.open);
    EXPECT_EQ(office().TimeTable[3][999][kAM], 11);
    EXPECT_EQ(office().TimeTable[3][999][kPM], c.lastPM);
    EXPECT_EQ(office().TimeTable[4][0][kAM], 5);
  }
}

class SaveAllTest : public TimeTableFileTest {
 protected:
  void SetUp() override {
    TimeTableFileTest::SetUp();
    InstallFileSystem(&log);
    Office& m = office();
    m.UserCount = 1;
    m.UserNames[1] = "Ann";
    m.Passwords = {"a", "b"};
    m.LocationCount = 1;
    m.Locations[1] = "Office";
    m.StartDate = 9000;
  }
  std::vector<std::string> DataFiles() {
    std::vector<std::string> out;
    for (const char* n : {"TimeTable.Dat", "Users.Dat", "Where.Dat", "Pass.Dat", "Start.Dat"})
      out.push_back(ReadAll(PathOf(n)));
    return out;
  }
  test::LoggingFileSystem log{files};
};

TEST_F(SaveAllTest, WritesAllFiveAsideThenPutsThemInPlaceInOrder) {
  SaveAll(office(), session());
  // The note naming the staged five is the commit point, between the writes
  // and the renames, its base written just before it; both are gone once all
  // five are in place. The reads are the save's looks at what the files hold
  // (the last one, between the base and the note, checks every data file and
  // staged file against the base).
  std::vector<std::string> writes;
  for (const std::string& op : log.log)
    if (!op.starts_with("read ")) writes.push_back(op);
  const auto at = [&](const std::string& op) {
    return std::find(log.log.begin(), log.log.end(), op) - log.log.begin();
  };
  for (const char* n : {"TimeTable.Dat", "Users.Dat", "Where.Dat", "Pass.Dat", "Start.Dat"}) {
    const auto lastRead = std::find(log.log.rbegin(), log.log.rend(), std::string("read ") + n);
    ASSERT_NE(lastRead, log.log.rend()) << n;
    const auto lastLook = log.log.rend() - lastRead - 1;
    EXPECT_GT(lastLook, at("replace .Tavrin-set-base")) << n;
    EXPECT_LT(lastLook, at("temp .Tavrin-set")) << n;
  }
  EXPECT_EQ(writes, (std::vector<std::string>{"temp TimeTable.Dat", "temp Users.Dat", "temp Where.Dat", "temp Pass.Dat",
                                              "temp Start.Dat", "temp .Tavrin-set-base", "replace .Tavrin-set-base",
                                              "temp .Tavrin-set", "replace .Tavrin-set", "replace TimeTable.Dat",
                                              "replace Users.Dat", "replace Where.Dat", "replace Pass.Dat",
                                              "replace Start.Dat"}));
  EXPECT_EQ(FilesInFolder().size(), 5u);
  EXPECT_EQ(test::DecodeLines(ReadAll(PathOf("Users.Dat"))), std::vector<std::string>{"Ann"});
  // Passwords went out sealed.
  const auto pass = test::DecodeLines(ReadAll(PathOf("Pass.Dat")));
  ASSERT_EQ(pass.size(), 3u);
  EXPECT_EQ(pass[2], office().Passwords[1]);
  EXPECT_NE(pass[2], "b");
  EXPECT_FALSE(progress.open);
}

TEST_F(SaveAllTest, AFailureBeforeTheRenamesChangesNoFile) {
  SaveAll(office(), session());
  const auto before = DataFiles();
  office().Locations[1] = "Home";
  office().StartDate = 9001;
  files.Fail(Op::WriteTemp, "Pass.Dat", FileFault::Other).failAfterBytes = 20;
  test::ExpectFatalFileError(dialogs, "No space left on device", "write", PathOf("Pass.Dat"));
  EXPECT_THROW(SaveAll(office(), session()), ProgramEnded);
  EXPECT_EQ(DataFiles(), before);
  EXPECT_EQ(FilesInFolder().size(), 5u);  // the temporaries already written are gone
}

TEST_F(SaveAllTest, AFailedRenameLeavesTheCommittedSetForTheNextHolder) {
  SaveAll(office(), session());
  const auto before = DataFiles();
  office().UserNames[1] = "Bob";
  office().Locations[1] = "Home";
  office().StartDate = 9001;
  files.Fail(Op::Replace, "Where.Dat", FileFault::InUse);
  dialogs.Expect(PermissionDenied(PathOf("Where.Dat")), Buttons::YesNo, Answer::No);
  EXPECT_THROW(SaveAll(office(), session()), ProgramEnded);
  const auto after = DataFiles();
  EXPECT_NE(after[0], before[0]);  // TimeTable and Users are in place
  EXPECT_EQ(test::DecodeLines(after[1]), std::vector<std::string>{"Bob"});
  EXPECT_EQ(after[2], before[2]);  // Where, Pass, Start not yet
  // A reader sees the whole new set all the same.
  auto read = std::make_unique<Office>();
  const WholeSetResult r = ReadWholeSet(Folder(), *read);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(read->Locations[1], "Home");
  EXPECT_EQ(read->StartDate, 9001);
  // The next holder of the lock puts the rest in place.
  std::string failed;
  ASSERT_TRUE(SettleDataFolder(Folder(), failed).ok());
  EXPECT_EQ(FilesInFolder().size(), 5u);
  auto settled = std::make_unique<Office>();
  ASSERT_TRUE(ReadWholeSet(Folder(), *settled).ok);
  test::ExpectSameData(*read, *settled);
  EXPECT_NE(DataFiles()[2], before[2]);
}

}  // namespace
}  // namespace tavrin
