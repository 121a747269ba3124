// Every way tavrin-cli's command line can be refused, and the exit status of
// each command's other outcomes, run on the built tool: the exit status and
// the exact text on standard output and standard error. The long help texts
// are in tests/tools/golden/.
//
// In the texts of a row, {data} stands for the test's data folder and
// {scratch} for a scratch folder of the test's own (both end in "/").

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "folder/save_all.h"
#include "model/office.h"
#include "support/lock_holder.h"
#include "support/office_builder.h"
#include "support/test_env.h"
#include "tools/cli_child.h"

namespace tavrin {
namespace {

// One run of tavrin-cli and what it must give back. Check fills the {data} and {scratch}
// placeholders in args before the run. It passes out and err through Expected, so either of them
// may name a golden file with a leading "@".
struct Row {
  // The arguments after the program name, taken as they are apart from the placeholders. An empty
  // list runs the tool with no arguments at all, which the first row of the wrong-usage test
  // relies on.
  std::vector<std::string> args;
  // The rows use 0 for success and 64 for a refused command line. They use 1 for a failure found
  // while running, such as a missing folder or file, a wrong password or a date outside the
  // timetable, and 2 when Lock.Dat is held by someone else.
  int status;
  // A text with no leading "@" is compared after Fill, so it may contain {data} and {scratch}. A
  // text read from a golden file is compared exactly as it stands, with no placeholders filled.
  std::string out;  // "@NAME": the text of tests/tools/golden/NAME
  std::string err;
  // For such a row Check creates an OtherHolder on Lock.Dat before the run. It drops the holder at
  // the end of that same row, so the lock never reaches the next row.
  bool locked = false;          // another desk holds Lock.Dat meanwhile
  // Check copies a non-null value into a string and passes its address to RunCli. An empty string
  // "" is therefore a real empty input, unlike nullptr; the last set row in WrongUsageOfSet needs
  // exactly that.
  const char* input = nullptr;  // standard input (a file, so never a terminal); none: the test's own
};

// A string as a C++ literal, to paste into a row when a text changes on purpose.
std::string Literal(const std::string& text) {
  // Builds a quoted literal one byte at a time. For example, the bytes a, newline, 0x01, b become
  // "a\n\x01""b". Closing and reopening the quotes after a hex escape is needed because C++ lets
  // \x swallow every hex digit that follows, so "\x01b" would be a single escape.
  std::string out = "\"";
  // Reading the bytes as unsigned char keeps bytes from 0x80 upward positive, so they reach the >=
  // 0x7F branch and are written as hex.
  for (unsigned char c : text) {
    // Carriage returns are escaped separately because the CSV rows expect "\r\n" line ends, and
    // those must stay visible in pasted text.
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '"' || c == '\\')
      out += std::string("\\") + static_cast<char>(c);
    else if (c < 0x20 || c >= 0x7F) {
      // The longest text written here is a backslash, x, two hex digits and two quote marks: six
      // characters plus the terminating NUL. That fits in 8 bytes.
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02x\"\"", c);
      out += b;
    } else
      out += static_cast<char>(c);
  }
  // The closing quote comes last. An empty input therefore gives "", the literal of an empty
  // string.
  return out + "\"";
}

// Replaces every occurrence of from with to, scanning from left to right. For example,
// "{data}a{data}" with "{data}" replaced by "/d/" gives "/d/a/d/".
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // After each replacement the scan moves past the inserted text. If to contains from, it is not
  // matched again, so the loop does not keep growing the text.
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// Each test in this fixture builds one small office and saves it into the data folder. It then
// runs the built tool once per row against that folder and against paths inside a scratch folder
// of its own.
class CliUsageGoldenTest : public test::TavrinTest {
 protected:
  // Runs the base SetUp first, so that office(), session() and the data folder exist before
  // anything is built or saved into them.
  void SetUp() override {
    // The expected today and export texts later in the file show Ann at Office in the AM and Home
    // in the PM on 02/12/2024, and nothing recorded for Bob. They also give a timetable of 1000
    // working days.
    TavrinTest::SetUp();
    // Monday 2 December 2024 is working day 0.
    test::OfficeBuilder()
        .UsersWithPasswords("boss", {{"Ann", "pw-ann"}, {"Bob", "pw-bob"}})
        .Locations({"Office", "Home"})
        .Start(static_cast<int32_t>(DaysFromCivil(2024, 12, 2)))
        .Row(1, {{1, 2}})
        .Into(office());
    // Writes the data files of the built office. The rows that run check on {data} expect status 0
    // and no output from these files.
    SaveAll(office(), session());
    // Only run/ is created, never its no-such-default/ child. That is why the first row of
    // AMissingDataFolderALockedOneAndSuccess gets "does not exist" for the default data folder.
    std::filesystem::create_directory(run_);
  }

