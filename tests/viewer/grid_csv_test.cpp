#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/file_dialog.h"
#include "publish/view_grid.h"
#include "support/test_env.h"
#include "viewer/grid_csv.h"

namespace tavrin {
namespace {

// Answers the save dialog with a path, and records what it was asked.
class ScriptedChooser final : public FileChooser {
 public:
  std::string answer;
  std::vector<std::string> suggested;
  std::string SaveFileName(std::string_view, std::string_view s, std::string_view, std::string_view) override {
    suggested.emplace_back(s);
    return answer;
  }
};

class GridCsvTest : public test::TavrinTest {
 protected:
  void SetUp() override {
    TavrinTest::SetUp();
    Office& m = office();
    m.UserCount = 3;
    m.UserNames[1] = "Zo\xEB";  // Zoë in Windows-1252
    m.UserNames[2] = "Bob \"the boss\"";
    m.UserNames[3] = "Smith, Ann";
    m.LocationCount = 3;
    m.Locations[1] = "Caf\xE9";  // Café
    m.Locations[2] = "Home";
    m.Locations[3] = "Lab 2, \"North\"";
    m.StartDate = static_cast<int32_t>(DaysFromCivil(2024, 12, 6));  // a Friday
    m.TimeTable[1][0] = {1, 2};                                      // Friday: Café, then Home
    m.TimeTable[1][1] = {3, 0};                                      // Monday: the lab all day
    m.TimeTable[2][1] = {0, 2};                                      // Monday: only the afternoon
    m.TimeTable[3][0] = {2, 77};                                     // a PM number with no name
    InstallFileChooser(&chooser);
    out_ = Folder() + "exports/";
    std::filesystem::create_directory(out_);
  }
  void TearDown() override {
    InstallFileChooser(nullptr);
    TavrinTest::TearDown();
  }

  // Friday 6 to Monday 9 December: two day columns.
  ViewGrid Grid() {
    ViewGrid g;
    g.Fill(office(), {2, 3, 1}, office().StartDate, office().StartDate + 3);
    return g;
  }

  ScriptedChooser chooser;
  std::string out_;
};

TEST_F(GridCsvTest, TheGridAsShownInUtf8WithQuotesWhereNeeded) {
  EXPECT_EQ(MakeGridCsv(Grid()),
            "\xEF\xBB\xBF"
            "Name,06/12/2024 AM,06/12/2024 PM,09/12/2024 AM,09/12/2024 PM\r\n"
            "\"Bob \"\"the boss\"\"\",,,,Home\r\n"
            "\"Smith, Ann\",Home,,,\r\n"
            "Zo\xC3\xAB,Caf\xC3\xA9,Home,\"Lab 2, \"\"North\"\"\",\"Lab 2, \"\"North\"\"\"\r\n");

  // No user: the header row alone; a Sunday column without a working day is empty.
  ViewGrid g;
  g.Fill(office(), {1}, DaysFromCivil(2024, 12, 8), DaysFromCivil(2024, 12, 8));
  EXPECT_EQ(MakeGridCsv(g), "\xEF\xBB\xBFName,08/12/2024 AM,08/12/2024 PM\r\nZo\xC3\xAB,,\r\n");
  g.Fill(office(), {}, office().StartDate, office().StartDate);
  EXPECT_EQ(MakeGridCsv(g), "\xEF\xBB\xBFName,06/12/2024 AM,06/12/2024 PM\r\n");
}

TEST_F(GridCsvTest, SavesWhereTheUserChoosesAndSuggestsTheDocumentsFolder) {
  const ViewGrid g = Grid();
  chooser.answer = out_ + "week.csv";
  EXPECT_TRUE(SaveGridAsCsv(session(), g, out_, Folder()));
  EXPECT_EQ(ReadAll(out_ + "week.csv"), MakeGridCsv(g));
  ASSERT_EQ(chooser.suggested.size(), 1u);
  EXPECT_EQ(chooser.suggested[0], out_ + "Timetable 06-12-2024 to 09-12-2024.csv");

  // Saving again replaces the file; no documents folder: the home folder.
  office().TimeTable[2][1] = {1, 1};
  const ViewGrid changed = Grid();
  EXPECT_TRUE(SaveGridAsCsv(session(), changed, Folder() + "no such folder", out_));
  EXPECT_EQ(chooser.suggested[1], out_ + "Timetable 06-12-2024 to 09-12-2024.csv");
  EXPECT_EQ(ReadAll(out_ + "week.csv"), MakeGridCsv(changed));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out_), {}), 1);

  // A cancelled dialog writes nothing.
  chooser.answer.clear();
  EXPECT_FALSE(SaveGridAsCsv(session(), g, out_, Folder()));
  EXPECT_EQ(ReadAll(out_ + "week.csv"), MakeGridCsv(changed));
}

