// The buttons of the Setup window with their questions, messages and files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "access/password_hash.h"
#include "base/calendar.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/settings.h"
#include "setup/setup_actions.h"
#include "setup/user_export.h"
#include "support/data_files.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

using Op = test::FaultyFileSystem::Op;

// The fixture's start date and the first dated line of every export and lost-records file.
const int32_t kMonday = static_cast<int32_t>(DaysFromCivil(2024, 12, 16));

// The lost records' file at the fake clock's time, the administrator's
// question before it is written, and what Setup tells when it could not be.
const std::string kLostFile = "16-12-2024 12-00-00.Prn";
const std::string kAskLostRecords = "Output any lost records from changed startdate to '" + kLostFile + "'?";
// Builds the expected failure message: the path, the reason, then a line saying that neither the
// start date nor the timetable has changed, all joined with CRLF.
std::string LostRecordsNotWritten(const std::string& path, const std::string& why) {
  return "The lost records could not be written to\r\n" + path + "\r\n" + why +
         "\r\n\r\nNothing has been changed or saved: the start date and the timetable are as before.";
}

// Splits only on CRLF; a bare LF stays inside a line. A trailing CRLF adds no empty last element,
// and empty text gives no lines. For example, "a\r\nb" gives {"a", "b"}, and "a\r\n" gives {"a"}.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    // Steps past the two bytes of the CRLF.
    at = end + 2;
  }
  return lines;
}

class SetupActionsTest : public test::TavrinTest {
 protected:
  // Slot 0 is the administrator and slots 1 to 5 are the users, so names[0] is unused filler that
  // keeps names[u] in line with slot u. Each password is "pw-" plus the name, which the commit
  // tests later check against the saved files.
  void SetUp() override {
    TavrinTest::SetUp();
    Office& m = office();
    m.UserNames[0] = kAdminName;
    m.Passwords[0] = "pw-admin";
    m.UserCount = 5;
    const char* names[] = {"", "Ann", "Bob", "Cy", "Di", "Ed"};
    for (int u = 1; u <= 5; ++u) {
      m.UserNames[u] = names[u];
      m.Passwords[u] = std::string("pw-") + names[u];
    }
    m.LocationCount = 3;
    m.Locations[1] = "Office";
    m.Locations[2] = "Home";
    m.Locations[3] = "Site";
    m.StartDate = kMonday;
    session().IsAdmin = true;
    session().CurrentUser = 0;
    // The working copy is loaded only after the model is filled in, so it starts as a mirror of
    // the model.
    w.LoadFromModel(m);
  }

  // The working copy that every test edits; the office model changes only through CommitSetup or
  // CancelSetup.
  SetupWork w;
};

// ---- adding and renaming ------------------------------------------------------

TEST_F(SetupActionsTest, NinetyNineIsTheLimit) {
  struct Case {
    bool users;
    int count;
    bool accepted;
  };
  // A count of 98 accepts one more entry, and 99 is refused, for users and for locations alike.
  for (const Case c : {Case{true, 98, true}, Case{true, 99, false}, Case{false, 98, true}, Case{false, 99, false}}) {
    SCOPED_TRACE((c.users ? "users " : "locations ") + std::to_string(c.count));
    SetupWork fresh;
    Office& m = office();
    (c.users ? m.UserCount : m.LocationCount) = static_cast<int16_t>(c.count);
    fresh.LoadFromModel(m);
    if (c.accepted) {
      dialogs.ExpectPrompt(c.users ? "Enter new user to add :" : "Enter new location to add :", "New");
    } else {
      dialogs.Expect(c.users ? "You already have 99 users! You can have no more."
                             : "You already have 99 locations! You can have no more.",
                     Buttons::Ok, Answer::Ok);
    }
    const bool added = c.users ? AddNewUser(office(), session(), fresh) : AddNewLocation(fresh);
    dialogs.VerifyDone();
    EXPECT_EQ(added, c.accepted);
    // Both cases end at 99: either 98 plus the new entry or the refused 99. The new entry is
    // stored at index 99, so slots are numbered from 1.
    EXPECT_EQ(c.users ? fresh.WorkUserCount : fresh.WorkLocationCount, 99);
    if (c.accepted) {
      EXPECT_EQ(c.users ? fresh.WorkUserNames[99] : fresh.WorkLocations[99], "New");
    }
    // Only an accepted user switches on NewUserMode; a location never does.
    EXPECT_EQ(session().NewUserMode, c.users && c.accepted);
    // Resets the shared session and model counts so the next case starts from the fixture's state.
    session().NewUserMode = false;
    m.UserCount = 5;
    m.LocationCount = 3;
  }
}

