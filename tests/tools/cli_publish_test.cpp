// tavrin-cli today, export and ics run as child processes on a small office
// whose names need quoting, while this process holds the lock as a running
// program would.
#include <gtest/gtest.h>
#include <libical/ical.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "base/text.h"
#include "folder/save_all.h"
#include "folder/timetable_file.h"
#include "model/office.h"
#include "model/office_calendar.h"
#include "model/session.h"
#include "platform/file_system.h"
#include "publish/board.h"
#include "publish/publish.h"
#include "publish/publish_ics.h"
#include "support/ical_read.h"
#include "support/lock_holder.h"
#include "support/small_office.h"
#include "support/test_env.h"
#include "tools/cli_child.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::CliRun;

// The real date today, as the tool sees it.
int64_t RealToday() {
  // std::time and localtime_r give the local calendar date. DaysFromCivil turns it into the day
  // number that StartDate and every date helper here use. The child tool reads the same clock, so
  // expectations built from this value agree with its default dates.
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm_year counts from 1900 and tm_mon from 0. For 15 March 2025, tm_year is 125 and tm_mon is 2,
  // which become 2025 and 3.
  return DaysFromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// Substring check used for every stdout and stderr assertion. An empty piece always matches.
bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// Each test starts from the quoting office, saved to a fresh data folder, and runs the tool as
// child processes. The scratch folder holds outputs and is kept apart from the data folder.
class CliPublishTest : public test::TavrinTest {
 protected:
  void SetUp() override {
    TavrinTest::SetUp();
    Office& m = office();
    test::QuotingOffice(m);
    // A timetable around today, so that the default window of ics has days in it.
    m.StartDate = static_cast<int32_t>(RealToday() - 60);
    // Users 0 to 3 get halves that vary by user and day. For u=2 and d=5, am is 7 % 4 = 3 and pm
    // is 9 % 5 = 4, so every am value 0..3 and pm value 0..4 occurs.
    for (int u = 0; u <= 3; ++u)
      for (int d = 0; d < kDays; ++d)
        m.TimeTable[u][d] = {static_cast<int16_t>((u + d) % 4), static_cast<int16_t>((u * 2 + d) % 5)};
    // The children read only the saved files, so the office must be written before any run.
    SaveAll(office(), session());
  }
  // Prepends --data-folder so each child reads this test's folder, and hands scratch_ to RunCli.
  CliRun Cli(std::vector<std::string> args) {
    args.insert(args.begin(), {"--data-folder", Folder()});
    return test::RunCli(std::move(args), scratch_);
  }
  // Every file of the data folder with its bytes and time of change.
  std::map<std::string, std::pair<std::string, fs::file_time_type>> Snapshot() const {
    // Keyed by file name. Comparing two snapshots catches a changed byte, a touched modification
    // time, or an added or removed file, which is how a run is shown to have written nothing to
    // the data folder.
    std::map<std::string, std::pair<std::string, fs::file_time_type>> s;
    for (const std::string& n : FilesInFolder()) s[n] = {ReadAll(PathOf(n)), fs::last_write_time(PathOf(n))};
    return s;
  }
  std::set<std::string> FilesIn(const std::string& dir) const {
    std::set<std::string> names;
    // Collects bare names, including dot-files, so hidden temporaries show up and sets compare
    // directly with expected names.
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
  }
  // Must be declared before scratch_: members initialise in declaration order, and scratch_ reads
  // this folder's path.
  const test::ScratchFolder scratchFolder_{"tavrin-publish"};
  const std::string scratch_ = scratchFolder_.path();
};

TEST_F(CliPublishTest, HelpForEachCommand) {
  const CliRun tool = test::RunCli({"--help"}, scratch_);
  // Each command must appear in the top-level help on a line indented by two spaces and followed
  // by a space.
  for (const char* command : {"today", "export", "ics"}) {
    EXPECT_TRUE(Has(tool.out, std::string("\n  ") + command + " ")) << command;
    const CliRun r = test::RunCli({command, "--help"}, scratch_);
    EXPECT_EQ(r.status, 0) << command;
    EXPECT_TRUE(r.out.starts_with(std::string("Usage: tavrin-cli [--data-folder DIR] ") + command)) << r.out;
    EXPECT_EQ(test::RunCli({"help", command}, scratch_).out, r.out);
    // The data folder does not exist here, so matching output shows help is printed before the
    // folder is read.
    EXPECT_EQ(test::RunCli({"--data-folder", scratch_ + "missing", command, "-h"}, scratch_).out, r.out);
  }
}

TEST_F(CliPublishTest, WrongUsageIsRefusedBeforeAnythingIsWritten) {
  const std::string out = scratch_ + "out/";
  fs::create_directory(out);
  // Every case is a usage error of one kind or another: a bad or missing value, an extra argument,
  // an unknown user or team, a reversed range, the administrator as a user, an output inside the
  // data folder, ics without --to, and week counts that are negative, not a number or above 1000.
  const std::vector<std::vector<std::string>> cases = {
      {"today", "--date", "32/01/2025"},
      {"today", "--date"},
      {"today", "--json", "extra"},
      {"today", "--user", "Ann"},
      {"export", "--from", "2025-01-01"},
      {"export", "--from", "10/01/2025", "--to", "01/01/2025"},
      {"export", "--user", "Nobody"},
      {"export", "--user", "Ann", "--user", kAdminName},
      {"export", "--user=Smith, Jo"},
      {"export", "--out", Folder() + "timetable.csv"},
      {"export", "--json"},
      {"ics"},
      {"ics", "--to", out, "--weeks-back", "-1"},
      {"ics", "--to", out, "--weeks-ahead", "many"},
      {"ics", "--to", out, "--weeks-ahead", "1001"},
      {"ics", "--to", Folder()},
      {"ics", "--to", out, "--user", "Zoe"},
      {"today", "--team", "Nobody"},
      {"export", "--team"},
      {"ics", "--to", out, "--team", "Nobody"},
  };
  // One snapshot before all cases, so a single comparison at the end covers all twenty refused
  // runs.
  const auto before = Snapshot();
  for (const auto& args : cases) {
    std::string shown;
    // Brackets show where each argument begins and ends in a failure message; {"today","--date"}
    // prints as [today][--date].
    for (const auto& a : args) shown += "[" + a + "]";
    const CliRun r = Cli(args);
    // 64 is the usage exit status. Together with empty stdout and the "tavrin-cli: " prefix, this
    // shows each case stopped at argument checking.
    EXPECT_EQ(r.status, 64) << shown << " " << r.err;
    EXPECT_EQ(r.out, "") << shown;
    EXPECT_TRUE(r.err.starts_with("tavrin-cli: ")) << shown;
  }
  // One refusal checked for its wording: the unknown name is quoted back.
  EXPECT_TRUE(Has(Cli({"export", "--user", "Nobody"}).err, "no user named \"Nobody\""));
  // No calendar and no temporary was made for the refused ics runs.
  EXPECT_TRUE(FilesIn(out).empty());
  EXPECT_EQ(Snapshot(), before);
}

// --team narrows today, export and ics to the people of one team of
// Office.Dat; today --json then counts only them.
TEST_F(CliPublishTest, TeamNarrowsEachCommandToItsPeople) {
  // The team is stored with its single-byte name, while the command lines below type it in UTF-8.
  // The runs succeeding shows the two spellings match.
  office().Calendar.teams.push_back({"Caf\xe9 team", {"Ann", "Zo\xe9"}});
  // Nine desks for Office, which the JSON must report as desks 9.
  SetPlace(office().Calendar, "Office", PlaceKind::InOffice, 9);
  // A closure on the day after the start, which the CSV must leave out.
  ASSERT_TRUE(SetClosure(office().Calendar, office().StartDate + 1, "Staff day"));
  SaveAll(office(), session());
  // The expected board is built in this process with the same team filter, so the child's JSON
  // must equal it byte for byte.
  const int64_t day = WorkingDayDate(office().StartDate, 3);
  const auto team = TeamFilter(office(), "Caf\xe9 team");
  ASSERT_TRUE(team);
  const CliRun json = Cli({"today", "--date", ShortDate(day), "--team", "Caf\xc3\xa9 team", "--json"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out, BoardJson(office(), MakeDayBoard(office(), day, &*team)));
  EXPECT_TRUE(Has(json.out, "\"desks\":9")) << json.out;

  const CliRun csv = Cli({"export", "--team", "Caf\xc3\xa9 team"});
  EXPECT_EQ(csv.status, 0) << csv.err;
  // {3, 1} are Ann and Zoé, the team's people, in name order. INT64_MIN..INT64_MAX is the whole
  // timetable, as no --from or --to was given.
  EXPECT_EQ(csv.out, LongFormCsv(office(), {3, 1}, INT64_MIN, INT64_MAX));
  EXPECT_FALSE(Has(csv.out, ShortDate(office().StartDate + 1)));  // the closed day

  const std::string out = scratch_ + "team/";
  fs::create_directory(out);
  const CliRun ics = Cli({"ics", "--to", out, "--team", "Caf\xc3\xa9 team"});
  EXPECT_EQ(ics.status, 0) << ics.err;
  // One calendar for each team member plus team.ics; Smith, outside the team, gets none.
  EXPECT_EQ(FilesIn(out), (std::set<std::string>{"Ann.ics", "Zo\xc3\xa9.ics", "team.ics"}));

  // A team not there: the teams there are, so that the name can be put right.
  office().Calendar.teams.push_back({"Desk B", {"Ann"}});
  // A second team is saved so the refusal must list both, quoted and in UTF-8.
  SaveAll(office(), session());
  // The unaccented spelling is not taken as the team.
  const CliRun unknown = Cli({"today", "--team", "Cafe team"});
  EXPECT_EQ(unknown.status, 64);
  EXPECT_TRUE(Has(unknown.err, "there is no team named \"Cafe team\"; the teams are \"Caf\xc3\xa9 team\", \"Desk B\""))
      << unknown.err;
}

// today reads the desks and closures of the folder: an over-booked office is
// flagged with the office's figures whatever --team shows, and a closed day
// counts nobody as not recorded.
TEST_F(CliPublishTest, TodayFlagsAnOverbookedOfficeAndCountsNobodyMissingOnAClosedDay) {
  Office& m = office();
  // One desk, so two people in the office is an over-booking.
  SetPlace(m.Calendar, "Office", PlaceKind::InOffice, 1);
  // Solo holds only Ann, who is at home. The office flag must still come from the whole office's
  // figures.
  m.Calendar.teams.push_back({"Solo", {"Ann"}});
  const int d = 70;
  m.TimeTable[1][d] = {1, 0};  // Zoé in the office all day
  m.TimeTable[2][d] = {1, 3};  // Smith too in the morning, then home
  m.TimeTable[3][d] = {3, 0};  // Ann at home
  // Users 1 to 3 have nothing recorded on the next day, which is then closed. Nobody should be
  // listed as not recorded there.
  for (int u = 1; u <= 3; ++u) m.TimeTable[u][d + 1] = {0, 0};
  ASSERT_TRUE(SetClosure(m.Calendar, WorkingDayDate(m.StartDate, d + 1), "Staff day"));
  SaveAll(office(), session());
  const std::string day = ShortDate(WorkingDayDate(m.StartDate, d));

  const CliRun json = Cli({"today", "--date", day, "--team", "Solo", "--json"});
  EXPECT_EQ(json.status, 0) << json.err;
  // Ann counts once as working elsewhere in each half. In the morning Zoé and Smith give 2 in the
  // office for 1 desk, so it is overbooked; in the afternoon only Zoé is in, 1 for 1, so it is
  // not.
  EXPECT_TRUE(Has(json.out,
                  "\"headcount\":{"
                  "\"am\":{\"in_office\":0,\"desks\":1,\"working_elsewhere\":1,\"away\":0,"
                  "\"not_recorded\":0,\"overbooked\":true},"
                  "\"pm\":{\"in_office\":0,\"desks\":1,\"working_elsewhere\":1,\"away\":0,"
                  "\"not_recorded\":0,\"overbooked\":false}}"))
      << json.out;
  const CliRun text = Cli({"today", "--date", day, "--team", "Solo"});
  EXPECT_EQ(text.status, 0) << text.err;
  // The text form states the office's figures too, although the team shown has nobody in.
  EXPECT_TRUE(Has(text.out, "\n  Over-booked in the morning: 2 in the office for 1 desk\n")) << text.out;

  const CliRun closed = Cli({"today", "--date", ShortDate(WorkingDayDate(m.StartDate, d + 1)), "--json"});
  EXPECT_EQ(closed.status, 0) << closed.err;
  // On the closed day the not-recorded lists are empty and the closure's reason is given.
  EXPECT_TRUE(Has(closed.out, "\"not_recorded\":{\"am\":[],\"pm\":[]},\"closed\":\"Staff day\"")) << closed.out;
  // The morning headcount's not_recorded is 0, not the three people with empty halves.
  EXPECT_TRUE(Has(closed.out, "\"not_recorded\":0,\"overbooked\":false},\"pm\"")) << closed.out;
}

TEST_F(CliPublishTest, AllThreeRunWhileTheLockIsHeldAndChangeNothingInTheDataFolder) {
  // OtherHolder takes Lock.Dat as a running program would. All three commands must still succeed,
  // and the lock must still be held afterwards.
  test::OtherHolder lock(PathOf("Lock.Dat"));
  ASSERT_TRUE(lock.held());
  const auto before = Snapshot();
  const int64_t day = WorkingDayDate(office().StartDate, 70);
  // Reference board for working day 70, built in this process, checked against both the JSON and
  // the text output.
  const DayBoard board = MakeDayBoard(office(), day);
  // Everyone in name order: the default set that export writes.
  const std::vector<int16_t> all = UsersInNameOrder(office());

  const CliRun json = Cli({"today", "--date", ShortDate(day), "--json"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out, BoardJson(office(), board));
  const CliRun text = Cli({"today", "--date", ShortDate(day)});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out, BoardText(office(), board));
  const CliRun today = Cli({"today"});
  EXPECT_EQ(today.status, 0) << today.err;
  // With no --date the tool picks DefaultBoardDate from the real date; the expectation repeats
  // that choice here.
  EXPECT_EQ(today.out, BoardText(office(), MakeDayBoard(office(), DefaultBoardDate(office().StartDate, RealToday()))));

  const CliRun csv = Cli({"export"});
  EXPECT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out, LongFormCsv(office(), all, INT64_MIN, INT64_MAX));
  const std::string file = scratch_ + "timetable.csv";
  // --user is given twice; the expected {2, 1} follows the order given, not name order. Smith's
  // name is passed with its quotes.
  const CliRun toFile = Cli({"export", "--from", ShortDate(day), "--to", ShortDate(day + 20), "--user", "Smith, \"Jo\"",
                             "--user", "Zo\xc3\xa9", "--out", file});
  EXPECT_EQ(toFile.status, 0) << toFile.err;
  // With --out, stdout stays empty.
  EXPECT_EQ(toFile.out, "");
  EXPECT_EQ(ReadAll(file), LongFormCsv(office(), {2, 1}, day, day + 20));

  const std::string dir = scratch_ + "ics";
  fs::create_directory(dir);
  const CliRun ics = Cli({"ics", "--to", dir});
  EXPECT_EQ(ics.status, 0) << ics.err;
  // The quotes of Smith, "Jo" become underscores in the file name, while the comma and the
  // non-ASCII letter are kept.
  const std::set<std::string> files = {"Ann.ics", "Smith, _Jo_.ics", "Zo\xc3\xa9.ics", "team.ics"};
  EXPECT_EQ(FilesIn(dir), files);
  // Each written path is printed, users in name order and then team.ics. The tool supplies the "/"
  // because dir has none at the end.
  EXPECT_EQ(ics.out, dir + "/Ann.ics\n" + dir + "/Smith, _Jo_.ics\n" + dir + "/Zo\xc3\xa9.ics\n" + dir + "/team.ics\n");

  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(lock.held());
}

// The UIDs and summaries of a file, read back with libical.
std::map<std::string, std::string> EventsOf(const std::string& text) {
  // ReadCalendar parses the text with libical. The PRODID prefix is checked for every file read
  // back here.
  const test::ParsedCalendar cal = test::ReadCalendar(text);
  EXPECT_TRUE(cal.prodid.starts_with("-//Tavrin//Tavrin ")) << cal.prodid;
  std::map<std::string, std::string> events;
  // Keyed by UID, holding each event's SUMMARY.
  for (const auto& [uid, e] : cal.events) events[uid] = e.summary;
  return events;
}

TEST_F(CliPublishTest, IcsFilesParseBackAndKeepTheirUidsFromRunToRun) {
  const std::string dir = scratch_ + "ics/";
  fs::create_directory(dir);
  // Two weeks back and three ahead is about five weeks, around 25 weekdays, which is why Smith's
  // count is bounded by 20 and 27.
  ASSERT_EQ(Cli({"ics", "--to", dir, "--weeks-back", "2", "--weeks-ahead", "3"}).status, 0);
  const auto smith = EventsOf(ReadAll(dir + "Smith, _Jo_.ics"));
  const auto team = EventsOf(ReadAll(dir + "team.ics"));
  // Weekdays only, about five weeks of them; every user has something most days.
  EXPECT_GE(smith.size(), 20u);
  EXPECT_LE(smith.size(), 27u);
  // team.ics carries the events of all three users, so at least three times Smith's lower bound.
  EXPECT_GE(team.size(), 3 * 20u);
  bool cafe = false;
  for (const auto& [uid, summary] : smith) cafe = cafe || Has(summary, "Caf\xc3\xa9, \"Le Bar\"");
  EXPECT_TRUE(cafe) << "a location with a comma, quotes and a non-ASCII letter";
  // Each team event names its user, followed by ": ".
  for (const auto& [uid, summary] : team)
    EXPECT_TRUE(summary.starts_with("Ann: ") || summary.starts_with("Smith, \"Jo\": ") ||
                summary.starts_with("Zo\xc3\xa9: "))
        << summary;

  // Another run for one user, after a change: only that file is rewritten,
  // and every event keeps its UID.
  office().TimeTable[2] = {};
  // Smith (user 2) is set to location 3 on every day, so his summaries must all read "Home"
  // afterwards.
  for (int d = 0; d < kDays; ++d) office().TimeTable[2][d] = {3, 0};
  // Only the timetable file is written before the second run.
  SaveTimeTable(office(), session());
  // Kept so the single-user run can be shown to leave team.ics byte for byte as it was.
  const auto teamBefore = ReadAll(dir + "team.ics");
  ASSERT_EQ(Cli({"ics", "--to", dir, "--user", "Smith, \"Jo\"", "--weeks-back", "2", "--weeks-ahead", "3"}).status, 0);
  const auto again = EventsOf(ReadAll(dir + "Smith, _Jo_.ics"));
  std::set<std::string> uids, uidsAgain;
  for (const auto& [uid, s] : smith) uids.insert(uid);
  for (const auto& [uid, s] : again) {
    uidsAgain.insert(uid);
    EXPECT_EQ(s, "Home");
  }
  // std::includes works on the sorted sets: every earlier UID is still there, so changing the
  // location did not change any event's UID.
  EXPECT_TRUE(std::includes(uidsAgain.begin(), uidsAgain.end(), uids.begin(), uids.end()));
  EXPECT_EQ(ReadAll(dir + "team.ics"), teamBefore);
  // Three user files and team.ics, with no temporary beside them.
  EXPECT_EQ(FilesIn(dir).size(), 4u) << "no temporaries left";
}

TEST_F(CliPublishTest, DaysOutsideTheTimetableAndUnreadableFilesFail) {
  const int64_t saturday = [&] {
    // Steps day by day from today to the first day whose Weekday is 7.
    int64_t d = RealToday();
    while (Weekday(d) != 7) ++d;
    return d;
  }();
  const CliRun weekend = Cli({"today", "--date", ShortDate(saturday)});
  // Status 1, not 64: the arguments are valid, but the date is not in the timetable.
  EXPECT_EQ(weekend.status, 1);
  EXPECT_TRUE(Has(weekend.err, ShortDate(saturday) + " is not one of the 1000 working days")) << weekend.err;
  EXPECT_EQ(weekend.out, "");

  // With Where.Dat gone the data files cannot be read. Each command must fail with status 1 naming
  // that file, and ics must write nothing.
  fs::remove(PathOf("Where.Dat"));
  const std::string dir = scratch_ + "ics/";
  fs::create_directory(dir);
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"today"}, {"export"}, {"ics", "--to", dir}}) {
    const CliRun r = Cli(args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
    EXPECT_TRUE(Has(r.err, "cannot read the data files: " + Folder() + "Where.Dat")) << r.err;
  }
  EXPECT_TRUE(FilesIn(dir).empty());
}

