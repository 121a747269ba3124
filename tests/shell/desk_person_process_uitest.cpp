// A desk acts for the person who logged in, whatever another desk does to the
// users meanwhile: deleting a user moves the last user into the freed row,
// users share names, and passwords change. The other desk is this test
// program started again: a process that changes the data folder on order, as
// a desk's Setup or password window saves it. The desk under test is the
// program's windows in this process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "access/frmEditAllPwd.h"
#include "access/frmEditOwnPwd.h"
#include "access/frmLogin.h"
#include "access/password_hash.h"
#include "base/calendar.h"
#include "desk/desk_save.h"
#include "editor/frmEdit2.h"
#include "folder/file_paths.h"
#include "folder/save_all.h"
#include "folder/whole_set.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/qt_forms.h"
#include "platform/settings.h"
#include "shell/frmMain.h"
#include "support/office_builder.h"
#include "support/qt_ui_env.h"
#include "support/test_child.h"
#include "viewer/qt_data_watch.h"

namespace tavrin {
namespace {

constexpr const char* kOtherDeskFolder = "TAVRIN_TEST_OTHER_DESK_FOLDER";
constexpr int kLongWaitMs = 120000;  // a loaded machine starts a sanitized process slowly
constexpr const char* kSessionEnded =
    "\r\n\r\nThis session has ended, and what it had not saved is lost. Please log in again.";

// ---- the other desk ---------------------------------------------------------------

// Reads the folder, changes it as an order says, and saves the five files as
// one set under the lock, as Setup's Ok does:
//   delete ROW           the user's row takes the last user (Setup's deletion)
//   password ROW TEXT    a new password (hashed)
class OtherDesk : public test::TavrinTest {};

TEST_F(OtherDesk, ChangesTheFolderOnOrder) {
  const char* folder = std::getenv(kOtherDeskFolder);
  if (!folder) GTEST_SKIP() << "runs only as the other desk of the desk tests";
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test that started it
  OverrideDataFolder(folder);
  for (std::string order; !(order = test::ReadLine(test::kChildOrders)).empty();) {
    std::istringstream in(order);
    std::string verb, text;
    int row = 0;
    in >> verb >> row >> text;
    auto m = std::make_unique<Office>();
    ASSERT_TRUE(ReadWholeSet(DataFolder(), *m).ok);
    ASSERT_TRUE(row >= 1 && row <= m->UserCount) << order;
    const auto r = static_cast<size_t>(row);
    if (verb == "delete") {
      const auto last = static_cast<size_t>(m->UserCount);
      m->UserNames[r] = m->UserNames[last];
      m->Passwords[r] = m->Passwords[last];
      m->TimeTable[r] = m->TimeTable[last];
      m->UserNames[last].clear();
      m->Passwords[last].clear();
      m->TimeTable[last] = {};
      --m->UserCount;
    } else if (verb == "password") {
      m->Passwords[r] = HashPassword(text);
    } else {
      FAIL() << "unknown order " << order;
    }
    Desk other(DataFolder());  // a desk of its own, as another process has
    Session& s = other.session();
    s.heldLock = std::make_shared<LockHandle>(LockHandle::TakeWaiting(other.folder().LockPath(), 60));
    ASSERT_TRUE(s.heldLock->held());
    s.HaveLock = true;
    SaveAll(*m, s);
    s.heldLock->Release();
    ASSERT_TRUE(test::WriteLine(test::kChildReplies, "done"));
  }
}

// ---- the desk ----------------------------------------------------------------------

// Monday 16 December 2024, the tests' today, starts the timetable: line d of
// the editor is working day d.
int32_t Start() { return static_cast<int32_t>(DaysFromCivil(2024, 12, 16)); }

class DeskPersonTest : public test::TavrinUiTest {
 protected:
  // The users and their passwords, hashed as this version keeps them; Office,
  // Home and Lab.
  void WriteOffice(const std::vector<std::pair<std::string, std::string>>& users) {
    ResetOffice();
    std::vector<std::string> names, passwords{HashPassword("admin-pw")};
    for (const auto& [name, password] : users) {
      names.push_back(name);
      passwords.push_back(HashPassword(password));
    }
    test::OfficeBuilder()
        .Admin()
        .Users(names)
        .Passwords(passwords)
        .Locations({"Office", "Home", "Lab"})
        .Start(Start())
        .Into(office());
    SaveAll(office(), session());
    ResetOffice();  // the desk knows only what it reads
  }

