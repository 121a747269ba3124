#include "platform/qt_date_field.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <iterator>

#include "base/calendar.h"
#include "platform/seams.h"

namespace tavrin {

namespace {

// Day 0 of the program as Qt's Julian day number.
const qint64 kJulianDayZero = QDate(2000, 1, 1).toJulianDay();

bool MovesOrErases(int key) {
  const int keys[] = {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,
                      Qt::Key_Down,      Qt::Key_Home,   Qt::Key_End,  Qt::Key_PageUp, Qt::Key_PageDown};
  return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

}  // namespace

QDate ToQDate(int64_t day) { return QDate::fromJulianDay(kJulianDayZero + day); }
int64_t FromQDate(const QDate& date) { return date.isValid() ? date.toJulianDay() - kJulianDayZero : 0; }

DateField::DateField(QWidget* parent, const QString& objectName, const QString& format) : QDateEdit(parent) {
  setObjectName(objectName);
  setCalendarPopup(true);
  setDisplayFormat(format);
  format_ = format;
  // The box takes Qt's usual dates, but Qt's own range is as wide as it goes,
  // so that typing is never bent and a date before the first one can be
  // typed, and refused, too.
  first_ = QDateEdit::minimumDate();
  last_ = QDateEdit::maximumDate();
  QDateEdit::setDateRange(QDate(100, 1, 1), last_);
  kept_ = date();
  connect(this, &QDateEdit::dateChanged, this, [this](QDate d) { OnDateChanged(d); });
  connect(this, &QDateEdit::editingFinished, this, [this] { Commit(); });
  popup_ = calendarWidget()->window();
  popup_->installEventFilter(this);
}

DateField::~DateField() {
  // What the box signals on its way out (its focus leaving) must not reach
  // the part of it already gone.
  disconnect(this, nullptr, this, nullptr);
  if (popup_) popup_->removeEventFilter(this);
}

void DateField::setDateRange(QDate first, QDate last) {
  if (!first.isValid() || !last.isValid()) return;
  if (last < first) last = first;
  first_ = first;
  last_ = last;
  const QDate kept = std::clamp(date(), first_, last_);
  if (kept != date()) {
    setDate(kept);
  } else if (!typing_) {
    kept_ = kept;
  }
  if (popup_ && popup_->isVisible()) RangeTheCalendar();
}

void DateField::setDate(QDate date) {
  QDateEdit::setDate(date.isValid() ? std::clamp(date, first_, last_) : date);
  if (!typing_ && this->date() >= first_ && this->date() <= last_) kept_ = this->date();
}

void DateField::OnDateChanged(QDate d) {
  if (popup_ && popup_->isVisible()) RangeTheCalendar();
  if (typing_) typed_ = true;
  if (typing_ || d < first_ || d > last_ || d == kept_) return;
  kept_ = d;
  emit dateTaken(d);
  // Enter takes a typed date through here.
  if (typed_) {
    typed_ = false;
    emit dateTyped(d);
  }
}

bool DateField::Commit() {
  if (judging_) return !refused_;
  // A window closing with a date half typed: nothing to tell, nothing taken.
  if (!window()->isVisible()) {
    if (date() < first_ || date() > last_) setDate(kept_);
    typed_ = false;
    ShowOwnForm();
    return true;
  }
  judging_ = true;
  TakeKeys();
  const QDate d = date();
  const bool typed = typed_;
  typed_ = false;
  keysKept_ = false;
  keys_.clear();
  refused_ = d < first_ || d > last_;
  if (refused_) {
    // Back to the previous date before the message, so that leaving the box
    // again while it is shown finds nothing to judge.
    setDate(kept_);
    ShowOwnForm();
    MsgBox(RangeMessage(first_, last_), Buttons::Ok, Icon::Exclamation);
  } else {
    ShowOwnForm();
    if (d != kept_) {
      kept_ = d;
      emit dateTaken(d);
      if (typed) emit dateTyped(d);
    }
  }
  judging_ = false;
  return !refused_;
}

std::string DateField::RangeMessage(QDate first, QDate last) {
  return "Please enter a date from " + ShortDate(FromQDate(first)) + " to " + ShortDate(FromQDate(last)) + ".";
}

void DateField::keyPressEvent(QKeyEvent* e) {
  const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  // A separator typed where the box has already moved on to the next part
  // (after a day or a month typed whole) is the one just passed: "04/01/2027"
  // typed in full fills the day, the month and the year.
  const QString typed = e->text();
  const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if (plain && ((typed.size() == 1 && typed[0].isPrint()) || e->key() == Qt::Key_Backspace ||
                e->key() == Qt::Key_Delete))
    TypeInShortForm();
  // Keys typed from the start of the day part are kept as typed: Qt fits a
  // day to the month shown at that moment (29/02/2028 typed over a date in
  // 2025 comes out as the 28th), the keys do not.
  if (plain && typed.size() == 1 && typed[0].isPrint() && !typed[0].isSpace()) {
    QLineEdit* line = lineEdit();
    const int at = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    if (!keysKept_ && keys_.isEmpty() && at == 0 && displayFormat().startsWith(QStringLiteral("dd"))) keysKept_ = true;
    if (keysKept_) keys_ += typed;
  } else if (MovesOrErases(e->key())) {
    keysKept_ = false;  // edited otherwise: Qt's date stands
    keys_ = QStringLiteral("-");
  }
  if (enter) TakeKeys();
  if (typed.size() == 1 && !typed[0].isLetterOrNumber() && typed[0].isPrint() && !typed[0].isSpace()) {
    QLineEdit* line = lineEdit();
    const int at = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    if (at > 0 && line->text().at(at - 1) == typed[0]) {
      e->accept();
      return;
    }
  }
  refused_ = false;
  if (!enter) ++typing_;
  QDateEdit::keyPressEvent(e);
  if (!enter) --typing_;
  // Enter on a refused date goes no further (it would press a default button
  // with the previous date).
  if (enter && refused_) e->accept();
}

void DateField::TypeInShortForm() {
  if (!format_.contains(QStringLiteral("ddd")) || displayFormat() != format_) return;
  // The part being typed stays the part typed into; the weekday's name
  // becomes the day.
  Section part = currentSection();
  if (part != MonthSection && part != YearSection) part = DaySection;
  setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  setSelectedSection(part);
}

void DateField::TakeKeys() {
  if (!keysKept_) return;
  for (const char* form : {"dd/MM/yyyy", "d/M/yyyy", "ddMMyyyy"}) {
    const QDate d = QDate::fromString(keys_, QString::fromLatin1(form));
    if (!d.isValid()) continue;
    if (d != date()) {
      ++typing_;
      QDateEdit::setDate(d);
      --typing_;
    }
    return;
  }
}

void DateField::ShowOwnForm() {
  if (displayFormat() != format_) setDisplayFormat(format_);
}

void DateField::stepBy(int steps) {
  QDateEdit::stepBy(steps);
  const QDate kept = std::clamp(date(), first_, last_);
  if (kept != date()) setDate(kept);
}

void DateField::RangeTheCalendar() {
  QCalendarWidget* calendar = calendarWidget();
  if (calendar->minimumDate() != first_ || calendar->maximumDate() != last_) calendar->setDateRange(first_, last_);
}

bool DateField::eventFilter(QObject* watched, QEvent* e) {
  // The box hands the calendar its own (wide) range as the calendar opens.
  // A date picked there is not a typed one.
  if (watched == popup_ && e->type() == QEvent::Show) {
    RangeTheCalendar();
    typed_ = false;
    keysKept_ = false;
    keys_ = QStringLiteral("-");
  }
  return QDateEdit::eventFilter(watched, e);
}

}  // namespace tavrin
