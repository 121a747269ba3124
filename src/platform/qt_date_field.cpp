#include "platform/qt_date_field.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>
#include <algorithm>

#include "base/calendar.h"
#include "platform/dialogs.h"
#include "platform/seams.h"

namespace tavrin {

namespace {

// Day 0 of the program as Qt's Julian day number.
const qint64 kJulianDayZero = QDate(2000, 1, 1).toJulianDay();

// The slots a date is typed into: digits may be left out, "/" is passed
// over when typed where it stands, and "_" marks a slot not typed yet.
const QString kSlots = QStringLiteral("00/00/0000;_");
const QString kShortForm = QStringLiteral("dd/MM/yyyy");

// Where each part starts in "dd/MM/yyyy", and how long it is.
constexpr int kPartStart[3] = {0, 3, 6};
constexpr int kPartLength[3] = {2, 2, 4};

}  // namespace

QDate ToQDate(int64_t day) { return QDate::fromJulianDay(kJulianDayZero + day); }
int64_t FromQDate(const QDate& date) { return date.isValid() ? date.toJulianDay() - kJulianDayZero : 0; }

DateField::DateField(QWidget* parent, const QString& objectName, const QString& format)
    : QLineEdit(parent), format_(format) {
  setObjectName(objectName);
  // Every date a date box of Qt's could show, until the window sets its own.
  first_ = QDate(1752, 9, 14);
  last_ = QDate(9999, 12, 31);
  kept_ = QDate(2000, 1, 1);
  shown_ = kept_;
  setTextMargins(0, 0, ArrowRect().width(), 0);
  if (format_ == kShortForm) setInputMask(kSlots);
  ShowKept();
  connect(this, &QLineEdit::textEdited, this, [this] {
    typing_ = true;
    NoteShown();
  });

  popup_ = new QFrame(this, Qt::Popup);
  popup_->setObjectName(objectName + QStringLiteral("Calendar"));
  popup_->setFrameShape(QFrame::Box);
  auto* layout = new QVBoxLayout(popup_);
  layout->setContentsMargins(1, 1, 1, 1);
  calendar_ = new QCalendarWidget(popup_);
  calendar_->setObjectName(QStringLiteral("calendar"));
  layout->addWidget(calendar_);
  connect(calendar_, &QCalendarWidget::activated, this, [this](QDate d) { PickFromCalendar(d); });
  connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate d) { PickFromCalendar(d); });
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
  const QDate kept = std::clamp(kept_, first_, last_);
  if (kept != kept_) {
    if (typing_) {
      kept_ = kept;  // what is being typed stays, and is judged against the new range
    } else {
      setDate(kept);
    }
  }
  if (popup_->isVisible()) calendar_->setDateRange(first_, last_);
}

void DateField::setDate(QDate d) {
  if (!d.isValid()) return;
  d = std::clamp(d, first_, last_);
  // The window setting again the date being typed rewrites nothing.
  if (typing_ && d == date()) return;
  Take(d, false);
}

QDate DateField::date() const {
  if (!typing_) return kept_;
  const auto typed = ParseDayMonthYear(text().toStdString());
  return typed ? ToQDate(*typed) : kept_;
}

void DateField::NoteShown() {
  const QDate d = date();
  if (d == shown_) return;
  shown_ = d;
  emit dateChanged(d);
}

void DateField::Take(QDate d, bool typed) {
  typing_ = false;
  const bool changed = d != kept_;
  kept_ = d;
  ShowKept();
  NoteShown();
  if (!changed) return;
  emit dateTaken(d);
  if (typed) emit dateTyped(d);
}

void DateField::ShowKept() {
  if (format_ == kShortForm) {
    setText(kept_.toString(kShortForm));
  } else {
    setInputMask(QString());
    setText(locale().toString(kept_, format_));
  }
  // Up and Down step the day until another part is chosen.
  setCursorPosition(DigitsStart());
  if (hasFocus()) selectAll();
}