TEST_F(SetupActionsTest, EmptyAnswersChangeNothing) {
  struct Case {
    const char* prompt;
    std::function<bool()> click;
  };
  const Case cases[] = {
      {"Enter new user to add :", [&] { return AddNewUser(office(), session(), w); }},
      {"Enter new location to add :", [&] { return AddNewLocation(w); }},
      {"Enter new name for user Bob:", [&] { return EditSelectedUser(w, 1); }},
      {"Enter new location description for Home:", [&] { return EditSelectedLocation(w, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt);
    dialogs.ExpectPrompt(c.prompt, "");
    // An empty answer returns false and leaves every count and name as it was.
    EXPECT_FALSE(c.click());
    dialogs.VerifyDone();
  }
  EXPECT_EQ(w.WorkUserCount, 5);
  EXPECT_EQ(w.WorkLocationCount, 3);
  EXPECT_EQ(w.WorkUserNames[2], "Bob");
  EXPECT_EQ(w.WorkLocations[2], "Home");
  EXPECT_FALSE(session().NewUserMode);
}

TEST_F(SetupActionsTest, NothingSelected) {
  struct Case {
    const char* message;
    int count;  // the first position past the list
    std::function<bool(int)> click;
  };
  const Case cases[] = {
      {"No user selected", 5, [&](int p) { return EditSelectedUser(w, p); }},
      {"No user selected", 5, [&](int p) { return DeleteSelectedUser(office(), session(), w, p); }},
      {"No location selected", 3, [&](int p) { return EditSelectedLocation(w, p); }},
      {"No location selected", 3, [&](int p) { return DeleteSelectedLocation(w, p); }},
  };
  for (const Case& c : cases) {
    // Position -1 and the first position past the list, for example 5 for five users, both get the
    // "nothing selected" message and return false.
    for (int position : {-1, c.count}) {
      dialogs.Expect(c.message, Buttons::Ok, Answer::Ok);
      EXPECT_FALSE(c.click(position));
      dialogs.VerifyDone();
    }
  }
  EXPECT_EQ(w.WorkUserCount, 5);
  EXPECT_EQ(w.WorkLocationCount, 3);
}

TEST_F(SetupActionsTest, AddedUserAsTypedThenThePasswordWindow) {
  dialogs.ExpectPrompt("Enter new user to add :", "  Zoë Ann ");
  ASSERT_TRUE(AddNewUser(office(), session(), w));
  EXPECT_EQ(w.WorkUserCount, 6);
  // The typed name is stored without trimming, so its leading and trailing spaces are kept.
  EXPECT_EQ(w.WorkUserNames[6], "  Zo\xEB Ann ");
  EXPECT_TRUE(session().NewUserMode);
  // TargetUser points at the new slot for the password window.
  EXPECT_EQ(session().TargetUser, 6);
  EXPECT_EQ(office().UserCount, 5);  // the model waits for Ok

  // A location may repeat an existing name; it is appended at slot 4.
  dialogs.ExpectPrompt("Enter new location to add :", "Office");  // names may repeat
  ASSERT_TRUE(AddNewLocation(w));
  EXPECT_EQ(w.WorkLocations[4], "Office");
}

TEST_F(SetupActionsTest, RenamesOfferTheOldNameAndKeepTheIndex) {
  w.RenameUser(1, "Zo\xEB");
  // The prompt's default answer is the current name, and position 0 edits slot 1.
  dialogs.ExpectPrompt("Enter new name for user Zoë:", "Zoé").defaultAnswer = "Zoë";
  ASSERT_TRUE(EditSelectedUser(w, 0));
  EXPECT_EQ(w.WorkUserNames[1], "Zo\xE9");
  // Slot 0 of the working names is left empty.
  EXPECT_EQ(w.WorkUserNames[0], "");

  // Position 2 is Site in slot 3. The leading space is kept and the count does not change.
  dialogs.ExpectPrompt("Enter new location description for Site:", " Depot").defaultAnswer = "Site";
  ASSERT_TRUE(EditSelectedLocation(w, 2));
  EXPECT_EQ(w.WorkLocations[3], " Depot");
  EXPECT_EQ(w.WorkLocationCount, 3);
}

// ---- deleting users -------------------------------------------------------------

TEST_F(SetupActionsTest, ExportQuestionAnswers) {
  // Gives Ed, the last user in slot 5, a morning record so the test can show where his row goes.
  w.WorkTimeTable()[5][0] = {1, 0};
  // Cancel: nothing at all.
  dialogs.Expect("Export current user data to PRN(Tab delimited) file?", Buttons::YesNoCancel, Answer::Cancel);
  // Cancel returns false and changes nothing.
  EXPECT_FALSE(DeleteSelectedUser(office(), session(), w, 1));
  EXPECT_EQ(w.WorkUserCount, 5);
  EXPECT_EQ(w.WorkUserNames[2], "Bob");
  // No: deleted without a file.
  dialogs.Expect("Export current user data to PRN(Tab delimited) file?", Buttons::YesNoCancel, Answer::No);
  EXPECT_TRUE(DeleteSelectedUser(office(), session(), w, 1));
  EXPECT_EQ(w.WorkUserCount, 4);
  // Deleting slot 2 moves the last user, Ed, into the freed slot with his timetable row, so row 2
  // now holds Ed's record.
  EXPECT_EQ(w.WorkUserNames[2], "Ed");
  EXPECT_EQ(w.WorkTimeTable()[2][0][kAM], 1);
  // Answering No writes no file.
  EXPECT_TRUE(FilesInFolder().empty());
}

TEST_F(SetupActionsTest, ExportFileLines) {
  // Ann: nothing recorded. Bob: day 0 AM and PM, day 1 PM only, day 2 AM only.
  auto& bob = w.WorkTimeTable()[2];
  // Each day holds an AM and a PM location slot, with 0 meaning nothing recorded. {1, 2} is Office
  // then Home.
  bob[0] = {1, 2};
  bob[1] = {0, 3};
  bob[2] = {2, 0};
  dialogs.Expect("Export current user data to PRN(Tab delimited) file?", Buttons::YesNoCancel, Answer::Yes);
  ASSERT_TRUE(DeleteSelectedUser(office(), session(), w, 1));
  const std::vector<std::string> b = Lines(ReadAll(PathOf("Bob.Prn")));
  // The file has the user's name, a header line and one line for each of 1000 working days.
  ASSERT_EQ(b.size(), 1002u);
  EXPECT_EQ(b[0], "Bob");
  EXPECT_EQ(b[1], "Date\tAM:\tPM");
  // Each line is the date, a tab, then each recorded location followed by a tab. The line stops
  // after the last filled half, so day 2 (AM Home only) ends after "Home\t". An empty day is just
  // the date and a tab.
  EXPECT_EQ(b[2], "16/12/2024\tOffice\tHome\t");
  EXPECT_EQ(b[3], "17/12/2024\t\tSite\t");
  EXPECT_EQ(b[4], "18/12/2024\tHome\t");
  EXPECT_EQ(b[5], "19/12/2024\t");
  // Weekends are skipped, so day 5 is the next Monday, 23 December.
  EXPECT_EQ(b[7], "23/12/2024\t");  // day 5: the second Monday
  EXPECT_EQ(b[1001], ShortDate(WorkingDayDate(kMonday, 999)) + "\t");
  // The file itself uses CRLF line endings.
  EXPECT_EQ(ReadAll(PathOf("Bob.Prn")).substr(0, 5), "Bob\r\n");

  dialogs.Expect("Export current user data to PRN(Tab delimited) file?", Buttons::YesNoCancel, Answer::Yes);
  // After Bob's deletion Ed sits in slot 2, and position 0 is still Ann.
  ASSERT_TRUE(DeleteSelectedUser(office(), session(), w, 0));
  const std::vector<std::string> a = Lines(ReadAll(PathOf("Ann.Prn")));
  ASSERT_EQ(a.size(), 1002u);
  // With nothing recorded, each day line is a 10-character date and one tab.
  for (size_t i = 2; i < a.size(); ++i) ASSERT_EQ(a[i].size(), 11u) << a[i];
}

TEST_F(SetupActionsTest, ExportThatCannotBeWrittenKeepsTheUser) {
  // Makes writing the temporary file for Bob.Prn fail. Its description text appears in the message
  // below.
  files.Fail(Op::WriteTemp, "Bob.Prn", FileFault::Other).description = "No space left on device";
  dialogs.Expect("Export current user data to PRN(Tab delimited) file?", Buttons::YesNoCancel, Answer::Yes);
  dialogs.Expect("The user's timetable could not be written to\r\n" + PathOf("Bob.Prn") +
                     "\r\nNo space left on device\r\n\r\nThe user has not been deleted.",
                 Buttons::Ok, Answer::Ok);
  EXPECT_FALSE(DeleteSelectedUser(office(), session(), w, 1));
  EXPECT_EQ(w.WorkUserCount, 5);
  EXPECT_EQ(w.WorkUserNames[2], "Bob");
  // No file, temporary or final, is left behind when the write fails.
  EXPECT_TRUE(FilesInFolder().empty());
}

TEST_F(SetupActionsTest, CancelAfterAnExportKeepsTheFileAndTheUser) {
  dialogs.Expect("Export current user data to PRN(Tab delimited) file?", Buttons::YesNoCancel, Answer::Yes);
  ASSERT_TRUE(DeleteSelectedUser(office(), session(), w, 1));
  // The export is written when the user is deleted, so Cancel restores the model, passwords
  // included, but does not remove the file.
  CancelSetup(office(), w);
  EXPECT_TRUE(Exists(PathOf("Bob.Prn")));
  EXPECT_EQ(office().UserCount, 5);
  EXPECT_EQ(office().UserNames[2], "Bob");
  EXPECT_EQ(office().Passwords[2], "pw-Bob");
  EXPECT_EQ(office().Passwords[5], "pw-Ed");
}

TEST(SafeFileName, UnsafeNames) {
  struct Case {
    std::string name, file;
  };
  const Case cases[] = {
      {"Ann Lee", "Ann Lee"},
      {"a/b", "a_b"},
      {"../../etc/passwd", ".._.._etc_passwd"},
      {"/abs", "_abs"},
      {"..", "_"},
      {".", "_"},
      {"", "_"},
      {"back\\slash", "back_slash"},
      {std::string("nul\0x", 5), "nul_x"},
      {"tab\tline\r\n", "tab_line__"},
      {"C:*?\"<>|", "C_______"},
      {"Zo\xC3\xAB", "Zo\xC3\xAB"},
      {"\xC2\x81", "_"},    // a C1 control
      {"bad\xFF", "bad_"},  // not UTF-8
      {std::string(300, 'x'), std::string(200, 'x')},
      {std::string(199, 'x') + "\xC3\xAB", std::string(199, 'x')},  // cut before a split character
  };
  // Slashes, backslashes, colons, wildcard and quote characters, angle brackets, the pipe, NUL and
  // control characters each become "_". "", "." and ".." become a single "_". Valid UTF-8 is kept,
  // while a C1 control or an invalid byte is replaced one character at a time. Names are cut to
  // 200 bytes without splitting a multi-byte character.
  for (const Case& c : cases) EXPECT_EQ(SafeFileName(c.name), c.file) << c.name;
}

TEST_F(SetupActionsTest, ExportOfAnUnsafeNameLandsInTheDataFolder) {
  // Position 0 is slot 1 each time. Every deletion moves the last user into slot 1, so each round
  // renames and deletes a different user.
  for (const char* name : {"../evil", "..", "sub/dir/x"}) {
    SCOPED_TRACE(name);
    w.RenameUser(1, name);
    dialogs.Expect("Export current user data to PRN(Tab delimited) file?", Buttons::YesNoCancel, Answer::Yes);
    ASSERT_TRUE(DeleteSelectedUser(office(), session(), w, 0));
    dialogs.VerifyDone();
  }
  EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{".._evil.Prn", "_.Prn", "sub_dir_x.Prn"}));
  // The file name is made safe, but its first line keeps the name as it was.
  EXPECT_EQ(Lines(ReadAll(PathOf(".._evil.Prn")))[0], "../evil");
  // Nothing is written outside the data folder.
  EXPECT_FALSE(Exists(Folder() + "../evil.Prn"));
}

