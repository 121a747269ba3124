// Two desks on one data folder, each in a process of its own and each driving
// the real windows as its user would: start-up, login, "Edit Own Timetable",
// a few of its own half-days changed, then Ok pressed by both at the same
// moment. Both changes must be on disk, and nothing else. The desks are this
// test program started again (the test below that skips itself unless it is
// such a desk); the test tells them when to press Ok over pipes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "access/frmLock.h"
#include "access/frmLogin.h"
#include "access/password_hash.h"
#include "access/session_log.h"
#include "base/calendar.h"
#include "editor/frmEdit2.h"
#include "folder/file_paths.h"
#include "folder/merge_save.h"
#include "folder/save_all.h"
#include "folder/whole_set.h"
#include "model/data_files.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/qt_forms.h"
#include "platform/settings.h"
#include "shell/frmMain.h"
#include "support/office_builder.h"
#include "support/qt_ui_env.h"
#include "support/test_child.h"

namespace tavrin {
namespace {

constexpr const char* kDeskFolder = "TAVRIN_TEST_EDITING_DESK_FOLDER";
constexpr const char* kDeskUser = "TAVRIN_TEST_EDITING_DESK_USER";
constexpr const char* kDeskPicks = "TAVRIN_TEST_EDITING_DESK_PICKS";
constexpr int kRounds = 3;
constexpr int kLongWaitMs = 120000;  // a loaded machine starts a sanitized desk slowly

// Ann and Bob edit at the desks; Cy, who does not, must keep his days.
struct DeskUser {
  int index;
  const char* name;
  const char* password;
};
constexpr DeskUser kDeskUsers[] = {{1, "Ann", "ann-pw"}, {2, "Bob", "bob-pw"}};
constexpr const char* kLocationNames[] = {"", "Office", "Home", "Lab"};

// Monday 16 December 2024, the tests' today, starts the timetable: line d of
// the editor is working day d.
int32_t Start() { return static_cast<int32_t>(DaysFromCivil(2024, 12, 16)); }
int SessionIdOf(int user) { return 100 + user; }

// What the desk of `user` gives day `day` in each round: round r changes day
// r + 1 and day r + 6 of both desks' own rows (the same dates for both).
struct HalfDays {
  int day;
  int16_t am;
  int16_t pm;
};
std::vector<HalfDays> ChangesOf(int user, int round) {
  const auto at = [&](int k) { return static_cast<int16_t>((round + user + k) % 3 + 1); };
  return {{round + 1, at(0), at(1)}, {round + 6, at(2), 0}};
}

// One desk: the program's windows in this process, on the folder and as the
// user the test gave.
class EditingDesk : public test::TavrinUiTest {
 protected:
  void StartAndLogIn(const DeskUser& me) {
    ShowForm(FormId::frmLock);
    // The other desk may hold the lock for a moment at start-up too; should
    // the lock window stay, this desk tries again as its user would.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
          auto* lock = FindFormAs<frmLock>(FormId::frmLock);
          if (lock && lock->isVisible() && !session().HaveLock) lock->Timer2_Timer();
          return IsLoaded(FormId::frmLogin) && !IsLoaded(FormId::frmLock);
        },
        kLongWaitMs));
    EXPECT_FALSE(session().HaveLock);
    auto* login = FindFormAs<frmLogin>(FormId::frmLogin);
    ASSERT_NE(login, nullptr);
    const int mine = login->cmbUsers->findText(QString::fromLatin1(me.name));
    ASSERT_GE(mine, 0);
    login->cmbUsers->setCurrentIndex(mine);
    QTest::keyClicks(login->txtPassword, QString::fromLatin1(me.password));
    QTest::mouseClick(login->cmdOK, Qt::LeftButton);
    Settle();
    ASSERT_TRUE(QTest::qWaitFor([] { return FindForm(FormId::frmMain) && FindForm(FormId::frmMain)->isVisible(); },
                                kLongWaitMs));
    ASSERT_EQ(session().CurrentUser, me.index);
    EXPECT_FALSE(session().HaveLock);
  }

  frmEdit2* EditOwnDays(int user, int round) {
    auto* menu = FindFormAs<frmMain>(FormId::frmMain);
    if (!menu) return nullptr;
    QTest::mouseClick(menu->cmdEdit, Qt::LeftButton);
    Settle();
    auto* editor = FindFormAs<frmEdit2>(FormId::frmEdit2);
    if (!editor) return nullptr;
    for (const HalfDays& h : ChangesOf(user, round)) {
      QListWidgetItem* item = editor->List1->item(h.day);
      editor->List1->scrollToItem(item);
      QTest::mouseClick(editor->List1->viewport(), Qt::LeftButton, {}, editor->List1->visualItemRect(item).center());
      if (editor->LastDay() != h.day) return nullptr;
      for (auto [combo, value] : {std::pair{editor->cmbWhereAM, h.am}, std::pair{editor->cmbWherePM, h.pm}}) {
        const int i = value ? combo->findText(QString::fromLatin1(kLocationNames[value]), Qt::MatchExactly) : 0;
        if (i < 0) return nullptr;
        combo->setCurrentIndex(i);
      }
    }
    return editor;
  }

  // "saved", or what went wrong.
  std::string AfterOk() {
    if (IsLoaded(FormId::frmEdit2)) return "the editor stayed open";
    if (!FindForm(FormId::frmMain) || !FindForm(FormId::frmMain)->isVisible()) return "no main menu after Ok";
    if (!dialogs.shown().empty()) return "a message: " + dialogs.shown().front();
    if (HasFailure()) return "failed";
    return "saved";
  }
};

