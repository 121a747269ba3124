// Office.Dat: the office's calendar as a data file, its copy, its place in the
// save of the whole set, and entries whose user or location is gone.
#include <gtest/gtest.h>

#include <memory>

#include "base/calendar.h"
#include "filework/data_loads.h"
#include "folder/file_policy.h"
#include "folder/folder_check.h"
#include "folder/office_file.h"
#include "folder/save_all.h"
#include "folder/timetable_file.h"
#include "folder/whole_set.h"
#include "format/codec.h"
#include "support/office_builder.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

OfficeCalendar SampleCalendar() {
  OfficeCalendar c;
  EXPECT_TRUE(SetClosure(c, DaysFromCivil(2026, 12, 25), "Christmas Day"));
  EXPECT_TRUE(SetClosure(c, DaysFromCivil(2026, 1, 1), "New Year's Day"));
  SetPlace(c, "Office", PlaceKind::InOffice, 20);
  SetPlace(c, "Leave", PlaceKind::Away, 0);
  c.teams.push_back({"Sales", {"Ann", "Ann (2)"}});
  c.teams.push_back({"Caf\xE9", {}});
  return c;
}

// A file of the given values, each line under a fresh key.
std::string FileOf(std::initializer_list<std::string_view> values) {
  std::string out;
  for (std::string_view v : values) out += MakeRecordLine(v, false);
  return out;
}

TEST(OfficeFileTest, RoundTripsThroughTheFileAndTheCopy) {
  const OfficeCalendar c = SampleCalendar();
  ASSERT_EQ(c.closures.front().name, "New Year's Day");  // kept in date order

  OfficeCalendar read;
  const FileProblem p = ParseOfficeFile(ComposeOfficeFile(c), read);
  ASSERT_TRUE(p.ok()) << p.description;
  EXPECT_EQ(read, c);

  OfficeCalendar copy;
  const FileProblem q = ParseOfficeCopy(ComposeOfficeCopy(c), copy);
  ASSERT_TRUE(q.ok()) << q.description;
  EXPECT_EQ(copy, c);
  EXPECT_NE(ComposeOfficeCopy(c).find("Closed\t2026-12-25\tChristmas Day\r\n"), std::string::npos);

  OfficeCalendar empty;
  ASSERT_TRUE(ParseOfficeFile(ComposeOfficeFile({}), empty).ok());
  EXPECT_TRUE(empty.Empty());
}