  // Used on both arguments and expected texts. Because both folders end in "/",
  // "{scratch}missing/" becomes a path directly inside the scratch folder.
  std::string Fill(const std::string& text) const {
    // {data} is replaced first, then {scratch}; neither placeholder can appear in the other's
    // replacement.
    return Replaced(Replaced(text, "{data}", Folder()), "{scratch}", scratch_);
  }
  // Turns a row's out or err into the exact text expected.
  std::string Expected(const std::string& text) const {
    // The name after "@" is joined to TAVRIN_GOLDEN_DIR with a "/" and the file is read whole. A
    // leading "@" is always taken as a file name, never as literal text.
    return text.starts_with("@") ? ReadAll(std::string(TAVRIN_GOLDEN_DIR) + "/" + text.substr(1)) : Fill(text);
  }

  // A text of a run as a row would give it.
  std::string Back(const std::string& t) const {
    // The inverse of Fill: real paths go back to placeholders, then the result is escaped by
    // Literal. If the data folder lies inside the scratch folder, replacing Folder() first keeps
    // its paths as {data} rather than {scratch}.
    return Literal(Replaced(Replaced(t, Folder(), "{data}"), scratch_, "{scratch}"));
  }
  // Runs each row in turn on the data folder.
  void Check(const std::vector<Row>& rows) {
    // All rows of a test share one data folder and run in order. The set rows at the end of the
    // last test change Ann's and Bob's days, so they come after the today and export rows that
    // read the data as SetUp saved it.
    for (const Row& row : rows) {
      // args holds the filled values that the tool actually receives.
      std::vector<std::string> args;
      // shown keeps the unfilled text, so failure traces read the same on every machine.
      std::string shown;
      for (const std::string& a : row.args) {
        args.push_back(Fill(a));
        shown += " " + a;
      }
      // Every failure in this row is labelled with its command line, placeholders included.
      // Without that, a failure among dozens of rows could not be told apart.
      SCOPED_TRACE("tavrin-cli" + shown);
      // The holder is declared inside the loop body, so it is destroyed, and the lock freed, at
      // the end of the row.
      std::unique_ptr<test::OtherHolder> holder;
      // The lock is taken before the tool starts, so the tool finds Lock.Dat already held when it
      // looks.
      if (row.locked) holder = std::make_unique<test::OtherHolder>(PathOf("Lock.Dat"));
      // input must outlive RunCli, since only its address is passed on.
      const std::string input = row.input ? row.input : "";
      // run_ is handed to RunCli as the folder of the run. For rows without --data-folder, the
      // default data folder is resolved under it.
      const test::CliRun r = test::RunCli(args, run_, row.input ? &input : nullptr);
      // EXPECT rather than ASSERT, so a wrong status still lets the output checks and the
      // remaining rows run.
      EXPECT_EQ(r.status, row.status);
      // On a mismatch the actual output is printed as a ready-to-paste row literal.
      EXPECT_EQ(r.out, Expected(row.out)) << Back(r.out);
      EXPECT_EQ(r.err, Expected(row.err)) << Back(r.err);
    }
  }

  // Members are initialised in declaration order: scratchFolder_ first, then scratch_ from its
  // path, then run_ from scratch_. Moving any of them above the one it reads from would read an
  // unconstructed string.
  const test::ScratchFolder scratchFolder_{"tavrin-cli-golden"};
  // The path ends in "/", so appending "run/" or "missing/" names a child folder.
  const std::string scratch_ = scratchFolder_.path();
  // The tool's output is captured here; its default data folder is
  // {scratch}run/no-such-default/.
  const std::string run_ = scratch_ + "run/";
};

