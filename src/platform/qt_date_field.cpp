#include "platform/qt_date_field.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

#include "platform/seams.h"

namespace tavrin {
namespace {

QDate Keep(QDate date, QDate first, QDate last) { return std::clamp(date, first, last); }

std::string Dmy(QDate date) { return date.toString(QStringLiteral("dd/MM/yyyy")).toStdString(); }

}  // namespace

DateField::DateField(QWidget* parent, const QString& objectName, const QString& format) : QDateEdit(parent) {
  setObjectName(objectName);
  setCalendarPopup(true);
  setDisplayFormat(format);
  // Qt's own range stays as wide as it goes, so typing is never bent.
  first_ = QDateEdit::minimumDate();
  last_ = QDateEdit::maximumDate();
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
  const QDate kept = Keep(date(), first_, last_);
  if (kept != date()) {
    setDate(kept);
  } else if (!typing_) {
    kept_ = kept;
  }
  if (popup_ && popup_->isVisible()) RangeTheCalendar();
}

void DateField::OnDateChanged(QDate d) {
  if (popup_ && popup_->isVisible()) RangeTheCalendar();
  if (typing_ || d < first_ || d > last_ || d == kept_) return;
  kept_ = d;
  emit dateTaken(d);
}

bool DateField::Commit() {
  if (judging_) return !refused_;
  // A window closing with a date half typed: nothing to tell, nothing taken.
  if (!window()->isVisible()) {
    if (date() < first_ || date() > last_) setDate(kept_);
    return true;
  }
  judging_ = true;
  const QDate d = date();
  refused_ = d < first_ || d > last_;
  if (refused_) {
    // Back to the previous date before the message, so that leaving the box
    // again while it is shown finds nothing to judge.
    setDate(kept_);
    MsgBox(RangeMessage(first_, last_), Buttons::Ok, Icon::Exclamation);
  } else if (d != kept_) {
    kept_ = d;
    emit dateTaken(d);
  }
  judging_ = false;
  return !refused_;
}

std::string DateField::RangeMessage(QDate first, QDate last) {
  return "Please enter a date from " + Dmy(first) + " to " + Dmy(last) + ".";
}

void DateField::keyPressEvent(QKeyEvent* e) {
  const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  // A separator typed where the box has already moved on to the next part
  // (after a day or a month typed whole) is the one just passed: "04/01/2027"
  // typed in full fills the day, the month and the year.
  const QString typed = e->text();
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

void DateField::stepBy(int steps) {
  QDateEdit::stepBy(steps);
  const QDate kept = Keep(date(), first_, last_);
  if (kept != date()) setDate(kept);
}

void DateField::RangeTheCalendar() {
  QCalendarWidget* calendar = calendarWidget();
  if (calendar->minimumDate() != first_ || calendar->maximumDate() != last_) calendar->setDateRange(first_, last_);
}

bool DateField::eventFilter(QObject* watched, QEvent* e) {
  // The box hands the calendar its own (wide) range as the calendar opens.
  if (watched == popup_ && e->type() == QEvent::Show) RangeTheCalendar();
  return QDateEdit::eventFilter(watched, e);
}

}  // namespace tavrin
