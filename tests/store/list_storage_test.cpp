// Loading and saving Users.Dat, Pass.Dat, Where.Dat and Start.Dat with the
// prompts of the failure policy, and the first run on an empty folder.
#include <gtest/gtest.h>

#include <memory>

#include "access/password_hash.h"
#include "file_test_support.h"
#include "filework/data_loads.h"
#include "filework/list_storage.h"
#include "folder/timetable_file.h"
#include "format/codec.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/settings.h"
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

// Adds a recording progress object to the common fixture, so loads and saves that report progress
// have somewhere to report it.
class ListFilesTest : public test::TavrinTest {
 protected:
  void SetUp() override {
    TavrinTest::SetUp();
    InstallProgress(&progress);
  }
  test::RecordingProgress progress;
};

// Walks a first run in the order the program meets the files: passwords and users at the login
// window, then the timetable, start date and locations. Each missing file is offered a retry,
// which is declined, and then its creation, which is accepted.
TEST_F(ListFilesTest, FirstRunOnAnEmptyFolderCreatesEveryFile) {
  const std::string pass = PathOf("Pass.Dat");
  const std::string users = PathOf("Users.Dat");
  const std::string tt = PathOf("TimeTable.Dat");
  const std::string start = PathOf("Start.Dat");
  const std::string where = PathOf("Where.Dat");
  // The login window opens.
  dialogs.Expect(ReadFailure(pass, "File not found!"), Buttons::YesNo, Answer::No);
  dialogs.Expect(CreateNew(), Buttons::YesNo, Answer::Yes);
  // The password is announced before Pass.Dat exists, so the hook checks that the file is still
  // absent while the message is shown.
  dialogs.Expect("Admin's password is 'Rubek'", Buttons::Ok, Answer::Ok).during = [&] { EXPECT_FALSE(Exists(pass)); };
  dialogs.Expect(ReadFailure(users, "File not found!"), Buttons::YesNo, Answer::No);
  dialogs.Expect(CreateNew(), Buttons::YesNo, Answer::Yes);
  LoadPasswords(office(), session());
  LoadUsers(office(), session());
  // Two CRLF-separated lines: the user count 0 and the administrator's password hash.
  EXPECT_EQ(test::SplitCrLf(ReadAll(pass)).size(), 2u);
  EXPECT_EQ(ReadAll(users), "");
  EXPECT_EQ(office().UserCount, 0);
  EXPECT_EQ(office().UserNames[0], "!Admin");
  // Stored as a hash, and it is the administrator's password.
  EXPECT_TRUE(IsPasswordHash(office().Passwords[0]));
  EXPECT_TRUE(PasswordMatches("Rubek", office().Passwords[0]));
  EXPECT_EQ(test::DecodeLines(ReadAll(pass)), (std::vector<std::string>{"0", office().Passwords[0]}));
  dialogs.VerifyDone();

  // After the first login: the timetable, the start date, the locations.
  dialogs.Expect(ReadFailure(tt, "File not found!"), Buttons::YesNo, Answer::No);
  dialogs.Expect(CreateNew(), Buttons::YesNo, Answer::Yes);
  dialogs.Expect(ReadFailure(start, "File not found!"), Buttons::YesNo, Answer::No);
  dialogs.Expect(CreateNew("Set start time to today and create new file?"), Buttons::YesNo, Answer::Yes);
  dialogs.Expect(ReadFailure(where, "File not found!"), Buttons::YesNo, Answer::No);
  dialogs.Expect(CreateNew(), Buttons::YesNo, Answer::Yes);
  LoadTimeTable(office(), session());
  LoadStartDate(office(), session());
  LoadLocations(office(), session());
  // The new start date is the day the test environment gives as today, and it is the file's only
  // line.
  EXPECT_EQ(test::DecodeLines(ReadAll(start)), std::vector<std::string>{"9116"});
  EXPECT_EQ(office().StartDate, 9116);
  EXPECT_EQ(test::DecodeLines(ReadAll(where)), std::vector<std::string>{"0"});
  const auto rows = test::DecodeLines(ReadAll(tt));
  ASSERT_EQ(rows.size(), 100u);
  // A new timetable holds 100 rows, each of 4000 zeros stored in run-compressed form.
  for (const std::string& row : rows) EXPECT_EQ(row, CompressRuns(std::string(4000, '0')));
  EXPECT_EQ(FilesInFolder(),
            (std::vector<std::string>{"Pass.Dat", "Start.Dat", "TimeTable.Dat", "Users.Dat", "Where.Dat"}));
}

