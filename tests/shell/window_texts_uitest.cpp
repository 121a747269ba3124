// Every window, every text: each caption, label and button text shows whole
// in the part of its control that its window shows, at the font it is drawn
// in, and labels never read names as markup. The windows are found through
// the registry and their controls by walking their children, so a window or
// control added later is checked without changing this test. Every control
// has its object name, too.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTextDocument>

#include <climits>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "folder/save_all.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/qt_forms.h"
#include "support/lock_holder.h"
#include "support/qt_ui_env.h"

namespace tavrin {
namespace {

// The text as drawn: an access key's "&" is not shown, "&&" shows one "&".
QString Drawn(const QString& text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

int WidestLine(const QFontMetrics& fm, const QString& text) {
  int widest = 0;
  for (const QString& line : text.split(u'\n')) widest = std::max(widest, fm.horizontalAdvance(line));
  return widest;
}

// A control inside another one's own machinery (a list's header, a combo box's
// parts, a date picker's calendar) is that control's business.
bool InsideCompoundControl(const QWidget* w, const QWidget* window) {
  for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
    if (qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QComboBox*>(p) ||
        qobject_cast<const QAbstractSpinBox*>(p) || p->isWindow())
      return true;
  }
  return false;
}

// What does not show whole in one window, one line per fault.
std::vector<std::string> ClippedTexts(QWidget* window) {
  std::vector<std::string> faults;
  auto fault = [&](const QWidget* w, const QString& text, const std::string& what) {
    std::ostringstream s;
    s << window->windowTitle().toStdString() << ": " << w->metaObject()->className() << " "
      << w->objectName().toStdString() << " \"" << text.toStdString() << "\" " << what;
    faults.push_back(s.str());
  };

  // The caption, beside the room a title bar keeps for its icon and three
  // buttons (window managers keep it even where a button is not drawn).
  {
    const QFontMetrics fm(window->font());
    const int needed = fm.horizontalAdvance(window->windowTitle()) + 4 * (fm.height() + 8);
    if (needed > window->width())
      fault(window, window->windowTitle(),
            "caption needs " + std::to_string(needed) + " px, window is " + std::to_string(window->width()));
  }

  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window) || InsideCompoundControl(w, window)) continue;
    const QFontMetrics fm = w->fontMetrics();
    QString text;
    // Only the part of the control that its frame or window shows counts.
    const QWidget* parent = w->parentWidget();
    const QRect shown = parent ? w->geometry().intersected(parent->rect()) : w->geometry();
    int needW = 0, needH = 0, haveW = shown.width(), haveH = shown.height();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      text = Drawn(b->text());
      if (text.isEmpty()) continue;
      QStyle* st = b->style();
      if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
        needW = st->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b) +
                st->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b) + WidestLine(fm, text);
      } else {
        // Inside the button's frame, with a pixel of air on either side.
        needW = WidestLine(fm, text) + 2 * (st->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b) + 1);
      }
      needH = fm.height() * static_cast<int>(text.count(u'\n') + 1);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
      text = Drawn(l->text());
      if (text.isEmpty()) continue;
      if (l->textFormat() != Qt::PlainText) fault(w, text, "is not plain text");
      const QRect r = l->contentsRect();
      haveW = std::min(haveW, r.width());
      haveH = std::min(haveH, r.height());
      if (l->wordWrap()) {
        // Each word must fit a line, and the wrapped lines the label.
        for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
          needW = std::max(needW, fm.horizontalAdvance(word));
        needH = fm.boundingRect(QRect(0, 0, haveW, INT_MAX), Qt::TextWordWrap, text).height();
      } else {
        needW = WidestLine(fm, text);
        needH = fm.height() * static_cast<int>(text.count(u'\n') + 1);
      }
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      text = Drawn(g->title());
      if (text.isEmpty()) continue;
      needW = fm.horizontalAdvance(text) + 2 * fm.averageCharWidth();
      needH = fm.height();
    } else {
      continue;
    }
    if (needW > haveW || needH > haveH)
      fault(w, text,
            "needs " + std::to_string(needW) + "x" + std::to_string(needH) + " px, shows " + std::to_string(haveW) +
                "x" + std::to_string(haveH));
  }
  return faults;
}

// The controls of one window that have no object name, one line each. Labels,
// buttons, lists, boxes, pickers and frames are the window's own controls; the
// parts a compound control makes for itself are not.
std::vector<std::string> UnnamedControls(QWidget* window) {
  std::vector<std::string> faults;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (InsideCompoundControl(w, window)) continue;
    const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) ||
                         qobject_cast<QAbstractItemView*>(w) || qobject_cast<QComboBox*>(w) ||
                         qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QLineEdit*>(w) ||
                         qobject_cast<QGroupBox*>(w);
    if (!control) continue;
    if (!w->objectName().isEmpty()) continue;
    std::ostringstream s;
    s << window->windowTitle().toStdString() << ": a " << w->metaObject()->className() << " without a name";
    if (auto* l = qobject_cast<QLabel*>(w)) s << " (\"" << l->text().toStdString() << "\")";
    if (auto* b = qobject_cast<QAbstractButton*>(w)) s << " (\"" << b->text().toStdString() << "\")";
    faults.push_back(s.str());
  }
  return faults;
}

class WindowTextsTest : public test::TavrinUiTest {
 protected:
  void SetUp() override {
    TavrinUiTest::SetUp();
    Office& m = office();
    m.UserCount = 2;
    m.UserNames[1] = "Ann";
    m.UserNames[2] = "Bob";
    m.Passwords[0] = "Rubek";
    m.Passwords[1] = "annpw";
    m.Passwords[2] = "bobpw";
    m.LocationCount = 2;
    m.Locations[1] = "Office";
    m.Locations[2] = "Home";
    m.StartDate = 9114;
    SaveAll(office(), session());
  }

  // Shows every window the program registers, whatever its number, as a user
  // and as the administrator, and hands each to check; answers how many
  // windows were shown.
  int EachWindow(const std::function<void(Form*)>& check) {
    test::OtherHolder other(PathOf("Lock.Dat"));  // the lock window waits, as it shows its texts
    int windows = 0;
    for (const bool admin : {false, true}) {
      SCOPED_TRACE(admin ? "administrator" : "user");
      Office& m = office();
      session().IsAdmin = admin;
      session().CurrentUser = admin ? 0 : 1;
      session().TargetUser = session().CurrentUser;
      for (int n = 0; n < 64; ++n) {
        const auto id = static_cast<FormId>(n);
        ShowForm(id);
        Form* w = FindForm(id);
        if (!w) continue;
        ++windows;
        check(w);
        UnloadForm(id);
        Settle();
      }
      dialogs.VerifyDone();
    }
    return windows;
  }
};

TEST_F(WindowTextsTest, EveryTextShowsWholeInEveryWindow) {
  const int windows = EachWindow([](Form* w) {
    for (const std::string& f : ClippedTexts(w)) ADD_FAILURE() << f;
  });
  EXPECT_GE(windows, 2 * 9);
}

// Tests and tools find a control by the name it has in the window's design.
TEST_F(WindowTextsTest, EveryControlOfEveryWindowHasItsName) {
  const int windows = EachWindow([](Form* w) {
    for (const std::string& f : UnnamedControls(w)) ADD_FAILURE() << f;
  });
  EXPECT_GE(windows, 2 * 9);
}

}  // namespace
}  // namespace tavrin
