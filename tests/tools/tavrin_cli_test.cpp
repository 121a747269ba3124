// tavrin-cli run as a child process on a temporary data folder, plus the
// reading of recovery copies in-process for the many ways a copy can be wrong.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "access/password_hash.h"
#include "base/calendar.h"
#include "filework/list_storage.h"
#include "folder/file_errors.h"
#include "folder/folder_check.h"
#include "folder/save_all.h"
#include "folder/whole_set.h"
#include "format/codec.h"
#include "format/file_contents.h"
#include "model/office.h"
#include "model/office_calendar.h"
#include "model/session.h"
#include "platform/file_system.h"
#include "platform/settings.h"
#include "support/data_files.h"
#include "support/test_env.h"
#include "tools/cli_child.h"

namespace tavrin {
namespace {

using test::CliRun;

// Fixture that runs the built tool as a child on the fixture's data folder and fills the shared
// office model in place. The scratch folder is kept apart from the data folder; the tests put dump
// targets, copy sources and paths that must stay missing there.
class CliTest : public test::TavrinTest {
 protected:
  // Runs the built tool with these arguments and waits for it.
  CliRun Cli(std::vector<std::string> args) {
    // A status of -1 is recorded as a test failure with the error text, on top of whatever the
    // caller checks. The run is returned either way, so each test's own expectations still run.
    CliRun run = test::RunCli(std::move(args), scratch_);
    if (run.status == -1) ADD_FAILURE() << run.err;
    return run;
  }

  // Runs the tool on the fixture's data folder.
  CliRun CliHere(std::vector<std::string> args) {
    // The folder switch goes ahead of the command, as in the usage line "tavrin-cli [--data-folder
    // DIR] COMMAND".
    args.insert(args.begin(), {"--data-folder", Folder()});
    return Cli(std::move(args));
  }

  // A small office: three users, four locations, a scattered timetable.
  void FillModel() {
    // Writes into the fixture's own office, so a later SaveAll or WriteRecoveryCopies of office()
    // writes exactly these values.
    Office& m = office();
    m.UserCount = 3;
    m.UserNames[0] = kAdminName;
    m.UserNames[1] = "Ann";
    // The spaces around the name are part of it; the dump test expects " Bob " back byte for byte
    // in the Users copy.
    m.UserNames[2] = " Bob ";
    m.UserNames[3] = "Zo\xe9";  // cp1252 e acute
    m.Passwords[0] = "admin secret";
    m.Passwords[1] = "a";
    // An empty password, a one-letter one and one holding a bar; record lines carry a '|' before
    // their check, so a bar inside a value is worth covering.
    m.Passwords[2] = "";
    m.Passwords[3] = "pa|ss";
    m.LocationCount = 4;
    m.Locations[1] = "Office";
    m.Locations[2] = "Home";
    m.Locations[3] = "Site A";
    m.Locations[4] = "Leave";
    // Every row of every slot gets a value in 0..4, all of them naming a real location or none.
    // For example, u=1, d=2, h=1 gives 7+6+1=14, then 14%13=1, then 1%5=1.
    for (int u = 0; u < kSlots; ++u)
      for (int d = 0; d < kDays; ++d)
        for (int h = 0; h < 2; ++h) m.TimeTable[u][d][h] = static_cast<int16_t>((u * 7 + d * 3 + h) % 13 % 5);
    // The "start not a number" case below writes " 9116x " in place of the start line that this
    // value produces.
    m.StartDate = 9116;
  }

  // Fills the model and saves it with the program's own saves.
  void SaveOffice() {
    FillModel();
    // The program's own save, run in-process, so the folder holds the files as the program itself
    // writes them.
    SaveAll(office(), session());
  }

  const test::ScratchFolder scratchFolder_{"tavrin-cli"};
  const std::string scratch_ = scratchFolder_.path();
};

// Splits at '\n' and keeps any '\r', so CRLF lines come back with their '\r'. A final '\n' yields
// no empty last line: "a\r\nb\r\n" gives {"a\r","b\r"}, "a\n\nb" gives {"a","","b"}, and "" gives
// no lines.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    // When no '\n' is left, end is text.size(), so at passes the end and the loop stops.
    at = end + 1;
  }
  return lines;
}

bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// The values a data folder carries (not the state of a run).
using test::ExpectSameData;

// ---- usage ------------------------------------------------------------------------

TEST_F(CliTest, HelpForTheToolAndEachCommand) {
  // The tool's help is the reference text; "help" with no command must print the same bytes.
  const CliRun tool = Cli({"--help"});
  EXPECT_EQ(tool.status, 0);
  EXPECT_TRUE(Has(tool.out, "Usage: tavrin-cli [--data-folder DIR] COMMAND"));
  EXPECT_EQ(Cli({"help"}).out, tool.out);
  for (const char* command : {"check", "dump", "restore"}) {
    const CliRun r = Cli({command, "--help"});
    EXPECT_EQ(r.status, 0) << command;
    EXPECT_TRUE(Has(r.out, std::string("Usage: tavrin-cli [--data-folder DIR] ") + command)) << r.out;
    EXPECT_EQ(Cli({"help", command}).out, r.out);
    // Even with a folder that does not exist, "-h" prints the command's help, so help is answered
    // before the folder is looked at.
    EXPECT_EQ(Cli({"--data-folder", scratch_ + "missing", command, "-h"}).out, r.out) << "help needs no folder";
  }
}

TEST_F(CliTest, WrongUsageIsRefusedOnStderr) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"check", "--to", "x"},
      {"check", "extra"},
      {"dump", "--from", "x"},
      {"dump", "--to"},
      {"--data-folder"},
      {"--data-folder", "", "check"},
      {"restore"},
      {"restore", "16-12-2024", "14-05-09"},
      {"restore", "../../etc/passwd"},
      {"restore", "31-02-2024 10-00-00"},
      {"restore", "16-12-2024 24-00-00"},
      {"help", "frobnicate"},
  };
  // Each case runs once; only the argument list decides which form of the run is used.
  for (const auto& args : cases) {
    std::vector<std::string> withFolder = {"--data-folder", Folder()};
    withFolder.insert(withFolder.end(), args.begin(), args.end());
    // Cases that are empty or give their own folder switch run as written. All others get the
    // fixture's existing folder, so only the usage itself is wrong.
    const CliRun r = Cli(args.empty() || args[0] == "--data-folder" ? args : withFolder);
    std::string shown;
    for (const auto& a : args) shown += "[" + a + "]";
    // Usage errors exit with 64, apart from the 1 of a missing folder and the 2 of a held lock.
    EXPECT_EQ(r.status, 64) << shown << " " << r.err;
    EXPECT_TRUE(r.out.empty()) << shown;
    EXPECT_TRUE(Has(r.err, "tavrin-cli: ")) << shown;
  }
  // This test never saved, so the folder starts empty; no case may create anything in it.
  EXPECT_EQ(FilesInFolder(), std::vector<std::string>{}) << "nothing written, not even Lock.Dat";
}

TEST_F(CliTest, MissingFolderIsAnErrorAndIsNeverCreated) {
  const std::string missing = scratch_ + "missing";
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--data-folder", missing, "check"},
           {"--data-folder", missing, "dump"},
           {"--data-folder", missing, "restore", "16-12-2024 14-05-09"},
           {"--data-folder", Folder(), "dump", "--to", missing},
           {"--data-folder", Folder(), "restore", "16-12-2024 14-05-09", "--from", missing}}) {
    const CliRun r = Cli(args);
    // A missing folder is an ordinary error (1), not a usage error (64). args[2] names the command
    // in the trace.
    EXPECT_EQ(r.status, 1) << args[2];
    EXPECT_TRUE(Has(r.err, missing + "/ does not exist")) << r.err;
    // The tool must not create the folder it was given.
    EXPECT_FALSE(Exists(missing));
  }
  // The default folder (from the environment here) is no exception.
  const CliRun r = Cli({"check"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, scratch_ + "no-such-default/ does not exist")) << r.err;
  EXPECT_FALSE(Exists(scratch_ + "no-such-default"));
  // Falling back to the default folder must not touch the fixture's folder either.
  EXPECT_EQ(FilesInFolder(), std::vector<std::string>{});
}

