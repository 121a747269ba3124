// tavrin-cli today, export and ics run as child processes on a small office
// whose names need quoting, while this process holds the lock as a running
// program would.
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "store/save_all.h"
#include "store/timetable_file.h"
#include "store/office.h"
#include "store/session.h"
#include "support/ical_read.h"
#include "support/lock_holder.h"
#include "support/small_office.h"
#include "support/test_env.h"
#include "tools/cli_child.h"
#include "viewer/board.h"
#include "viewer/publish.h"
#include "viewer/publish_ics.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::CliRun;

// The real date today, as the tool sees it.
int64_t RealToday() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return DaysFromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

class CliPublishTest : public test::TavrinTest {
 protected:
  void SetUp() override {
    TavrinTest::SetUp();
    char tmpl[] = "/tmp/tavrin-publish-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    scratch_ = std::string(tmpl) + "/";
    Office& m = office();
    test::QuotingOffice(m);
    // A timetable around today, so that the default window of ics has days in it.
    m.StartDate = static_cast<int32_t>(RealToday() - 60);
    for (int u = 0; u <= 3; ++u)
      for (int d = 0; d < kDays; ++d)
        m.TimeTable[u][d] = {static_cast<int16_t>((u + d) % 4), static_cast<int16_t>((u * 2 + d) % 5)};
    SaveAll(office(), session());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(scratch_, ec);
    TavrinTest::TearDown();
  }
  CliRun Cli(std::vector<std::string> args) {
    args.insert(args.begin(), {"--data-folder", Folder()});
    return test::RunCli(std::move(args), scratch_);
  }
  // Every file of the data folder with its bytes and time of change.
  std::map<std::string, std::pair<std::string, fs::file_time_type>> Snapshot() const {
    std::map<std::string, std::pair<std::string, fs::file_time_type>> s;
    for (const std::string& n : FilesInFolder()) s[n] = {ReadAll(PathOf(n)), fs::last_write_time(PathOf(n))};
    return s;
  }
  std::set<std::string> FilesIn(const std::string& dir) const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
  }
  std::string scratch_;
};

TEST_F(CliPublishTest, HelpForEachCommand) {
  const CliRun tool = test::RunCli({"--help"}, scratch_);
  for (const char* command : {"today", "export", "ics"}) {
    EXPECT_TRUE(Has(tool.out, std::string("\n  ") + command + " ")) << command;
    const CliRun r = test::RunCli({command, "--help"}, scratch_);
    EXPECT_EQ(r.status, 0) << command;
    EXPECT_TRUE(r.out.starts_with(std::string("Usage: tavrin-cli [--data-folder DIR] ") + command)) << r.out;
    EXPECT_EQ(test::RunCli({"help", command}, scratch_).out, r.out);
    EXPECT_EQ(test::RunCli({"--data-folder", scratch_ + "missing", command, "-h"}, scratch_).out, r.out);
  }
}

TEST_F(CliPublishTest, WrongUsageIsRefusedBeforeAnythingIsWritten) {
  const std::string out = scratch_ + "out/";
  fs::create_directory(out);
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
  };
  const auto before = Snapshot();
  for (const auto& args : cases) {
    std::string shown;
    for (const auto& a : args) shown += "[" + a + "]";
    const CliRun r = Cli(args);
    EXPECT_EQ(r.status, 64) << shown << " " << r.err;
    EXPECT_EQ(r.out, "") << shown;
    EXPECT_TRUE(r.err.starts_with("tavrin-cli: ")) << shown;
  }
  EXPECT_TRUE(Has(Cli({"export", "--user", "Nobody"}).err, "no user named \"Nobody\""));
  EXPECT_TRUE(FilesIn(out).empty());
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(CliPublishTest, AllThreeRunWhileTheLockIsHeldAndChangeNothingInTheDataFolder) {
  test::OtherHolder lock(PathOf("Lock.Dat"));
  ASSERT_TRUE(lock.held());
  const auto before = Snapshot();
  const int64_t day = WorkingDayDate(office().StartDate, 70);
  const DayBoard board = MakeDayBoard(office(), day);
  const std::vector<int16_t> all = UsersInNameOrder(office());

  const CliRun json = Cli({"today", "--date", ShortDate(day), "--json"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out, BoardJson(office(), board));
  const CliRun text = Cli({"today", "--date", ShortDate(day)});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out, BoardText(office(), board));
  const CliRun today = Cli({"today"});
  EXPECT_EQ(today.status, 0) << today.err;
  EXPECT_EQ(today.out, BoardText(office(), MakeDayBoard(office(), DefaultBoardDate(office().StartDate, RealToday()))));

  const CliRun csv = Cli({"export"});
  EXPECT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out, LongFormCsv(office(), all, INT64_MIN, INT64_MAX));
  const std::string file = scratch_ + "timetable.csv";
  const CliRun toFile = Cli({"export", "--from", ShortDate(day), "--to", ShortDate(day + 20), "--user",
                             "Smith, \"Jo\"", "--user", "Zo\xc3\xa9", "--out", file});
  EXPECT_EQ(toFile.status, 0) << toFile.err;
  EXPECT_EQ(toFile.out, "");
  EXPECT_EQ(ReadAll(file), LongFormCsv(office(), {2, 1}, day, day + 20));

  const std::string dir = scratch_ + "ics";
  fs::create_directory(dir);
  const CliRun ics = Cli({"ics", "--to", dir});
  EXPECT_EQ(ics.status, 0) << ics.err;
  const std::set<std::string> files = {"Ann.ics", "Smith, _Jo_.ics", "Zo\xc3\xa9.ics", "team.ics"};
  EXPECT_EQ(FilesIn(dir), files);
  EXPECT_EQ(ics.out, dir + "/Ann.ics\n" + dir + "/Smith, _Jo_.ics\n" + dir + "/Zo\xc3\xa9.ics\n" + dir + "/team.ics\n");

  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(lock.held());
}