// Help is reached through --help, -h, "help" and "help NAME", before or after the command. It
// ignores the data folder, even a missing one. Help also wins over later words: "check -h extra"
// and "today --date nonsense -h" both print help. An error met before the help flag decides for
// today: "--bogus --help" and "--help --date" with no value both refuse with 64. For set, "--bogus
// -h" still prints help.
TEST_F(CliUsageGoldenTest, HelpOfTheToolAndOfEveryCommand) {
  // help rejects an unknown name, two names and options of its own. "help help" falls back to the
  // help of the whole tool.
  Check({
      {{"--help"}, 0, "@help_tool.txt", ""},
      {{"-h"}, 0, "@help_tool.txt", ""},
      {{"help"}, 0, "@help_tool.txt", ""},
      {{"--data-folder", "{scratch}missing/", "--help"}, 0, "@help_tool.txt", ""},
      {{"--help", "--bogus"}, 64, "", "tavrin-cli: unknown option --bogus (see tavrin-cli --help)\n"},
      {{"--help", "frobnicate"}, 64, "", "tavrin-cli: unknown command frobnicate (see tavrin-cli --help)\n"},
      {{"check", "--help"}, 0, "@help_check.txt", ""},
      {{"--help", "check"}, 0, "@help_check.txt", ""},
      {{"help", "check"}, 0, "@help_check.txt", ""},
      {{"check", "-h", "extra"}, 0, "@help_check.txt", ""},
      {{"dump", "-h"}, 0, "@help_dump.txt", ""},
      {{"help", "dump"}, 0, "@help_dump.txt", ""},
      {{"restore", "--help"}, 0, "@help_restore.txt", ""},
      {{"restore", "--help", "a", "b"}, 0, "@help_restore.txt", ""},
      {{"help", "restore"}, 0, "@help_restore.txt", ""},
      {{"today", "--help"}, 0, "@help_today.txt", ""},
      {{"today", "--date", "nonsense", "-h"}, 0, "@help_today.txt", ""},
      {{"today", "--bogus", "--help"},
       64,
       "",
       "tavrin-cli: unknown option --bogus for today (see tavrin-cli today --help)\n"},
      {{"today", "--help", "--date"}, 64, "", "tavrin-cli: --date needs a value\n"},
      {{"help", "today"}, 0, "@help_today.txt", ""},
      {{"export", "-h"}, 0, "@help_export.txt", ""},
      {{"help", "export"}, 0, "@help_export.txt", ""},
      {{"ics", "--help"}, 0, "@help_ics.txt", ""},
      {{"help", "ics"}, 0, "@help_ics.txt", ""},
      {{"set", "--help"}, 0, "@help_set.txt", ""},
      {{"set", "--bogus", "-h"}, 0, "@help_set.txt", ""},
      {{"set", "--user", "-h"}, 0, "@help_set.txt", ""},
      {{"help", "set"}, 0, "@help_set.txt", ""},
      {{"help", "frobnicate"},
       64,
       "",
       "tavrin-cli: help takes the name of one command (check, dump, restore, today, export, ics or set)\n"},
      {{"help", "check", "dump"},
       64,
       "",
       "tavrin-cli: help takes the name of one command (check, dump, restore, today, export, ics or set)\n"},
      {{"help", "help"}, 0, "@help_tool.txt", ""},
      {{"help", "--bogus"}, 64, "", "tavrin-cli: unknown option --bogus for help (see tavrin-cli --help)\n"},
  });
}

// Every row here is refused with status 64 on the arguments alone. That holds even where the
// default or given data folder does not exist, as the last row shows: a bad stamp is reported
// instead of the missing folder.
TEST_F(CliUsageGoldenTest, WrongUsageOfTheToolAndOfCheckDumpAndRestore) {
  // Options of a command are refused when put before the command name ("--to x dump"). A second
  // command name counts as an argument ("check dump"). Unprintable bytes are echoed as \x escapes,
  // and a long option is cut after its first 40 characters, followed by "...".
  Check({
      {{}, 64, "", "tavrin-cli: no command given (see tavrin-cli --help)\n"},
      {{"--data-folder", "{data}"}, 64, "", "tavrin-cli: no command given (see tavrin-cli --help)\n"},
      {{"frobnicate"}, 64, "", "tavrin-cli: unknown command frobnicate (see tavrin-cli --help)\n"},
      {{"-"}, 64, "", "tavrin-cli: unknown command - (see tavrin-cli --help)\n"},
      {{"\x01odd\xff"}, 64, "", "tavrin-cli: unknown command \\x01odd\\xff (see tavrin-cli --help)\n"},
      {{"--bogus"}, 64, "", "tavrin-cli: unknown option --bogus (see tavrin-cli --help)\n"},
      {{"-x", "check"}, 64, "", "tavrin-cli: unknown option -x (see tavrin-cli --help)\n"},
      {{"--to", "x", "dump"}, 64, "", "tavrin-cli: unknown option --to (see tavrin-cli --help)\n"},
      {{"--a-very-long-option-name-that-goes-on-and-on"},
       64,
       "",
       "tavrin-cli: unknown option --a-very-long-option-name-that-goes-on-a... (see tavrin-cli --help)\n"},
      {{"check", "--a-very-long-option-name-that-goes-on-and-on"},
       64,
       "",
       "tavrin-cli: unknown option --a-very-long-option-name-that-goes-on-a... for check (see tavrin-cli --help)\n"},
      {{"--data-folder"}, 64, "", "tavrin-cli: --data-folder needs a folder\n"},
      {{"check", "--data-folder"}, 64, "", "tavrin-cli: --data-folder needs a folder\n"},
      {{"--data-folder=", "check"}, 64, "", "tavrin-cli: --data-folder needs a folder\n"},
      {{"--data-folder", "", "check"}, 64, "", "tavrin-cli: --data-folder needs a folder\n"},
      {{"check", "--bogus"}, 64, "", "tavrin-cli: unknown option --bogus for check (see tavrin-cli --help)\n"},
      {{"check", "--to", "x"}, 64, "", "tavrin-cli: unknown option --to for check (see tavrin-cli --help)\n"},
      {{"check", "extra"}, 64, "", "tavrin-cli: check takes no argument extra\n"},
      {{"check", "extra", "more"}, 64, "", "tavrin-cli: check takes no argument extra\n"},
      {{"check", "dump"}, 64, "", "tavrin-cli: check takes no argument dump\n"},
      {{"dump", "--to"}, 64, "", "tavrin-cli: --to needs a folder\n"},
      {{"dump", "--to="}, 64, "", "tavrin-cli: --to needs a folder\n"},
      {{"dump", "--from", "x"}, 64, "", "tavrin-cli: unknown option --from for dump (see tavrin-cli --help)\n"},
      {{"dump", "extra"}, 64, "", "tavrin-cli: dump takes no argument extra\n"},
      {{"restore", "--data-folder", "{data}"},
       64,
       "",
       "tavrin-cli: restore needs the stamp of the copies, e.g. \"16-12-2024 14-05-09\"\n"},
      {{"restore"}, 64, "", "tavrin-cli: restore needs the stamp of the copies, e.g. \"16-12-2024 14-05-09\"\n"},
      {{"restore", "16-12-2024 14-05-09", "again"},
       64,
       "",
       "tavrin-cli: restore takes one stamp; put it in quotes, e.g. \"16-12-2024 14-05-09\"\n"},
      {{"restore", "16-12-2024", "14-05-09"},
       64,
       "",
       "tavrin-cli: restore takes one stamp; put it in quotes, e.g. \"16-12-2024 14-05-09\"\n"},
      {{"restore", "yesterday"},
       64,
       "",
       "tavrin-cli: \"yesterday\" is not a stamp of the form \"dd-mm-yyyy hh-nn-ss\"\n"},
      {{"restore", "32-12-2024 14-05-09"},
       64,
       "",
       "tavrin-cli: \"32-12-2024 14-05-09\" is not a stamp of the form \"dd-mm-yyyy hh-nn-ss\"\n"},
      {{"restore", "16-12-2024 14-05-09", "--from"}, 64, "", "tavrin-cli: --from needs a folder\n"},
      {{"restore", "--from=", "16-12-2024 14-05-09"}, 64, "", "tavrin-cli: --from needs a folder\n"},
      {{"restore", "--to", "x"}, 64, "", "tavrin-cli: unknown option --to for restore (see tavrin-cli --help)\n"},
      {{"--data-folder", "{scratch}missing/", "restore", "nonsense"},
       64,
       "",
       "tavrin-cli: \"nonsense\" is not a stamp of the form \"dd-mm-yyyy hh-nn-ss\"\n"},
  });
}