// A name as long as a file name can be still exports: the saved name leaves
// room for the temporary written beside it.
TEST_F(SetupActionsTest, ExportOfALongNameIsWritten) {
  w.RenameUser(1, std::string(255, 'x'));
  dialogs.Expect("Export current user data to PRN(Tab delimited) file?", Buttons::YesNoCancel, Answer::Yes);
  ASSERT_TRUE(DeleteSelectedUser(office(), session(), w, 0));
  // The 255-byte name is saved under SafeFileName's shortened form plus ".Prn".
  EXPECT_EQ(FilesInFolder(), std::vector<std::string>{SafeFileName(std::string(255, 'x')) + ".Prn"});
}

// ---- deleting locations ---------------------------------------------------------

TEST_F(SetupActionsTest, DeletingALocation) {
  const std::string question = "Location referenced by timetables. Change references to 'Unknown' or 'As AM'?";
  // Location slots are 2 for Home and 3 for Site. Row 4 refers to Home in one PM only, and row 1
  // refers to Site in both halves.
  w.WorkTimeTable()[4][999][kPM] = 2;  // one PM only
  w.WorkTimeTable()[1][0] = {3, 3};

  dialogs.Expect(question, Buttons::OkCancel, Answer::Cancel);
  // Cancel returns false and leaves the location and its references in place.
  EXPECT_FALSE(DeleteSelectedLocation(w, 1));
  EXPECT_EQ(w.WorkLocationCount, 3);
  EXPECT_EQ(w.WorkTimeTable()[4][999][kPM], 2);

  dialogs.Expect(question, Buttons::OkCancel, Answer::Ok);
  EXPECT_TRUE(DeleteSelectedLocation(w, 1));
  EXPECT_EQ(w.WorkLocationCount, 2);
  EXPECT_EQ(w.WorkLocations[2], "Site");
  // The PM reference to Home is cleared to 0. Site moves from slot 3 into Home's slot 2, and its
  // references are renumbered from 3 to 2.
  EXPECT_EQ(w.WorkTimeTable()[4][999][kPM], 0);
  EXPECT_EQ(w.WorkTimeTable()[1][0][kAM], 2);

  // Office is used nowhere: no question.
  EXPECT_TRUE(DeleteSelectedLocation(w, 0));
  EXPECT_EQ(w.WorkLocationCount, 1);
  EXPECT_EQ(w.WorkLocations[1], "Site");
  EXPECT_EQ(w.WorkTimeTable()[1][0][kPM], 1);
}