TEST(OfficeFileTest, ReportsDamageWithItsLine) {
  const std::string good = ComposeOfficeFile(SampleCalendar());
  std::string flipped = good;
  // The first record's check taken away.
  const size_t check = flipped.find('|', flipped.find('|') + 1) + 1;
  flipped.erase(check, flipped.find('|', check) - check);
  const std::string cut = good.substr(0, good.rfind("\r\n", good.size() - 3) + 2);  // the end line lost

  struct Case {
    const char* what;
    std::string contents;
    FileProblemKind kind;
    int line;
  };
  const Case cases[] = {
      {"empty", "", FileProblemKind::PrematureEnd, 1},
      {"cut before its end line", cut, FileProblemKind::PrematureEnd, 10},
      {"no bar", "hello\r\n", FileProblemKind::NoBar, 1},
      {"another file", FileOf({"3", "End\t1"}), FileProblemKind::DamagedRecord, 1},
      {"a date that is none", FileOf({"Office 1", "Closed\t2026-02-30\tX", "End\t2"}), FileProblemKind::ValueOutOfRange,
       2},
      {"a closure without a name", FileOf({"Office 1", "Closed\t2026-02-03\t", "End\t2"}),
       FileProblemKind::DamagedRecord, 2},
      {"two closures on a day", FileOf({"Office 1", "Closed\t2026-02-03\tA", "Closed\t2026-02-03\tB", "End\t3"}),
       FileProblemKind::DamagedRecord, 3},
      {"a kind not known", FileOf({"Office 1", "Place\tOffice\tmoon\t2", "End\t2"}), FileProblemKind::ValueOutOfRange,
       2},
      {"desks out of range", FileOf({"Office 1", "Place\tOffice\toffice\t10000", "End\t2"}),
       FileProblemKind::ValueOutOfRange, 2},
      {"a member before its team", FileOf({"Office 1", "Member\tSales\tAnn", "End\t2"}), FileProblemKind::DamagedRecord,
       2},
      {"a line in a name", FileOf({"Office 1", "Team\tA\nB", "End\t2"}), FileProblemKind::DamagedRecord, 2},
      {"an end that miscounts", FileOf({"Office 1", "Team\tA", "End\t5"}), FileProblemKind::DamagedRecord, 3},
  };
  for (const Case& c : cases) {
    OfficeCalendar read;
    const FileProblem p = ParseOfficeFile(c.contents, read);
    EXPECT_EQ(p.kind, c.kind) << c.what << ": " << p.description;
    EXPECT_EQ(p.line, c.line) << c.what << ": " << p.description;
    EXPECT_FALSE(p.description.empty()) << c.what;
  }

  // A record without its check is damage of its line.
  {
    OfficeCalendar read;
    const FileProblem p = ParseOfficeFile(flipped, read);
    EXPECT_FALSE(p.ok());
    EXPECT_EQ(p.line, 1) << p.description;
  }

  // Entries of a later version are passed over; lines after the end are not read.
  OfficeCalendar read;
  const FileProblem p =
      ParseOfficeFile(FileOf({"Office 1", "Colour\tOffice\tblue", "Team\tA", "End\t3"}) + "junk", read);
  ASSERT_TRUE(p.ok()) << p.description;
  ASSERT_EQ(read.teams.size(), 1u);
}