// Malformed values are refused with 64 without reading any data. Values that need the data, such
// as a date outside the timetable, fail later with status 1. Working Monday to Friday, the 1000
// working days from Monday 02/12/2024 take 200 weeks, so the last one is Friday 29/09/2028, as the
// message shows.
TEST_F(CliUsageGoldenTest, WrongUsageOfTodayExportAndIcs) {
  // For ics, --to is required whatever else is given. Week counts must be plain numbers from 0 to
  // 1000, with no sign and no leading zeros ("00001" is refused). A --to folder given without a
  // trailing "/" is reported with one added.
  Check({
      {{"today", "--bogus"}, 64, "", "tavrin-cli: unknown option --bogus for today (see tavrin-cli today --help)\n"},
      {{"today", "-x"}, 64, "", "tavrin-cli: unknown option -x for today (see tavrin-cli today --help)\n"},
      {{"today", "--json=yes"},
       64,
       "",
       "tavrin-cli: unknown option --json=yes for today (see tavrin-cli today --help)\n"},
      {{"today", "--user", "Ann"},
       64,
       "",
       "tavrin-cli: unknown option --user for today (see tavrin-cli today --help)\n"},
      {{"today", "--from", "02/12/2024"},
       64,
       "",
       "tavrin-cli: unknown option --from for today (see tavrin-cli today --help)\n"},
      {{"today", "extra"}, 64, "", "tavrin-cli: today takes no argument extra\n"},
      {{"today", "--date"}, 64, "", "tavrin-cli: --date needs a value\n"},
      {{"today", "--date="}, 64, "", "tavrin-cli: --date needs a value\n"},
      {{"today", "--date", ""}, 64, "", "tavrin-cli: --date needs a value\n"},
      {{"today", "--team"}, 64, "", "tavrin-cli: --team needs a value\n"},
      {{"today", "--date", "2024-12-02"},
       64,
       "",
       "tavrin-cli: --date 2024-12-02 is not a date of the form DD/MM/YYYY\n"},
      {{"today", "--date", "31/02/2024"},
       64,
       "",
       "tavrin-cli: --date 31/02/2024 is not a date of the form DD/MM/YYYY\n"},
      {{"today", "--date=\x1b[2J"}, 64, "", "tavrin-cli: --date \\x1b[2J is not a date of the form DD/MM/YYYY\n"},
      {{"--data-folder", "{data}", "today", "--team", "Nobody"},
       64,
       "",
       "tavrin-cli: there is no team named \"Nobody\"; the office has no teams\n"},
      {{"--data-folder", "{data}", "today", "--date", "01/01/2000"},
       1,
       "",
       "tavrin-cli: 01/01/2000 is not one of the 1000 working days (02/12/2024 to 29/09/2028)\n"},
      {{"export", "--bogus"}, 64, "", "tavrin-cli: unknown option --bogus for export (see tavrin-cli export --help)\n"},
      {{"export", "--date", "02/12/2024"},
       64,
       "",
       "tavrin-cli: unknown option --date for export (see tavrin-cli export --help)\n"},
      {{"export", "--json"}, 64, "", "tavrin-cli: unknown option --json for export (see tavrin-cli export --help)\n"},
      {{"export", "extra"}, 64, "", "tavrin-cli: export takes no argument extra\n"},
      {{"export", "--user"}, 64, "", "tavrin-cli: --user needs a value\n"},
      {{"export", "--user="}, 64, "", "tavrin-cli: --user needs a value\n"},
      {{"export", "--out"}, 64, "", "tavrin-cli: --out needs a value\n"},
      {{"export", "--from", "tomorrow"}, 64, "", "tavrin-cli: --from tomorrow is not a date of the form DD/MM/YYYY\n"},
      {{"export", "--to", "1/1/1"}, 64, "", "tavrin-cli: --to 1/1/1 is not a date of the form DD/MM/YYYY\n"},
      {{"export", "--from", "03/12/2024", "--to", "02/12/2024"},
       64,
       "",
       "tavrin-cli: --from 03/12/2024 is after --to 02/12/2024\n"},
      {{"--data-folder", "{data}", "export", "--out", "{data}export.csv"},
       64,
       "",
       "tavrin-cli: --out {data}export.csv is in the data folder; tavrin-cli writes nothing there\n"},
      {{"export", "--out",
        "{scratch}"
        "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"
        "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"
        "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn.csv"},
       64,
       "",
       "tavrin-cli: --out "
       "{scratch}"
       "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"
       "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"
       "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn.csv: the file name is too long "
       "(at most 243 bytes after the last \"/\")\n"},
      {{"--data-folder", "{data}", "export", "--out", "{scratch}missing/export.csv"},
       1,
       "",
       "tavrin-cli: cannot write {scratch}missing/export.csv: No such file or directory\n"},
      {{"--data-folder", "{data}", "export", "--user", "Nobody"},
       64,
       "",
       "tavrin-cli: there is no user named \"Nobody\"\n"},
      {{"--data-folder", "{data}", "export", "--team", "Nobody"},
       64,
       "",
       "tavrin-cli: there is no team named \"Nobody\"; the office has no teams\n"},
      {{"ics", "--bogus"}, 64, "", "tavrin-cli: unknown option --bogus for ics (see tavrin-cli ics --help)\n"},
      {{"ics", "--out", "x"}, 64, "", "tavrin-cli: unknown option --out for ics (see tavrin-cli ics --help)\n"},
      {{"ics", "extra"}, 64, "", "tavrin-cli: ics takes no argument extra\n"},
      {{"ics"}, 64, "", "tavrin-cli: ics needs the folder to write into: --to DIR\n"},
      {{"ics", "--user", "Ann"}, 64, "", "tavrin-cli: ics needs the folder to write into: --to DIR\n"},
      {{"ics", "--to"}, 64, "", "tavrin-cli: --to needs a value\n"},
      {{"ics", "--to", "{scratch}", "--weeks-back"}, 64, "", "tavrin-cli: --weeks-back needs a value\n"},
      {{"ics", "--to", "{scratch}", "--weeks-back", "x"},
       64,
       "",
       "tavrin-cli: --weeks-back x is not a number of weeks from 0 to 1000\n"},
      {{"ics", "--to", "{scratch}", "--weeks-back", "-1"},
       64,
       "",
       "tavrin-cli: --weeks-back -1 is not a number of weeks from 0 to 1000\n"},
      {{"ics", "--to", "{scratch}", "--weeks-ahead", "1001"},
       64,
       "",
       "tavrin-cli: --weeks-ahead 1001 is not a number of weeks from 0 to 1000\n"},
      {{"ics", "--to", "{scratch}", "--weeks-ahead=00001"},
       64,
       "",
       "tavrin-cli: --weeks-ahead 00001 is not a number of weeks from 0 to 1000\n"},
      {{"ics", "--to", "{scratch}missing"}, 1, "", "tavrin-cli: the folder {scratch}missing/ does not exist\n"},
      {{"--data-folder", "{data}", "ics", "--to", "{data}"},
       64,
       "",
       "tavrin-cli: --to {data} is the data folder; tavrin-cli writes nothing there\n"},
      {{"--data-folder", "{data}", "ics", "--to", "{scratch}", "--user", "Nobody"},
       64,
       "",
       "tavrin-cli: there is no user named \"Nobody\"\n"},
  });
}