TEST_F(EditingDesk, EditsOwnDaysAndPressesOkOnOrder) {
  const char* folder = std::getenv(kDeskFolder);
  const char* user = std::getenv(kDeskUser);
  if (!folder || !user) GTEST_SKIP() << "runs only as a desk of the two-desk test";
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test that started it
  const DeskUser& me = kDeskUsers[std::atoi(user) - 1];
  UseDataFolder(folder);
  session().SessionId = static_cast<int16_t>(SessionIdOf(me.index));
  ASSERT_NO_FATAL_FAILURE(StartAndLogIn(me));
  for (int round = 0; round < kRounds; ++round) {
    frmEdit2* editor = EditOwnDays(me.index, round);
    ASSERT_NE(editor, nullptr) << "round " << round;
    ASSERT_TRUE(test::WriteLine(test::kChildReplies, "ready"));
    ASSERT_EQ(test::ReadLine(test::kChildOrders), "go");
    QTest::mouseClick(editor->cmdOk, Qt::LeftButton);
    Settle();
    ASSERT_TRUE(test::WriteLine(test::kChildReplies, AfterOk()));
  }
}

constexpr const char* kOverwritten =
    "1 half-day was changed at another desk since you read it; it now holds your value.\r\n"
    "17/12/2024 AM: Home -> Office";

// Ann's desk: the editor open on her days, day 1 selected; on "go" she
// chooses in the morning's drop-down the location the day held when she
// opened it, and presses Ok.
TEST_F(EditingDesk, ChoosesTheValueItReadAndPressesOk) {
  const char* folder = std::getenv(kDeskFolder);
  if (!folder || !std::getenv(kDeskPicks)) GTEST_SKIP() << "runs only as a desk of the two-desk test";
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test that started it
  const DeskUser& me = kDeskUsers[0];
  UseDataFolder(folder);
  session().SessionId = static_cast<int16_t>(SessionIdOf(me.index));
  ASSERT_NO_FATAL_FAILURE(StartAndLogIn(me));
  auto* menu = FindFormAs<frmMain>(FormId::frmMain);
  ASSERT_NE(menu, nullptr);
  QTest::mouseClick(menu->cmdEdit, Qt::LeftButton);
  Settle();
  auto* editor = FindFormAs<frmEdit2>(FormId::frmEdit2);
  ASSERT_NE(editor, nullptr);
  QListWidgetItem* item = editor->List1->item(1);
  QTest::mouseClick(editor->List1->viewport(), Qt::LeftButton, {}, editor->List1->visualItemRect(item).center());
  ASSERT_EQ(editor->LastDay(), 1);
  const int office = editor->cmbWhereAM->findText(QStringLiteral("Office"), Qt::MatchExactly);
  ASSERT_EQ(editor->cmbWhereAM->currentIndex(), office) << "the day holds the Office when the editor opens";
  ASSERT_TRUE(test::WriteLine(test::kChildReplies, "ready"));
  ASSERT_EQ(test::ReadLine(test::kChildOrders), "go");
  // The user's choice: the drop-down's activation, as a click on the entry.
  editor->cmbWhereAM->setCurrentIndex(office);
  editor->cmbWhereAM_Click();
  dialogs.Expect(kOverwritten, Buttons::Ok, Answer::Ok);
  QTest::mouseClick(editor->cmdOk, Qt::LeftButton);
  Settle();
  std::string reply = "saved";
  if (IsLoaded(FormId::frmEdit2))
    reply = "the editor stayed open";
  else if (!dialogs.done())
    reply = "no message of the half-day overwritten";
  dialogs.VerifyDone();
  ASSERT_TRUE(test::WriteLine(test::kChildReplies, reply));
}