TEST_F(ListFilesTest, InitialAdminPasswordComesFromTheSetting) {
  // The override is cleared at the end so that later tests see the usual password.
  OverrideInitialAdminPassword("Größe");
  dialogs.Expect(ReadFailure(PathOf("Pass.Dat"), "File not found!"), Buttons::YesNo, Answer::No);
  dialogs.Expect(CreateNew(), Buttons::YesNo, Answer::Yes);
  dialogs.Expect("Admin's password is 'Größe'", Buttons::Ok, Answer::Ok);
  LoadPasswords(office(), session());
  // The setting is given as UTF-8, but the hash matches the single bytes F6 and DF, so the text is
  // converted to the model's code page before hashing.
  EXPECT_TRUE(
      PasswordMatches("Gr\xF6\xDF"
                      "e",
                      office().Passwords[0]));  // the model's code page
  OverrideInitialAdminPassword("");
}

TEST_F(ListFilesTest, FileInUseIsRetriedWhileTheUserSaysYes) {
  WriteAll(PathOf("Where.Dat"), Rec("1", 4, false) + Rec(" Office ", 9, false));
  // The first two reads fail as in use; each Yes retries, and the third read succeeds.
  files.Fail(Op::Read, "Where.Dat", FileFault::InUse, 2);
  dialogs.Expect(PermissionDenied(PathOf("Where.Dat")), Buttons::YesNo, Answer::Yes);
  dialogs.Expect(PermissionDenied(PathOf("Where.Dat")), Buttons::YesNo, Answer::Yes);
  LoadLocations(office(), session());
  EXPECT_EQ(office().LocationCount, 1);
  EXPECT_EQ(office().Locations[1], "Office");

  // Failing again, a No ends the program instead of retrying.
  files.Fail(Op::Read, "Where.Dat", FileFault::InUse);
  dialogs.Expect(PermissionDenied(PathOf("Where.Dat")), Buttons::YesNo, Answer::No);
  EXPECT_THROW(LoadLocations(office(), session()), ProgramEnded);
}

TEST_F(ListFilesTest, PrematureEndRetriedKeepsWhatWasRead) {
  office().UserCount = 3;
  office().UserNames[3] = "Old third";
  WriteAll(PathOf("Users.Dat"), Rec(" Ann ") + Rec("Bob"));
  // While the prompt is shown, the two names already read are in place and the third keeps its old
  // value. The file is then rewritten, so the retry reads it from the start.
  dialogs.Expect(ReadFailure(PathOf("Users.Dat"), "Premature end of file!"), Buttons::YesNo, Answer::Yes).during = [&] {
    EXPECT_EQ(office().UserNames[1], " Ann ");  // names keep their spaces
    EXPECT_EQ(office().UserNames[2], "Bob");
    EXPECT_EQ(office().UserNames[3], "Old third");
    WriteAll(PathOf("Users.Dat"), Rec("Ann") + Rec("Bob") + Rec("Cy") + Rec("extra line"));
  };
  LoadUsers(office(), session());
  EXPECT_EQ(office().UserNames[0], "!Admin");
  EXPECT_EQ(office().UserNames[1], "Ann");
  EXPECT_EQ(office().UserNames[3], "Cy");
  // Only UserCount names are read, so the fourth record stays unread and slot 4 stays empty.
  EXPECT_EQ(office().UserNames[4], "");  // the extra line is not read
}

