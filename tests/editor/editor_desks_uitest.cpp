// The editor tells, without a message box, when a choice puts its user in an
// office that then has more people than desks; the choice stands and Ok saves
// it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QTest>

#include "base/calendar.h"
#include "desk/desk_save.h"
#include "editor/frmEdit2.h"
#include "filework/data_loads.h"
#include "folder/save_all.h"
#include "folder/timetable_file.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/qt_forms.h"
#include "support/office_builder.h"
#include "support/qt_ui_env.h"
#include "support/window_driving.h"

namespace tavrin {
namespace {

constexpr int32_t kMonday = 9116;  // 16/12/2024

// Ann edits her days; Bob and Carol take the office's two desks on Tuesday
// 17 December.
class EditorDesksTest : public test::TavrinUiTest {
 protected:
  void SetUp() override {
    TavrinUiTest::SetUp();
    test::OfficeBuilder()
        .Admin()
        .Users({"Ann", "Bob", "Carol"})
        .Locations({"Office", "Home"})
        .Start(kMonday)
        .Row(2, {{1, 0}}, 1)
        .Row(3, {{1, 0}}, 1)
        .Into(office());
    SetPlace(office().Calendar, "Office", PlaceKind::InOffice, 2);
    session().CurrentUser = 1;
    session().TargetUser = 1;
    SaveAll(office(), session());
    NoteDeskRead(desk(), office());  // as a login does
  }
  frmEdit2* Open() {
    ShowForm(FormId::frmEdit2);
    Settle();
    auto* e = FindFormAs<frmEdit2>(FormId::frmEdit2);
    if (e) {
      EXPECT_TRUE(test::Activate(e));
    }
    return e;
  }
  // Moves a closed drop-down to an entry with the arrow keys, as a user does.
  static void KeyTo(QComboBox* c, const QString& text) {
    const int target = c->findText(text, Qt::MatchExactly);
    ASSERT_GE(target, 0) << text.toStdString();
    c->setFocus();
    for (int guard = 0; c->currentIndex() != target && guard < 20; ++guard)
      QTest::keyClick(c, c->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(c->currentIndex(), target);
  }
};

TEST_F(EditorDesksTest, AChoiceThatOverbooksTheOfficeIsToldBesideTheChoicesAndStands) {
  frmEdit2* e = Open();
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->lblOverbooked->text().isEmpty());
  // Monday: a desk is free.
  test::ClickRow(e->List1, 0);
  ASSERT_NO_FATAL_FAILURE(KeyTo(e->cmbWhereAM, "Office"));
  EXPECT_TRUE(e->lblOverbooked->text().isEmpty()) << e->lblOverbooked->text().toStdString();

  // Tuesday: both desks are taken. No message box comes (the test's dialogs
  // fail on any), the warning shows in red, and the choice stands.
  test::ClickRow(e->List1, 1);
  ASSERT_NO_FATAL_FAILURE(KeyTo(e->cmbWhereAM, "Office"));
  EXPECT_EQ(e->lblOverbooked->text(), "Over-booked (2 desks): 17/12/2024: 3 in the office all day.");
  EXPECT_TRUE(e->lblOverbooked->isVisible());
  EXPECT_GT(e->lblOverbooked->palette().color(QPalette::WindowText).red(), 150);
  EXPECT_GE(e->lblOverbooked->y(), e->cmdCancel->geometry().bottom());
  EXPECT_LE(e->lblOverbooked->geometry().bottom(), e->height());
  EXPECT_EQ(e->List1->item(1)->text(), "Tue\t 17/12/2024 : AM Office");

  // Home in the afternoon frees a desk then; the morning stays over-booked,
  // but this choice over-books nothing, so the warning goes.
  ASSERT_NO_FATAL_FAILURE(KeyTo(e->cmbWherePM, "Home"));
  EXPECT_TRUE(e->lblOverbooked->text().isEmpty()) << e->lblOverbooked->text().toStdString();

  QTest::mouseClick(e->cmdOk, Qt::LeftButton);
  Settle();
  EXPECT_FALSE(IsLoaded(FormId::frmEdit2));
  office().TimeTable = {};
  LoadTimeTable(office(), session());
  EXPECT_EQ(office().TimeTable[1][1], (std::array<int16_t, 2>{1, 2}));
}

// The window keeps room for the warning at its smallest.
TEST_F(EditorDesksTest, TheWarningFitsTheSmallestWindow) {
  frmEdit2* e = Open();
  ASSERT_NE(e, nullptr);
  e->resize(e->minimumWidth(), e->minimumHeight());
  Settle();
  EXPECT_GE(e->lblOverbooked->y(), e->cmdCancel->geometry().bottom());
  EXPECT_LE(e->lblOverbooked->geometry().bottom(), e->height());
}

}  // namespace
}  // namespace tavrin