// A desk started as a child process, on the folder and as the user given.
test::TestChild Desk(const std::string& folder, int user) {
  return test::TestChild("EditingDesk.EditsOwnDaysAndPressesOkOnOrder",
                         {std::string(kDeskFolder) + "=" + folder, std::string(kDeskUser) + "=" + std::to_string(user)},
                         test::TestChild::Output::BesideErrors);
}

class TwoEditingDesks : public test::TavrinTest {};

TEST_F(TwoEditingDesks, BothPressOkAtOnceAndBothChangesAreOnDisk) {
  test::OfficeBuilder()
      .Admin()
      .Users({"Ann", "Bob", "Cy"})
      .Passwords({HashPassword("Rubek"), HashPassword("ann-pw"), HashPassword("bob-pw"), HashPassword("cy-pw")})
      .Locations({"Office", "Home", "Lab"})
      .Start(Start())
      .Row(1, {{1, 0}, {0, 0}, {2, 2}})
      .Row(2, {{2, 1}, {3, 0}})
      .Row(3, {{3, 3}, {1, 2}, {2, 0}, {1, 1}, {3, 3}, {2, 2}, {1, 1}, {1, 0}, {0, 2}, {3, 1}})
      .Into(office());
  SaveAll(office(), session());
  auto expected = std::make_unique<Office>(office());
  std::vector<std::pair<std::string, std::string>> others;  // Ok writes TimeTable.Dat alone
  for (const char* name : {"Pass.Dat", "Users.Dat", "Where.Dat", "Start.Dat"})
    others.emplace_back(name, ReadAll(PathOf(name)));

  test::TestChild ann = Desk(Folder(), kDeskUsers[0].index), bob = Desk(Folder(), kDeskUsers[1].index);
  ASSERT_GT(ann.pid(), 0);
  ASSERT_GT(bob.pid(), 0);
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(ann.Reply(kLongWaitMs), "ready");
    ASSERT_EQ(bob.Reply(kLongWaitMs), "ready");
    // Both desks wait on their orders; the two go out one right after the other.
    ASSERT_TRUE(ann.Order("go"));
    ASSERT_TRUE(bob.Order("go"));
    EXPECT_EQ(ann.Reply(kLongWaitMs), "saved");
    EXPECT_EQ(bob.Reply(kLongWaitMs), "saved");

    for (const DeskUser& u : kDeskUsers)
      for (const HalfDays& h : ChangesOf(u.index, round))
        expected->TimeTable[static_cast<size_t>(u.index)][static_cast<size_t>(h.day)] = {h.am, h.pm};
    auto onDisk = std::make_unique<Office>();
    const WholeSetResult read = ReadWholeSet(Folder(), *onDisk);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(onDisk->UserNames, expected->UserNames);
    EXPECT_EQ(onDisk->Passwords, expected->Passwords);
    EXPECT_EQ(onDisk->Locations, expected->Locations);
    EXPECT_EQ(onDisk->StartDate, expected->StartDate);
    for (int user = 0; user <= 3; ++user)
      for (int day = 0; day < kDays; ++day)
        ASSERT_EQ(onDisk->TimeTable[static_cast<size_t>(user)][static_cast<size_t>(day)],
                  expected->TimeTable[static_cast<size_t>(user)][static_cast<size_t>(day)])
            << "user " << user << ", day " << day;
    EXPECT_TRUE(onDisk->TimeTable == expected->TimeTable) << "a row past the users changed";
    for (const auto& [name, bytes] : others) EXPECT_EQ(ReadAll(PathOf(name)), bytes) << name;
    if (HasFailure()) return;
  }
  EXPECT_EQ(ann.Finish(kLongWaitMs), 0);
  EXPECT_EQ(bob.Finish(kLongWaitMs), 0);

  // Each desk's login entry is one whole line of the log.
  const std::string log = ReadAll(PathOf("Login.Dat"));
  std::vector<std::string> lines;
  for (size_t at = 0, end; at < log.size(); at = end + 2) {
    end = log.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "a line without its end: " << log.substr(at);
    lines.push_back(log.substr(at, end - at));
  }
  for (const DeskUser& u : kDeskUsers) {
    const std::string entry = LoginAttemptText(clock.now, SessionIdOf(u.index), u.name) + "Successful";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), entry), 1) << entry << "\nin\n" << log;
  }
  for (const std::string& line : lines)
    EXPECT_EQ(line.find("SessionID", line.find("SessionID") + 1), std::string::npos) << "two entries in one: " << line;
}

