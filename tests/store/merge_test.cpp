// The merge of a save: a desk's own changes laid over what the folder holds
// now, matched by person, location name and date; and the save under the
// lock that reads again only what changed and writes only what changes.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "base/calendar.h"
#include "folder/file_paths.h"
#include "folder/merge_save.h"
#include "folder/save_all.h"
#include "folder/timetable_file.h"
#include "model/merge.h"
#include "platform/file_system.h"
#include "platform/settings.h"
#include "support/office_builder.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

// !Admin, Ann, Bob and a second Ann; Office, Home, Site; from Monday 2 December 2024.
void TestOffice(Office& m) {
  // Row indexes follow the builder's order: 0 is the admin, 1 Ann, 2 Bob, 3 the second Ann, and
  // locations 1 Office, 2 Home, 3 Site. The two rows put Office on both halves of Ann's working
  // day 20 and Home on both halves of Bob's, and the cases below read those cells as their
  // starting values.
  test::OfficeBuilder()
      .Admin()
      .Users({"Ann", "Bob", "Ann"})
      .Passwords({"admin", "a", "b", "a2"})
      .Locations({"Office", "Home", "Site"})
      .Start(static_cast<int32_t>(DaysFromCivil(2024, 12, 2)))
      .Row(1, {{1, 1}}, 20)
      .Row(2, {{2, 2}}, 20)
      .Into(m);
}

// Setup's deletion of user u: the later rows move up.
void DeleteUser(Office& m, int u) {
  // UserCount is used as the index of the last row, so the loop reads up to row UserCount. For
  // example, DeleteUser(m, 2) with three users copies the second Ann from row 3 into row 2 and
  // leaves UserCount at 2.
  for (int i = u; i < m.UserCount; ++i) {
    m.UserNames[i] = m.UserNames[i + 1];
    m.Passwords[i] = m.Passwords[i + 1];
    m.TimeTable[i] = m.TimeTable[i + 1];
  }
  // The old last row now appears twice, so its name and timetable are blanked.
  m.UserNames[m.UserCount].clear();
  m.TimeTable[m.UserCount] = {};
  --m.UserCount;
}

// Setup's deletion of location k: later locations move down, values follow.
void DeleteLocation(Office& m, int k) {
  // Removing location k shifts every higher number down by one, so the loop at the end must remap
  // the timetable the same way.
  for (int i = k; i < m.LocationCount; ++i) m.Locations[i] = m.Locations[i + 1];
  m.Locations[m.LocationCount].clear();
  --m.LocationCount;
  // A value naming k becomes 0 (nothing), and a higher value drops by one. For example, after
  // DeleteLocation(m, 2), Home cells become 0 and Site (3) becomes 2.
  for (auto& row : m.TimeTable)
    for (auto& day : row)
      for (auto& v : day) v = v == k ? 0 : (v > k ? v - 1 : v);
}

// The start date moved on by one week: every row moves five days back.
void StartOneWeekLater(Office& m) {
  // Seven calendar days are five working days, so the start moves by 7 while the columns move by
  // 5.
  m.StartDate += 7;
  for (auto& row : m.TimeTable) {
    // Day d takes the value of day d + 5, so day 12 becomes day 7 and day 20 becomes day 15; days
    // 0 to 4 fall off the front.
    for (int d = 0; d + 5 < kDays; ++d) row[d] = row[d + 5];
    // The last five working days have no source after the shift and start empty.
    for (int d = kDays - 5; d < kDays; ++d) row[d] = {0, 0};
  }
}

// One timetable cell of the merge result, with the value it must hold.
struct Expect {
  int user, day, half, value;
};

// One scenario: both desks start from the same base, each applies its lambda, and the merge of the
// two is checked against the remaining fields.
struct MergeCase {
  const char* name;
  std::function<void(Office&)> mine;  // this desk's edits
  std::function<void(Office&)> disk;  // what another desk or Setup saved meanwhile
  std::vector<Expect> cells;          // values of the result
  // Expected reasons, in the order the report lists its lost changes.
  std::vector<LostReason> lost;
  // How many half-days took this desk's value over a different value another desk had saved since
  // the read.
  int overwritten = 0;
  // Bit set of data files the merge reports as needing a write; 0 means nothing is written.
  unsigned files = 0;
  // Half-days this desk set itself, by person key and working day.
  std::vector<std::tuple<std::string, int, int>> chosen = {};
};

