// Typing dates into a date box of a window as a user does, key by key: the one
// table of ways to type a date that every date box must take exactly as typed
// or refuse with a message, keeping its previous date.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <functional>
#include <string>

#include "platform/dialogs.h"
#include "platform/qt_date_field.h"
#include "support/test_env.h"

namespace tavrin::test {

// A date box of a window that is shown and active.
struct DateBoxUnderTest {
  std::function<DateField*()> box;
  QDate target;   // a date inside the range, not the one the box shows
  QDate outside;  // a date outside the range
  // A dialog whose default button Enter presses once the date is taken: the
  // cases that take a date leave the box with Tab instead, so that it stays.
  bool enterPressesOk = false;
  // Runs before the key that takes `target` (the messages the window asks then).
  std::function<void(QDate)> beforeTaking;
  // Checks what the window shows once the box holds `date` (taken or kept).
  std::function<void(QDate)> shows;
};

enum class StartBy { CtrlA, Home, ClickInTheDay, BackspaceAll };
enum class Typing { Target, TargetDigitsOnly, ThirtyFirstOfFebruary, LeapDayOfACommonYear, Outside };

struct DateTypingCase {
  const char* what;
  StartBy start;
  Typing typing;
  Qt::Key leave;
};

inline const DateTypingCase kDateTypingCases[] = {
    {"Ctrl+A, the date, Enter", StartBy::CtrlA, Typing::Target, Qt::Key_Return},
    {"Ctrl+A, the date, Tab", StartBy::CtrlA, Typing::Target, Qt::Key_Tab},
    {"Home, the date, Tab", StartBy::Home, Typing::Target, Qt::Key_Tab},
    {"Home, the date, Enter", StartBy::Home, Typing::Target, Qt::Key_Enter},
    {"a click in the day's digits, the date, Tab", StartBy::ClickInTheDay, Typing::Target, Qt::Key_Tab},
    {"a click in the day's digits, the date, Enter", StartBy::ClickInTheDay, Typing::Target, Qt::Key_Return},
    {"End, Backspace over it all, the date, Tab", StartBy::BackspaceAll, Typing::Target, Qt::Key_Tab},
    {"Ctrl+A, the date's digits alone, Tab", StartBy::CtrlA, Typing::TargetDigitsOnly, Qt::Key_Tab},
    {"Ctrl+A, 31/02, Enter", StartBy::CtrlA, Typing::ThirtyFirstOfFebruary, Qt::Key_Return},
    {"Home, 31/02, Tab", StartBy::Home, Typing::ThirtyFirstOfFebruary, Qt::Key_Tab},
    {"Ctrl+A, 29/02 of a common year, Tab", StartBy::CtrlA, Typing::LeapDayOfACommonYear, Qt::Key_Tab},
    {"a click in the day's digits, 29/02 of a common year, Enter", StartBy::ClickInTheDay, Typing::LeapDayOfACommonYear,
     Qt::Key_Return},
    {"Ctrl+A, a date outside the range, Enter", StartBy::CtrlA, Typing::Outside, Qt::Key_Return},
    {"Home, a date outside the range, Tab", StartBy::Home, Typing::Outside, Qt::Key_Tab},
};

// Sends every case of the table to the box as key and mouse events, each from
// the date the box shows at first, and checks the box and the window after.
inline void TypeEveryWayInto(const DateBoxUnderTest& t, ScriptedDialogs& dialogs) {
  DateField* first = t.box();
  ASSERT_NE(first, nullptr);
  const QDate kept = first->date();
  ASSERT_NE(kept, t.target);
  for (const DateTypingCase& c : kDateTypingCases) {
    SCOPED_TRACE(c.what);
    DateField* b = t.box();
    ASSERT_NE(b, nullptr);
    b->setDate(kept);
    ASSERT_EQ(b->date(), kept);
    b->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([b] { return b->hasFocus(); }, 5000));
    switch (c.start) {
      case StartBy::CtrlA: QTest::keyClick(b, Qt::Key_A, Qt::ControlModifier); break;
      case StartBy::Home: QTest::keyClick(b, Qt::Key_Home); break;
      case StartBy::ClickInTheDay: {
        // Between the day's two digits.
        const int between = static_cast<int>(b->text().size()) - 9;
        QPoint at(0, b->height() / 2);
        while (at.x() < b->width() && b->cursorPositionAt(at) < between) at.rx()++;
        ASSERT_EQ(b->cursorPositionAt(at), between);
        QTest::mouseClick(b, Qt::LeftButton, {}, at);
        break;
      }
      case StartBy::BackspaceAll:
        QTest::keyClick(b, Qt::Key_End);
        for (int i = 0; i < 12; ++i) QTest::keyClick(b, Qt::Key_Backspace);
        break;
    }
    const int commonYear = t.target.year() % 4 == 0 ? t.target.year() + 1 : t.target.year();
    QString typed;
    switch (c.typing) {
      case Typing::Target: typed = t.target.toString(QStringLiteral("dd/MM/yyyy")); break;
      case Typing::TargetDigitsOnly: typed = t.target.toString(QStringLiteral("ddMMyyyy")); break;
      case Typing::ThirtyFirstOfFebruary: typed = QStringLiteral("31/02/%1").arg(t.target.year()); break;
      case Typing::LeapDayOfACommonYear: typed = QStringLiteral("29/02/%1").arg(commonYear); break;
      case Typing::Outside: typed = t.outside.toString(QStringLiteral("dd/MM/yyyy")); break;
    }
    QTest::keyClicks(b, typed);
    const QString shownWhileTyping =
        c.typing == Typing::TargetDigitsOnly ? t.target.toString(QStringLiteral("dd/MM/yyyy")) : typed;
    EXPECT_EQ(b->displayText(), shownWhileTyping) << "the box shows what was typed";

    const bool takes = c.typing == Typing::Target || c.typing == Typing::TargetDigitsOnly;
    Qt::Key leave = c.leave;
    if (takes && t.enterPressesOk && leave != Qt::Key_Tab) leave = Qt::Key_Tab;
    if (takes) {
      if (t.beforeTaking) t.beforeTaking(t.target);
    } else if (c.typing == Typing::Outside) {
      dialogs.Expect(DateField::RangeMessage(b->minimumDate(), b->maximumDate()), Buttons::Ok, Answer::Ok);
    } else {
      dialogs.Expect(DateField::NotADateMessage(typed, b->minimumDate(), b->maximumDate()), Buttons::Ok, Answer::Ok);
    }
    QTest::keyClick(b, leave);
    QTest::qWait(0);
    QApplication::processEvents();
    dialogs.VerifyDone();
    b = t.box();
    ASSERT_NE(b, nullptr) << "the window stays";
    const QDate expected = takes ? t.target : kept;
    EXPECT_EQ(b->date(), expected);
    EXPECT_EQ(b->Kept(), expected);
    EXPECT_EQ(b->displayText(), b->locale().toString(expected, b->displayFormat()));
    if (t.shows) t.shows(expected);
  }
}

}  // namespace tavrin::test