// Ann's editor is open on a day that holds the Office; another desk saves
// Home there; Ann then chooses the Office, what the day held when she opened
// it, and presses Ok. Her choice is her change: the Office is saved, and she
// is told that it overwrote a change made elsewhere.
TEST_F(TwoEditingDesks, AChoiceOfTheValueReadWinsOverAChangeSavedMeanwhile) {
  test::OfficeBuilder()
      .Admin()
      .Users({"Ann", "Bob", "Cy"})
      .Passwords({HashPassword("Rubek"), HashPassword("ann-pw"), HashPassword("bob-pw"), HashPassword("cy-pw")})
      .Locations({"Office", "Home", "Lab"})
      .Start(Start())
      .Row(1, {{3, 3}, {1, 2}})
      .Into(office());
  SaveAll(office(), session());
  test::TestChild ann("EditingDesk.ChoosesTheValueItReadAndPressesOk",
                      {std::string(kDeskFolder) + "=" + Folder(), std::string(kDeskPicks) + "=1"},
                      test::TestChild::Output::BesideErrors);
  ASSERT_GT(ann.pid(), 0);
  ASSERT_EQ(ann.Reply(kLongWaitMs), "ready");

  // Another desk saves Home on Ann's day 1, for the moment of a save.
  DeskCopy other;
  ASSERT_TRUE(ReadDeskCopy(Folder(), other).ok);
  auto mine = std::make_unique<Office>(*other.base);
  mine->TimeTable[1][1][kAM] = 2;
  bool saved = false;
  {
    const LockHandle lock = LockHandle::TakeWaiting(folder().LockPath(), 60);
    ASSERT_TRUE(lock.held());
    saved = MergeSaveLocked(lock, Folder(), other, *mine).ok;
  }
  ASSERT_TRUE(saved);

  ASSERT_TRUE(ann.Order("go"));
  EXPECT_EQ(ann.Reply(kLongWaitMs), "saved");
  auto onDisk = std::make_unique<Office>();
  const WholeSetResult read = ReadWholeSet(Folder(), *onDisk);
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(onDisk->TimeTable[1][1][kAM], 1) << "Ann's choice is on disk";
  EXPECT_EQ(onDisk->TimeTable[1][1][kPM], 2);
  EXPECT_EQ(onDisk->TimeTable[1][0], (std::array<int16_t, 2>{3, 3}));
  EXPECT_EQ(ann.Finish(kLongWaitMs), 0);
}

}  // namespace
}  // namespace tavrin
