#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <array>
#include <set>
#include <string>

#include "access/frmEditAllPwd.h"
#include "access/frmEditOwnPwd.h"
#include "access/password_hash.h"
#include "format/file_contents.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/qt_forms.h"
#include "platform/qt_text.h"
#include "support/password_office.h"
#include "support/qt_ui_env.h"

namespace tavrin {
namespace {

using Op = test::FaultyFileSystem::Op;

// Stands in for the windows the password windows return to, so that these
// tests see which one was opened and nothing else.
class StandIn : public Form {
 public:
  // StandIn is a bare Form that only carries its FormId.
  explicit StandIn(FormId id) : Form(id) {}
};

class PasswordWindowsTest : public test::TavrinUiTest {
 protected:
  void SetUp() override {
    TavrinUiTest::SetUp();
    // After this, ShowForm on the login, main or setup id creates a StandIn, whose visibility is
    // all the tests look at.
    for (FormId id : {FormId::frmLogin, FormId::frmMain, FormId::frmSetup})
      RegisterForm(id, [id] { return new StandIn(id); });

    test::SeedPasswordOffice(office(), session());
    savedFile = ReadAll(PathOf("Pass.Dat"));
    savedModel = office().Passwords;
    // The snapshot is taken after seeding, so the seeding's own writes are not counted.
    writes = files.calls(Op::WriteTemp);
  }

  // The main menu opens the password window (or the administrator's editor)
  // and hides itself.
  void OpenFromMainMenu(int user, FormId window) {
    // The window is shown before the main menu is hidden, so the main menu stays loaded and later
    // checks can find it hidden or shown again.
    session().CurrentUser = static_cast<int16_t>(user);
    session().IsAdmin = user == 0;
    ShowForm(FormId::frmMain);
    ShowForm(window);
    HideForm(FormId::frmMain);
  }

  static bool Visible(FormId id) {
    Form* f = FindForm(id);
    return f && f->isVisible();
  }
  // Both helpers are false when the form is not loaded, so LoadedButHidden is not the same as
  // !Visible.
  static bool LoadedButHidden(FormId id) {
    Form* f = FindForm(id);
    return f && !f->isVisible();
  }
  static frmEditOwnPwd* OwnPwd() { return FindFormAs<frmEditOwnPwd>(FormId::frmEditOwnPwd); }
  static frmEditAllPwd* AllPwd() { return FindFormAs<frmEditAllPwd>(FormId::frmEditAllPwd); }

  // keyClicks sends one key press per character, so the text passes through the box's own key
  // handling.
  static void Type(QLineEdit* box, const char* text) { QTest::keyClicks(box, QString::fromUtf8(text)); }
  // Types into the three boxes of whichever own-password window is loaded.
  static void Fill(const char* old, const char* new1, const char* new2) {
    Type(OwnPwd()->txtOld, old);
    Type(OwnPwd()->txtNew1, new1);
    Type(OwnPwd()->txtNew2, new2);
  }

  // Clicks the centre of the row's rectangle in the viewport, selecting the row as a mouse would.
  static void PickUser(int row) {
    QListWidget* list = AllPwd()->lstUsers;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
  }
  // Returns the first row whose text equals the name exactly, or -1. With two equal names it
  // returns the first of them.
  static int RowOf(const char* name) {
    QListWidget* list = AllPwd()->lstUsers;
    for (int r = 0; r < list->count(); ++r)
      if (list->item(r)->text() == QString::fromUtf8(name)) return r;
    return -1;
  }

  void ExpectNothingSaved() {
    EXPECT_EQ(files.calls(Op::WriteTemp), writes);
    EXPECT_EQ(ReadAll(PathOf("Pass.Dat")), savedFile);
  }

  // Pass.Dat parsed freshly from disk. The count is read but dropped.
  std::array<std::string, kSlots> PassFile() {
    int16_t count = 0;
    std::array<std::string, kSlots> values{};
    const FileProblem p = ParsePasswords(ReadAll(PathOf("Pass.Dat")), count, values);
    EXPECT_TRUE(p.ok()) << p.description;
    return values;
  }