bool DateField::Commit() {
  if (judging_) return !refused_;
  refused_ = false;
  if (!typing_) return true;
  // A window closing with a date half typed: nothing to tell, nothing taken.
  if (!window()->isVisible()) {
    typing_ = false;
    ShowKept();
    NoteShown();
    return true;
  }
  judging_ = true;
  const QString typed = displayText();
  const auto parsed = ParseDayMonthYear(text().toStdString());
  std::string message;
  QDate d;
  if (!parsed) {
    message = NotADateMessage(typed, first_, last_);
  } else {
    d = ToQDate(*parsed);
    if (d < first_ || d > last_) message = RangeMessage(first_, last_);
  }
  refused_ = !message.empty();
  if (refused_) {
    // Back to the previous date before the message, so that leaving the box
    // again while it is shown finds nothing to judge.
    typing_ = false;
    ShowKept();
    NoteShown();
    MsgBox(message, Buttons::Ok, Icon::Exclamation);
  } else {
    Take(d, true);
  }
  judging_ = false;
  return !refused_;
}

std::string DateField::RangeMessage(QDate first, QDate last) {
  return "Please enter a date from " + ShortDate(FromQDate(first)) + " to " + ShortDate(FromQDate(last)) + ".";
}

std::string DateField::NotADateMessage(const QString& typed, QDate first, QDate last) {
  return "\"" + typed.toStdString() + "\" is not a date. " + RangeMessage(first, last);
}

int DateField::DigitsStart() const {
  // The short form ends every format the box shows.
  return inputMask().isEmpty() ? std::max(0, static_cast<int>(text().size()) - 10) : 0;
}

int DateField::PartAt(int position) const {
  const int p = position - DigitsStart();
  return p <= 2 ? 0 : p <= 5 ? 1 : 2;
}

void DateField::SelectPart(int part) { setSelection(DigitsStart() + kPartStart[part], kPartLength[part]); }

QDateTimeEdit::Section DateField::currentSection() const {
  const int part = PartAt(hasSelectedText() ? selectionStart() : cursorPosition());
  return part == 0 ? QDateTimeEdit::DaySection : part == 1 ? QDateTimeEdit::MonthSection : QDateTimeEdit::YearSection;
}

namespace {
int PartOf(QDateTimeEdit::Section s) {
  return s == QDateTimeEdit::YearSection ? 2 : s == QDateTimeEdit::MonthSection ? 1 : 0;
}
}  // namespace

void DateField::setCurrentSection(QDateTimeEdit::Section part) {
  setCursorPosition(DigitsStart() + kPartStart[PartOf(part)]);
}

void DateField::setSelectedSection(QDateTimeEdit::Section part) { SelectPart(PartOf(part)); }

void DateField::BeginTyping() {
  if (!inputMask().isEmpty()) return;
  // The weekday's name gives way to the short form; the cursor and the
  // selection stay on the same digits.
  const int start = DigitsStart();
  const int length = static_cast<int>(text().size());
  const bool selected = hasSelectedText();
  const int from = selectionStart();
  const int to = selected ? selectionEnd() : 0;
  const int cursor = cursorPosition();
  setInputMask(kSlots);
  setText(kept_.toString(kShortForm));
  const auto at = [start](int p) { return std::clamp(p - start, 0, 10); };
  if (selected && from == 0 && to == length) {
    selectAll();
  } else if (selected && at(to) > at(from)) {
    setSelection(at(from), at(to) - at(from));
  } else {
    setCursorPosition(at(cursor));
  }
}

void DateField::Step(int steps) {
  const int part = PartAt(hasSelectedText() ? selectionStart() : cursorPosition());
  const QDate from = date();
  const QDate to = part == 0 ? from.addDays(steps) : part == 1 ? from.addMonths(steps) : from.addYears(steps);
  Take(std::clamp(to, first_, last_), false);
  SelectPart(part);
}

