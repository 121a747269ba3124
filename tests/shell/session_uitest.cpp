#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <map>
#include <string>
#include <vector>

#include <QListWidget>
#include <memory>

#include "access/lock.h"
#include "base/calendar.h"
#include "desk/desk_save.h"
#include "folder/file_paths.h"
#include "folder/merge_save.h"
#include "folder/save_all.h"
#include "folder/timetable_file.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/qt_forms.h"
#include "setup/frmSetup.h"
#include "shell/frmMain.h"
#include "support/lock_holder.h"
#include "support/prompt_texts.h"
#include "support/qt_ui_env.h"
#include "support/wait_window.h"
#include "viewer/qt_data_watch.h"

namespace tavrin {
namespace {

using Op = test::FaultyFileSystem::Op;

// The login window as a user meets it, found by its controls' names.
struct LoginControls {
  QComboBox* users = nullptr;
  QLineEdit* password = nullptr;
  QPushButton* ok = nullptr;
};

class SessionTest : public test::TavrinUiTest {
 protected:
  static LoginControls Login() {
    LoginControls c;
    Form* f = FindForm(FormId::frmLogin);
    if (!f || !f->isVisible()) return c;
    c.users = f->findChild<QComboBox*>("cmbUsers");
    c.password = f->findChild<QLineEdit*>("txtPassword");
    c.ok = f->findChild<QPushButton*>("cmdOK");
    return c;
  }
  // Picks the user by name in the login window, types the password and
  // presses OK.
  static void LogIn(const QString& name, const QString& password) {
    LoginControls c = Login();
    ASSERT_NE(c.users, nullptr) << "no login window";
    const int p = c.users->findText(name);
    ASSERT_GE(p, 0) << name.toStdString();
    QTest::keyClick(c.users, Qt::Key_Home);
    for (int i = 0; i < p; ++i) QTest::keyClick(c.users, Qt::Key_Down);
    QTest::keyClicks(c.password, password);
    QTest::mouseClick(c.ok, Qt::LeftButton);
  }
  static frmMain* Main() {
    auto* f = FindFormAs<frmMain>(FormId::frmMain);
    return f && f->isVisible() ? f : nullptr;
  }
  void SetUsers() {
    Office& m = office();
    m.UserCount = 2;
    m.UserNames[1] = "Ann";
    m.UserNames[2] = "Bob";
    m.Passwords[0] = "Rubek";
    m.Passwords[1] = "annpw";
    m.Passwords[2] = "bobpw";
    m.StartDate = 9114;
    SaveAll(office(), session());
  }
  // SetUsers, with the Office and the Lab as locations.
  void SetUsersAndPlaces() {
    office().LocationCount = 2;
    office().Locations[1] = "Office";
    office().Locations[2] = "Lab";
    SetUsers();
  }
  void At(int hour, int minute, int second) { clock.now = {9116, hour * 3600 + minute * 60 + second}; }
  std::string Log() { return ReadAll(PathOf("Login.Dat")); }
  std::string NotFound(const std::string& name) { return PathOf(name) + "\r\nFile not found!\r\nRetry opening file?"; }
  static constexpr const char* kQuit = "By answering no you will quit the program";
};

TEST_F(SessionTest, FirstRunFromAnEmptyFolderToTheMainMenuAsTheAdministrator) {
  ASSERT_TRUE(FilesInFolder().empty());
  // Opening the login window creates the password and user files.
  dialogs.Expect(NotFound("Pass.Dat"), Buttons::YesNo, Answer::No);
  dialogs.Expect(std::string("Create new file?") + kQuit, Buttons::YesNo, Answer::Yes);
  dialogs.Expect("Admin's password is 'Rubek'", Buttons::Ok, Answer::Ok);
  dialogs.Expect(NotFound("Users.Dat"), Buttons::YesNo, Answer::No);
  dialogs.Expect(std::string("Create new file?") + kQuit, Buttons::YesNo, Answer::Yes);
  ShowForm(FormId::frmLock);
  ASSERT_TRUE(QTest::qWaitFor([] { return Login().ok != nullptr; }));
  EXPECT_FALSE(IsLoaded(FormId::frmLock));
  // The start-up's lock made the files; the login window let go of it.
  EXPECT_FALSE(session().HaveLock);
  EXPECT_FALSE(test::LockedElsewhere(PathOf("Lock.Dat")));
  ASSERT_TRUE(dialogs.done());
  EXPECT_EQ(Login().users->count(), 1);
  EXPECT_EQ(Login().users->currentText(), "!Admin");

  // The first login creates the timetable, start date and location files.
  dialogs.Expect(NotFound("TimeTable.Dat"), Buttons::YesNo, Answer::No);
  dialogs.Expect(std::string("Create new file?") + kQuit, Buttons::YesNo, Answer::Yes);
  dialogs.Expect(NotFound("Start.Dat"), Buttons::YesNo, Answer::No);
  dialogs.Expect(std::string("Set start time to today and create new file?") + kQuit, Buttons::YesNo, Answer::Yes);
  dialogs.Expect(NotFound("Where.Dat"), Buttons::YesNo, Answer::No);
  dialogs.Expect(std::string("Create new file?") + kQuit, Buttons::YesNo, Answer::Yes);
  test::ExpectInitialPasswordWarning(dialogs);
  LogIn("!Admin", "Rubek");
  frmMain* menu = Main();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(IsLoaded(FormId::frmLogin));
  EXPECT_EQ(session().CurrentUser, 0);
  EXPECT_TRUE(session().IsAdmin);
  EXPECT_EQ(office().StartDate, clock.now.day);
  EXPECT_EQ(menu->cmdEdit->text(), "Edit A Timetable");
  EXPECT_EQ(menu->cmdPwd->text(), "View/Edit Passwords");
  EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{"Lock.Dat", "Login.Dat", "Pass.Dat", "Start.Dat",
                                                       "TimeTable.Dat", "Users.Dat", "Where.Dat"}));
  EXPECT_EQ(Log(), "16/12/2024 12:00:00  SessionID : 0  Login attempt as !Admin  Successful\r\n");
  EXPECT_EQ(ReadAll(PathOf("Lock.Dat")), "");
}