TEST_F(CliPublishTest, UsersSharingANameAreChosenAndPublishedByTheirPersonKey) {
  Office& m = office();
  // UserCount 4 brings the second Ann, user 4, into use.
  m.UserCount = 4;
  m.UserNames[4] = "Ann";  // a second Ann, after the first
  // Location 3 in both halves, so her calendar shows "Home" throughout.
  for (int d = 0; d < kDays; ++d) m.TimeTable[4][d] = {3, 3};
  SaveAll(office(), session());
  const int64_t day = WorkingDayDate(m.StartDate, 60);
  const std::vector<std::string> window = {"--from", ShortDate(day), "--to", ShortDate(day + 6)};
  auto exportOf = [&](const std::string& user) {
    std::vector<std::string> args = {"export", "--user", user};
    args.insert(args.end(), window.begin(), window.end());
    return Cli(args);
  };
  // A bare "Ann" picks the first Ann (user 3), and "Ann (2)" picks the second.
  EXPECT_EQ(exportOf("Ann").out, LongFormCsv(m, {3}, day, day + 6));
  EXPECT_EQ(exportOf("Ann (2)").out, LongFormCsv(m, {4}, day, day + 6));
  EXPECT_NE(exportOf("Ann").out, exportOf("Ann (2)").out);
  // There is no third Ann, so the key is a usage error.
  EXPECT_EQ(exportOf("Ann (3)").status, 64);

  const std::string one = scratch_ + "one/", all = scratch_ + "all/";
  fs::create_directories(one);
  fs::create_directories(all);
  ASSERT_EQ(Cli({"ics", "--to", one, "--user", "Ann (2)"}).status, 0);
  // Her calendar file is named by her key.
  EXPECT_EQ(FilesIn(one), std::set<std::string>{"Ann (2).ics"});
  for (const auto& [uid, summary] : EventsOf(ReadAll(one + "Ann (2).ics"))) EXPECT_EQ(summary, "Home") << uid;

  ASSERT_EQ(Cli({"ics", "--to", all}).status, 0);
  EXPECT_TRUE(FilesIn(all).count("Ann.ics") && FilesIn(all).count("Ann (2).ics"));
  // Each Ann's events keep UIDs of their own (EventsOf checks none comes twice).
  const auto first = EventsOf(ReadAll(all + "Ann.ics")), second = EventsOf(ReadAll(all + "Ann (2).ics"));
  const auto team = EventsOf(ReadAll(all + "team.ics"));
  EXPECT_FALSE(first.empty());
  // No UID of the first Ann appears in the second Ann's file.
  for (const auto& [uid, summary] : first) EXPECT_FALSE(second.count(uid)) << uid;
  size_t anns = 0;
  for (const auto& [uid, summary] : team) anns += summary.starts_with("Ann: ");
  // Both Anns appear as "Ann: " in team.ics, so the team file counts all of their events together.
  EXPECT_EQ(anns, first.size() + second.size());
}