// ---- the start date -------------------------------------------------------------

TEST_F(SetupActionsTest, MondaySuggestionQuestion) {
  const std::string q = "It is recommended StartDate is a Monday. Change to nearest Monday?";
  // OfferMonday asks only when the chosen date is not a Monday and differs from the current start.
  // Yes gives the nearest Monday, which is kMonday for the Wednesday kMonday + 2. No keeps the
  // chosen date.
  EXPECT_EQ(OfferMonday(kMonday + 7, kMonday), kMonday + 7);      // a Monday: nothing asked
  EXPECT_EQ(OfferMonday(kMonday + 2, kMonday + 2), kMonday + 2);  // the current start: nothing asked
  dialogs.Expect(q, Buttons::YesNo, Answer::No);
  EXPECT_EQ(OfferMonday(kMonday + 2, kMonday), kMonday + 2);
  dialogs.Expect(q, Buttons::YesNo, Answer::Yes);
  EXPECT_EQ(OfferMonday(kMonday + 2, kMonday), kMonday);
}

// ---- Ok ---------------------------------------------------------------------------

// Loads every data file into the emptied office and compares it with the
// office the commit left; each stored password still matches its clear text.
void ExpectFilesAgreeWithModel(Office& office, Session& session, const std::vector<std::string>& clearPasswords) {
  test::ExpectDataFilesHoldOffice(office, session);
  // Slots 0 to UserCount are checked, administrator included. clearPasswords is indexed by slot,
  // and stored passwords are checked with PasswordMatches rather than compared as text.
  for (int u = 0; u <= office.UserCount; ++u) {
    std::string stored = office.Passwords[u];
    EXPECT_TRUE(PasswordMatches(clearPasswords[static_cast<size_t>(u)], stored)) << u;
  }
}