TEST_F(SessionTest, LoginLogoutRejectionLoginExitLeaveTheseLogLines) {
  SetUsers();
  session().SessionId = 4711;
  ShowForm(FormId::frmLogin);

  At(9, 0, 1);
  LogIn("Ann", "annpw");
  ASSERT_NE(Main(), nullptr);
  At(9, 30, 2);
  QTest::mouseClick(Main()->cmdLogout, Qt::LeftButton);
  EXPECT_EQ(Main(), nullptr);
  At(9, 31, 3);
  dialogs.Expect("Invalid Password, try again!", Buttons::Ok, Answer::Ok, "Login");
  LogIn("Bob", "BOBPW");
  EXPECT_EQ(Main(), nullptr);
  At(9, 31, 14);
  LogIn("Bob", "bobpw");
  ASSERT_NE(Main(), nullptr);
  At(17, 45, 5);
  frmMain* menu = Main();
  const int renames = files.calls(Op::Replace);
  EXPECT_THROW(menu->cmdExit_Click(), ProgramEnded);
  EXPECT_FALSE(menu->isVisible());
  // This desk changed nothing it had not saved: nothing of the data is written.
  EXPECT_EQ(files.calls(Op::Replace) - renames, 0);

  EXPECT_EQ(Log(),
            "16/12/2024 09:00:01  SessionID : 4711  Login attempt as Ann  Successful\r\n"
            "16/12/2024 09:30:02SessionID : 4711  User logout : Ann"
            "16/12/2024 09:31:03  SessionID : 4711  Login attempt as Bob  REJECTED\r\n"
            "16/12/2024 09:31:14  SessionID : 4711  Login attempt as Bob  Successful\r\n"
            "16/12/2024 17:45:05  SessionID : 4711  User exit : Bob\r\n");
}