TEST_F(ListFilesTest, UserCountZeroReadsNothingFromUsers) {
  office().UserNames[0] = "someone";
  // A count of 0 means Users.Dat is not read at all, and slot 0 is still set to the administrator;
  // the password loses its surrounding spaces.
  WriteAll(PathOf("Pass.Dat"), Rec("0") + Rec("  secret  "));
  WriteAll(PathOf("Users.Dat"), "");
  LoadPasswords(office(), session());
  LoadUsers(office(), session());
  EXPECT_EQ(office().UserCount, 0);
  EXPECT_EQ(office().Passwords[0], "secret");
  EXPECT_EQ(office().UserNames[0], "!Admin");
}

TEST_F(ListFilesTest, NewUsersFileLeavesOnlyTheAdministrator) {
  // Creating a new Users.Dat resets the count to 0, so the next save of Pass.Dat keeps only the
  // administrator's password, p0, as a hash.
  WriteAll(PathOf("Pass.Dat"), Rec("2") + Rec("p0") + Rec("p1") + Rec("p2"));
  LoadPasswords(office(), session());
  ASSERT_EQ(office().UserCount, 2);
  dialogs.Expect(ReadFailure(PathOf("Users.Dat"), "File not found!"), Buttons::YesNo, Answer::No);
  dialogs.Expect(CreateNew(), Buttons::YesNo, Answer::Yes);
  LoadUsers(office(), session());
  EXPECT_EQ(office().UserCount, 0);
  EXPECT_EQ(ReadAll(PathOf("Users.Dat")), "");
  SavePasswords(office(), session());
  const auto lines = test::DecodeLines(ReadAll(PathOf("Pass.Dat")));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "0");
  EXPECT_TRUE(PasswordMatches("p0", office().Passwords[0]));
}

// Refusing both the retry and the creation ends the program with the folder still empty.
TEST_F(ListFilesTest, DecliningEndsTheProgramWithoutWritingAnything) {
  dialogs.Expect(ReadFailure(PathOf("Start.Dat"), "File not found!"), Buttons::YesNo, Answer::No);
  dialogs.Expect(CreateNew("Set start time to today and create new file?"), Buttons::YesNo, Answer::No);
  EXPECT_THROW(LoadStartDate(office(), session()), ProgramEnded);
  EXPECT_TRUE(FilesInFolder().empty());
}

// An empty file counts as a premature end. After the rewrite only the first line is read, so the
// second line, which has no bar, is never checked.
TEST_F(ListFilesTest, EmptyStartFileIsAPrematureEndAndASecondLineIsIgnored) {
  WriteAll(PathOf("Start.Dat"), "");
  dialogs.Expect(ReadFailure(PathOf("Start.Dat"), "Premature end of file!"), Buttons::YesNo, Answer::Yes).during = [&] {
    WriteAll(PathOf("Start.Dat"), Rec("9000", 12, false) + "garbage without a bar\r\n");
  };
  LoadStartDate(office(), session());
  EXPECT_EQ(office().StartDate, 9000);
}