  // Tells the other desk to change the folder, and waits until it has.
  void OtherDeskDoes(const std::string& order) {
    if (!other_)
      other_ = std::make_unique<test::TestChild>(
          "OtherDesk.ChangesTheFolderOnOrder", std::vector<std::string>{std::string(kOtherDeskFolder) + "=" + Folder()},
          test::TestChild::Output::BesideErrors);
    ASSERT_GT(other_->pid(), 0);
    ASSERT_TRUE(other_->Order(order));
    ASSERT_EQ(other_->Reply(kLongWaitMs), "done") << order;
  }

  void TearDown() override {
    if (other_) EXPECT_EQ(other_->End(), 0);
    TavrinUiTest::TearDown();
  }

  static frmLogin* Login() {
    auto* w = FindFormAs<frmLogin>(FormId::frmLogin);
    return w && w->isVisible() ? w : nullptr;
  }
  static frmMain* Main() {
    auto* f = FindFormAs<frmMain>(FormId::frmMain);
    return f && f->isVisible() ? f : nullptr;
  }
  // Picks the name in the open login window, types the password, OK.
  static void LogIn(const char* name, const char* password) {
    frmLogin* w = Login();
    ASSERT_NE(w, nullptr) << "no login window";
    const int p = w->cmbUsers->findText(QString::fromLatin1(name));
    ASSERT_GE(p, 0) << name;
    w->cmbUsers->setCurrentIndex(p);
    w->txtPassword->setText(QString::fromLatin1(password));
    QTest::mouseClick(w->cmdOK, Qt::LeftButton);
    Settle();
  }
  // "Edit Own Timetable", and the morning of day `day` set to location `where`.
  static frmEdit2* EditOwnDay(int day, const char* where) {
    frmMain* menu = Main();
    if (!menu) return nullptr;
    QTest::mouseClick(menu->cmdEdit, Qt::LeftButton);
    Settle();
    auto* editor = FindFormAs<frmEdit2>(FormId::frmEdit2);
    if (!editor) return nullptr;
    QListWidgetItem* item = editor->List1->item(day);
    editor->List1->scrollToItem(item);
    QTest::mouseClick(editor->List1->viewport(), Qt::LeftButton, {}, editor->List1->visualItemRect(item).center());
    if (editor->LastDay() != day) return nullptr;
    const int i = editor->cmbWhereAM->findText(QString::fromLatin1(where), Qt::MatchExactly);
    if (i < 0) return nullptr;
    editor->cmbWhereAM->setCurrentIndex(i);
    return editor;
  }
  std::unique_ptr<Office> OnDisk() {
    auto m = std::make_unique<Office>();
    EXPECT_TRUE(ReadWholeSet(Folder(), *m).ok);
    return m;
  }
  std::string Log() { return ReadAll(PathOf("Login.Dat")); }