// Bits for comparing against MergeReport::changedFiles.
constexpr unsigned kTimeTableBit = DataFileBit(DataFile::TimeTable);
constexpr unsigned kPassBit = DataFileBit(DataFile::Pass);

TEST(MergeTest, LaysOwnChangesOverTheFolder) {
  // Each case names the rule it checks; the expected cells show where a change lands after the
  // disk side renumbered users, locations or days.
  const std::vector<MergeCase> cases = {
      {"a change beside a change on disk",
       [](Office& m) { m.TimeTable[1][5][kAM] = 1; },
       [](Office& m) { m.TimeTable[2][5][kAM] = 2; },
       {{1, 5, kAM, 1}, {2, 5, kAM, 2}, {1, 20, kPM, 1}},
       {},
       0,
       kTimeTableBit},
      {"the same half-day on both sides: mine wins, counted",
       [](Office& m) { m.TimeTable[1][20][kAM] = 3; },
       [](Office& m) { m.TimeTable[1][20][kAM] = 2; },
       {{1, 20, kAM, 3}, {1, 20, kPM, 1}},
       {},
       1,
       kTimeTableBit},
      {"the same value on both sides: nothing to write",
       [](Office& m) {
         // Both sides wrote the same pair, so there is neither a conflict nor a file to write.
         m.TimeTable[1][5] = {3, 0};
       },
       [](Office& m) {
         m.TimeTable[1][5] = {3, 0};
       },
       {{1, 5, kAM, 3}},
       {},
       0,
       0},
      {"a cleared half-day is a change too",
       [](Office& m) { m.TimeTable[2][20][kPM] = 0; },
       [](Office&) {},
       {{2, 20, kAM, 2}, {2, 20, kPM, 0}},
       {},
       0,
       kTimeTableBit},
      {"a user deleted: his change is lost, the next user's lands on its moved row",
       [](Office& m) {
         // Bob's change is lost with him. The second Ann's change at row 3 moves with her to row
         // 2, and row 2 no longer holds Bob's Home on day 20.
         m.TimeTable[2][7][kAM] = 1;
         m.TimeTable[3][8][kAM] = 3;
       },
       [](Office& m) { DeleteUser(m, 2); },
       {{2, 8, kAM, 3}, {2, 7, kAM, 0}, {2, 20, kAM, 0}},
       {LostReason::UserGone},
       0,
       kTimeTableBit},
      {"a user renamed counts as deleted",
       [](Office& m) {
         // Matching is by name, so a rename loses both half-days, and each one is reported
         // separately.
         m.TimeTable[2][7] = {1, 2};
       },
       [](Office& m) { m.UserNames[2] = "Robert"; },
       {{2, 7, kAM, 0}, {2, 7, kPM, 0}},
       {LostReason::UserGone, LostReason::UserGone},
       0,
       0},
      {"two users sharing a name: each change to its own row",
       [](Office& m) {
         // Ann and the second Ann share a display name but not a row. Each change must stay with
         // its own person rather than the first row with that name.
         m.TimeTable[1][9][kAM] = 1;
         m.TimeTable[3][9][kAM] = 2;
       },
       [](Office& m) { m.TimeTable[2][9][kAM] = 3; },
       {{1, 9, kAM, 1}, {3, 9, kAM, 2}, {2, 9, kAM, 3}},
       {},
       0,
       kTimeTableBit},
      {"a location deleted: changes to it are lost, others follow their name",
       [](Office& m) {
         // After Home (2) is deleted on disk, Site is 2 there. The Site change therefore lands as
         // 2, and the Home change is dropped.
         m.TimeTable[1][5][kAM] = 2;  // Home
         m.TimeTable[1][6][kAM] = 3;  // Site
       },
       [](Office& m) { DeleteLocation(m, 2); },
       {{1, 5, kAM, 0}, {1, 6, kAM, 2}},
       {LostReason::LocationGone},
       0,
       kTimeTableBit},
      {"the start date moved: changes follow their date, one off the calendar is lost",
       [](Office& m) {
         // Changes are matched by date. Day 12 is day 7 under the new start, day 2 lies before it
         // and is lost, and Ann's base day 20 is found at day 15.
         m.TimeTable[1][2][kAM] = 3;   // before the new start
         m.TimeTable[1][12][kAM] = 2;  // day 7 from the new start
       },
       [](Office& m) { StartOneWeekLater(m); },
       {{1, 7, kAM, 2}, {1, 15, kAM, 1}, {1, 12, kAM, 0}},
       {LostReason::DateGone},
       0,
       kTimeTableBit},
      {"nothing changed at this desk writes nothing",
       [](Office&) {},
       [](Office& m) {
         // Disk-only edits, including a password, reach the result but count as no change of this
         // desk's.
         m.TimeTable[2][3][kAM] = 1;
         m.Passwords[1] = "changed elsewhere";
       },
       {{2, 3, kAM, 1}},
       {},
       0,
       0},
      {"a half-day set to the value read wins over a change on disk",
       [](Office&) {},
       [](Office& m) { m.TimeTable[1][20][kAM] = 2; },
       {{1, 20, kAM, 1}, {1, 20, kPM, 1}},
       {},
       1,
       kTimeTableBit,
       {{"Ann", 20, kAM}}},
      {"the second Ann's half-day set to the value read, changed on disk",
       [](Office&) {},
       [](Office& m) {
         // The key "Ann (2)" picks row 3. Row 3 goes back to the value read (0), while the first
         // Ann's row 1 keeps the disk's 2 untouched.
         m.TimeTable[3][4][kPM] = 3;
         m.TimeTable[1][4][kPM] = 2;
       },
       {{3, 4, kPM, 0}, {1, 4, kPM, 2}},
       {},
       1,
       kTimeTableBit,
       {{"Ann (2)", 4, kPM}}},
      {"a half-day set to the value read and unchanged on disk writes nothing",
       [](Office&) {},
       [](Office&) {},
       {{1, 20, kAM, 1}},
       {},
       0,
       0,
       {{"Ann", 20, kAM}}},
      {"a half-day set to the value read of a user deleted since is lost",
       [](Office&) {},
       [](Office& m) { DeleteUser(m, 2); },
       {},
       {LostReason::UserGone},
       0,
       0,
       {{"Bob", 20, kAM}}},
      {"own password beside another's changed on disk",
       [](Office& m) { m.Passwords[2] = "new b"; },
       [](Office& m) { m.Passwords[1] = "new a"; },
       {},
       {},
       0,
       kPassBit},
  };
  // Each case builds its own base, so one case's edits never leak into the next.
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto base = std::make_unique<Office>();
    TestOffice(*base);
    auto mine = std::make_unique<Office>(*base);
    c.mine(*mine);
    auto disk = std::make_unique<Office>(*base);
    c.disk(*disk);
    ChosenHalfDays chosen;
    // Chosen half-days are stored by date, not column, which lets them follow a moved start date.
    for (const auto& [key, day, half] : c.chosen) chosen.Add(key, WorkingDayDate(base->StartDate, day), half);
    // The result goes to a separate Office here, so disk stays as it was for the checks on users,
    // locations and dates below.
    auto out = std::make_unique<Office>();
    // No seal check is passed, so any password difference counts as an edit.
    const MergeReport report = MergeOffice(*base, *mine, *disk, *out, {}, chosen);
    for (const Expect& e : c.cells)
      EXPECT_EQ(out->TimeTable[e.user][e.day][e.half], e.value) << "user " << e.user << " day " << e.day;
    // Only the reasons are compared, in report order.
    std::vector<LostReason> lost;
    for (const LostChange& l : report.lost) lost.push_back(l.reason);
    EXPECT_EQ(lost, c.lost);
    EXPECT_EQ(report.overwritten, c.overwritten);
    EXPECT_EQ(report.changedFiles, c.files);
    // Users, locations and the start date are always the folder's.
    EXPECT_EQ(out->UserNames, disk->UserNames);
    EXPECT_EQ(out->Locations, disk->Locations);
    EXPECT_EQ(out->StartDate, disk->StartDate);
    // A desk has pending changes exactly when the merge would write a file, lose a change or apply
    // one.
    EXPECT_EQ(HasPendingChanges(*base, *mine, chosen), c.files != 0 || !c.lost.empty() || report.applied > 0);
  }
}

