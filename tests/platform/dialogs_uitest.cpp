#include <gtest/gtest.h>

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QCloseEvent>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/dialogs.h"
#include "platform/qt_platform.h"
#include "platform/seams.h"

namespace tavrin {
namespace {

// Runs `act` on the modal box once it is up; the box is shown by `open`.
template <class Open>
auto WithBox(Open open, std::function<void(QWidget*)> act) {
  QTimer::singleShot(0, [act] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    act(box);
  });
  return open();
}

void AskToClose(QWidget* w) {
  QCloseEvent e;
  QSpontaneKeyEvent::setSpontaneous(&e);
  qApp->notify(w, &e);  // as the window system delivers it
}

// Esc and the window manager's close on each kind of box. A box with only Yes
// and No has neither (nor a close button): it stays until Yes or No is
// clicked. The others answer Cancel, or OK where that is all there is.
TEST(MessageBoxes, EscAndCloseAnswerCancelOrNothing) {
  const struct {
    const char* name;
    Buttons buttons;
    bool staysOpen;
    Answer answer;  // to Esc, to closing, or the button clicked when it stays
  } cases[] = {
      {"OK", Buttons::Ok, false, Answer::Ok},
      {"OK/Cancel", Buttons::OkCancel, false, Answer::Cancel},
      {"Yes/No", Buttons::YesNo, true, Answer::Yes},
      {"Yes/No/Cancel", Buttons::YesNoCancel, false, Answer::Cancel},
  };
  for (const auto& c : cases) {
    for (const bool byClose : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (byClose ? ", closed" : ", Esc"));
      bool stayed = false;
      bool closeButton = false;
      const Answer a =
          WithBox([&] { return QtMessageBoxes().Message("Retry opening file?", c.buttons, Icon::Question, "Tavrin"); },
                  [&](QWidget* box) {
                    closeButton = box->windowFlags() & Qt::WindowCloseButtonHint ||
                                  !(box->windowFlags() & Qt::CustomizeWindowHint);
                    if (byClose) {
                      AskToClose(box);
                    } else {
                      QTest::keyClick(box, Qt::Key_Escape);
                    }
                    stayed = box->isVisible();
                    if (stayed) static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
                  });
      EXPECT_EQ(stayed, c.staysOpen);
      EXPECT_EQ(a, c.answer);
      if (c.buttons == Buttons::YesNo) EXPECT_FALSE(closeButton);
    }
  }
}

// Names and paths in boxes and prompts are shown as they are, never as markup.
TEST(MessageBoxes, TextsAreShownAsPlainText) {
  const QString name = QStringLiteral("<b>Bob</b>");
  auto plainLabelShows = [&](QWidget* box) {
    for (QLabel* l : box->findChildren<QLabel*>())
      if (l->text().contains(name)) return l->textFormat() == Qt::PlainText;
    return false;
  };
  bool plain = false;
  WithBox([] { return QtMessageBoxes().Message("Delete <b>Bob</b>?", Buttons::OkCancel, Icon::None, "Tavrin"); },
          [&](QWidget* box) {
            plain = plainLabelShows(box);
            static_cast<QMessageBox*>(box)->button(QMessageBox::Cancel)->click();
          });
  EXPECT_TRUE(plain);
  plain = false;
  const std::string typed =
      WithBox([] { return QtMessageBoxes().Prompt("Enter new name for user <b>Bob</b>:", "Tavrin", "<i>x</i>"); },
              [&](QWidget* box) {
                plain = plainLabelShows(box);
                static_cast<QInputDialog*>(box)->accept();
              });
  EXPECT_TRUE(plain);
  EXPECT_EQ(typed, "<i>x</i>");
}

}  // namespace
}  // namespace tavrin