TEST_F(SessionTest, CaptionsFollowTheUserAfterLogoutAndLogin) {
  SetUsers();
  ShowForm(FormId::frmLogin);
  test::ExpectInitialPasswordWarning(dialogs);
  LogIn("!Admin", "Rubek");
  ASSERT_NE(Main(), nullptr);
  EXPECT_EQ(Main()->cmdEdit->text(), "Edit A Timetable");
  EXPECT_EQ(Main()->cmdPwd->text(), "View/Edit Passwords");
  QTest::mouseClick(Main()->cmdLogout, Qt::LeftButton);
  LogIn("Ann", "annpw");
  ASSERT_NE(Main(), nullptr);
  EXPECT_FALSE(session().IsAdmin);
  EXPECT_EQ(Main()->cmdEdit->text(), "Edit Own Timetable");
  EXPECT_EQ(Main()->cmdPwd->text(), "Edit Password");
  QTest::mouseClick(Main()->cmdLogout, Qt::LeftButton);
  Settle();
  test::ExpectInitialPasswordWarning(dialogs);
  LogIn("!Admin", "Rubek");
  ASSERT_NE(Main(), nullptr);
  EXPECT_EQ(Main()->cmdEdit->text(), "Edit A Timetable");

  // A menu that was only hidden (not logged out of) comes back as it was.
  HideForm(FormId::frmMain);
  ShowForm(FormId::frmLogin);
  LogIn("Bob", "bobpw");
  ASSERT_NE(Main(), nullptr);
  EXPECT_FALSE(session().IsAdmin);
  EXPECT_EQ(Main()->cmdEdit->text(), "Edit A Timetable");
}

// The save buttons save only this desk's own changes not yet saved, by
// merge: with none, nothing; a pending timetable change goes to
// TimeTable.Dat alone with Save Times or Save All.
TEST_F(SessionTest, SaveButtonsSaveOnlyThisDesksOwnChangesAndSavePassesDoesNothing) {
  SetUsers();
  ShowForm(FormId::frmLogin);
  LogIn("Ann", "annpw");
  frmMain* menu = Main();
  ASSERT_NE(menu, nullptr);
  const std::vector<std::string> all = {"Pass.Dat", "Start.Dat", "TimeTable.Dat", "Users.Dat", "Where.Dat"};
  struct Case {
    QPushButton* button;
    bool pending;  // a timetable change of this desk's waits to be saved
    std::vector<std::string> rewritten;
  } cases[] = {
      {menu->cmdSavUse, false, {}},
      {menu->cmdSavTim, false, {}},
      {menu->cmdSavLoc, false, {}},
      {menu->cmdSaveStart, false, {}},
      {menu->cmdSavAll, false, {}},
      {menu->cmdSavePass, false, {}},
      {menu->cmdSavUse, true, {}},
      {menu->cmdSavTim, true, {"TimeTable.Dat"}},
      {menu->cmdSavAll, true, {"TimeTable.Dat"}},
  };
  int16_t next = 0;
  for (const Case& c : cases) {
    if (c.pending) office().TimeTable[1][3][kAM] = ++next;
    std::map<std::string, std::string> before;
    for (const auto& name : all) before[name] = ReadAll(PathOf(name));
    const int writes = files.calls(Op::WriteTemp), appends = files.calls(Op::Append);
    QTest::mouseClick(c.button, Qt::LeftButton);
    std::vector<std::string> changed;
    for (const auto& name : all)
      if (ReadAll(PathOf(name)) != before[name]) changed.push_back(name);
    EXPECT_EQ(changed, c.rewritten) << c.button->text().toStdString();
    EXPECT_EQ(files.calls(Op::WriteTemp) - writes, static_cast<int>(c.rewritten.size()));
    EXPECT_EQ(files.calls(Op::Append), appends);
    EXPECT_TRUE(menu->isVisible());
  }
}

// Stands in for the windows that the menu opens.
class StandIn final : public Form {
 public:
  explicit StandIn(FormId id, bool loads = true) : Form(id), loads_(loads) {}
  void FormLoad() override {
    if (!loads_) UnloadForm(id());  // as a window that is not part of the program
  }

 private:
  bool loads_;
};