// ---- check --------------------------------------------------------------------------

TEST_F(CliTest, CheckPassesASoundFolderAndNamesFileAndLineOfEachProblem) {
  SaveOffice();
  {
    const CliRun sound = CliHere({"check"});
    EXPECT_EQ(sound.status, 0) << sound.out << sound.err;
    // A sound folder prints nothing at all, not even a summary.
    EXPECT_EQ(sound.out, "");
  }
  const auto fileNames = FilesInFolder();
  // The five data files as saved, in the same order as the names in restoreGood. Each case starts
  // again from these bytes.
  const std::string good[] = {ReadAll(PathOf("Pass.Dat")), ReadAll(PathOf("Users.Dat")), ReadAll(PathOf("Where.Dat")),
                              ReadAll(PathOf("Start.Dat")), ReadAll(PathOf("TimeTable.Dat"))};
  auto restoreGood = [&] {
    const char* names[] = {"Pass.Dat", "Users.Dat", "Where.Dat", "Start.Dat", "TimeTable.Dat"};
    for (int i = 0; i < 5; ++i) WriteAll(PathOf(names[i]), good[i]);
  };
  // Line n (1-based) of a file replaced.
  auto replaceLine = [&](const std::string& name, int n, const std::string& line) {
    auto lines = LinesOf(ReadAll(PathOf(name)));
    std::string out;
    // The replacement must carry its own line ending: the kept lines get "\n" back after their
    // '\r', but the new line is added as given.
    for (size_t i = 0; i < lines.size(); ++i) out += (static_cast<int>(i) + 1 == n ? line : lines[i] + "\n");
    WriteAll(PathOf(name), out);
  };
  // One digit of a line's check changed.
  auto damageCheck = [&](const std::string& name, int n) {
    // n is 1-based, hence n - 1. The character just before the last bar is flipped, '0' to '1' and
    // any other digit to '0', so the digit always changes.
    std::string line = LinesOf(ReadAll(PathOf(name)))[n - 1];
    const size_t last = line.rfind('|');
    line[last - 1] = line[last - 1] == '0' ? '1' : '0';
    // LinesOf dropped the '\n', so it is put back before the line replaces the old one.
    replaceLine(name, n, line + "\n");
  };

  const struct {
    const char* what;
    std::function<void()> damage;
    // Printed after the folder path; the output must be exactly that one line.
    std::string expected;  // the one line reported
  } cases[] = {
      {"damaged check", [&] { damageCheck("Where.Dat", 3); }, "Where.Dat:3: the record check does not match"},
      {"damaged row", [&] { damageCheck("TimeTable.Dat", 50); }, "TimeTable.Dat:50: the record check does not match"},
      {"no bar", [&] { replaceLine("Start.Dat", 1, "garbage\r\n"); }, "Start.Dat:1: the line has no \"|\""},
      {"count out of range", [&] { replaceLine("Pass.Dat", 1, MakeRecordLine("120", true)); },
       "Pass.Dat:1: the count 120 is not 0 to 99"},
      {"premature end",
       [&] {
         const auto lines = LinesOf(good[1]);
         WriteAll(PathOf("Users.Dat"), lines[0] + "\n" + lines[1] + "\n");
       },
       "Users.Dat:3: Premature end of file: line 3 is missing"},
      {"missing file", [&] { std::filesystem::remove(PathOf("Where.Dat")); }, "Where.Dat:0: file not found"},
      {"lines beyond the count (a save cut short)",
       [&] { WriteAll(PathOf("Users.Dat"), good[1] + MakeRecordLine("Dan", true)); },
       "Users.Dat:4: 1 line more than the user count 3 of Pass.Dat calls for (3)"},
      {"value naming no location",
       [&] {
         auto t = std::make_unique<TimeTableData>(office().TimeTable);
         (*t)[5][10][kPM] = 9;
         WriteAll(PathOf("TimeTable.Dat"), ComposeTimeTable(*t));
       },
       "TimeTable.Dat:6: row 5, day 10 PM: location 9 is not one of the 4 locations"},
  };
  for (const auto& c : cases) {
    // Undoes the previous case's damage, including recreating Where.Dat after the "missing file"
    // case.
    restoreGood();
    c.damage();
    const CliRun r = CliHere({"check"});
    EXPECT_EQ(r.status, 1) << c.what;
    // Problems go to stdout with the folder path in front; stderr stays empty.
    EXPECT_EQ(r.out, Folder() + c.expected + "\n") << c.what;
    EXPECT_EQ(r.err, "") << c.what;
  }
  restoreGood();
  // Every file was rewritten with its good bytes, so only a file that check itself added could
  // make the lists differ.
  EXPECT_EQ(FilesInFolder(), fileNames) << "check writes nothing";
}