TEST_F(GridCsvTest, AFailureIsToldAndLeavesNothingBehind) {
  const ViewGrid g = Grid();
  for (test::FaultyFileSystem::Op op : {test::FaultyFileSystem::Op::WriteTemp, test::FaultyFileSystem::Op::Replace}) {
    files.Clear();
    auto& rule = files.Fail(op, "week.csv", FileFault::Other);
    rule.description = "No space left on device";
    chooser.answer = out_ + "week.csv";
    dialogs.Expect("The file could not be written to " + out_ + "week.csv:\r\nNo space left on device (" +
                       (op == test::FaultyFileSystem::Op::WriteTemp ? "create" : "rename") + ").\r\nNothing was saved.",
                   Buttons::Ok, Answer::Ok);
    EXPECT_FALSE(SaveGridAsCsv(session(), g, out_, Folder()));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out_), {}), 0);
  }
  dialogs.VerifyDone();
}

// While only looking, the data folder is written to by no one: not even a
// spreadsheet file chosen there by hand.
TEST_F(GridCsvTest, WhileOnlyLookingTheDataFolderIsRefused) {
  const ViewGrid g = Grid();
  session().ViewOnly = true;
  const std::vector<std::string> before = FilesInFolder();
  chooser.answer = Folder() + "week.csv";
  dialogs.Expect(std::string(kViewOnlyNoDataFolder), Buttons::Ok, Answer::Ok);
  EXPECT_FALSE(SaveGridAsCsv(session(), g, out_, Folder()));
  EXPECT_EQ(FilesInFolder(), before);

  chooser.answer = out_ + "week.csv";  // any other folder is fine
  EXPECT_TRUE(SaveGridAsCsv(session(), g, out_, Folder()));
  dialogs.VerifyDone();
}

// With the lock as well: no file Tavrin keeps, however the path reaches it.
TEST_F(GridCsvTest, AFileTavrinKeepsIsRefusedInEveryMode) {
  const ViewGrid g = Grid();
  WriteAll(PathOf("Pass.Dat"), "passwords");
  WriteAll(PathOf("Login.Dat"), "log");
  std::filesystem::create_directory_symlink(Folder(), out_ + "data");
  const struct {
    std::string chosen;
    std::string kept;
  } cases[] = {{PathOf("Pass.Dat"), "Pass.Dat"}, {out_ + "data/Login.Dat", "Login.Dat"}};
  for (const auto& c : cases) {
    chooser.answer = c.chosen;
    dialogs.Expect("The file could not be written to " + c.chosen + ":\r\nTavrin keeps " + c.kept +
                       " in the data folder: choose another file (check).\r\nNothing was saved.",
                   Buttons::Ok, Answer::Ok);
    EXPECT_FALSE(SaveGridAsCsv(session(), g, out_, Folder())) << c.chosen;
  }
  EXPECT_EQ(ReadAll(PathOf("Pass.Dat")), "passwords");
  EXPECT_EQ(ReadAll(PathOf("Login.Dat")), "log");
  dialogs.VerifyDone();
}

}  // namespace
}  // namespace tavrin