TEST(OfficeFileTest, NamesThatNoLongerExistMatchNobody) {
  const OfficeCalendar c = SampleCalendar();
  // Ann left; the second Ann is now the only one and her key is "Ann".
  const std::string names[] = {kAdminName, "Bob", "Ann"};
  const std::vector<bool> in = TeamMembersOf(c.teams[0], names);
  EXPECT_EQ(in, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(KindOf(c, "Office"), PlaceKind::InOffice);
  EXPECT_EQ(DesksOf(c, "Office"), 20);
  EXPECT_EQ(KindOf(c, "Head office"), PlaceKind::WorkingElsewhere);  // renamed outside Setup: no longer matched
  EXPECT_EQ(DesksOf(c, "Leave"), 0);                                 // desks count for office locations only
  EXPECT_EQ(ClosedText(c, DaysFromCivil(2026, 12, 25)), "Closed: Christmas Day");
  EXPECT_EQ(ClosedText(c, DaysFromCivil(2026, 12, 24)), "");
}

class OfficeSetTest : public test::TavrinTest {
 protected:
  void SetUp() override {
    TavrinTest::SetUp();
    test::OfficeBuilder()
        .Users({"Ann", "Bob"})
        .Passwords({"admin"})
        .Locations({"Office", "Home"})
        .Start(9102)
        .Into(office());
  }
};

TEST_F(OfficeSetTest, SavedWithTheSetOnlyWhenItChanged) {
  SaveAll(office(), session());
  EXPECT_FALSE(Exists(PathOf("Office.Dat")));  // nothing set: no file

  office().Calendar = SampleCalendar();
  SaveAll(office(), session());
  ASSERT_TRUE(Exists(PathOf("Office.Dat")));
  EXPECT_FALSE(Exists(PathOf(".Tavrin-set-office")));
  EXPECT_FALSE(Exists(PathOf(".Tavrin-set")));

  auto read = std::make_unique<Office>();
  const WholeSetResult r = ReadWholeSet(Folder(), *read);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(read->Calendar, office().Calendar);

  // Loaded at login; a missing file is nothing set.
  office().Calendar = {};
  LoadOfficeCalendar(office(), session());
  EXPECT_EQ(office().Calendar, SampleCalendar());
  std::remove(PathOf("Office.Dat").c_str());
  LoadOfficeCalendar(office(), session());
  EXPECT_TRUE(office().Calendar.Empty());
}

TEST_F(OfficeSetTest, ASaveCutShortCarriesOfficeDatOnlyBesideItsOwnNote) {
  SaveAll(office(), session());  // the five as this run knows them
  office().Calendar = SampleCalendar();
  {
    // A save stopped right after its commit point: staged files and both notes stay.
    SaveBatch batch(office(), session());
    for (DataFile file : kSaveAllOrder) batch.Add(PathOf(DataFileName(file)), ComposeDataFile(file, office()));
    batch.Add(OfficePath(folder()), ComposeOfficeFile(office().Calendar));
    batch.WriteAll();
    batch.CommitAsSet(PathOf(".Tavrin-set"));
  }
  const std::string note = ReadAll(PathOf(".Tavrin-set"));
  const auto staged = ParseSaveSetNote(note);
  ASSERT_TRUE(staged) << note;  // the five-line note older programs read, unchanged
  const auto office = ParseOfficeSetNote(ReadAll(PathOf(".Tavrin-set-office")));
  ASSERT_TRUE(office);
  EXPECT_EQ(office->withTimeTable, (*staged)[0]);

  auto read = std::make_unique<Office>();
  ASSERT_TRUE(ReadWholeSet(Folder(), *read).ok);
  EXPECT_EQ(read->Calendar, SampleCalendar());  // readers honour it

  std::string failed;
  ASSERT_TRUE(SettleDataFolder(Folder(), failed).ok()) << failed;
  EXPECT_FALSE(Exists(PathOf(".Tavrin-set-office")));
  OfficeCalendar now;
  ASSERT_TRUE(ParseOfficeFile(ReadAll(PathOf("Office.Dat")), now).ok());
  EXPECT_EQ(now, SampleCalendar());

  // An office note that is not of the set in the note counts for nothing.
  WriteAll(PathOf(".Tavrin-set-office"), ComposeOfficeSetNote({".TimeTable.Dat.tmp-AAAAAA", ".Office.Dat.tmp-BBBBBB"}));
  WriteAll(PathOf(".Office.Dat.tmp-BBBBBB"), ComposeOfficeFile({}));
  ASSERT_TRUE(ReadWholeSet(Folder(), *read).ok);
  EXPECT_EQ(read->Calendar, SampleCalendar());
  ASSERT_TRUE(SettleDataFolder(Folder(), failed).ok());
  EXPECT_FALSE(Exists(PathOf(".Tavrin-set-office")));
  EXPECT_FALSE(Exists(PathOf(".Office.Dat.tmp-BBBBBB")));
}

TEST_F(OfficeSetTest, CheckReadsItAndWarnsOfNamesThatAreGone) {
  office().Calendar = SampleCalendar();
  SaveAll(office(), session());
  auto read = std::make_unique<Office>();
  std::vector<FolderProblem> problems = ReadDataFolder(folder(), *read);
  // "Leave" is no location, "Ann (2)" no user.
  ASSERT_EQ(problems.size(), 2u);
  for (const FolderProblem& p : problems) {
    EXPECT_TRUE(p.disagreement) << p.what;
    EXPECT_NE(p.path.find("Office.Dat"), std::string::npos);
  }
  EXPECT_EQ(read->Calendar, SampleCalendar());

  WriteAll(PathOf("Office.Dat"), FileOf({"Office 1", "Team\tA"}));
  problems = ReadDataFolder(folder(), *read);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(DescribeProblem(problems[0]), PathOf("Office.Dat") + ":3: Premature end of file: line 3 is missing");
}

}  // namespace
}  // namespace tavrin