// ---- dump ---------------------------------------------------------------------------

// What needs nothing done is a warning and leaves the exit status 0: entries
// of Office.Dat naming a user or place that is gone, and a note the next
// holder drops. Anything else keeps 1.
TEST_F(CliTest, CheckWarnsOfWhatNeedsNothingDoneAndFailsOnlyOnTheRest) {
  SaveOffice();
  // The note file's path, used both to make notes and to match the warnings about them.
  const std::string note = PathOf(".Tavrin-set");
  // A note whose first staged file is there but the later ones gone: no
  // save put it in place, so it stands for nothing.
  auto dropped = [&] {
    // Only the first staged file exists; the note below names all five, so four of them are
    // missing.
    WriteAll(PathOf(".TimeTable.Dat.tmp-aaaaaa"), ReadAll(PathOf("TimeTable.Dat")));
    WriteAll(note, ComposeSaveSetNote({".TimeTable.Dat.tmp-aaaaaa", ".Users.Dat.tmp-aaaaaa", ".Where.Dat.tmp-aaaaaa",
                                       ".Pass.Dat.tmp-aaaaaa", ".Start.Dat.tmp-aaaaaa"}));
  };
  const struct {
    const char* what;
    std::function<void()> make;
    int status;
    std::vector<std::string> lines;  // the start of each line of the output
  } cases[] = {
      {"names gone from Office.Dat",
       [&] {
         // "Nobody" is not a user, and "Moon" is a place that is not one of the locations; each
         // yields a warning about Office.Dat.
         office().Calendar.teams.push_back({"Desk B", {"Ann", "Nobody"}});
         SetPlace(office().Calendar, "Moon", PlaceKind::Away, 0);
         SaveAll(office(), session());
       },
       0,
       {"warning: " + PathOf("Office.Dat") + ":0: the place", "warning: " + PathOf("Office.Dat") + ":0: the team"}},
      {"a note the next holder drops",
       [&] { dropped(); },
       0,
       {"warning: " + note + ":0: a save cut short that will be dropped"}},
      {"a folder at the note's name", [&] { std::filesystem::create_directory(note); }, 1, {note + ":0: "}},
      {"a damaged file beside a warning",
       [&] {
         // A damaged Start.Dat with a droppable note next to it: the error is printed before the
         // warning, and the error decides the status.
         WriteAll(PathOf("Start.Dat"), "damaged");
         dropped();
       },
       1,
       {PathOf("Start.Dat") + ":", "warning: " + note + ":0: "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // remove_all, because one case leaves a directory at the note's name.
    std::filesystem::remove_all(note);
    std::filesystem::remove(PathOf(".TimeTable.Dat.tmp-aaaaaa"));
    // The calendar is cleared and the office saved again, so Office.Dat carries no team or place
    // left over from an earlier case.
    office().Calendar = {};
    SaveOffice();
    c.make();
    const CliRun r = CliHere({"check"});
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    const std::vector<std::string> lines = LinesOf(r.out);
    ASSERT_EQ(lines.size(), c.lines.size()) << r.out;
    // Only the start of each line is compared; the text after it can vary.
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(lines[i].starts_with(c.lines[i])) << lines[i];
  }
  std::filesystem::remove_all(note);
  const CliRun help = Cli({"check", "--help"});
  // The check help must also document the warning lines.
  EXPECT_TRUE(Has(help.out, "warning:")) << help.out;
}

TEST_F(CliTest, DumpWritesTheCopiesTheProgramWritesWithPasswordsHashed) {
  SaveOffice();
  // An older Pass.Dat with the passwords in the clear.
  const auto clear = std::make_unique<Office>();
  // clear is copied right after FillModel, so it holds the passwords exactly as FillModel set
  // them.
  FillModel();
  *clear = office();
  // Pass.Dat is rewritten with those passwords in the clear, so dump has to hash them.
  WriteAll(PathOf("Pass.Dat"), ComposePasswords(clear->UserCount, clear->Passwords));

  const std::string out = scratch_ + "out/";
  std::filesystem::create_directory(out);
  const CliRun r = CliHere({"dump", "--to", out});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto printed = LinesOf(r.out);
  ASSERT_EQ(printed.size(), 5u) << r.out;
  // Copies are named folder + file name + stamp. The stamp is 19 characters, e.g. "16-12-2024
  // 14-05-09", and starts right after "Pass".
  ASSERT_TRUE(printed[0].starts_with(out + "Pass")) << printed[0];
  const std::string stamp = printed[0].substr(out.size() + 4, 19);
  ASSERT_TRUE(IsFileStamp(stamp)) << stamp;
  // Five paths in the order RecoveryCopyPaths gives for that stamp: Pass, Start, TimeTable, Users,
  // Where.
  EXPECT_EQ(printed, RecoveryCopyPaths(out, stamp));

  // The same bytes as the program's own copies of that model, except the
  // password lines, which carry fresh keys and fresh salts.
  const std::string mine = scratch_ + "mine/";
  std::filesystem::create_directory(mine);
  ASSERT_TRUE(WriteRecoveryCopies(office(), session(), mine, stamp).status.ok());
  const auto expected = RecoveryCopyPaths(mine, stamp);
  // Index 0, the Pass copy, is skipped; the other four must match the program's copies byte for
  // byte.
  for (size_t i = 1; i < 5; ++i) EXPECT_EQ(ReadAll(printed[i]), ReadAll(expected[i])) << printed[i];
  auto copy = std::make_unique<Office>();
  ASSERT_TRUE(ParseRecoveryCopy(DataFile::Pass, ReadAll(printed[0]), *copy).ok());
  // The count line of the Pass copy: three users.
  EXPECT_EQ(LinesOf(ReadAll(printed[0]))[0], " 3 \r");
  ASSERT_EQ(copy->UserCount, 3);
  // Users 0 to 3, the empty password included, each become a hash that still matches its clear
  // text.
  for (int i = 0; i <= 3; ++i) {
    EXPECT_TRUE(IsPasswordHash(copy->Passwords[i])) << i;
    EXPECT_TRUE(PasswordMatches(clear->Passwords[i], copy->Passwords[i])) << i;
  }
  // Dump wrote into out, so the data folder got no copies.
  for (const std::string& name : FilesInFolder()) EXPECT_FALSE(name.ends_with(".Bak")) << name;
}

TEST_F(CliTest, DumpRefusesUnreadableFilesAndCopiesDisagreeingOnesAsTheProgramReadsThem) {
  SaveOffice();
  const std::string users = ReadAll(PathOf("Users.Dat"));
  // Without Start.Dat, dump refuses: it prints no copy paths and writes nothing.
  std::filesystem::remove(PathOf("Start.Dat"));
  const auto before = FilesInFolder();
  const CliRun refused = CliHere({"dump"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_TRUE(Has(refused.err, PathOf("Start.Dat") + ":0: file not found")) << refused.err;
  EXPECT_EQ(FilesInFolder(), before);

  // A save cut short between its renames: a fourth user that Pass.Dat does
  // not count yet. The program skips the line; so does the copy.
  SaveStartDate(office(), session());
  WriteAll(PathOf("Users.Dat"), users + MakeRecordLine("Dan", true));
  const CliRun warned = CliHere({"dump"});
  EXPECT_EQ(warned.status, 0) << warned.err;
  // Dump warns about the extra line on stderr and still succeeds.
  EXPECT_TRUE(Has(warned.err, "tavrin-cli: warning: " + PathOf("Users.Dat") + ":4: 1 line more than")) << warned.err;
  const auto copies = LinesOf(warned.out);
  ASSERT_EQ(copies.size(), 5u);
  // The Users copy keeps only the three counted users, with CRLF endings; Dan is dropped.
  EXPECT_EQ(ReadAll(copies[3]), "Ann\r\n Bob \r\nZo\xe9\r\n");
}

// ---- restore ------------------------------------------------------------------------

TEST_F(CliTest, DumpThenRestoreGivesFilesThatLoadToTheSameModel) {
  SaveOffice();
  const auto saved = std::make_unique<Office>(office());
  const std::string oldTimeTable = ReadAll(PathOf("TimeTable.Dat"));
  const CliRun dump = CliHere({"dump"});
  ASSERT_EQ(dump.status, 0) << dump.err;
  // Without --to, dump writes into the data folder itself, so the stamp sits after Folder() +
  // "Pass".
  const std::string stamp = LinesOf(dump.out)[0].substr(Folder().size() + 4, 19);

  // The data files go bad after the dump.
  WriteAll(PathOf("Pass.Dat"), "garbage\r\n");
  std::filesystem::remove(PathOf("TimeTable.Dat"));
  WriteAll(PathOf("Where.Dat"), "");

  const CliRun r = CliHere({"restore", stamp});
  ASSERT_EQ(r.status, 0) << r.err;
  // The restore prints each data file it wrote, in this order.
  EXPECT_EQ(LinesOf(r.out), (std::vector<std::string>{PathOf("TimeTable.Dat"), PathOf("Users.Dat"), PathOf("Where.Dat"),
                                                      PathOf("Pass.Dat"), PathOf("Start.Dat")}));
  EXPECT_NE(ReadAll(PathOf("TimeTable.Dat")), oldTimeTable) << "fresh keys";

  // The office is reset and read back from disk, so the comparison shows what the restored files
  // hold.
  ResetOffice();
  test::LoadAllDataFiles(office(), session());
  ExpectSameData(*saved, office());
  // Only the data files, the copies and the lock: no temporaries left over.
  std::vector<std::string> names = {"Lock.Dat", "Pass.Dat", "Start.Dat", "TimeTable.Dat", "Users.Dat", "Where.Dat"};
  for (const std::string& p : RecoveryCopyPaths("", stamp)) names.push_back(p);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(FilesInFolder(), names);
}

TEST_F(CliTest, RestoreWhileTavrinHoldsTheLockChangesNothing) {
  SaveOffice();
  // Copies of a different model, so that a restore would show.
  office().StartDate = 100;
  office().Locations[1] = "Elsewhere";
  const std::string stamp = "01-02-2025 03-04-05";
  ASSERT_TRUE(WriteRecoveryCopies(office(), session(), Folder(), stamp).status.ok());
  // This process stands for the running program: another open of Lock.Dat
  // cannot take the lock while it holds it.
  LockHandle running = LockHandle::Take(PathOf("Lock.Dat"));
  ASSERT_TRUE(running.held());
  // Every file's bytes are recorded, to show the refused restore touched nothing.
  const auto names = FilesInFolder();
  std::vector<std::string> before;
  for (const auto& n : names) before.push_back(ReadAll(PathOf(n)));
  const CliRun r = CliHere({"restore", stamp});
  // A held lock gives status 2, apart from 1 for errors and 64 for usage.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(Has(r.err, "Tavrin is running on " + Folder())) << r.err;
  EXPECT_TRUE(Has(r.err, "Nothing was changed")) << r.err;
  ASSERT_EQ(FilesInFolder(), names);
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(ReadAll(PathOf(names[i])), before[i]) << names[i];

  // Released, the same restore goes through.
  running.Release();
  const CliRun again = CliHere({"restore", stamp});
  EXPECT_EQ(again.status, 0) << again.err;
  // Only these two files are read back, enough to see the copies' values arrive.
  LoadStartDate(office(), session());
  LoadLocations(office(), session());
  EXPECT_EQ(office().StartDate, 100);
  EXPECT_EQ(office().Locations[1], "Elsewhere");
}

// The copies of the small office, written by the program, each damaged one
// way; every damage is refused with the copy and line named.
TEST_F(CliTest, DamagedOrInconsistentCopiesAreRefused) {
  // No save here; the copies are written straight from the model.
  FillModel();
  const std::string stamp = "16-12-2024 14-05-09";
  ASSERT_TRUE(WriteRecoveryCopies(office(), session(), Folder(), stamp).status.ok());
  const auto paths = RecoveryCopyPaths(Folder(), stamp);  // Pass, Start, TimeTable, Users, Where
  std::vector<std::string> good;
  for (const auto& p : paths) good.push_back(ReadAll(p));
  {
    auto m = std::make_unique<Office>();
    // Undamaged copies read with no problems and give back the same data.
    EXPECT_TRUE(ReadRecoveryCopies(Folder(), stamp, *m).empty());
    ExpectSameData(office(), *m);
  }
  // Indexes into paths and good, in the order RecoveryCopyPaths gives.
  enum { Pass, Start, TimeTable, Users, Where };
  // A copy's lines, changed and joined again.
  auto edit = [&](int copy, const std::function<void(std::vector<std::string>&)>& change) {
    std::vector<std::string> lines = LinesOf(good[copy]);
    change(lines);
    std::string out;
    // LinesOf kept each '\r', so adding '\n' restores CRLF endings on the lines left unchanged.
    for (const auto& l : lines) out += l + "\n";
    WriteAll(paths[copy], out);
  };
  // values times "1\t", then last, then '\r'. A full row has 2000 values, AM and PM for days 0 to
  // 999. row(1999) stops after day 999 AM, hence "ends before day 999 PM". row(1999, "1") also has
  // 2000 values but no tab after the last one, and gets the same report.
  auto row = [&](int values, std::string_view last = "") {
    std::string s;
    for (int i = 0; i < values; ++i) s += "1\t";
    return s + std::string(last) + "\r";
  };
  const struct {
    const char* what;
    std::function<void()> damage;
    // Each line reported, without the folder and the stamp; details after
    // these words (character counts and the like) are not the point.
    std::vector<std::string> expected;
  } cases[] = {
      {"missing copy", [&] { std::filesystem::remove(paths[Start]); }, {"Start:0: file not found"}},
      {"count above the lines",
       [&] { edit(Pass, [](auto& l) { l[0] = " 4 \r"; }); },
       {"Pass:6: Premature end of file: line 6 is missing", "Users:4: Premature end of file: line 4 is missing"}},
      {"count below the lines",
       [&] { edit(Pass, [](auto& l) { l[0] = " 2 \r"; }); },
       {"Pass:5: 1 line more than the user count 2 calls for (4)",
        "Users:3: 1 line more than the user count 2 of the Pass copy calls for (2)"}},
      {"a user too few",
       [&] { edit(Users, [](auto& l) { l.pop_back(); }); },
       {"Users:3: Premature end of file: line 3 is missing"}},
      {"damaged password line",
       [&] {
         edit(Pass, [](auto& l) {
           const size_t bar = l[2].rfind('|');
           l[2][bar - 1] = l[2][bar - 1] == '0' ? '1' : '0';
         });
       },
       {"Pass:3: the record check does not match"}},
      {"count out of range",
       [&] { edit(Where, [](auto& l) { l[0] = " 120 \r"; }); },
       {"Where:1: the count 120 is not 0 to 99"}},
      {"count not a number",
       [&] { edit(Where, [](auto& l) { l[0] = "four\r"; }); },
       {"Where:1: the location count \"four\" is not a whole number",
        "Where:2: 4 lines more than the location count 0 calls for (1)"}},
      {"start not a number",
       [&] { edit(Start, [](auto& l) { l[0] = " 9116x \r"; }); },
       {"Start:1: the start date \" 9116x \" is not a whole number"}},
      {"a row of 1999 values",
       [&] { edit(TimeTable, [&](auto& l) { l[6] = row(1999); }); },
       {"TimeTable:7: the row ends before day 999 PM"}},
      {"a row of 2001 values",
       [&] { edit(TimeTable, [&](auto& l) { l[7] = row(2001); }); },
       {"TimeTable:8: 2001 values, not 2000"}},
      {"a row without its last tab",
       [&] { edit(TimeTable, [&](auto& l) { l[7] = row(1999, "1"); }); },
       {"TimeTable:8: the row ends before day 999 PM"}},
      {"a value of three digits",
       [&] { edit(TimeTable, [&](auto& l) { l[0] = "100\t" + row(1999); }); },
       {"TimeTable:1: the value \"100\" of day 0 AM is not 0 to 99"}},
      {"a value that is no number",
       [&] { edit(TimeTable, [&](auto& l) { l[0] = "1\tx\t" + row(1998); }); },
       {"TimeTable:1: day 0 PM: \"x\" is not a location number"}},
      {"a value naming no location",
       [&] { edit(TimeTable, [&](auto& l) { l[2] = "1\t9\t" + row(1998); }); },
       {"TimeTable:3: row 2, day 0 PM: location 9 is not one of the 4 locations"}},
      {"a row too few",
       [&] { edit(TimeTable, [](auto& l) { l.pop_back(); }); },
       {"TimeTable:100: Premature end of file: line 100 is missing"}},
      {"a row too many",
       [&] { edit(TimeTable, [&](auto& l) { l.push_back(row(2000)); }); },
       {"TimeTable:101: 1 line more than one line per user row calls for (100)"}},
  };
  // Every copy is rewritten with its good bytes before each case does its damage.
  for (const auto& c : cases) {
    for (size_t i = 0; i < paths.size(); ++i) WriteAll(paths[i], good[i]);
    c.damage();
    auto m = std::make_unique<Office>();
    std::vector<std::string> got;
    // Each problem text loses its folder prefix and its "stamp.Bak", e.g. "<folder>Start16-12-2024
    // 14-05-09.Bak:0: file not found" becomes "Start:0: file not found". The 4 extra characters
    // are ".Bak".
    for (const FolderProblem& p : ReadRecoveryCopies(Folder(), stamp, *m)) {
      std::string d = DescribeProblem(p);
      const std::string inFolder = Folder();
      ASSERT_TRUE(d.starts_with(inFolder)) << d;
      d = d.substr(inFolder.size());
      const size_t at = d.find(stamp + ".Bak");
      ASSERT_NE(at, std::string::npos) << d;
      d.erase(at, stamp.size() + 4);
      got.push_back(d);
    }
    ASSERT_EQ(got.size(), c.expected.size()) << c.what << ": " << (got.empty() ? "" : got[0]);
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(got[i].starts_with(c.expected[i])) << c.what << ": " << got[i];
  }
}

TEST_F(CliTest, RestoreFromADamagedCopyWritesNothing) {
  SaveOffice();
  const std::string stamp = "16-12-2024 14-05-09";
  const std::string from = scratch_ + "copies/";
  std::filesystem::create_directory(from);
  ASSERT_TRUE(WriteRecoveryCopies(office(), session(), from, stamp).status.ok());
  const std::string users = RecoveryCopyPaths(from, stamp)[3];
  // A fourth user line beyond the count 3 in the Pass copy.
  WriteAll(users, ReadAll(users) + "Extra\r\n");
  const auto names = FilesInFolder();
  std::vector<std::string> before;
  for (const auto& n : names) before.push_back(ReadAll(PathOf(n)));

  const CliRun r = CliHere({"restore", stamp, "--from", from});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(Has(r.err, users + ":4: 1 line more than the user count 3")) << r.err;
  EXPECT_TRUE(Has(r.err, "nothing was changed")) << r.err;
  std::vector<std::string> after = FilesInFolder();
  // Only Lock.Dat may be new after the refused restore; every other name and byte must be as
  // before.
  after.erase(std::remove(after.begin(), after.end(), "Lock.Dat"), after.end());
  EXPECT_EQ(after, names);
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(ReadAll(PathOf(names[i])), before[i]) << names[i];
}

}  // namespace
}  // namespace tavrin