TEST_F(SessionTest, MenuButtonsOpenTheirWindowsInsteadOfTheMenu) {
  SetUsers();
  for (FormId id : {FormId::frmEdit, FormId::frmEdit2, FormId::frmView, FormId::frmSetup, FormId::frmEditAllPwd,
                    FormId::frmEditOwnPwd})
    RegisterForm(id, [id] { return new StandIn(id); });
  struct Case {
    const char* user;
    const char* password;
    const char* button;
    FormId opens;
  } cases[] = {
      {"Bob", "bobpw", "cmdEdit", FormId::frmEdit2},     {"!Admin", "Rubek", "cmdEdit", FormId::frmEdit},
      {"Bob", "bobpw", "cmdViewTime", FormId::frmView},  {"Bob", "bobpw", "cmdSetup", FormId::frmSetup},
      {"Bob", "bobpw", "cmdPwd", FormId::frmEditOwnPwd}, {"!Admin", "Rubek", "cmdPwd", FormId::frmEditAllPwd},
  };
  for (const Case& c : cases) {
    UnloadAllForms();
    Settle();
    session().TargetUser = 1;
    ShowForm(FormId::frmLogin);
    if (std::string(c.password) == "Rubek") test::ExpectInitialPasswordWarning(dialogs);
    LogIn(c.user, c.password);
    ASSERT_NE(Main(), nullptr);
    QTest::mouseClick(Main()->findChild<QPushButton*>(c.button), Qt::LeftButton);
    EXPECT_EQ(Main(), nullptr) << c.button;
    ASSERT_TRUE(IsLoaded(c.opens)) << c.button;
    EXPECT_TRUE(FindForm(c.opens)->isVisible());
    // An ordinary user edits his or her own timetable, without the chooser.
    EXPECT_EQ(session().TargetUser, c.opens == FormId::frmEdit2 ? session().CurrentUser : 1) << c.button;
  }

  // A window that does not open leaves the menu where it is.
  RegisterForm(FormId::frmView, [] { return new StandIn(FormId::frmView, false); });
  UnloadAllForms();
  Settle();
  ShowForm(FormId::frmLogin);
  LogIn("Ann", "annpw");
  ASSERT_NE(Main(), nullptr);
  QTest::mouseClick(Main()->cmdViewTime, Qt::LeftButton);
  EXPECT_NE(Main(), nullptr);
}

TEST_F(SessionTest, MenuLayoutFollowsItsTable) {
  SetUsers();
  ShowForm(FormId::frmLogin);
  LogIn("Ann", "annpw");
  frmMain* menu = Main();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->windowTitle(), "Main Form");
  // Grown by one row for "Who's Where" below the twelve.
  EXPECT_EQ(menu->size(), QSize(Form::Tw(5655), Form::Tw(2880)));
  EXPECT_FALSE(menu->windowFlags() & Qt::WindowCloseButtonHint);
  const char* grid[4][3] = {{"cmdEdit", "cmdSavUse", "cmdSavTim"},
                            {"cmdViewTime", "cmdSavLoc", "cmdSavAll"},
                            {"cmdSetup", "cmdSaveStart", "cmdLogout"},
                            {"cmdPwd", "cmdSavePass", "cmdExit"}};
  const char* captions[4][3] = {{"Edit Own Timetable", "Save Users", "Save Times"},
                                {"View Tavrin", "Save Locations", "Save All"},
                                {"Setup", "Save Start Time", "Logout"},
                                {"Edit Password", "Save Passes", "E&xit"}};
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 3; ++col) {
      auto* b = menu->findChild<QPushButton*>(grid[row][col]);
      ASSERT_NE(b, nullptr) << grid[row][col];
      EXPECT_EQ(b->geometry(), QRect(Form::Tw(col * 1920), Form::Tw(row * 600), Form::Tw(1815), Form::Tw(495)))
          << grid[row][col];
      EXPECT_EQ(b->text(), captions[row][col]);
    }
  }
  auto* where = menu->findChild<QPushButton*>("cmdWhere");
  ASSERT_NE(where, nullptr);
  EXPECT_EQ(where->geometry(), QRect(0, Form::Tw(2400), Form::Tw(1815), Form::Tw(495)));
  EXPECT_EQ(where->text(), "Who's &Where");
  EXPECT_EQ(menu->findChildren<QPushButton*>().size(), 13);
}