  std::unique_ptr<test::TestChild> other_;
};

// A login window opened before another desk deleted Ann (Cara took her row)
// or changed Bob's password acts for the person it listed, as the folder
// holds them at the moment of the login.
TEST_F(DeskPersonTest, AnOpenLoginWindowActsForThePersonItListedAsTheFolderHoldsThemNow) {
  WriteOffice({{"Ann", "ann-pw"}, {"Bob", "bob-pw"}, {"Cara", "cara-pw"}});
  ShowForm(FormId::frmLogin);
  ASSERT_NE(Login(), nullptr);

  ASSERT_NO_FATAL_FAILURE(OtherDeskDoes("delete 1"));
  dialogs.Expect("The user Ann was deleted or renamed at another desk.", Buttons::Ok, Answer::Ok, "Login");
  ASSERT_NO_FATAL_FAILURE(LogIn("Ann", "ann-pw"));
  dialogs.VerifyDone();
  EXPECT_EQ(Main(), nullptr) << "Cara's session for Ann's password";
  ASSERT_NE(Login(), nullptr);
  EXPECT_NE(Log().find("Login attempt as Ann  REJECTED"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("Cara"), std::string::npos) << Log();
  EXPECT_LT(Login()->cmbUsers->findText("Ann"), 0) << "the list shows the names read again";

  ASSERT_NO_FATAL_FAILURE(OtherDeskDoes("password 2 bob-new"));
  dialogs.Expect("Invalid Password, try again!", Buttons::Ok, Answer::Ok, "Login");
  ASSERT_NO_FATAL_FAILURE(LogIn("Bob", "bob-pw"));
  dialogs.VerifyDone();
  EXPECT_EQ(Main(), nullptr) << "the password another desk replaced";
  ASSERT_NO_FATAL_FAILURE(LogIn("Bob", "bob-new"));
  ASSERT_NE(Main(), nullptr);
  EXPECT_EQ(session().CurrentUser, 2);
}

// The logged-in user follows the person: to a new row when the last user
// moved into a freed one, out of the session when the person is gone.
TEST_F(DeskPersonTest, TheLoggedInUserFollowsThePersonAcrossRowsOrTheSessionEnds) {
  WriteOffice({{"Ann", "ann-pw"}, {"Bob", "bob-pw"}, {"Cara", "cara-pw"}});

  // Cara moves from row 3 to row 1: her edit lands on her own days.
  ShowForm(FormId::frmLogin);
  ASSERT_NO_FATAL_FAILURE(LogIn("Cara", "cara-pw"));
  ASSERT_NE(Main(), nullptr);
  ASSERT_NO_FATAL_FAILURE(OtherDeskDoes("delete 1"));
  watch().CheckNow();  // as the folder's watcher would
  EXPECT_EQ(session().CurrentUser, 1);
  frmEdit2* editor = EditOwnDay(2, "Lab");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->lblWho->text(), "&Days of Cara");
  QTest::mouseClick(editor->cmdOk, Qt::LeftButton);
  Settle();
  EXPECT_EQ(OnDisk()->TimeTable[1][2][kAM], 3) << "Cara's edit on Cara's row";
  ASSERT_NE(Main(), nullptr);

  // Cara is deleted in turn (Bob takes row 1): the desk says so and ends the
  // session instead of going on as Bob.
  ASSERT_NO_FATAL_FAILURE(OtherDeskDoes("delete 1"));
  dialogs.Expect(std::string("The user Cara was deleted or renamed at another desk.") + kSessionEnded, Buttons::Ok,
                 Answer::Ok);
  watch().CheckNow();
  dialogs.VerifyDone();
  EXPECT_FALSE(IsLoaded(FormId::frmMain));
  ASSERT_NE(Login(), nullptr);
  EXPECT_EQ(Log().find("Bob"), std::string::npos) << Log();
}

// Two users named Ann; another desk deletes the first while one of them has
// her editor open. Her change stays hers: the second Ann's lands on the row
// she moved to, the first Ann's goes to nobody and she is told.
TEST_F(DeskPersonTest, ANamesakesChangeNeverLandsOnTheOtherAnn) {
  struct Case {
    const char* what;
    int position;  // of the Ann who logs in, in the login list ("!Admin", "Ann", "Ann", "Bob")
    std::vector<std::string> messages;
    int16_t secondAnnsDay;  // what the second Ann (row 1 after the deletion) has on day 4
  };
  const Case cases[] = {
      {"the second Ann edits", 2, {}, 3},
      {"the first Ann edits",
       1,
       {"1 of your changes was not saved:\r\n1 half-day of Ann on 20/12/2024: the user was deleted, renamed or given a "
        "new password meanwhile",
        std::string("The user Ann was deleted, renamed or given a new password at another desk.") + kSessionEnded},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UnloadAllForms();
    Settle();
    WriteOffice({{"Ann", "first"}, {"Bob", "bob-pw"}, {"Ann", "second"}});
    ShowForm(FormId::frmLogin);
    frmLogin* login = Login();
    ASSERT_NE(login, nullptr);
    login->cmbUsers->setCurrentIndex(c.position);
    login->txtPassword->setText(c.position == 1 ? "first" : "second");
    QTest::mouseClick(login->cmdOK, Qt::LeftButton);
    Settle();
    ASSERT_NE(Main(), nullptr);
    frmEdit2* editor = EditOwnDay(4, "Lab");
    ASSERT_NE(editor, nullptr);

    ASSERT_NO_FATAL_FAILURE(OtherDeskDoes("delete 1"));  // the second Ann moves to row 1
    for (const std::string& m : c.messages) dialogs.Expect(m, Buttons::Ok, Answer::Ok);
    QTest::mouseClick(editor->cmdOk, Qt::LeftButton);
    Settle();
    dialogs.VerifyDone();
    const auto disk = OnDisk();
    ASSERT_EQ(disk->UserCount, 2);
    EXPECT_EQ(disk->UserNames[1], "Ann");
    EXPECT_EQ(disk->TimeTable[1][4][kAM], c.secondAnnsDay);
    EXPECT_EQ(disk->TimeTable[2][4][kAM], 0) << "Bob's days";
  }
}

// The administrator sets Bob's password (kept until "Done"), then types a
// wrong password in the next password window: back to the login window, and
// that change is gone. The next user's session does not save it.
TEST_F(DeskPersonTest, AWrongOldPasswordLeavesNothingUnsavedForTheNextSession) {
  WriteOffice({{"Ann", "ann-pw"}, {"Bob", "bob-pw"}});
  const std::string passBefore = ReadAll(PathOf("Pass.Dat"));
  ShowForm(FormId::frmLogin);
  ASSERT_NO_FATAL_FAILURE(LogIn("!Admin", "admin-pw"));
  ASSERT_NE(Main(), nullptr);
  QTest::mouseClick(Main()->cmdPwd, Qt::LeftButton);
  Settle();
  auto* editor = FindFormAs<frmEditAllPwd>(FormId::frmEditAllPwd);
  ASSERT_NE(editor, nullptr);
  const auto change = [&](const char* old) {
    editor->SelectUser(2);
    QTest::mouseClick(editor->cmdChange, Qt::LeftButton);
    Settle();
    auto* pwd = FindFormAs<frmEditOwnPwd>(FormId::frmEditOwnPwd);
    ASSERT_NE(pwd, nullptr);
    pwd->txtOld->setText(old);
    pwd->txtNew1->setText("bob-new");
    pwd->txtNew2->setText("bob-new");
    QTest::mouseClick(pwd->cmdOk, Qt::LeftButton);
    Settle();
  };
  dialogs.Expect("Password changed.", Buttons::Ok, Answer::Ok);
  ASSERT_NO_FATAL_FAILURE(change("admin-pw"));
  dialogs.Expect("Old Password Incorrect!", Buttons::Ok, Answer::Ok);
  ASSERT_NO_FATAL_FAILURE(change("wrong"));
  dialogs.VerifyDone();
  ASSERT_NE(Login(), nullptr);

  // Ann logs in and out: nothing of hers to save.
  ASSERT_NO_FATAL_FAILURE(LogIn("Ann", "ann-pw"));
  ASSERT_NE(Main(), nullptr);
  QTest::mouseClick(Main()->cmdLogout, Qt::LeftButton);
  Settle();
  ASSERT_NE(Login(), nullptr);
  EXPECT_EQ(ReadAll(PathOf("Pass.Dat")), passBefore);
  ASSERT_NO_FATAL_FAILURE(LogIn("Bob", "bob-pw"));
  EXPECT_NE(Main(), nullptr) << "Bob's password is still his own";
}

}  // namespace
}  // namespace tavrin