// set checks first that --user and --from are present, then that one of --am, --pm or --clear is
// given, then that --clear is not mixed with the other two. A flag given a value (--clear=yes) or
// an option given twice is refused as soon as it is read, even with nothing else on the line. The
// last row gives an empty input: standard input is then a file, not a terminal, so the password
// prompt is refused unless --password-stdin is given.
TEST_F(CliUsageGoldenTest, WrongUsageOfSet) {
  // An empty item in --weekdays, as in "mon,", is reported as an empty name, which is why that
  // message has two spaces. --wait accepts 0 to 86400 seconds, one day, and refuses "nan" like any
  // other non-number.
  Check({
      {{"set"}, 64, "", "tavrin-cli: set needs --user and --from (see tavrin-cli set --help)\n"},
      {{"set", "--user", "Ann"}, 64, "", "tavrin-cli: set needs --user and --from (see tavrin-cli set --help)\n"},
      {{"set", "--from", "02/12/2024"},
       64,
       "",
       "tavrin-cli: set needs --user and --from (see tavrin-cli set --help)\n"},
      {{"set", "--user", "Ann", "--from", "02/12/2024"}, 64, "", "tavrin-cli: set needs --am, --pm or --clear\n"},
      {{"set", "--user", "Ann", "--from", "02/12/2024", "--clear", "--am", "Home"},
       64,
       "",
       "tavrin-cli: --clear empties both halves; it does not go with --am or --pm\n"},
      {{"set", "--user", "Ann", "--from", "02/12/2024", "--pm=", "--clear"},
       64,
       "",
       "tavrin-cli: --clear empties both halves; it does not go with --am or --pm\n"},
      {{"set", "--clear=yes"}, 64, "", "tavrin-cli: --clear takes no value\n"},
      {{"set", "--password-stdin=1"}, 64, "", "tavrin-cli: --password-stdin takes no value\n"},
      {{"set", "--bogus"}, 64, "", "tavrin-cli: unknown option --bogus for set (see tavrin-cli set --help)\n"},
      {{"set", "-x"}, 64, "", "tavrin-cli: unknown option -x for set (see tavrin-cli set --help)\n"},
      {{"set", "--date", "02/12/2024"},
       64,
       "",
       "tavrin-cli: unknown option --date for set (see tavrin-cli set --help)\n"},
      {{"set", "extra"}, 64, "", "tavrin-cli: set takes no argument extra\n"},
      {{"set", "--user", "Ann", "--user", "Bob"}, 64, "", "tavrin-cli: --user given twice\n"},
      {{"set", "--am", "Home", "--am=Office"}, 64, "", "tavrin-cli: --am given twice\n"},
      {{"set", "--user"}, 64, "", "tavrin-cli: --user needs a value\n"},
      {{"set", "--user="}, 64, "", "tavrin-cli: --user needs a value\n"},
      {{"set", "--user", ""}, 64, "", "tavrin-cli: --user needs a value\n"},
      {{"set", "--weekdays", ""}, 64, "", "tavrin-cli: --weekdays needs a value\n"},
      {{"set", "--am"}, 64, "", "tavrin-cli: --am needs a value\n"},
      {{"set", "--user", "Ann", "--from", "2024-12-02", "--am", "Home"},
       64,
       "",
       "tavrin-cli: --from 2024-12-02 is not a date of the form DD/MM/YYYY\n"},
      {{"set", "--user", "Ann", "--from", "02/12/2024", "--to", "3/12", "--am", "Home"},
       64,
       "",
       "tavrin-cli: --to 3/12 is not a date of the form DD/MM/YYYY\n"},
      {{"set", "--user", "Ann", "--from", "03/12/2024", "--to", "02/12/2024", "--am", "Home"},
       64,
       "",
       "tavrin-cli: --to 02/12/2024 is before --from 03/12/2024\n"},
      {{"set", "--user", "Ann", "--from", "02/12/2024", "--weekdays", "mon,tues", "--am", "Home"},
       64,
       "",
       "tavrin-cli: --weekdays tues is not a day of the week (mon, tue, wed, thu, fri, sat, sun)\n"},
      {{"set", "--user", "Ann", "--from", "02/12/2024", "--weekdays", "mon,", "--am", "Home"},
       64,
       "",
       "tavrin-cli: --weekdays  is not a day of the week (mon, tue, wed, thu, fri, sat, sun)\n"},
      {{"set", "--user", "Ann", "--from", "02/12/2024", "--am", "Home", "--wait", "soon"},
       64,
       "",
       "tavrin-cli: --wait soon is not a number of seconds from 0 to 86400\n"},
      {{"set", "--user", "Ann", "--from", "02/12/2024", "--am", "Home", "--wait", "-1"},
       64,
       "",
       "tavrin-cli: --wait -1 is not a number of seconds from 0 to 86400\n"},
      {{"set", "--user", "Ann", "--from", "02/12/2024", "--am", "Home", "--wait", "86401"},
       64,
       "",
       "tavrin-cli: --wait 86401 is not a number of seconds from 0 to 86400\n"},
      {{"set", "--user", "Ann", "--from", "02/12/2024", "--am", "Home", "--wait", "nan"},
       64,
       "",
       "tavrin-cli: --wait nan is not a number of seconds from 0 to 86400\n"},
      {{"set", "--user", "Ann", "--from", "02/12/2024", "--am", "Home"},
       64,
       "",
       "tavrin-cli: the password is read from the terminal; standard input is not one. Give --password-stdin to read "
       "it from standard input.\n",
       false,
       ""},
  });
}

