// A date box that takes a typed date whole. A QDateEdit on its own bends
// each section to its range while it is typed (a year typed into a box that
// starts in December turns the day into the first allowed one), so a date
// typed in full could come out as another date without a word. This box lets
// any date be typed and judges it only when the box is left or Enter is
// pressed: a date within the range is taken, one outside it is refused with a
// message naming the range, and the box goes back to its previous date. Its
// drop-down calendar greys out the days outside the range, and the arrow keys
// stop at its ends. A box whose format shows the weekday's name (which Qt
// would not let anyone type) shows the short form "dd/MM/yyyy" from the first
// key typed until the date is judged, then its own format again. A date typed
// in full is taken as its keys give it, not as Qt fitted each part on the way.
#pragma once

#include <QDate>
#include <QDateEdit>
#include <algorithm>
#include <cstdint>
#include <string>

namespace tavrin {

// The one table between the program's days (days after 1 January 2000, as
// the data files count them) and Qt's dates.
QDate ToQDate(int64_t day);
int64_t FromQDate(const QDate& date);

class DateField : public QDateEdit {
  Q_OBJECT
 public:
  // A box with a drop-down calendar, named objectName, showing its date in
  // `format`; its range is everything the box can show until it is set.
  DateField(QWidget* parent, const QString& objectName, const QString& format = QStringLiteral("dd/MM/yyyy"));
  ~DateField() override;

  // The dates the box takes, both included. The date shown is moved within
  // them. (These hide QDateEdit's own: its range would bend typing.)
  void setDateRange(QDate first, QDate last);
  void setMinimumDate(QDate first) { setDateRange(first, std::max(first, last_)); }
  void setMaximumDate(QDate last) { setDateRange(std::min(first_, last), last); }
  QDate minimumDate() const { return first_; }
  QDate maximumDate() const { return last_; }

  // Sets the date shown, moved within the range; it is the date the box keeps
  // (even with its signals blocked).
  void setDate(QDate date);

  // The last date the box took.
  QDate Kept() const { return kept_; }
  // The date shown while it is within the range (a date being typed that
  // already fits), else the last date taken: what a window may act on
  // before the box is left.
  QDate Usable() const { return date() >= first_ && date() <= last_ ? date() : kept_; }

  // Judges the date shown, as when the box is left: true when it is taken
  // (or unchanged), false when it was refused and the previous date is back.
  bool Commit();

  // The message of a refused date.
  static std::string RangeMessage(QDate first, QDate last);

 signals:
  // A date was taken: typed and judged, picked in the calendar, stepped, or
  // set by the window.
  void dateTaken(QDate date);
  // A typed date was taken, as the box was left or Enter was pressed (after
  // dateTaken).
  void dateTyped(QDate date);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void stepBy(int steps) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void OnDateChanged(QDate date);
  void RangeTheCalendar();
  // The short form while a date is typed into a box showing the weekday.
  void TypeInShortForm();
  void ShowOwnForm();
  // The date as typed key by key, when the keys make one.
  void TakeKeys();

  QDate first_;
  QDate last_;
  QDate kept_;
  int typing_ = 0;      // inside a key press (the date is being typed)
  bool judging_ = false;
  bool refused_ = false;  // the last judgement refused the date
  bool typed_ = false;    // the date shown was typed since the last judgement
  QString format_;        // the box's own format
  QString keys_;          // the keys typed since the last judgement
  bool keysKept_ = false; // they were typed from the start of the day part
  QWidget* popup_ = nullptr;
};

}  // namespace tavrin