TEST(MergeTest, PasswordsMergeOneByOneAndASealNeverWinsOverANewPassword) {
  auto base = std::make_unique<Office>();
  TestOffice(*base);
  auto mine = std::make_unique<Office>(*base);
  // Ann's stored entry changed only from "a" to its sealed form, which the seal check below
  // recognises.
  mine->Passwords[1] = "sealed:a";  // only Ann's clear password sealed
  mine->Passwords[2] = "new b";     // Bob changed his
  auto disk = std::make_unique<Office>(*base);
  disk->Passwords[1] = "new a";  // Ann changed hers at another desk
  // A pair counts as a seal when the new entry is "sealed:" followed by the old one.
  const SealCheck seal = [](const std::string& before, const std::string& after) {
    return after == "sealed:" + before;
  };
  // The result is written into disk itself, so the expectations read disk afterwards.
  const MergeReport r = MergeOffice(*base, *mine, *disk, *disk, seal);
  // Another desk's new password wins over a mere seal of the old one, while Bob's real change
  // still lands.
  EXPECT_EQ(disk->Passwords[1], "new a");
  EXPECT_EQ(disk->Passwords[2], "new b");
  EXPECT_EQ(disk->Passwords[3], "a2");
  EXPECT_EQ(r.changedFiles, kPassBit);

  // Unchanged on disk, the seal is written.
  auto untouched = std::make_unique<Office>(*base);
  // With Ann's password unchanged on disk, the seal is the only change and is kept.
  MergeOffice(*base, *mine, *untouched, *untouched, seal);
  EXPECT_EQ(untouched->Passwords[1], "sealed:a");
}