TEST_F(ListFilesTest, DamagedFilesTakeTheFatalPath) {
  struct Case {
    const char* name;
    const char* file;
    void (*load)(Office&, Session&);
    std::string contents;
    std::string description;
    const char* source;
  };
  // Each case breaks one rule of one file: a count above 99, a line without its bar, a record key
  // of 255, or a start date too large to hold.
  const Case cases[] = {
      {"count above 99", "Pass.Dat", LoadPasswords, Rec("100") + Rec("x"), "Line 1: the count 100 is not 0 to 99",
       "LoadPasswords"},
      {"line without bar", "Users.Dat", LoadUsers, Rec("Ann") + " 12 no bar\r\n", "Line 2 has no \"|\"", "LoadUsers"},
      {"key out of range", "Where.Dat", LoadLocations, "255|" + EncodeRecord("1", 3) + "\r\n",
       "Line 1: the record key is not 0 to 254", "LoadLocations"},
      {"start date too large", "Start.Dat", LoadStartDate, Rec("99999999999", 1, false),
       "Line 1: the start date is too large", "LoadStartDate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The count is set before each load so that the check after the throw shows a damaged load
    // leaves it as it was.
    office().UserCount = 2;
    WriteAll(PathOf(c.file), c.contents);
    // A No to the offer of copies is followed by the notice naming the file to rename.
    dialogs.Expect(FatalText(c.description, c.source), Buttons::YesNo, Answer::No).icon = Icon::Critical;
    dialogs.Expect(RenameText(PathOf(c.file)), Buttons::Ok, Answer::Ok).icon = Icon::None;
    EXPECT_THROW(c.load(office(), session()), ProgramEnded);
    dialogs.VerifyDone();
    EXPECT_EQ(office().UserCount, 2);
  }
  // Only the four damaged files remain, because declining the copies wrote no backup.
  EXPECT_EQ(FilesInFolder().size(), 4u);  // no copies were asked for
}

TEST_F(ListFilesTest, DamagedCheckEndsTheProgramInTheCodec) {
  std::string line = Rec("1");
  // Changing one character near the end (a 5 becomes 6, anything else becomes 5) always alters the
  // record, so its check no longer matches.
  line[line.size() - 4] = line[line.size() - 4] == '5' ? '6' : '5';
  WriteAll(PathOf("Pass.Dat"), line);
  dialogs.Expect(test::kCrcWrong, Buttons::Ok, Answer::Ok);
  EXPECT_THROW(LoadPasswords(office(), session()), ProgramEnded);
}

// Every load routine: a check that does not match shows the message with no
// icon and ends the program, without a retry prompt or the fatal path.
TEST_F(ListFilesTest, DamagedCheckEndsEveryLoad) {
  const struct {
    const char* file;
    void (*load)(Office&, Session&);
  } cases[] = {{"Pass.Dat", LoadPasswords},
               {"Users.Dat", LoadUsers},
               {"Where.Dat", LoadLocations},
               {"Start.Dat", LoadStartDate},
               {"TimeTable.Dat", LoadTimeTable}};
  for (const auto& c : cases) {
    // A count of 1 keeps each loader reading a record, so every one of them reaches the damaged
    // line.
    office().UserCount = 1;
    std::string line = Rec("1");
    line[line.size() - 4] = line[line.size() - 4] == '5' ? '6' : '5';
    WriteAll(PathOf(c.file), line);
    dialogs.Expect(test::kCrcWrong, Buttons::Ok, Answer::Ok).icon = Icon::None;
    EXPECT_THROW(c.load(office(), session()), ProgramEnded) << c.file;
    dialogs.VerifyDone();
  }
}

TEST_F(ListFilesTest, MissingDataFolderIsFatal) {
  // Points the data folder at a folder that does not exist; the load reports the folder, and the
  // save reports the file it tried to create.
  UseDataFolder(Folder() + "gone/");
  const std::string path = Folder() + "gone/Pass.Dat";
  test::ExpectFatalFileError(dialogs, "Folder not found: " + Folder() + "gone", "open folder", path);
  EXPECT_THROW(LoadPasswords(office(), session()), ProgramEnded);
  // Saving there is fatal too, and says where.
  test::ExpectFatalFileError(dialogs, "No such file or directory", "create", Folder() + "gone/Users.Dat");
  EXPECT_THROW(SaveUsers(office(), session()), ProgramEnded);
}

// Names with a leading space, a bar, CR LF and single high bytes, and a negative start date, must
// survive a save and a load unchanged.
TEST_F(ListFilesTest, SavedFilesLoadBackAsTheyWere) {
  Office& m = office();
  m.UserCount = 3;
  m.UserNames[0] = "!Admin";
  m.UserNames[1] = " lead space";
  m.UserNames[2] = "pipe | and \r\n break";
  m.UserNames[3] = "\xE9t\xE9";
  for (int i = 0; i <= 3; ++i) m.Passwords[i] = "pw" + std::to_string(i);
  m.LocationCount = 2;
  m.Locations[1] = "Office";
  m.Locations[2] = "Home \xA3";
  m.StartDate = -12345;
  SavePasswords(office(), session());
  SaveUsers(office(), session());
  SaveLocations(office(), session());
  SaveStartDate(office(), session());
  // The saves have already replaced the model's passwords with hashes, so this copy holds the same
  // hashes that load back and compare equal.
  const auto saved = std::make_unique<Office>(m);
  ResetOffice();
  LoadPasswords(office(), session());
  LoadUsers(office(), session());
  LoadLocations(office(), session());
  LoadStartDate(office(), session());
  EXPECT_EQ(office().UserCount, 3);
  for (int i = 0; i <= 3; ++i) {
    EXPECT_EQ(office().UserNames[i], saved->UserNames[i]);
    EXPECT_EQ(office().Passwords[i], saved->Passwords[i]);
    EXPECT_TRUE(IsPasswordHash(office().Passwords[i]));
  }
  EXPECT_EQ(office().LocationCount, 2);
  EXPECT_EQ(office().Locations[2], "Home \xA3");
  EXPECT_EQ(office().StartDate, -12345);
}

// Writing the temporary and the rename each fail once as in use. Each Yes retries only the step
// that failed, so each step is called twice.
TEST_F(ListFilesTest, RefusedWriteIsRetriedAtTheStepThatFailed) {
  office().StartDate = 1;
  files.Fail(Op::WriteTemp, "Start.Dat", FileFault::InUse);
  files.Fail(Op::Replace, "Start.Dat", FileFault::InUse);
  dialogs.Expect(PermissionDenied(PathOf("Start.Dat")), Buttons::YesNo, Answer::Yes);
  dialogs.Expect(PermissionDenied(PathOf("Start.Dat")), Buttons::YesNo, Answer::Yes);
  SaveStartDate(office(), session());
  EXPECT_EQ(files.calls(Op::WriteTemp), 2);
  EXPECT_EQ(files.calls(Op::Replace), 2);
  EXPECT_EQ(test::DecodeLines(ReadAll(PathOf("Start.Dat"))), std::vector<std::string>{"1"});
}

// The save writes a temporary and renames it over the file, so a failure during the write or at
// the rename leaves the old contents.
TEST_F(ListFilesTest, FailedSaveLeavesTheOldFileWhole) {
  office().LocationCount = 1;
  office().Locations[1] = "Old";
  SaveLocations(office(), session());
  const std::string old = ReadAll(PathOf("Where.Dat"));
  office().Locations[1] = "New";

  // Refused at the rename, and the user gives up.
  files.Fail(Op::Replace, "Where.Dat", FileFault::InUse);
  dialogs.Expect(PermissionDenied(PathOf("Where.Dat")), Buttons::YesNo, Answer::No);
  EXPECT_THROW(SaveLocations(office(), session()), ProgramEnded);
  EXPECT_EQ(ReadAll(PathOf("Where.Dat")), old);

  // The device fills up part way through the write.
  files.Fail(Op::WriteTemp, "Where.Dat", FileFault::Other).failAfterBytes = 10;
  test::ExpectFatalFileError(dialogs, "No space left on device", "write", PathOf("Where.Dat"));
  EXPECT_THROW(SaveLocations(office(), session()), ProgramEnded);
  EXPECT_EQ(ReadAll(PathOf("Where.Dat")), old);

  // Any other failure of the rename.
  files.Fail(Op::Replace, "Where.Dat", FileFault::Other).description = "Input/output error";
  dialogs.Expect(FatalText("Input/output error", "rename"), Buttons::YesNo, Answer::No);
  dialogs.Expect(RenameText(PathOf("Where.Dat")), Buttons::Ok, Answer::Ok);
  EXPECT_THROW(SaveLocations(office(), session()), ProgramEnded);
  EXPECT_EQ(ReadAll(PathOf("Where.Dat")), old);
  EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"Where.Dat"});  // no temporary left behind
}

}  // namespace
}  // namespace tavrin
