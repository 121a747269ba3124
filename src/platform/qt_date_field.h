// A date box that shows what was typed and takes it whole. It is a plain
// text entry with the slots of "dd/MM/yyyy": typing fills them in place (a
// date typed over the whole box, from its start or over a part clicked or
// selected replaces what was there key by key, and "/" moves on to the next
// part), and nothing is ever fitted to a range or to the month while it is
// typed. The date is judged only when the box is left or Enter is pressed: a
// date within the range is taken exactly as typed; an impossible one
// (31/02) or one outside the range is refused with a message, and the box
// goes back to its previous date. Enter on a refused date goes no further;
// on a taken one it goes on to the window (a dialog's default button), as in
// any text box.
//
// A click on the arrow at its right (or Alt+Down, F4) drops down a calendar
// that greys out the days outside the range; Up and Down step the part under
// the cursor and stop at the ends of the range. A box whose format shows the
// weekday's name ("dddd dd/MM/yyyy") shows the short form from the first key
// typed until the date is judged, then its own format again.
#pragma once

#include <QDate>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <algorithm>
#include <cstdint>
#include <string>

class QCalendarWidget;
class QFrame;

namespace tavrin {

// The one table between the program's days (days after 1 January 2000, as
// the data files count them) and Qt's dates.
QDate ToQDate(int64_t day);
int64_t FromQDate(const QDate& date);

class DateField : public QLineEdit {
  Q_OBJECT
 public:
  // A box with a drop-down calendar, named objectName, showing its date in
  // `format` ("dd/MM/yyyy", or the same after the weekday's name); its range
  // is everything a date box has ever shown until it is set.
  DateField(QWidget* parent, const QString& objectName, const QString& format = QStringLiteral("dd/MM/yyyy"));
  ~DateField() override;

  // The dates the box takes, both included. The date kept is moved within
  // them; a date being typed is left as it is.
  void setDateRange(QDate first, QDate last);
  void setMinimumDate(QDate first) { setDateRange(first, std::max(first, last_)); }
  void setMaximumDate(QDate last) { setDateRange(std::min(first_, last), last); }
  QDate minimumDate() const { return first_; }
  QDate maximumDate() const { return last_; }

  // Sets the date shown and kept, moved within the range (even with the
  // box's signals blocked). While a date is being typed, setting the date
  // the box shows already changes nothing.
  void setDate(QDate date);
  // The date the box shows: the date being typed as soon as it is one, else
  // the last date taken.
  QDate date() const;

  // The last date the box took.
  QDate Kept() const { return kept_; }
  // The date shown while it is within the range (a date being typed that
  // already fits), else the last date taken: what a window may act on
  // before the box is left.
  QDate Usable() const {
    const QDate d = date();
    return d >= first_ && d <= last_ ? d : kept_;
  }

  // Judges the date shown, as when the box is left: true when it is taken
  // (or unchanged), false when it was refused and the previous date is back.
  bool Commit();

  // The message of a date outside the range, and of a text that is no date.
  static std::string RangeMessage(QDate first, QDate last);
  static std::string NotADateMessage(const QString& typed, QDate first, QDate last);

  QString displayFormat() const { return format_; }
  // The drop-down calendar; its window() is the popup that shows it.
  QCalendarWidget* calendarWidget() const { return calendar_; }
  void ShowCalendar();

  // The part of the date under the cursor, as a date edit names them.
  QDateTimeEdit::Section currentSection() const;
  void setCurrentSection(QDateTimeEdit::Section part);
  void setSelectedSection(QDateTimeEdit::Section part);

 signals:
  // The date shown changed (typed, taken, stepped or set).
  void dateChanged(QDate date);
  // A date was taken: typed and judged, picked in the calendar, stepped, or
  // set by the window.
  void dateTaken(QDate date);
  // A typed date was taken, as the box was left or Enter was pressed (after
  // dateTaken).
  void dateTyped(QDate date);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QRect ArrowRect() const;
  // Where the "dd/MM/yyyy" part starts in the text shown.
  int DigitsStart() const;
  int PartAt(int position) const;  // 0 day, 1 month, 2 year
  void SelectPart(int part);
  // Into the typing slots, the cursor and the selection kept.
  void BeginTyping();
  // The date kept shown in the box's own format; no typing under way.
  void ShowKept();
  void Take(QDate d, bool typed);
  void Step(int steps);
  void NoteShown();
  void PickFromCalendar(QDate d);

  QDate first_;
  QDate last_;
  QDate kept_;
  QDate shown_;          // the date() last signalled by dateChanged
  QString format_;       // the box's own format
  bool typing_ = false;  // the text was edited since the last judgement
  bool judging_ = false;
  bool refused_ = false;  // the last judgement refused the date
  QFrame* popup_ = nullptr;
  QCalendarWidget* calendar_ = nullptr;
};

}  // namespace tavrin