// Setup's deletion of user u: the last user moves into the freed row.
void MoveLastUserInto(Office& m, int u) {
  // Unlike DeleteUser, only the last row moves. Deleting row 1 puts the second Ann (row 3) into
  // row 1.
  const int last = m.UserCount;
  m.UserNames[u] = m.UserNames[last];
  m.Passwords[u] = m.Passwords[last];
  m.TimeTable[u] = m.TimeTable[last];
  m.UserNames[last].clear();
  m.Passwords[last].clear();
  m.TimeTable[last] = {};
  --m.UserCount;
}

// Two users share a display name. The cases show the merge refusing to hand one Ann's change to
// the other.
TEST(MergeTest, AChangeNeverMovesFromOneNamesakeToAnother) {
  // The two Anns each changed a day of their own at this desk while the
  // first was deleted or renamed elsewhere.
  const std::string h1 = "$argon2id$v=19$m=8,t=1,p=1$first", h2 = "$argon2id$v=19$m=8,t=1,p=1$second";
  struct Case {
    const char* what;
    std::string first, second;  // the stored entries of the two Anns
    std::function<void(Office&)> disk;
    std::vector<Expect> cells;
    std::vector<LostReason> lost;
  };
  // With distinct hashes the two Anns can be told apart. The second Ann's day-9 change follows her
  // to row 1, while the first Ann's day-8 change is lost, and row 1 no longer has Ann's day-20
  // Office.
  const std::vector<Case> cases = {
      {"hashes, the first deleted: the second Ann's change follows her to her new row",
       h1,
       h2,
       [](Office& m) { MoveLastUserInto(m, 1); },
       {{1, 9, kAM, 2}, {1, 20, kAM, 0}},
       {LostReason::UserChanged}},
      {"hashes, the first renamed: her change goes nowhere, the second's stays hers",
       h1,
       h2,
       [](Office& m) { m.UserNames[1] = "Anna"; },
       {{1, 9, kAM, 0}, {3, 9, kAM, 2}, {3, 8, kAM, 0}},
       {LostReason::UserChanged}},
      {"kept in the clear, the first deleted: neither can be told, both left out",
       "a",
       "a2",
       [](Office& m) { MoveLastUserInto(m, 1); },
       {{1, 8, kAM, 0}, {1, 9, kAM, 0}},
       {LostReason::UserUncertain, LostReason::UserUncertain}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto base = std::make_unique<Office>();
    TestOffice(*base);
    // The stored password entries of rows 1 and 3 are the only thing that differs between the
    // cases.
    base->Passwords[1] = c.first;
    base->Passwords[3] = c.second;
    auto mine = std::make_unique<Office>(*base);
    mine->TimeTable[1][8][kAM] = 3;  // the first Ann
    mine->TimeTable[3][9][kAM] = 2;  // the second Ann
    auto disk = std::make_unique<Office>(*base);
    c.disk(*disk);
    // The default seal argument is used and the result overwrites disk.
    const MergeReport report = MergeOffice(*base, *mine, *disk, *disk);
    for (const Expect& e : c.cells)
      EXPECT_EQ(disk->TimeTable[e.user][e.day][e.half], e.value) << "user " << e.user << " day " << e.day;
    std::vector<LostReason> lost;
    for (const LostChange& l : report.lost) lost.push_back(l.reason);
    EXPECT_EQ(lost, c.lost);
  }
}

// The lost part groups the three Bob half-days into a date range. Working day 3 is 05/12/2024 and
// day 20 is 30/12/2024, 28 calendar days after the start.
TEST(MergeTest, OneMessageSaysWhichAndHowMany) {
  auto base = std::make_unique<Office>();
  TestOffice(*base);
  auto mine = std::make_unique<Office>(*base);
  mine->TimeTable[2][0] = {1, 1};   // Bob, Monday 2 December 2024
  mine->TimeTable[2][1][kAM] = 1;   // and Tuesday
  mine->TimeTable[1][3][kAM] = 2;   // Ann at Home
  // Disk clears this cell, so it is counted as overwritten rather than lost.
  mine->TimeTable[1][20][kAM] = 3;  // changed elsewhere too
  mine->Passwords[2] = "new";
  auto disk = std::make_unique<Office>(*base);
  disk->UserNames[2] = "Robert";
  DeleteLocation(*disk, 2);
  disk->TimeTable[1][20][kAM] = 0;  // cleared at another desk
  const MergeReport r = MergeOffice(*base, *mine, *disk, *disk);
  // Site is named even though disk renumbered it to 2 when Home was deleted. The message shows the
  // value by name.
  EXPECT_EQ(r.Message(),
            "5 of your changes were not saved:\r\n"
            "3 half-days of Bob from 02/12/2024 to 03/12/2024: the user was deleted or renamed meanwhile\r\n"
            "the password of Bob: the user was deleted or renamed meanwhile\r\n"
            "1 half-day at Home on 05/12/2024: the location was deleted meanwhile\r\n"
            "\r\n"
            "1 half-day was changed at another desk since you read it; it now holds your value.\r\n"
            "30/12/2024 AM: (nothing) -> Site");
  // An empty report gives no text at all.
  EXPECT_EQ(MergeReport().Message(), "");
}

// The message names the half-days it laid over other desks' newer values
// (date, AM or PM, what was there -> this desk's value), up to three, then
// how many more; the user's name leads when they are of several users.
TEST(MergeTest, TheMessageNamesTheValuesItReplaced) {
  // The shared head line of the plural form; the singular form differs in wording.
  const std::string head = "half-days were changed at another desk since you read them; they now hold your values.";
  const struct {
    const char* name;
    std::function<void(Office&)> mine, disk;
    std::string want;
  } cases[] = {
      {"one", [](Office& m) { m.TimeTable[1][20][kAM] = 3; }, [](Office& m) { m.TimeTable[1][20][kAM] = 2; },
       "1 half-day was changed at another desk since you read it; it now holds your value.\r\n"
       "30/12/2024 AM: Home -> Site"},
      {"cleared elsewhere, the afternoon as the morning",
       [](Office& m) {
         m.TimeTable[1][20] = {3, 0};
       },
       [](Office& m) {
         m.TimeTable[1][20] = {0, 2};
       },
       "2 " + head + "\r\n30/12/2024 AM: (nothing) -> Site\r\n30/12/2024 PM: Home -> (as AM)"},
      {"five: three named, two more",
       [](Office& m) {
         for (int d = 0; d < 5; ++d) m.TimeTable[2][d][kAM] = 1;
       },
       [](Office& m) {
         for (int d = 0; d < 5; ++d) m.TimeTable[2][d][kAM] = 3;
       },
       "5 " + head +
           "\r\n02/12/2024 AM: Site -> Office\r\n03/12/2024 AM: Site -> Office\r\n"
           "04/12/2024 AM: Site -> Office\r\nand 2 more"},
      {"two users",
       [](Office& m) {
         m.TimeTable[1][0][kPM] = 3;
         m.TimeTable[2][0][kPM] = 3;
       },
       [](Office& m) {
         m.TimeTable[1][0][kPM] = 2;
         m.TimeTable[2][0][kPM] = 1;
       },
       "2 " + head + "\r\nAnn, 02/12/2024 PM: Home -> Site\r\nBob, 02/12/2024 PM: Office -> Site"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto base = std::make_unique<Office>();
    TestOffice(*base);
    auto mine = std::make_unique<Office>(*base);
    c.mine(*mine);
    auto disk = std::make_unique<Office>(*base);
    c.disk(*disk);
    const MergeReport r = MergeOffice(*base, *mine, *disk, *disk);
    EXPECT_EQ(r.Message(), c.want);
  }
}

// ---- the save under the lock ------------------------------------------------------

class MergeSaveTest : public test::TavrinTest {
 protected:
  // A full saved set is needed on disk before any desk can read its copy.
  void SetUp() override {
    TavrinTest::SetUp();
    TestOffice(office());
    SaveAll(office(), session());
  }

  // Reads the identity of the file at its path; a different identity after a save means the file
  // was rewritten.
  std::string Id(DataFile file) {
    std::string id;
    Files().OpenedIdentity(folder().Path(file), id);
    return id;
  }

  // Indexed in kSaveAllOrder, where entry 0 is the timetable file.
  std::array<std::string, 5> Ids() {
    std::array<std::string, 5> ids;
    for (size_t i = 0; i < ids.size(); ++i) ids[i] = Id(kSaveAllOrder[i]);
    return ids;
  }

  // A desk's save: lock, merge, release.
  MergeSaveResult Save(DeskCopy& desk, const Office& mine) {
    // MergeSaveLocked takes the lock handle, so it runs only after the lock has been taken.
    const LockHandle lock = LockHandle::Take(folder().LockPath());
    EXPECT_TRUE(lock.held());
    return MergeSaveLocked(lock, Folder(), desk, mine);
  }
};

TEST_F(MergeSaveTest, TwoDesksEachKeepTheirChangesAndTheEditorsOkWritesTheTimeTableAlone) {
  DeskCopy one, two;
  ASSERT_TRUE(ReadDeskCopy(Folder(), one).ok);
  ASSERT_TRUE(ReadDeskCopy(Folder(), two).ok);
  const auto before = Ids();

  auto mineOne = std::make_unique<Office>(*one.base);
  mineOne->TimeTable[1][4] = {3, 3};
  const MergeSaveResult first = Save(one, *mineOne);
  ASSERT_TRUE(first.ok) << first.status.description;
  // Desk one's copy is still current, so its save reads nothing again.
  EXPECT_EQ(first.reread, 0u) << "nothing changed on disk: nothing read again";

  auto mineTwo = std::make_unique<Office>(*two.base);
  mineTwo->TimeTable[2][4] = {1, 0};
  const MergeSaveResult second = Save(two, *mineTwo);
  ASSERT_TRUE(second.ok) << second.status.description;
  // Desk two read before desk one's save, so only the timetable has to be read again.
  EXPECT_EQ(second.reread, kTimeTableBit) << "only the timetable changed since desk two read it";

  const auto after = Ids();
  // Every file except the timetable keeps its identity.
  for (size_t i = 1; i < after.size(); ++i) EXPECT_EQ(after[i], before[i]) << DataFileName(kSaveAllOrder[i]);
  EXPECT_NE(after[0], before[0]);

  DeskCopy check;
  ASSERT_TRUE(ReadDeskCopy(Folder(), check).ok);
  EXPECT_EQ(check.base->TimeTable[1][4][kAM], 3);
  EXPECT_EQ(check.base->TimeTable[2][4][kAM], 1);
  // After saving, desk two's base and identities are replaced by what it wrote, so its next merge
  // starts from there.
  EXPECT_EQ(check.base->TimeTable, two.base->TimeTable) << "the desk goes on from what it wrote";
  EXPECT_EQ(two.ids, after);
}

TEST_F(MergeSaveTest, NothingChangedWritesNothing) {
  DeskCopy desk;
  ASSERT_TRUE(ReadDeskCopy(Folder(), desk).ok);
  const auto before = Ids();
  auto mine = std::make_unique<Office>(*desk.base);
  const MergeSaveResult r = Save(desk, *mine);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.report.changedFiles, 0u);
  // No file identity changes when nothing was edited.
  EXPECT_EQ(Ids(), before);
}

TEST_F(MergeSaveTest, APasswordChangeWritesPassDatAloneSealed) {
  DeskCopy desk;
  ASSERT_TRUE(ReadDeskCopy(Folder(), desk).ok);
  const auto before = Ids();
  auto mine = std::make_unique<Office>(*desk.base);
  mine->Passwords[2] = "new b";
  const MergeSaveResult r = Save(desk, *mine);
  ASSERT_TRUE(r.ok);
  const auto after = Ids();
  for (size_t i = 0; i < after.size(); ++i)
    EXPECT_EQ(after[i] != before[i], kSaveAllOrder[i] == DataFile::Pass) << DataFileName(kSaveAllOrder[i]);
  // The desk's base holds the stored form written to Pass.Dat, not the clear text.
  EXPECT_NE(desk.base->Passwords[2], "new b") << "stored as its hash";
}

TEST_F(MergeSaveTest, ASaveCutShortIsFinishedBeforeTheMerge) {
  DeskCopy desk;
  ASSERT_TRUE(ReadDeskCopy(Folder(), desk).ok);
  // Another desk's SaveAll killed after its commit point: staged files and the note.
  auto other = std::make_unique<Office>(*desk.base);
  other->TimeTable[3][6] = {2, 2};
  // Staged files are composed from another desk's Office that holds the second Ann's day-6 change.
  office() = *other;
  std::array<std::string, 5> staged;
  for (size_t i = 0; i < staged.size(); ++i) {
    std::string temp;
    const DataFile file = kSaveAllOrder[i];
    ASSERT_TRUE(Files().WriteTemp(folder().Path(file), ComposeDataFile(file, office()), temp).ok());
    // The note records bare file names, so the folder part is cut off after the last slash.
    staged[i] = temp.substr(temp.find_last_of('/') + 1);
  }
  ASSERT_TRUE(WriteFileAtomic(folder().Path(kSaveSetNoteName), ComposeSaveSetNote(staged)).ok());

  auto mine = std::make_unique<Office>(*desk.base);
  mine->TimeTable[1][6] = {1, 0};
  const MergeSaveResult r = Save(desk, *mine);
  ASSERT_TRUE(r.ok) << r.status.description;
  DeskCopy check;
  ASSERT_TRUE(ReadDeskCopy(Folder(), check).ok);
  // Both changes survive: the interrupted save was completed before the merge read the folder.
  EXPECT_EQ(check.base->TimeTable[3][6][kAM], 2);
  EXPECT_EQ(check.base->TimeTable[1][6][kAM], 1);
  // The note's identity is expected to read "-" once the merge save has finished the cut-short
  // one.
  EXPECT_EQ(FileIdentity(folder().Path(kSaveSetNoteName)), "-");
}

TEST_F(MergeSaveTest, TheTimeTableReadInParallelIsTheTimeTableReadInOrder) {
  const std::string whole = ComposeTimeTable(office().TimeTable);
  auto plain = std::make_unique<TimeTableData>();
  auto parallel = std::make_unique<TimeTableData>();
  ASSERT_TRUE(ParseTimeTableInParallel(whole, *parallel).ok());
  EXPECT_EQ(*parallel, office().TimeTable);
  // Damaged in the third quarter, or cut short: the same problem on the same line.
  const size_t row60 = [&] {
    size_t at = 0;
    for (int i = 0; i < 60; ++i) at = whole.find('\n', at) + 1;
    return at;
  }();
  for (const std::string& bad :
       {whole.substr(0, row60) + "no bar here\r\n" + whole.substr(row60), whole.substr(0, row60)}) {
    const FileProblem a = ParseTimeTable(bad, *plain);
    const FileProblem b = ParseTimeTableInParallel(bad, *parallel);
    EXPECT_FALSE(a.ok());
    // On damage, the parallel parser must report the same kind and line as the plain one.
    EXPECT_EQ(b.kind, a.kind);
    EXPECT_EQ(b.line, a.line);
  }
}

}  // namespace
}  // namespace tavrin