  std::string savedFile;
  std::array<std::string, kSlots> savedModel;
  int writes = 0;
};

TEST_F(PasswordWindowsTest, UserChangesOwnPasswordMovingThroughTheBoxesWithEnter) {
  OpenFromMainMenu(1, FormId::frmEditOwnPwd);
  frmEditOwnPwd* w = OwnPwd();
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Change Password");
  EXPECT_EQ(w->Label1->text(), "Old Password :");
  for (QLineEdit* box : {w->txtOld, w->txtNew1, w->txtNew2}) EXPECT_EQ(box->echoMode(), QLineEdit::Password);
  // Focus starts in the old-password box.
  EXPECT_EQ(w->focusWidget(), w->txtOld);

  Type(w->txtOld, "ann-pw");
  // Return in the first box and keypad Enter in the second each only move focus on.
  QTest::keyClick(w->txtOld, Qt::Key_Return);
  EXPECT_EQ(w->focusWidget(), w->txtNew1);
  Type(w->txtNew1, "Fresh pw");
  QTest::keyClick(w->txtNew1, Qt::Key_Enter);
  EXPECT_EQ(w->focusWidget(), w->txtNew2);
  Type(w->txtNew2, "Fresh pw");
  // Until the third box gets Enter, nothing has been written.
  EXPECT_TRUE(Visible(FormId::frmEditOwnPwd)) << "Enter in the first two boxes only moves on";
  ExpectNothingSaved();

  dialogs.Expect("Password changed.", Buttons::Ok, Answer::Ok);
  // Enter in the third box submits the change. The scripted box is answered, the window unloads
  // and the main menu shows again. Pass.Dat then holds the new hash for user 1 and leaves user 2's
  // untouched.
  QTest::keyClick(w->txtNew2, Qt::Key_Return);

  EXPECT_FALSE(IsLoaded(FormId::frmEditOwnPwd));
  EXPECT_TRUE(Visible(FormId::frmMain));
  std::array<std::string, kSlots> onDisk = PassFile();
  EXPECT_TRUE(PasswordMatches("Fresh pw", onDisk[1]));
  EXPECT_EQ(onDisk[2], savedModel[2]);
}

// The windows hidden under the password window stay as they were: the main
// menu, and the administrator's editor with its selection.
TEST_F(PasswordWindowsTest, WrongOldPasswordLandsInTheLoginWindowWithNothingSaved) {
  // In the administrator pass, the editor picks user 1 and Change opens the own-password window
  // over the hidden editor. The password typed there is user 1's own, which is not the
  // administrator's.
  for (const bool admin : {false, true}) {
    SCOPED_TRACE(admin ? "administrator" : "user");
    if (admin) {
      OpenFromMainMenu(0, FormId::frmEditAllPwd);
      PickUser(RowOf("Ann"));
      QTest::mouseClick(AllPwd()->cmdChange, Qt::LeftButton);
      ASSERT_TRUE(LoadedButHidden(FormId::frmEditAllPwd));
      EXPECT_EQ(OwnPwd()->Label1->text(), "Admin Password");
    } else {
      OpenFromMainMenu(1, FormId::frmEditOwnPwd);
    }
    ASSERT_TRUE(Visible(FormId::frmEditOwnPwd));
    Fill(admin ? "ann-pw" : "pw", "new", "new");  // the administrator typing Ann's own

    dialogs.Expect("Old Password Incorrect!", Buttons::Ok, Answer::Ok);
    QTest::mouseClick(OwnPwd()->cmdOk, Qt::LeftButton);

    // A wrong old password unloads the window and shows the login window. The main menu stays
    // hidden, and the administrator's editor keeps its selection.
    EXPECT_FALSE(IsLoaded(FormId::frmEditOwnPwd));
    EXPECT_TRUE(Visible(FormId::frmLogin));
    EXPECT_TRUE(LoadedButHidden(FormId::frmMain));
    if (admin) {
      ASSERT_TRUE(LoadedButHidden(FormId::frmEditAllPwd));
      ASSERT_EQ(AllPwd()->lstUsers->selectedItems().size(), 1);
      EXPECT_EQ(AllPwd()->lstUsers->selectedItems().front()->text(), "Ann");
    }
    EXPECT_EQ(office().Passwords, savedModel);
    ExpectNothingSaved();

    // Unloading and settling between passes starts the second pass with no windows loaded.
    UnloadAllForms();
    Settle();
  }
}

// Change with no row selected only shows a message box. Each of two changes returns to the editor
// with its row still selected and nothing written. Only Done then writes both new hashes to
// Pass.Dat and goes back to the main menu.
TEST_F(PasswordWindowsTest, AdministratorSetsTwoPasswordsThatReachTheDiskTogetherOnDone) {
  OpenFromMainMenu(0, FormId::frmEditAllPwd);
  frmEditAllPwd* editor = AllPwd();
  ASSERT_TRUE(editor && editor->isVisible());
  EXPECT_EQ(editor->windowTitle(), "Admins Password Editor");
  ASSERT_EQ(editor->lstUsers->count(), 3);
  EXPECT_EQ(editor->lstUsers->item(0)->text(), "!Admin");

  dialogs.Expect("No users selected!", Buttons::Ok, Answer::Ok);
  QTest::mouseClick(editor->cmdChange, Qt::LeftButton);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_FALSE(IsLoaded(FormId::frmEditOwnPwd));

  const struct {
    const char* name;
    const char* password;
  } changes[] = {{"Ann", "a2"}, {"Bob", "b2"}};
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    PickUser(RowOf(c.name));
    QTest::mouseClick(editor->cmdChange, Qt::LeftButton);
    EXPECT_TRUE(LoadedButHidden(FormId::frmEditAllPwd));
    ASSERT_TRUE(Visible(FormId::frmEditOwnPwd));
    EXPECT_EQ(OwnPwd()->Label1->text(), "Admin Password");
    Fill("Rubek", c.password, c.password);  // the administrator's own password

    dialogs.Expect("Password changed.", Buttons::Ok, Answer::Ok);
    QTest::mouseClick(OwnPwd()->cmdOk, Qt::LeftButton);
    EXPECT_FALSE(IsLoaded(FormId::frmEditOwnPwd));
    EXPECT_TRUE(editor->isVisible());
    ASSERT_EQ(editor->lstUsers->selectedItems().size(), 1);
    EXPECT_EQ(editor->lstUsers->selectedItems().front()->text(), c.name);
    ExpectNothingSaved();
  }