// Another desk of this version saves one half-day as its editor's Ok does:
// for the moment of the save, by merge.
void AnotherDeskSets(const std::string& folder, int user, int day, int16_t location) {
  DeskCopy other;
  ASSERT_TRUE(ReadDeskCopy(folder, other).ok);
  auto mine = std::make_unique<Office>(*other.base);
  mine->TimeTable[static_cast<size_t>(user)][static_cast<size_t>(day)] = {location, 0};
  const LockHandle lock = LockHandle::TakeWaiting(folder + "Lock.Dat", 5);
  ASSERT_TRUE(lock.held());
  EXPECT_TRUE(MergeSaveLocked(lock, folder, other, *mine).ok);
}

// Setup holds the lock from its opening to its closing, names its holder in
// Lock.Who, and works on the data as it is when it opens, not as the desk
// read it at the login. A wait for the lock that is cancelled keeps the menu.
TEST_F(SessionTest, SetupHoldsTheLockFromOpeningToClosingAndReadsTheDataAfresh) {
  SetUsersAndPlaces();
  At(9, 12, 0);
  ShowForm(FormId::frmLogin);
  test::ExpectInitialPasswordWarning(dialogs);
  LogIn("!Admin", "Rubek");
  ASSERT_NE(Main(), nullptr);
  ASSERT_FALSE(test::LockedElsewhere(PathOf("Lock.Dat")));

  // After the login an older desk adds a user, and a desk of this version
  // saves one of Ann's days.
  {
    auto older = std::make_unique<Office>(office());
    Session olderSession;
    olderSession.folder = &folder();
    older->UserCount = 3;
    older->UserNames[3] = "Cy";
    older->Passwords[3] = "cypw";
    SaveAll(*older, olderSession);
  }
  ASSERT_NO_FATAL_FAILURE(AnotherDeskSets(Folder(), 1, 4, 1));

  auto setup = [] { return FindFormAs<frmSetup>(FormId::frmSetup); };
  QTest::mouseClick(Main()->cmdSetup, Qt::LeftButton);
  ASSERT_NE(setup(), nullptr);
  EXPECT_TRUE(session().HaveLock);
  EXPECT_TRUE(test::LockedElsewhere(PathOf("Lock.Dat")));
  EXPECT_EQ(ReadAll(PathOf("Lock.Who")), "!Admin (Setup)\r\n16/12/2024 09:12:00\r\n");
  EXPECT_EQ(CurrentLockHolderLine(folder()), "In use by !Admin (Setup) since 09:12 on Mon 16/12/2024");
  EXPECT_EQ(CurrentWaitingText(folder()), "Waiting for !Admin to close Setup\x85");
  ASSERT_EQ(setup()->lstUsers->count(), 3);
  EXPECT_EQ(setup()->lstUsers->item(2)->text(), "Cy");

  // Cancel lets go, and the note goes with it.
  QTest::mouseClick(setup()->cmdCancel, Qt::LeftButton);
  Settle();
  EXPECT_EQ(setup(), nullptr);
  ASSERT_NE(Main(), nullptr);
  EXPECT_FALSE(session().HaveLock);
  EXPECT_FALSE(test::LockedElsewhere(PathOf("Lock.Dat")));
  EXPECT_FALSE(Exists(PathOf("Lock.Who")));

  // Ok saves the whole set over what it read: the other desks' changes stay.
  QTest::mouseClick(Main()->cmdSetup, Qt::LeftButton);
  ASSERT_NE(setup(), nullptr);
  QTest::mouseClick(setup()->cmdOk, Qt::LeftButton);
  Settle();
  EXPECT_EQ(setup(), nullptr);
  EXPECT_FALSE(test::LockedElsewhere(PathOf("Lock.Dat")));
  EXPECT_FALSE(Exists(PathOf("Lock.Who")));
  DeskCopy disk;
  ASSERT_TRUE(ReadDeskCopy(Folder(), disk).ok);
  EXPECT_EQ(disk.base->UserCount, 3);
  EXPECT_EQ(disk.base->UserNames[3], "Cy");
  EXPECT_EQ(disk.base->TimeTable[1][4][kAM], 1);

  // Another desk holds the lock: the wait shows past a second, and its
  // Cancel leaves the menu as it was.
  test::OtherHolder other(PathOf("Lock.Dat"));
  {
    const test::WaitWindowWatch watch([](QWidget* w) { test::WaitWindowCancel(w)->click(); });
    QTest::mouseClick(Main()->cmdSetup, Qt::LeftButton);
  }
  EXPECT_EQ(setup(), nullptr);
  ASSERT_NE(Main(), nullptr);
  EXPECT_FALSE(session().HaveLock);
}