TEST_F(CliPublishTest, NamesCannotForgeLinesOrEscapesOnTheBoard) {
  // A name holding a newline, a tab and an escape sequence.
  office().UserNames[3] = "Ann\n  AM: Bob\tX\x1b[1m";
  SaveAll(office(), session());
  const int64_t day = WorkingDayDate(office().StartDate, 70);
  const CliRun r = Cli({"today", "--date", ShortDate(day)});
  ASSERT_EQ(r.status, 0) << r.err;
  // Each control character is shown as '?', so the forged "AM:" stays on Ann's line.
  EXPECT_TRUE(Has(r.out, "Ann?  AM: Bob?X?[1m")) << r.out;
  EXPECT_EQ(r.out.find_first_of("\t\x1b"), std::string::npos) << r.out;
  // The two lines of the headcounts, then a block of three lines for each
  // of the three locations and "Not recorded".
  size_t halves = 0;
  // Counts lines that begin with two spaces. A newline in a name would add one and change the
  // total.
  for (size_t at = 0; (at = r.out.find("\n  ", at)) != std::string::npos; ++at) ++halves;
  EXPECT_EQ(halves, 10u) << r.out;

  const std::string dir = scratch_ + "ics/";
  fs::create_directory(dir);
  ASSERT_EQ(Cli({"ics", "--to", dir}).status, 0);
  EXPECT_EQ(FilesIn(dir).size(), 4u);
  for (const std::string& name : FilesIn(dir)) {
    const std::string text = ReadAll(dir + name);
    // Each calendar line must pass IcsLineProblem, and no escape byte may reach any file.
    EXPECT_EQ(test::IcsLineProblem(text), "") << name;
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << name;
  }
}