// The first rows run each command against a missing data folder and get status 1. Using the
// scratch folder itself as the data folder, which has none of the five data files, makes check
// list each missing file on standard output, while today stops at the first. Held locks give
// status 2. The rows from the check on {data} onward succeed.
TEST_F(CliUsageGoldenTest, AMissingDataFolderALockedOneAndSuccess) {
  // In the successful set, TUE and wed match whatever the case, and the two days 03/12 and 04/12
  // are set. That set succeeds with the input "boss", the first value given to UsersWithPasswords
  // in SetUp. The user "bob" is refused, so user names are matched case by case. Without --to, a
  // set covers only the --from day, as Bob's --clear shows.
  Check({
      {{"check"}, 1, "", "tavrin-cli: the data folder {scratch}run/no-such-default/ does not exist\n"},
      {{"--data-folder", "{scratch}missing", "check"},
       1,
       "",
       "tavrin-cli: the data folder {scratch}missing/ does not exist\n"},
      {{"--data-folder={scratch}missing/", "dump"},
       1,
       "",
       "tavrin-cli: the data folder {scratch}missing/ does not exist\n"},
      {{"--data-folder", "{scratch}missing/", "restore", "16-12-2024 14-05-09"},
       1,
       "",
       "tavrin-cli: the data folder {scratch}missing/ does not exist\n"},
      {{"--data-folder", "{scratch}missing/", "today"},
       1,
       "",
       "tavrin-cli: the data folder {scratch}missing/ does not exist\n"},
      {{"--data-folder", "{scratch}missing/", "export"},
       1,
       "",
       "tavrin-cli: the data folder {scratch}missing/ does not exist\n"},
      {{"--data-folder", "{scratch}missing/", "ics", "--to", "{scratch}"},
       1,
       "",
       "tavrin-cli: the data folder {scratch}missing/ does not exist\n"},
      {{"--data-folder", "{scratch}missing/", "set", "--password-stdin", "--user", "Ann", "--from", "02/12/2024",
        "--am", "Home"},
       1,
       "",
       "tavrin-cli: the data folder {scratch}missing/ does not exist\n",
       false,
       "pw-ann\n"},
      {{"--data-folder", "{scratch}", "check"},
       1,
       "{scratch}Pass.Dat:0: file not found\n{scratch}Users.Dat:0: file not found\n{scratch}TimeTable.Dat:0: file not "
       "found\n{scratch}Start.Dat:0: file not found\n{scratch}Where.Dat:0: file not found\n",
       ""},
      {{"--data-folder", "{scratch}", "today"},
       1,
       "",
       "tavrin-cli: cannot read the data files: {scratch}Pass.Dat: No such file or directory\n"},
      {{"--data-folder", "{data}", "dump", "--to", "{scratch}missing"},
       1,
       "",
       "tavrin-cli: the folder {scratch}missing/ does not exist\n"},
      {{"--data-folder", "{data}", "restore", "16-12-2024 14-05-09", "--from", "{scratch}missing"},
       1,
       "",
       "tavrin-cli: the folder {scratch}missing/ does not exist\n"},
      {{"--data-folder", "{data}", "restore", "16-12-2024 14-05-09"},
       1,
       "",
       "tavrin-cli: {data}Pass16-12-2024 14-05-09.Bak:0: copy not found\ntavrin-cli: {data}Start16-12-2024 "
       "14-05-09.Bak:0: copy not found\ntavrin-cli: {data}TimeTable16-12-2024 14-05-09.Bak:0: copy not "
       "found\ntavrin-cli: {data}Users16-12-2024 14-05-09.Bak:0: copy not found\ntavrin-cli: {data}Where16-12-2024 "
       "14-05-09.Bak:0: copy not found\ntavrin-cli: the stamp lacks 5 of its five copies; nothing was changed\n"},
      {{"--data-folder", "{data}", "restore", "16-12-2024 14-05-09"},
       2,
       "",
       "tavrin-cli: Tavrin is running on {data} (it holds Lock.Dat); close it first. Nothing was changed.\n",
       true},
      {{"--data-folder", "{data}", "set", "--password-stdin", "--user", "Nobody", "--from", "02/12/2024", "--am",
        "Home"},
       1,
       "",
       "tavrin-cli: unknown user or wrong password; nothing was changed\n",
       false,
       "pw-ann\n"},
      {{"--data-folder", "{data}", "set", "--password-stdin", "--user", "Ann", "--from", "02/12/2024", "--am", "Home"},
       1,
       "",
       "tavrin-cli: unknown user or wrong password; nothing was changed\n",
       false,
       "wrong\n"},
      {{"--data-folder", "{data}", "set", "--password-stdin", "--user", "Ann", "--from", "02/12/2024", "--am", "Pub"},
       1,
       "",
       "tavrin-cli: there is no location named \"Pub\" (--am)\n",
       false,
       "pw-ann\n"},
      {{"--data-folder", "{data}", "set", "--password-stdin", "--user", "Ann", "--from", "01/12/2024", "--am", "Home"},
       1,
       "",
       "tavrin-cli: 01/12/2024 is not a working day of the timetable (it runs from 02/12/2024 to 29/09/2028, Monday to "
       "Friday)\n",
       false,
       "pw-ann\n"},
      {{"--data-folder", "{data}", "set", "--password-stdin", "--user", "Ann", "--from", "02/12/2024", "--weekdays",
        "fri", "--am", "Home"},
       1,
       "",
       "tavrin-cli: no working day on 02/12/2024 falls on the weekdays given; nothing was changed\n",
       false,
       "pw-ann\n"},
      {{"--data-folder", "{data}", "set", "--password-stdin", "--user", "Ann", "--from", "02/12/2024", "--am", "Home",
        "--wait", "0"},
       2,
       "",
       "tavrin-cli: Lock.Dat stayed held for 0 seconds: In use by another desk. Nothing was changed.\n",
       true,
       "pw-ann\n"},
      {{"--data-folder", "{data}", "check"}, 0, "", ""},
      {{"check", "--data-folder", "{data}"}, 0, "", ""},
      {{"--data-folder", "{data}", "today", "--date", "02/12/2024"},
       0,
       "Monday 02/12/2024, working day 0\n  AM: In the office: 0; Working elsewhere: 1; Away: 0; Not recorded: 1\n  "
       "PM: In the office: 0; Working elsewhere: 1; Away: 0; Not recorded: 1\n\nHome\n  AM: -\n  PM: Ann\n\nOffice\n  "
       "AM: Ann\n  PM: -\n\nNot recorded\n  AM: Bob\n  PM: Bob\n",
       ""},
      {{"--data-folder", "{data}", "today", "--date=02/12/2024", "--json"},
       0,
       "{\"date\":\"02/12/"
       "2024\",\"working_day\":0,\"locations\":[{\"name\":\"Home\",\"am\":[],\"pm\":[\"Ann\"]},{\"name\":\"Office\","
       "\"am\":[\"Ann\"],\"pm\":[]}],\"not_recorded\":{\"am\":[\"Bob\"],\"pm\":[\"Bob\"]},\"closed\":null,"
       "\"headcount\":{\"am\":{\"in_office\":0,\"desks\":0,\"working_elsewhere\":1,\"away\":0,\"not_recorded\":1,"
       "\"overbooked\":false},\"pm\":{\"in_office\":0,\"desks\":0,\"working_elsewhere\":1,\"away\":0,\"not_recorded\":"
       "1,\"overbooked\":false}}}\n",
       ""},
      {{"--data-folder", "{data}", "export", "--from", "02/12/2024", "--to", "03/12/2024", "--user", "Ann"},
       0,
       "Name,Date,Weekday,AM,PM\r\nAnn,02/12/2024,Mon,Office,Home\r\nAnn,03/12/2024,Tue,,\r\n",
       ""},
      {{"--data-folder", "{data}", "set", "--password-stdin", "--user", "Ann", "--from", "03/12/2024", "--weekdays",
        "TUE,wed", "--to", "04/12/2024", "--pm", "Office"},
       0,
       "set 2 days of Ann from 03/12/2024 to 04/12/2024\n",
       "",
       false,
       "boss\n"},
      {{"--data-folder", "{data}", "set", "--password-stdin", "--user", "bob", "--from", "02/12/2024", "--clear"},
       1,
       "",
       "tavrin-cli: unknown user or wrong password; nothing was changed\n",
       false,
       "pw-bob\n"},
      {{"--data-folder", "{data}", "set", "--password-stdin", "--user", "Bob", "--from", "02/12/2024", "--clear"},
       0,
       "set 1 day of Bob from 02/12/2024 to 02/12/2024\n",
       "",
       false,
       "pw-bob\n"},
  });
}

}  // namespace
}  // namespace tavrin