// moved tells whether the start date changes; file tells whether the lost-records file is written.
struct CommitCase {
  const char* label;
  int isAdmin;
  Answer answer;
  bool moved, file;
};

class CommitAnswerTest : public SetupActionsTest, public ::testing::WithParamInterface<CommitCase> {};

// Whatever the answer to the start-date question, the rest of the visit is
// committed and every data file is saved.
TEST_P(CommitAnswerTest, MovesAndSaves) {
  const CommitCase& c = GetParam();
  session().IsAdmin = c.isAdmin != 0;
  // Ann has a record on day 5, and Bob has a Site morning on day 0.
  w.WorkTimeTable()[1][5] = {1, 2};
  w.WorkTimeTable()[2][0] = {3, 0};
  dialogs.ExpectPrompt("Enter new location description for Home:", "Garden");
  ASSERT_TRUE(EditSelectedLocation(w, 1));
  dialogs.Expect("Export current user data to PRN(Tab delimited) file?", Buttons::YesNoCancel, Answer::No);
  // Position 2 is Cy in slot 3. Ed, the last user, takes that slot.
  ASSERT_TRUE(DeleteSelectedUser(office(), session(), w, 2));  // Cy: Ed takes index 3

  // An administrator may answer No to move the date without a file, or Cancel to keep the date.
  // Other users get only Yes or No, and No keeps the date. Either way the rest of the visit is
  // committed.
  if (c.isAdmin) {
    dialogs.Expect(kAskLostRecords, Buttons::YesNoCancel, c.answer);
  } else {
    dialogs.Expect("Really continue? And records lost from changing start date will be output to :\r\n" + kLostFile,
                   Buttons::YesNo, c.answer);
  }
  EXPECT_EQ(CommitSetup(office(), session(), w, kMonday + 7), CommitOutcome::Committed);
  dialogs.VerifyDone();

  const Office& m = office();
  EXPECT_EQ(m.StartDate, c.moved ? kMonday + 7 : kMonday);
  // Moving the start by 7 calendar days moves it by 5 working days, so Ann's day 5 becomes day 0.
  // Bob's day 0 falls before the new start and goes to the lost-records file.
  EXPECT_EQ(m.TimeTable[1][0][kAM], c.moved ? 1 : 0);
  EXPECT_EQ(m.TimeTable[1][5][kAM], c.moved ? 0 : 1);
  EXPECT_EQ(m.Locations[2], "Garden");
  EXPECT_EQ(m.UserCount, 4);
  EXPECT_EQ(m.UserNames[3], "Ed");
  EXPECT_EQ(Exists(PathOf(kLostFile)), c.file);
  if (c.file) {
    const std::vector<std::string> lines = Lines(ReadAll(PathOf(kLostFile)));
    // The lost days are the five working days before the new start, with one field for each day.
    ASSERT_EQ(lines.size(), 3u + 2 * 4);
    EXPECT_EQ(lines[0], "User\t16/12/2024\t17/12/2024\t18/12/2024\t19/12/2024\t20/12/2024\t");
    EXPECT_EQ(lines[1], "\tMonday\tTuesday\tWednesday\tThursday\tFriday\t");
    EXPECT_EQ(lines[5], "Bob\tAM : Site \t\t\t\t\t");
  }
  // Passwords are listed in slot order after Ed moved into slot 3.
  ExpectFilesAgreeWithModel(office(), session(), {"pw-admin", "pw-Ann", "pw-Bob", "pw-Ed", "pw-Di"});
}