TEST_F(CliPublishTest, IcsRemovesTheTemporariesAKilledRunLeftOfItsOwnFilesOnly) {
  const std::string dir = scratch_ + "ics/";
  fs::create_directory(dir);
  // Each leftover matches a dot, the calendar's name, ".tmp-" and six characters, for a calendar
  // this tool writes.
  const std::vector<std::string> leftovers = {".team.ics.tmp-Ab12Cd", ".Ann.ics.tmp-x9Y8z7",
                                              ".Zo\xc3\xa9.ics.tmp-000000"};
  // Each of these breaks that pattern in one way: a calendar the tool never writes, a
  // three-character suffix, no leading dot, an extra suffix, and one that is locked by another
  // run.
  const std::vector<std::string> others = {".notes.ics.tmp-Ab12Cd", ".team.ics.tmp-abc", "team.ics.tmp-Ab12Cd",
                                           ".team.ics.tmp-Ab12Cd.bak", ".team.ics.tmp-held01"};
  // The leftovers get 4096 bytes and the others "keep", so any change to the kept files would
  // show.
  for (const auto& n : leftovers) WriteAll(dir + n, std::string(4096, 'x'));
  for (const auto& n : others) WriteAll(dir + n, "keep");
  // One still being written by another run, which holds it under flock.
  const int held = ::open((dir + ".team.ics.tmp-held01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  // A run for Ann writes only Ann.ics, so it removes only Ann's leftover.
  const CliRun only = Cli({"ics", "--to", dir, "--user", "Ann"});
  ASSERT_EQ(only.status, 0) << only.err;
  EXPECT_FALSE(fs::exists(dir + ".Ann.ics.tmp-x9Y8z7"));
  EXPECT_TRUE(fs::exists(dir + ".team.ics.tmp-Ab12Cd")) << "not a file of this run";

  // The full run removes the rest of the leftovers. The held file is still locked during this run
  // and so survives; the lock is released only after it.
  const CliRun r = Cli({"ics", "--to", dir});
  ASSERT_EQ(r.status, 0) << r.err;
  ::close(held);
  std::set<std::string> want = {"Ann.ics", "Smith, _Jo_.ics", "Zo\xc3\xa9.ics", "team.ics"};
  want.insert(others.begin(), others.end());
  // The outputs plus every file that does not count as a leftover.
  EXPECT_EQ(FilesIn(dir), want);
}

// A real run killed while it writes a large calendar leaves its temporary;
// the next run that writes that calendar removes it.
TEST_F(CliPublishTest, AKilledIcsRunLeavesATemporaryThatTheNextRunRemoves) {
  Office& m = office();
  // Each name is 32767 bytes, making the calendars large enough that a run is still writing when
  // it is killed.
  for (int u = 1; u <= 3; ++u) m.UserNames[static_cast<size_t>(u)] = std::string(32766, '\x80') + "ABC"[u - 1];
  SaveAll(office(), session());
  const std::string dir = scratch_ + "ics/";
  fs::create_directory(dir);
  auto temporaries = [&] {
    size_t n = 0;
    for (const std::string& name : FilesIn(dir)) n += Has(name, ".ics.tmp-");
    return n;
  };
  const pid_t pid = test::StartCli({"--data-folder", Folder(), "ics", "--to", dir, "--weeks-ahead", "1000"}, scratch_);
  ASSERT_GT(pid, 0);
  // Polls every 5 ms, up to 6000 times (about 30 s), until a temporary appears.
  for (int i = 0; i < 6000 && temporaries() == 0; ++i) ::usleep(5000);
  ::kill(pid, SIGKILL);
  // A child killed by SIGKILL reports 128 + 9 = 137.
  EXPECT_EQ(test::FinishCli(pid, scratch_).status, 128 + SIGKILL);
  ASSERT_EQ(temporaries(), 1u) << "the run ended before it was killed";

  // Cp1252ToUtf8 gives the name in the form typed on a command line. A zero-week window keeps this
  // run short.
  const CliRun again =
      Cli({"ics", "--to", dir, "--user", Cp1252ToUtf8(m.UserNames[1]), "--weeks-back", "0", "--weeks-ahead", "0"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(temporaries(), 0u);
  // The rerun writes only user 1's calendar and leaves no temporary, so the leftover was of that
  // calendar.
  EXPECT_EQ(FilesIn(dir).size(), 1u);
}

// 99 names of 32767 characters, each three bytes in UTF-8: a whole export
// would be about 10 GB. The tool writes it row by row; here one day of it.
// (The calendars: viewer/publish_output_test.cpp.)
TEST_F(CliPublishTest, NamesOf32767CharactersAreExported) {
  Office& m = office();
  m.UserCount = kMaxIndex;
  for (int u = 1; u <= kMaxIndex; ++u) {
    m.UserNames[static_cast<size_t>(u)] =
        std::string(32765, '\x80') + static_cast<char>('A' + u / 26) + static_cast<char>('a' + u % 26);
    for (int d = 0; d < kDays; ++d) m.TimeTable[static_cast<size_t>(u)][static_cast<size_t>(d)] = {1, 2};
  }
  SaveAll(office(), session());
  const int64_t day = WorkingDayDate(m.StartDate, 60);
  const std::string file = scratch_ + "long.csv";
  // A single day keeps the file to one row per user.
  const CliRun csv = Cli({"export", "--from", ShortDate(day), "--to", ShortDate(day), "--out", file});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const std::string text = ReadAll(file);
  EXPECT_EQ(text, LongFormCsv(m, UsersInNameOrder(m), day, day));
  // A header line plus one line per user, so no name spilled onto a second line.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + kMaxIndex);
}

// export --out and the files of ics never replace a FIFO, a device or a file
// Tavrin keeps (here a hard link of Pass.Dat outside the data folder).
TEST_F(CliPublishTest, OutputsNeverReplaceADeviceAFifoOrAKeptFile) {
  const std::string pass = ReadAll(PathOf("Pass.Dat"));
  ASSERT_EQ(::mkfifo((scratch_ + "fifo.csv").c_str(), 0644), 0);
  // A hard link shares Pass.Dat's file. The refusal must name Pass.Dat even though the path reads
  // pass.csv.
  fs::create_hard_link(PathOf("Pass.Dat"), scratch_ + "pass.csv");
  std::vector<std::pair<std::string, std::string>> cases = {{"fifo.csv", "Not a regular file: it is a FIFO"},
                                                            {"pass.csv", "Tavrin keeps Pass.Dat in the data folder"}};
  // Making a character device needs root; makedev(1, 3) is the Linux null device.
  if (::geteuid() == 0) {
    ASSERT_EQ(::mknod((scratch_ + "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    cases.emplace_back("null", "Not a regular file: it is a device");
  }
  for (const auto& [name, why] : cases) {
    const CliRun r = Cli({"export", "--out", scratch_ + name});
    // Status 1: the arguments were valid, but the target cannot be written.
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_TRUE(Has(r.err, "cannot write " + scratch_ + name + ": " + why)) << r.err;
  }
  EXPECT_TRUE(fs::is_fifo(scratch_ + "fifo.csv"));
  EXPECT_EQ(ReadAll(scratch_ + "pass.csv"), pass);
  if (::geteuid() == 0) {
    EXPECT_TRUE(fs::is_character_file(scratch_ + "null"));
  }

  const std::string dir = scratch_ + "ics/";
  fs::create_directory(dir);
  // team.ics is a FIFO, so that one calendar cannot be written.
  ASSERT_EQ(::mkfifo((dir + "team.ics").c_str(), 0644), 0);
  const CliRun ics = Cli({"ics", "--to", dir});
  EXPECT_EQ(ics.status, 1);
  EXPECT_TRUE(Has(ics.err, "cannot write " + dir + "team.ics: Not a regular file: it is a FIFO")) << ics.err;
  EXPECT_TRUE(fs::is_fifo(dir + "team.ics"));
  // Ann.ics was still written, so the refused target did not stop the other calendars from being
  // written.
  EXPECT_TRUE(fs::is_regular_file(dir + "Ann.ics"));
  EXPECT_EQ(ReadAll(PathOf("Pass.Dat")), pass);
}

// The last part of --out may be as long as a saved file's name can be (the
// temporary beside it needs room); the folders before it may be long too.
TEST_F(CliPublishTest, OutNamesUpToTheLongestSavedNameAreWrittenLongerOnesRefused) {
  // Three folders of 200 bytes each, so the full path runs past 600 bytes; only the last part is
  // limited.
  std::string deep = scratch_;
  for (int i = 0; i < 3; ++i) {
    deep += std::string(200, static_cast<char>('a' + i)) + "/";
    fs::create_directory(deep);
  }
  // Lengths 239 to 255 straddle kLongestSavedName, which the message gives as 243. The length
  // counts the ".csv" suffix.
  for (size_t length = 239; length <= 255; ++length) {
    const std::string name = std::string(length - 4, 'n') + ".csv";
    const CliRun r = Cli({"export", "--user", "Ann", "--out", deep + name});
    if (length <= kLongestSavedName) {
      EXPECT_EQ(r.status, 0) << length << " " << r.err;
      EXPECT_TRUE(fs::is_regular_file(deep + name)) << length;
    } else {
      EXPECT_EQ(r.status, 64) << length << " " << r.err;
      EXPECT_TRUE(Has(r.err, "the file name is too long (at most 243 bytes after the last \"/\")")) << r.err;
    }
  }
}

}  // namespace
}  // namespace tavrin