void DateField::keyPressEvent(QKeyEvent* e) {
  const int key = e->key();
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // The date is taken or refused; a refused one goes no further (it would
    // press a default button with the previous date).
    const bool taken = Commit();
    emit editingFinished();
    if (taken) {
      e->ignore();
    } else {
      e->accept();
    }
    return;
  }
  if ((key == Qt::Key_Down && mods == Qt::AltModifier) || (key == Qt::Key_F4 && mods == Qt::NoModifier)) {
    ShowCalendar();
    e->accept();
    return;
  }
  if (mods == Qt::NoModifier) {
    const int steps = key == Qt::Key_Up         ? 1
                      : key == Qt::Key_Down     ? -1
                      : key == Qt::Key_PageUp   ? 10
                      : key == Qt::Key_PageDown ? -10
                                                : 0;
    if (steps != 0) {
      Step(steps);
      e->accept();
      return;
    }
  }
  const QString typed = e->text();
  const bool control = mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const bool edits = (!control && typed.size() == 1 && typed[0].isPrint()) || key == Qt::Key_Backspace ||
                     key == Qt::Key_Delete || e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) ||
                     e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo);
  if (edits) BeginTyping();
  // Other separators people type for dates stand for "/".
  if (!control && (typed == QStringLiteral(".") || typed == QStringLiteral("-"))) {
    QKeyEvent slash(e->type(), Qt::Key_Slash, e->modifiers(), QStringLiteral("/"), e->isAutoRepeat(), e->count());
    QLineEdit::keyPressEvent(&slash);
    e->setAccepted(slash.isAccepted());
    return;
  }
  QLineEdit::keyPressEvent(e);
}

void DateField::focusOutEvent(QFocusEvent* e) {
  // Leaving for the box's own calendar, or for another window, is not
  // leaving the box.
  if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason) Commit();
  QLineEdit::focusOutEvent(e);
}

QRect DateField::ArrowRect() const {
  const int w = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 2;
  return QRect(width() - w - 1, 1, w, height() - 2);
}

void DateField::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && ArrowRect().contains(e->position().toPoint())) {
    ShowCalendar();
    e->accept();
    return;
  }
  QLineEdit::mousePressEvent(e);
}

void DateField::mouseReleaseEvent(QMouseEvent* e) {
  QLineEdit::mouseReleaseEvent(e);
  // A click into a part selects it, so that what is typed next replaces it.
  if (e->button() == Qt::LeftButton && !hasSelectedText()) SelectPart(PartAt(cursorPosition()));
}

void DateField::paintEvent(QPaintEvent* e) {
  QLineEdit::paintEvent(e);
  QPainter painter(this);
  QStyleOption arrow;
  arrow.initFrom(this);
  arrow.rect = ArrowRect().adjusted(3, 3, -3, -3);
  style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
}

void DateField::ShowCalendar() {
  if (!isEnabled() || popup_->isVisible()) return;
  calendar_->setDateRange(first_, last_);
  calendar_->setSelectedDate(std::clamp(date(), first_, last_));
  popup_->adjustSize();
  popup_->move(mapToGlobal(QPoint(0, height())));
  popup_->show();
  calendar_->setFocus(Qt::PopupFocusReason);
}

void DateField::PickFromCalendar(QDate d) {
  // A date picked there is not a typed one; it is taken before the calendar
  // closes, so that whoever watches the closing finds it.
  if (d.isValid()) Take(std::clamp(d, first_, last_), false);
  popup_->hide();
}

bool DateField::eventFilter(QObject* watched, QEvent* e) {
  // The calendar shows the box's range and date whenever it opens.
  if (watched == popup_ && e->type() == QEvent::Show) {
    calendar_->setDateRange(first_, last_);
    calendar_->setSelectedDate(std::clamp(date(), first_, last_));
  }
  return QLineEdit::eventFilter(watched, e);
}

}  // namespace tavrin