// A working desk follows the folder: what another desk saves reaches the
// office and the viewer; while the editor is open the office stays as the
// editor found it, and it follows again once the editor has closed.
TEST_F(SessionTest, AWorkingDeskFollowsOtherDesksSavesExceptUnderAnOpenEditor) {
  SetUsersAndPlaces();
  ShowForm(FormId::frmLogin);
  LogIn("Ann", "annpw");
  ASSERT_NE(Main(), nullptr);
  EXPECT_EQ(office().TimeTable[2][5][kAM], 0);

  QTest::mouseClick(Main()->cmdViewTime, Qt::LeftButton);
  Settle();
  ASSERT_TRUE(IsLoaded(FormId::frmView));
  ASSERT_NO_FATAL_FAILURE(AnotherDeskSets(Folder(), 2, 5, 2));
  watch().CheckNow();
  EXPECT_EQ(office().TimeTable[2][5][kAM], 2);
  UnloadForm(FormId::frmView);
  ShowForm(FormId::frmMain);
  Settle();

  QTest::mouseClick(Main()->cmdEdit, Qt::LeftButton);
  Settle();
  ASSERT_TRUE(IsLoaded(FormId::frmEdit2));
  ASSERT_NO_FATAL_FAILURE(AnotherDeskSets(Folder(), 2, 6, 1));
  watch().CheckNow();
  EXPECT_EQ(office().TimeTable[2][6][kAM], 0);
  QTest::keyClick(FindForm(FormId::frmEdit2), Qt::Key_Escape);
  Settle();
  ASSERT_NE(Main(), nullptr);
  EXPECT_EQ(office().TimeTable[2][6][kAM], 1);
  // Looking is all it did: the data files are as the other desk left them,
  // and the lock is free.
  EXPECT_FALSE(test::LockedElsewhere(PathOf("Lock.Dat")));
}

// A save that waits for the lock lets the window events run; the folder may
// be read again meanwhile, but the save goes on from what it started with,
// and another desk's change stays.
TEST_F(SessionTest, AFolderReadDuringAWaitingSaveLosesNothingOfOtherDesks) {
  SetUsersAndPlaces();
  ShowForm(FormId::frmLogin);
  LogIn("Ann", "annpw");
  ASSERT_NE(Main(), nullptr);
  Settle();

  ASSERT_NO_FATAL_FAILURE(AnotherDeskSets(Folder(), 2, 7, 2));
  office().TimeTable[1][3][kAM] = 1;  // Ann's own change, still to be saved
  auto other = std::make_unique<test::OtherHolder>(PathOf("Lock.Dat"));
  {
    const test::WaitWindowWatch waiting([this, &other](QWidget*) {
      if (!other) return;
      watch().CheckNow();  // as the folder's watcher would
      other.reset();
    });
    QTest::mouseClick(Main()->cmdSavTim, Qt::LeftButton);
  }
  ASSERT_EQ(other, nullptr) << "the save did not wait";

  DeskCopy disk;
  ASSERT_TRUE(ReadDeskCopy(Folder(), disk).ok);
  EXPECT_EQ(disk.base->TimeTable[1][3][kAM], 1);
  EXPECT_EQ(disk.base->TimeTable[2][7][kAM], 2) << "the other desk's change";
}

}  // namespace
}  // namespace tavrin
