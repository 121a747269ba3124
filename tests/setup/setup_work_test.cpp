// The working state of the Setup window: deletions keep the indexes dense
// with every timetable value and password following its owner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/office.h"
#include "model/session.h"
#include "setup/setup_work.h"

namespace tavrin {
namespace {

// Every user row carries a mark of its owner, so a moved row can be recognised.
int16_t MarkOf(char name) { return static_cast<int16_t>(name - 'A' + 1); }

// A model with users named by single letters, each with its own password
// ("pw-" + name) and its own marked row.
void FillUsers(Office& m, const std::string& letters) {
  m.UserNames[0] = kAdminName;
  m.Passwords[0] = "pw-admin";
  m.UserCount = static_cast<int16_t>(letters.size());
  for (size_t i = 0; i < letters.size(); ++i) {
    const int u = static_cast<int>(i) + 1;
    m.UserNames[u] = std::string(1, letters[i]);
    m.Passwords[u] = "pw-" + m.UserNames[u];
    for (int d = 0; d < kDays; d += 7) m.TimeTable[u][d][d % 2] = MarkOf(letters[i]);
  }
}

bool RowIsMarked(const TimeTableRow& row, int16_t mark) {
  for (int d = 0; d < kDays; ++d) {
    const int16_t want = d % 7 == 0 ? mark : 0;
    if (row[d][d % 2] != want || row[d][1 - d % 2] != 0) return false;
  }
  return true;
}

bool RowIsEmpty(const TimeTableRow& row) { return RowIsMarked(row, 0); }

// Checks the model after WriteBack: the users in order, each with its own row
// and password, nothing above the count.
void ExpectUsers(const Office& m, const std::string& letters) {
  ASSERT_EQ(m.UserCount, static_cast<int>(letters.size()));
  EXPECT_EQ(m.Passwords[0], "pw-admin");
  for (size_t i = 0; i < letters.size(); ++i) {
    const int u = static_cast<int>(i) + 1;
    EXPECT_EQ(m.UserNames[u], std::string(1, letters[i])) << "index " << u;
    EXPECT_EQ(m.Passwords[u], "pw-" + std::string(1, letters[i])) << "index " << u;
  }
  for (int u = static_cast<int>(letters.size()) + 1; u < kSlots; ++u) {
    EXPECT_EQ(m.Passwords[u], "") << "index " << u;
    EXPECT_EQ(m.UserNames[u], "") << "index " << u;
  }
}

// A step of a visit: delete the user at an index, or add a user whose first
// password the password window then stores at the new index.
struct Step {
  char add = 0;  // 0: delete
  int index = 0;
};
Step Add(char name) { return {name, 0}; }
Step Del(int index) { return {0, index}; }

struct VisitCase {
  const char* label;
  std::string before;
  std::vector<Step> steps;
  std::string after;
};

class SetupWorkTest : public ::testing::Test {
 protected:
  Office& office() { return *office_; }
  void ResetOffice() { office_ = std::make_unique<Office>(); }
  std::unique_ptr<Office> office_ = std::make_unique<Office>();

