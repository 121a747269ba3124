/*
 * Tests for writing the selected view as a report file in the data folder. OutputSelectedReport
 * asks for a name through the prompt, writes the grid's text to that name plus ".Prn", and shows
 * "Done!" at the end. The fixture builds a two-user office with Windows-1252 names, and OneDay
 * turns it into a one-day ViewGrid. ExpectPromptAnswered queues the prompt's reply, and each later
 * dialog expectation must follow in the order the calls happen. The tests cover the contents, how
 * names are checked, replacing a file, and file-system failures, which are reported in a dialog
 * before "Done!".
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "base/calendar.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/seams.h"
#include "platform/settings.h"
#include "support/test_env.h"
#include "viewer/report.h"

namespace tavrin {
namespace {

// The closing message of every OutputSelectedReport call here: after a write, an empty answer, a
// refused name or a failed write alike.
const char* const kDone = "Done!";

class ReportTest : public test::TavrinTest {
 protected:
  void SetUp() override {
    TavrinTest::SetUp();
    Office& m = office();
    m.UserCount = 2;
    m.UserNames[1] = "Zo\xEB";  // Zoë in Windows-1252
    m.UserNames[2] = "Bob";
    m.LocationCount = 2;
    m.Locations[1] = "Caf\xE9";  // Café
    m.Locations[2] = "Home";
    m.StartDate = static_cast<int32_t>(DaysFromCivil(2024, 12, 2));
    // Zoë on day 0, Monday 2 December: AM is location 1 (Café) and PM is location 2 (Home). Bob
    // has no entry, so his Monday cell stays empty.
    m.TimeTable[1][0] = {1, 2};
  }

  // The grid of one day, Monday 2 December 2024, for the users given.
  ViewGrid OneDay(std::vector<int> users) {
    ViewGrid g;
    // The same date as first and last gives one column; rows follow the order of `users`.
    g.Fill(office(), users, office().StartDate, office().StartDate);
    return g;
  }

  void ExpectPromptAnswered(std::string typed) {
    // defaultAnswer is the preset shown in the prompt; `typed` is what the prompt returns.
    dialogs.ExpectPrompt(std::string(kReportPrompt), std::move(typed)).defaultAnswer = "16-12-2024 12-00-00";
  }
};

TEST_F(ReportTest, NoUserGivesTheTwoHeadingLinesAndAnEmptyLine) {
  ExpectPromptAnswered("report");
  dialogs.Expect(kDone, Buttons::Ok, Answer::Ok);
  OutputSelectedReport(office(), session(), OneDay({}));
  // With no rows, the report is just the date line and the weekday line, each opening and closing
  // with a tab, then an empty line.
  EXPECT_EQ(ReadAll(PathOf("report.Prn")), "\t02/12/2024\t\r\n\tMon\t\r\n\r\n");
}

TEST_F(ReportTest, OneUserOverOneDayIsFiveLinesInTheModelsCodePage) {
  ExpectPromptAnswered("report");
  dialogs.Expect(kDone, Buttons::Ok, Answer::Ok);
  OutputSelectedReport(office(), session(), OneDay({1}));
  // Each user is one line (name, then one tab-ended cell per day) followed by an empty line. A
  // cell joins its halves with two spaces.
  EXPECT_EQ(ReadAll(PathOf("report.Prn")),
            "\t02/12/2024\t\r\n"
            "\tMon\t\r\n"
            "\r\n"
            "Zo\xEB\tAM : Caf\xE9  PM : Home\t\r\n"
            "\r\n");
}

TEST_F(ReportTest, TwoUsersOverTwoDays) {
  office().TimeTable[2][1] = {0, 2};
  ViewGrid g;
  // Rows keep the given order, Bob before Zoë, with no sorting. Bob's empty Monday gives "\t\t".
  // On Tuesday his AM of 0 is left out, leaving "PM : Home".
  g.Fill(office(), {2, 1}, office().StartDate, office().StartDate + 1);
  EXPECT_EQ(MakeReportContents(g),
            "\t02/12/2024\t03/12/2024\t\r\n"
            "\tMon\tTue\t\r\n"
            "\r\n"
            "Bob\t\tPM : Home\t\r\n"
            "\r\n"
            "Zo\xEB\tAM : Caf\xE9  PM : Home\t\t\r\n"
            "\r\n");
}

TEST_F(ReportTest, ThePresetAnswerAndATypedNameNameTheFile) {
  ExpectPromptAnswered("16-12-2024 12-00-00");
  dialogs.Expect(kDone, Buttons::Ok, Answer::Ok);
  OutputSelectedReport(office(), session(), OneDay({1}));
  // A typed name comes back from the prompt in UTF-8 and names the file so.
  ExpectPromptAnswered("Caf\xC3\xA9 week");
  dialogs.Expect(kDone, Buttons::Ok, Answer::Ok);
  OutputSelectedReport(office(), session(), OneDay({1}));
  // The contents are in the model's code page, but the file name keeps the UTF-8 bytes the prompt
  // returned.
  EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{"16-12-2024 12-00-00.Prn", "Caf\xC3\xA9 week.Prn"}));
}

TEST_F(ReportTest, AnEmptyAnswerWritesNothingAndStillSaysDone) {
  ExpectPromptAnswered("");
  dialogs.Expect(kDone, Buttons::Ok, Answer::Ok);
  OutputSelectedReport(office(), session(), OneDay({1}));
  EXPECT_TRUE(FilesInFolder().empty());
  // Not even the temporary file is started for an empty answer.
  EXPECT_EQ(files.calls(test::FaultyFileSystem::Op::WriteTemp), 0);
}

TEST_F(ReportTest, AnExistingReportIsReplaced) {
  // The old file is longer than the new report. Reading back exactly the new text shows nothing of
  // the old one is left at the end.
  WriteAll(PathOf("week.Prn"), std::string(5000, 'x'));
  ExpectPromptAnswered("week");
  dialogs.Expect(kDone, Buttons::Ok, Answer::Ok);
  OutputSelectedReport(office(), session(), OneDay({}));
  EXPECT_EQ(ReadAll(PathOf("week.Prn")), "\t02/12/2024\t\r\n\tMon\t\r\n\r\n");
  EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"week.Prn"});
}

// The report always lands directly in the data folder: a name that would
// lead elsewhere, or that no file can bear, is refused and nothing is written.
TEST_F(ReportTest, UnsafeNamesAreRefused) {
  // Names with path separators, dot-only names, NUL, tab, CR/LF and a C1 control in UTF-8. Also
  // byte sequences that are not valid UTF-8, and a name too long to be accepted.
  const std::string names[] = {
      "../escaped",           "/tmp/escaped", "sub/escaped",   "..\\escaped",  ".",        "..",
      std::string("a\0b", 3), "a\tb",         "line\r\nbreak", "\xC2\x85next", "\xFF\xFE", "\xC3",
      std::string(252, 'n'),
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string problem = ReportNameProblem(name);
    ASSERT_FALSE(problem.empty());
    ExpectPromptAnswered(name);
    // A refusal shows the check's own text plus a fixed second line, with the exclamation icon,
    // and "Done!" still follows.
    dialogs.Expect(problem + "\r\nNo report was written.", Buttons::Ok, Answer::Ok).icon = Icon::Exclamation;
    dialogs.Expect(kDone, Buttons::Ok, Answer::Ok);
    EXPECT_NO_THROW(OutputSelectedReport(office(), session(), OneDay({1})));
  }
  EXPECT_TRUE(FilesInFolder().empty());
  // These are where the escaping names would have landed had they been accepted.
  EXPECT_FALSE(Exists(Folder() + "../escaped.Prn"));
  EXPECT_FALSE(Exists("/tmp/escaped.Prn"));
  EXPECT_EQ(files.calls(test::FaultyFileSystem::Op::WriteTemp), 0);
}

TEST_F(ReportTest, PlainNamesAreAccepted) {
  for (const char* name : {"report", "my report", "..hidden", "a.b.c",
                           "week 49 - \xC3\x9C"
                           "bersicht",
                           "-x"}) {
    EXPECT_EQ(ReportNameProblem(name), "") << name;
  }
  // 239 characters is the length this test requires the check to accept.
  EXPECT_EQ(ReportNameProblem(std::string(239, 'n')), "");
}

// Around the file name limit: a name the check accepts is written (with the
// temporary beside it), a name it refuses writes nothing.
TEST_F(ReportTest, EveryAcceptedNameNearTheLimitIsWritten) {
  // The range runs across the accepted limit. For each length, the file must exist exactly when
  // ReportNameProblem found no fault, so the check and the real write must agree.
  for (size_t length = 230; length <= 256; ++length) {
    SCOPED_TRACE(length);
    const std::string name(length, 'n');
    const std::string problem = ReportNameProblem(name);
    ExpectPromptAnswered(name);
    if (!problem.empty())
      dialogs.Expect(problem + "\r\nNo report was written.", Buttons::Ok, Answer::Ok).icon = Icon::Exclamation;
    dialogs.Expect(kDone, Buttons::Ok, Answer::Ok);
    OutputSelectedReport(office(), session(), OneDay({1}));
    dialogs.VerifyDone();
    EXPECT_EQ(Exists(PathOf(name + ".Prn")), problem.empty());
    if (length <= 239) EXPECT_EQ(problem, "");
  }
}

TEST_F(ReportTest, AFileThatCannotBeWrittenIsToldAndTheProgramGoesOn) {
  // The temporary write fails after 10 bytes. The dialog names the error and the step "(write)",
  // and no file stays in the folder.
  files.Fail(test::FaultyFileSystem::Op::WriteTemp, "week.Prn", FileFault::Other).failAfterBytes = 10;
  ExpectPromptAnswered("week");
  dialogs.Expect("The report could not be written to " + PathOf("week.Prn") + ":\r\nNo space left on device (write).",
                 Buttons::Ok, Answer::Ok);
  dialogs.Expect(kDone, Buttons::Ok, Answer::Ok);
  EXPECT_NO_THROW(OutputSelectedReport(office(), session(), OneDay({1})));
  EXPECT_TRUE(FilesInFolder().empty());

  // A data folder that is gone.
  UseDataFolder(Folder() + "gone/");
  ExpectPromptAnswered("week");
  dialogs.Expect(
      "The report could not be written to " + Folder() + "gone/week.Prn:\r\nNo such file or directory (create).",
      Buttons::Ok, Answer::Ok);
  dialogs.Expect(kDone, Buttons::Ok, Answer::Ok);
  EXPECT_NO_THROW(OutputSelectedReport(office(), session(), OneDay({1})));
}

// A name planted in the data folder that is no file is never replaced.
TEST_F(ReportTest, AReportNeverReplacesAFifo) {
  // A FIFO at the report's path is refused at "(check)" and is left in place.
  ASSERT_EQ(::mkfifo(PathOf("week.Prn").c_str(), 0644), 0);
  ExpectPromptAnswered("week");
  dialogs.Expect("The report could not be written to " + PathOf("week.Prn") +
                     ":\r\nNot a regular file: it is a FIFO, and it is never written over (check).",
                 Buttons::Ok, Answer::Ok);
  dialogs.Expect(kDone, Buttons::Ok, Answer::Ok);
  EXPECT_NO_THROW(OutputSelectedReport(office(), session(), OneDay({1})));
  EXPECT_TRUE(std::filesystem::is_fifo(PathOf("week.Prn")));
}

}  // namespace
}  // namespace tavrin