INSTANTIATE_TEST_SUITE_P(Answers, CommitAnswerTest,
                         ::testing::Values(CommitCase{"AdminYes", 1, Answer::Yes, true, true},
                                           CommitCase{"AdminNo", 1, Answer::No, true, false},
                                           CommitCase{"AdminCancel", 1, Answer::Cancel, false, false},
                                           CommitCase{"UserYes", 0, Answer::Yes, true, true},
                                           CommitCase{"UserNo", 0, Answer::No, false, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SetupActionsTest, CommitWithoutADateChangeAsksNothing) {
  // A commit that keeps the current start date asks nothing, even when that date is not a Monday.
  office().StartDate = kMonday + 2;  // not a Monday: still no question
  w.WorkTimeTable()[0][0] = {1, 1};
  EXPECT_EQ(CommitSetup(office(), session(), w, kMonday + 2), CommitOutcome::Committed);
  EXPECT_EQ(office().TimeTable[0][0][kAM], 1);
  EXPECT_EQ(office().StartDate, kMonday + 2);
  ExpectFilesAgreeWithModel(office(), session(), {"pw-admin", "pw-Ann", "pw-Bob", "pw-Cy", "pw-Di", "pw-Ed"});
}

TEST_F(SetupActionsTest, CommitOfAThousandDaysEmptiesTheTimetable) {
  // Fills every row and day with AM Office and PM Site.
  for (auto& row : w.WorkTimeTable())
    for (auto& day : row) day = {1, 3};
  dialogs.Expect(kAskLostRecords, Buttons::YesNoCancel, Answer::Yes);
  // 5000 days is past all 1000 working days, so every user's record is lost.
  const int32_t farAway = kMonday + 5000;
  EXPECT_EQ(CommitSetup(office(), session(), w, farAway), CommitOutcome::Committed);
  // The rows of the five users and the administrator; the rows above them
  // are no user's and keep what they hold.
  for (int u = 0; u < kSlots; ++u)
    for (const auto& day : office().TimeTable[u]) ASSERT_EQ(day[kAM] + day[kPM], u <= 5 ? 0 : 4) << "row " << u;
  const std::vector<std::string> lines = Lines(ReadAll(PathOf(kLostFile)));
  ASSERT_EQ(lines.size(), 3u + 2 * 5);
  EXPECT_EQ(lines[3].substr(0, 27), "Ann\tAM : Office PM : Site \t");
  size_t fields = 0;
  for (char ch : lines[3]) fields += ch == '\t';
  // One tab follows the name and one follows each of the 1000 lost days.
  EXPECT_EQ(fields, 1001u);
  EXPECT_EQ(office().StartDate, farAway);
}

TEST_F(SetupActionsTest, LostRecordsThatCannotBeWrittenChangeNothing) {
  // Makes any ".Prn" temporary write fail as in use, which the message reports as "Permission
  // denied".
  files.Fail(Op::WriteTemp, ".Prn", FileFault::InUse);
  w.WorkTimeTable()[1][0] = {1, 1};
  w.RenameUser(1, "Anna");
  dialogs.Expect(kAskLostRecords, Buttons::YesNoCancel, Answer::Yes);
  dialogs.Expect(LostRecordsNotWritten(PathOf(kLostFile), "Permission denied"), Buttons::Ok, Answer::Ok);
  // Stayed means the model is left entirely as before, while the working copy keeps the rename and
  // the timetable so the commit can be tried again.
  EXPECT_EQ(CommitSetup(office(), session(), w, kMonday + 7), CommitOutcome::Stayed);
  EXPECT_EQ(office().StartDate, kMonday);
  EXPECT_EQ(office().UserNames[1], "Ann");
  EXPECT_EQ(w.WorkTimeTable()[1][0][kAM], 1);  // the working state is not half moved
  EXPECT_EQ(w.WorkUserNames[1], "Anna");
  EXPECT_TRUE(FilesInFolder().empty());

  // Tried again with No: the move goes on without the file.
  dialogs.Expect(kAskLostRecords, Buttons::YesNoCancel, Answer::No);
  EXPECT_EQ(CommitSetup(office(), session(), w, kMonday + 7), CommitOutcome::Committed);
  EXPECT_EQ(office().StartDate, kMonday + 7);
  EXPECT_EQ(office().TimeTable[1][0][kAM], 0);
}

// The export of a user and the lost records never replace anything but a
// plain file of their own: here a FIFO and a hard link of Login.Dat.
TEST_F(SetupActionsTest, ExportAndLostRecordsNeverReplaceAFifoOrAKeptFile) {
  // A FIFO at the export's path makes the export fail; the user is kept and the FIFO is left as it
  // is.
  ASSERT_EQ(::mkfifo(PathOf("Bob.Prn").c_str(), 0644), 0);
  dialogs.Expect("Export current user data to PRN(Tab delimited) file?", Buttons::YesNoCancel, Answer::Yes);
  dialogs.Expect("The user's timetable could not be written to\r\n" + PathOf("Bob.Prn") +
                     "\r\nNot a regular file: it is a FIFO, and it is never written over\r\n\r\nThe user has not "
                     "been deleted.",
                 Buttons::Ok, Answer::Ok);
  EXPECT_FALSE(DeleteSelectedUser(office(), session(), w, 1));
  EXPECT_EQ(w.WorkUserNames[2], "Bob");

  WriteAll(PathOf("Login.Dat"), "log");
  // The lost-records path is a hard link to Login.Dat. The commit refuses to write over it, stays,
  // and leaves the linked content unchanged.
  std::filesystem::create_hard_link(PathOf("Login.Dat"), PathOf(kLostFile));
  dialogs.Expect(kAskLostRecords, Buttons::YesNoCancel, Answer::Yes);
  dialogs.Expect(
      LostRecordsNotWritten(PathOf(kLostFile), "Tavrin keeps Login.Dat in the data folder: choose another file"),
      Buttons::Ok, Answer::Ok);
  EXPECT_EQ(CommitSetup(office(), session(), w, kMonday + 7), CommitOutcome::Stayed);
  EXPECT_EQ(ReadAll(PathOf(kLostFile)), "log");
  EXPECT_TRUE(std::filesystem::is_fifo(PathOf("Bob.Prn")));
}

}  // namespace
}  // namespace tavrin