  void Run(const VisitCase& c) {
    Office& m = office();
    FillUsers(m, c.before);
    SetupWork w;
    w.LoadFromModel(m);
    for (const Step& s : c.steps) {
      if (s.add) {
        const int k = w.AppendUser(std::string(1, s.add), m);
        m.Passwords[k] = "pw-" + std::string(1, s.add);  // what the password window does
      } else {
        w.RemoveUser(s.index);
      }
    }
    w.WriteBack(m);
  }
};

TEST_F(SetupWorkTest, PasswordsAndRowsFollowTheirUsers) {
  const VisitCase cases[] = {
      {"B of five", "ABCDE", {Del(2)}, "AECD"},
      {"the last", "ABCDE", {Del(5)}, "ABCD"},
      {"the only user", "A", {Del(1)}, ""},
      {"the first, twice", "ABCDE", {Del(1), Del(1)}, "DBC"},
      {"added, then an earlier one deleted", "ABC", {Add('X'), Del(1)}, "XBC"},
      // The new user's first password goes where E's password still lies.
      {"deleted, then added into E's old index", "ABCDE", {Del(2), Add('X')}, "AECDX"},
      // X moves down to 2, then Y's password overwrites X's at index 5.
      {"added, moved down, then overwritten", "ABCD", {Add('X'), Del(2), Add('Y')}, "AXCDY"},
      {"added and deleted again", "AB", {Add('X'), Del(3), Add('Y')}, "ABY"},
      {"all deleted, then added", "AB", {Del(1), Del(1), Add('X')}, "X"},
  };
  for (const VisitCase& c : cases) {
    SCOPED_TRACE(c.label);
    Run(c);
    ExpectUsers(office(), c.after);
    ResetOffice();
  }
}

TEST_F(SetupWorkTest, DeletingBOfFiveMovesEWithItsRows) {
  Office& m = office();
  FillUsers(m, "ABCDE");
  SetupWork w;
  w.LoadFromModel(m);
  w.RemoveUser(2);
  EXPECT_EQ(w.WorkUserCount, 4);
  EXPECT_EQ(w.WorkUserNames[2], "E");
  EXPECT_EQ(w.WorkUserNames[5], "");
  EXPECT_TRUE(RowIsMarked(w.WorkTimeTable()[2], MarkOf('E')));
  EXPECT_TRUE(RowIsMarked(w.WorkTimeTable()[3], MarkOf('C')));
  EXPECT_TRUE(RowIsEmpty(w.WorkTimeTable()[5]));
  // The model is untouched until Ok.
  EXPECT_EQ(m.UserNames[2], "B");
  EXPECT_TRUE(RowIsMarked(m.TimeTable[2], MarkOf('B')));
}

TEST_F(SetupWorkTest, CancelPutsBackAPasswordThatANewUserOverwrote) {
  Office& m = office();
  FillUsers(m, "ABCDE");
  SetupWork w;
  w.LoadFromModel(m);
  w.RemoveUser(2);
  const int k = w.AppendUser("X", m);
  ASSERT_EQ(k, 5);
  m.Passwords[5] = "pw-X";
  w.RestoreOverwrittenPasswords(m);
  EXPECT_EQ(m.Passwords[5], "pw-E");
  EXPECT_EQ(m.Passwords[2], "pw-B");
}

TEST_F(SetupWorkTest, CancelLeavesANewUsersPasswordAboveTheCount) {
  Office& m = office();
  FillUsers(m, "AB");
  SetupWork w;
  w.LoadFromModel(m);
  const int k = w.AppendUser("X", m);
  m.Passwords[k] = "pw-X";
  w.RestoreOverwrittenPasswords(m);
  EXPECT_EQ(m.Passwords[3], "pw-X");
  EXPECT_EQ(m.UserCount, 2);
}

TEST_F(SetupWorkTest, DeletingLocationTwoOfFive) {
  Office& m = office();
  m.LocationCount = 5;
  for (int k = 1; k <= 5; ++k) m.Locations[k] = "L" + std::to_string(k);
  m.TimeTable[0][0] = {2, 5};   // the administrator's row counts too
  m.TimeTable[7][10] = {5, 0};  // a row above the user count as well
  m.TimeTable[99][999] = {3, 2};
  SetupWork w;
  w.LoadFromModel(m);
  ASSERT_TRUE(w.IsLocationReferenced(2));
  w.RemoveLocation(2);
  EXPECT_EQ(w.WorkLocationCount, 4);
  EXPECT_EQ(w.WorkLocations[2], "L5");
  EXPECT_EQ(w.WorkLocations[5], "");
  const auto& t = w.WorkTimeTable();
  EXPECT_EQ(t[0][0][kAM], 0);
  EXPECT_EQ(t[0][0][kPM], 2);
  EXPECT_EQ(t[7][10][kAM], 2);
  EXPECT_EQ(t[99][999][kAM], 3);
  EXPECT_EQ(t[99][999][kPM], 0);
  EXPECT_FALSE(w.IsLocationReferenced(5));
}

TEST_F(SetupWorkTest, LocationUsedInOnePmOnly) {
  Office& m = office();
  m.LocationCount = 3;
  m.TimeTable[42][999][kPM] = 3;
  SetupWork w;
  w.LoadFromModel(m);
  EXPECT_FALSE(w.IsLocationReferenced(1));
  EXPECT_TRUE(w.IsLocationReferenced(3));
  w.RemoveLocation(3);
  EXPECT_EQ(w.WorkTimeTable()[42][999][kPM], 0);
  EXPECT_EQ(w.WorkLocationCount, 2);
}

TEST_F(SetupWorkTest, WriteBackCopiesListsAndTimetable) {
  Office& m = office();
  FillUsers(m, "AB");
  m.LocationCount = 2;
  m.Locations[1] = "Office";
  m.Locations[2] = "Home";
  SetupWork w;
  w.LoadFromModel(m);
  w.RenameUser(1, "Ann");
  w.RenameLocation(2, "Working from home");
  w.WorkTimeTable()[2][500] = {1, 2};
  w.WriteBack(m);
  EXPECT_EQ(m.UserNames[1], "Ann");
  EXPECT_EQ(m.Passwords[1], "pw-A");  // a renamed user keeps its password
  EXPECT_EQ(m.Locations[2], "Working from home");
  EXPECT_EQ(m.TimeTable[2][500][kPM], 2);
  EXPECT_EQ(m.UserNames[0], kAdminName);
}

}  // namespace
}  // namespace tavrin