  QTest::mouseClick(editor->cmdOK, Qt::LeftButton);
  EXPECT_FALSE(IsLoaded(FormId::frmEditAllPwd));
  EXPECT_TRUE(Visible(FormId::frmMain));
  std::array<std::string, kSlots> onDisk = PassFile();
  EXPECT_TRUE(PasswordMatches("Rubek", onDisk[0]));
  EXPECT_TRUE(PasswordMatches("a2", onDisk[1]));
  EXPECT_TRUE(PasswordMatches("b2", onDisk[2]));
}

// Each row of the editor's list sets the password of the user it shows, with
// equal names, names that are another's followed by digits or by a space and
// digits, and names that differ in letter case only.
TEST_F(PasswordWindowsTest, EveryRowOfTheEditorPicksTheUserItShows) {
  Office& m = office();
  // UserCount 8 means slots 0 to 8, giving nine rows. The names include duplicates, names that
  // extend another, a letter-case variant and a non-ASCII first byte.
  const char* names[] = {kAdminName, "Ann", "Ann1", "Ann", "Ann 1", "ann", "Bob", "Ann 12", "\xC9mile"};
  m.UserCount = 8;
  for (int i = 0; i <= 8; ++i) m.UserNames[i] = names[i];
  OpenFromMainMenu(0, FormId::frmEditAllPwd);
  QListWidget* list = AllPwd()->lstUsers;
  ASSERT_EQ(list->count(), 9);

  std::set<int> picked;
  for (int row = 0; row < list->count(); ++row) {
    SCOPED_TRACE(row);
    if (row > 0) {
      // Rows are ordered without regard to letter case, and equal neighbours are allowed.
      EXPECT_LE(list->item(row - 1)->text().compare(list->item(row)->text(), Qt::CaseInsensitive), 0)
          << "the list is sorted by name";
    }
    PickUser(row);
    QTest::mouseClick(AllPwd()->cmdChange, Qt::LeftButton);
    ASSERT_TRUE(Visible(FormId::frmEditOwnPwd));
    // FromModel turns the picked user's stored name into list text. It must equal the clicked
    // row's text, so each row maps to the user it shows.
    EXPECT_EQ(FromModel(m.UserNames[session().TargetUser]), list->item(row)->text());
    picked.insert(session().TargetUser);
    QTest::mouseClick(OwnPwd()->cmdCancel, Qt::LeftButton);  // back to the editor
    ASSERT_TRUE(Visible(FormId::frmEditAllPwd));
  }
  // Nine distinct targets: no two rows, not even the two equal names, pick the same user.
  EXPECT_EQ(picked.size(), 9u);
}

// The editor's caption shows whole in a title bar (bold, at a title bar's
// size, beside its icon and three buttons) and so does the longest name in
// its list; a click on that name picks that user.
TEST_F(PasswordWindowsTest, TheEditorShowsItsCaptionAndLongNamesWhole) {
  Office& m = office();
  m.UserCount = 2;
  m.UserNames[1] = "Ann";
  m.UserNames[2] = "Bartholomew Fitzgerald-Montgomery of Ballymacarbry";
  OpenFromMainMenu(0, FormId::frmEditAllPwd);
  frmEditAllPwd* w = AllPwd();
  ASSERT_NE(w, nullptr);
  QFont title = w->font();
  // A bold 11-point font stands for the title bar. Four squares of the bar's height plus 8 pixels
  // leave room for the icon and three buttons.
  title.setBold(true);
  title.setPointSize(11);
  const QFontMetrics bar(title);
  EXPECT_GE(w->width(), bar.horizontalAdvance(w->windowTitle()) + 4 * (bar.height() + 8)) << "the caption";
  QListWidget* list = w->lstUsers;
  const int row = RowOf(m.UserNames[2].c_str());
  ASSERT_GE(row, 0);
  // The longest name must fit the viewport with 6 pixels to spare. The list must lie inside the
  // window, and Done must span its full width.
  EXPECT_LE(list->fontMetrics().horizontalAdvance(list->item(row)->text()) + 6, list->viewport()->width())
      << "the longest name";
  EXPECT_GE(list->x(), 0);
  EXPECT_LE(list->geometry().right(), w->width());
  EXPECT_EQ(w->cmdOK->width(), w->width());
  PickUser(row);
  QTest::mouseClick(w->cmdChange, Qt::LeftButton);
  ASSERT_TRUE(Visible(FormId::frmEditOwnPwd));
  EXPECT_EQ(session().TargetUser, 2);
  QTest::mouseClick(OwnPwd()->cmdCancel, Qt::LeftButton);
}

// Setup sets NewUserMode and TargetUser and opens the window over itself.
TEST_F(PasswordWindowsTest, NewUsersFirstPasswordAsksNoOldPasswordAndReturnsToSetup) {
  // This runs once with the administrator logged in and once with user 1.
  for (const int user : {0, 1}) {  // whoever is logged in
    SCOPED_TRACE(user);
    session().CurrentUser = static_cast<int16_t>(user);
    session().IsAdmin = user == 0;
    session().NewUserMode = true;
    session().TargetUser = 3;
    // Slot 3 is emptied, so the pass shows the first password being set.
    office().Passwords[3].clear();
    ShowForm(FormId::frmSetup);
    ShowForm(FormId::frmEditOwnPwd);
    HideForm(FormId::frmSetup);

    frmEditOwnPwd* w = OwnPwd();
    ASSERT_TRUE(w && w->isVisible());
    // In new-user mode the old-password box, its label and Cancel are disabled, and focus starts
    // in the first new box.
    EXPECT_FALSE(w->txtOld->isEnabled());
    EXPECT_FALSE(w->Label1->isEnabled());
    EXPECT_FALSE(w->cmdCancel->isEnabled());
    EXPECT_EQ(w->focusWidget(), w->txtNew1);

    // Cancel and Esc do nothing.
    QTest::keyClick(w->txtNew1, Qt::Key_Escape);
    QTest::mouseClick(w->cmdCancel, Qt::LeftButton);
    w->cmdCancel_Click();
    ASSERT_TRUE(Visible(FormId::frmEditOwnPwd));
    EXPECT_FALSE(Visible(FormId::frmSetup));

    // No "Password changed.": any message box fails the test.
    Type(w->txtNew1, "first");
    Type(w->txtNew2, "first");
    QTest::keyClick(w->txtNew2, Qt::Key_Return);

    EXPECT_FALSE(IsLoaded(FormId::frmEditOwnPwd));
    EXPECT_TRUE(Visible(FormId::frmSetup));
    EXPECT_FALSE(session().NewUserMode);
    EXPECT_TRUE(IsPasswordHash(office().Passwords[3]));
    EXPECT_TRUE(PasswordMatches("first", office().Passwords[3]));
    ExpectNothingSaved();

    // A later change in the same run asks the old password again.
    ShowForm(FormId::frmEditOwnPwd);
    EXPECT_TRUE(OwnPwd()->txtOld->isEnabled());
    EXPECT_TRUE(OwnPwd()->cmdCancel->isEnabled());
    UnloadAllForms();
    Settle();
  }
}

TEST_F(PasswordWindowsTest, MismatchedEntriesEmptyAllThreeBoxes) {
  OpenFromMainMenu(1, FormId::frmEditOwnPwd);
  Fill("ann-pw", "one", "One");
  dialogs.Expect("New passwords don't match!", Buttons::Ok, Answer::Ok);
  QTest::mouseClick(OwnPwd()->cmdOk, Qt::LeftButton);

  ASSERT_TRUE(Visible(FormId::frmEditOwnPwd));
  for (QLineEdit* box : {OwnPwd()->txtOld, OwnPwd()->txtNew1, OwnPwd()->txtNew2}) EXPECT_TRUE(box->text().isEmpty());
  EXPECT_FALSE(Visible(FormId::frmMain));
  EXPECT_EQ(office().Passwords, savedModel);
  ExpectNothingSaved();
}

// When the password is someone else's, a line under the buttons names him; the
// window grows by it and every control keeps its place. One's own password
// needs no such line.
TEST_F(PasswordWindowsTest, WindowNamesTheUserWhosePasswordItSets) {
  struct Case {
    const char* what;
    // The expected line under the buttons; empty means no line is shown.
    QString line;  // empty: no line
  };
  // The ampersand and tags check that the name shows as plain text. The 60 extra letters force the
  // name to be cut short.
  const std::string longName = "Dee & <b>Co</b>" + std::string(60, 'x');
  const Case cases[] = {{"own", {}},
                        {"administrator", "Password for: Bob"},
                        {"new user", QString::fromStdString("Password for: " + longName)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.line.isEmpty()) {
      OpenFromMainMenu(1, FormId::frmEditOwnPwd);
    } else if (c.line.endsWith("Bob")) {
      OpenFromMainMenu(0, FormId::frmEditAllPwd);
      PickUser(RowOf("Bob"));
      QTest::mouseClick(AllPwd()->cmdChange, Qt::LeftButton);
    } else {
      session().IsAdmin = true;
      session().NewUserMode = true;
      session().TargetUser = 3;
      session().NewUserName = longName;  // shown as typed, cut short with its whole text as the tip
      ShowForm(FormId::frmSetup);
      ShowForm(FormId::frmEditOwnPwd);
      HideForm(FormId::frmSetup);
    }
    frmEditOwnPwd* w = OwnPwd();
    ASSERT_TRUE(w && w->isVisible());
    // Control geometry is given in twips through Form::Tw. It must be the same in all three cases,
    // so the added line moves no control.
    auto twips = [](int l, int t, int wd, int h) { return QRect(Form::Tw(l), Form::Tw(t), Form::Tw(wd), Form::Tw(h)); };
    EXPECT_EQ(w->txtOld->geometry(), twips(2520, 120, 1815, 285));
    EXPECT_EQ(w->txtNew2->geometry(), twips(2520, 1080, 1815, 285));
    EXPECT_EQ(w->cmdOk->geometry(), twips(120, 1560, 1815, 495));
    EXPECT_EQ(w->cmdCancel->geometry(), twips(2520, 1560, 1815, 495));
    if (c.line.isEmpty()) {
      EXPECT_FALSE(w->lblUser->isVisible());
      // Without a line the window keeps exactly its base height of 2175 twips.
      EXPECT_EQ(w->height(), Form::Tw(2175));
    } else {
      EXPECT_TRUE(w->lblUser->isVisible());
      EXPECT_EQ(w->lblUser->toolTip(), c.line);
      const QString shown = w->lblUser->text();
      // The label shows either the whole line or a prefix of it ending in the ellipsis character,
      // and it must fit the label's width. The tooltip always holds the whole line.
      EXPECT_TRUE(shown == c.line || (shown.endsWith(QChar(0x2026)) && c.line.startsWith(shown.chopped(1))))
          << shown.toStdString();
      EXPECT_LE(w->lblUser->fontMetrics().horizontalAdvance(shown), w->lblUser->width());
      // Plain text keeps tags in a name from being rendered as markup.
      EXPECT_EQ(w->lblUser->textFormat(), Qt::PlainText);
      EXPECT_GE(w->lblUser->y(), w->cmdOk->geometry().bottom());
      EXPECT_TRUE(w->rect().contains(w->lblUser->geometry())) << "the window grew by the line";
      EXPECT_GT(w->height(), Form::Tw(2175));
    }
    UnloadAllForms();
    Settle();
    // The new-user case never submits, so NewUserMode is cleared by hand before the next case.
    session().NewUserMode = false;
  }
}

// For user 1 and the administrator, Cancel and Esc both unload the window and show the window it
// came from. The model and Pass.Dat stay untouched.
TEST_F(PasswordWindowsTest, CancelAndEscReturnWithoutChangingAnything) {
  struct Case {
    int user;
    bool esc;
    FormId back;
  };
  const Case cases[] = {{1, false, FormId::frmMain},
                        {1, true, FormId::frmMain},
                        {0, false, FormId::frmEditAllPwd},
                        {0, true, FormId::frmEditAllPwd}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.user) + (c.esc ? " Esc" : " Cancel"));
    if (c.user == 0) {
      OpenFromMainMenu(0, FormId::frmEditAllPwd);
      PickUser(RowOf("Bob"));
      QTest::mouseClick(AllPwd()->cmdChange, Qt::LeftButton);
    } else {
      OpenFromMainMenu(1, FormId::frmEditOwnPwd);
    }
    ASSERT_TRUE(Visible(FormId::frmEditOwnPwd));
    // The correct old password is typed, so only Cancel or Esc keeps the change from being made.
    Fill(c.user == 0 ? "Rubek" : "ann-pw", "new", "new");
    if (c.esc) {
      QTest::keyClick(OwnPwd()->txtNew2, Qt::Key_Escape);
    } else {
      QTest::mouseClick(OwnPwd()->cmdCancel, Qt::LeftButton);
    }
    EXPECT_FALSE(IsLoaded(FormId::frmEditOwnPwd));
    EXPECT_TRUE(Visible(c.back));
    EXPECT_EQ(office().Passwords, savedModel);
    ExpectNothingSaved();
    UnloadAllForms();
    Settle();
  }
}

}  // namespace
}  // namespace tavrin