// The UIDs and summaries of a file, read back with libical.
std::map<std::string, std::string> EventsOf(const std::string& text) {
  const test::ParsedCalendar cal = test::ReadCalendar(text);
  EXPECT_TRUE(cal.prodid.starts_with("-//Tavrin//Tavrin ")) << cal.prodid;
  std::map<std::string, std::string> events;
  for (const auto& [uid, e] : cal.events) events[uid] = e.summary;
  return events;
}

TEST_F(CliPublishTest, IcsFilesParseBackAndKeepTheirUidsFromRunToRun) {
  const std::string dir = scratch_ + "ics/";
  fs::create_directory(dir);
  ASSERT_EQ(Cli({"ics", "--to", dir, "--weeks-back", "2", "--weeks-ahead", "3"}).status, 0);
  const auto smith = EventsOf(ReadAll(dir + "Smith, _Jo_.ics"));
  const auto team = EventsOf(ReadAll(dir + "team.ics"));
  // Weekdays only, about five weeks of them; every user has something most days.
  EXPECT_GE(smith.size(), 20u);
  EXPECT_LE(smith.size(), 27u);
  EXPECT_GE(team.size(), 3 * 20u);
  bool cafe = false;
  for (const auto& [uid, summary] : smith) cafe = cafe || Has(summary, "Caf\xc3\xa9, \"Le Bar\"");
  EXPECT_TRUE(cafe) << "a location with a comma, quotes and a non-ASCII letter";
  for (const auto& [uid, summary] : team)
    EXPECT_TRUE(summary.starts_with("Ann: ") || summary.starts_with("Smith, \"Jo\": ") ||
                summary.starts_with("Zo\xc3\xa9: "))
        << summary;

  // Another run for one user, after a change: only that file is rewritten,
  // and every event keeps its UID.
  office().TimeTable[2] = {};
  for (int d = 0; d < kDays; ++d) office().TimeTable[2][d] = {3, 0};
  SaveTimeTable(office(), session());
  const auto teamBefore = ReadAll(dir + "team.ics");
  ASSERT_EQ(Cli({"ics", "--to", dir, "--user", "Smith, \"Jo\"", "--weeks-back", "2", "--weeks-ahead", "3"}).status, 0);
  const auto again = EventsOf(ReadAll(dir + "Smith, _Jo_.ics"));
  std::set<std::string> uids, uidsAgain;
  for (const auto& [uid, s] : smith) uids.insert(uid);
  for (const auto& [uid, s] : again) {
    uidsAgain.insert(uid);
    EXPECT_EQ(s, "Home");
  }
  EXPECT_TRUE(std::includes(uidsAgain.begin(), uidsAgain.end(), uids.begin(), uids.end()));
  EXPECT_EQ(ReadAll(dir + "team.ics"), teamBefore);
  EXPECT_EQ(FilesIn(dir).size(), 4u) << "no temporaries left";
}

TEST_F(CliPublishTest, DaysOutsideTheTimetableAndUnreadableFilesFail) {
  const int64_t saturday = [&] {
    int64_t d = RealToday();
    while (Weekday(d) != 7) ++d;
    return d;
  }();
  const CliRun weekend = Cli({"today", "--date", ShortDate(saturday)});
  EXPECT_EQ(weekend.status, 1);
  EXPECT_TRUE(Has(weekend.err, ShortDate(saturday) + " is not one of the 1000 working days")) << weekend.err;
  EXPECT_EQ(weekend.out, "");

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

}  // namespace
}  // namespace tavrin
