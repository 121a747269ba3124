/*
 * Builds the editor's Fill and Copy Week dialogs from shared helpers that title, size and centre
 * each dialog over its parent, make date pickers held to the timetable's dates, and add the Ok and
 * Cancel pair. Each dialog only records a request. The editor reads the request back (FromDay,
 * ToDay, Weekdays and the positions, or Day and Until) after accept has committed the date fields.
 */
#include "editor/frmFill.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "base/calendar.h"
#include "platform/qt_forms.h"
#include "platform/qt_shortcut_click.h"
#include "platform/qt_text.h"

namespace tavrin {
namespace {

void Place(QWidget* w, int left, int top, int width, int height) { Form::Place(w, left, top, width, height); }

DateField* MakePicker(QWidget* parent, const char* name, int64_t first, int64_t last, int64_t shown) {
  auto* picker = new DateField(parent, QString::fromLatin1(name));
  picker->setDateRange(ToQDate(first), ToQDate(last));
  // A shown date outside first..last is pulled to the nearer end. For example, Copy Week's
  // starting Friday past the last date shows the last date.
  picker->setDate(ToQDate(std::clamp(shown, first, last)));
  return picker;
}

// A drop-down of `first` (location 0) and the locations, at `position` (a
// blank position shows `first`).
QComboBox* MakePlaceCombo(QWidget* parent, const QString& name, const QString& first, const QStringList& locationNames,
                          int position) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  combo->addItem(first);
  combo->addItems(locationNames);
  // Index 0 is `first`, so a location position is used as the index directly; -1 (no choice)
  // becomes 0.
  combo->setCurrentIndex(std::max(position, 0));
  return combo;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(buddy);
  return label;
}

// Both dialogs: the editor's font, Ok (the default button: Enter in the
// dialog accepts it) and Cancel (also Esc).
void MakeButtons(QDialog* d, QPushButton*& ok, QPushButton*& cancel, int top, int width) {
  ok = new QPushButton(QStringLiteral("Ok"), d);
  ok->setObjectName(QStringLiteral("cmdOk"));
  ok->setDefault(true);
  cancel = new QPushButton(QStringLiteral("Cancel"), d);
  cancel->setObjectName(QStringLiteral("cmdCancel"));
  // Margins of 120 at each side (240) and a gap of 105 split the rest. Width 4995 gives half 2325,
  // Ok at 120 and Cancel at 2550, ending at 4875.
  const int half = (width - 240 - 105) / 2;
  Place(ok, 120, top, half, 495);
  Place(cancel, 120 + half + 105, top, half, 495);
  QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
}

void Dress(QDialog* d, QWidget* parent, const QString& title, int width, int height) {
  d->setWindowTitle(title);
  d->setFont(parent->font());
  d->setWindowModality(Qt::ApplicationModal);
  // CustomizeWindowHint with only WindowTitleHint gives a title bar without the close button, so
  // Cancel or Esc are the ways out.
  d->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  d->setFixedSize(Form::Tw(width), Form::Tw(height));
  const QRect r = parent->geometry();
  d->move(r.x() + (r.width() - d->width()) / 2, r.y() + (r.height() - d->height()) / 2);
}

constexpr int kFillWidth = 4995;
constexpr int kCopyWidth = 5355;

}  // namespace

frmFill::frmFill(QWidget* parent, const TimetableEdit& days, const QStringList& locationNames, int fromDay, int toDay,
                 int amPosition, int pmPosition)
    : QDialog(parent), days_(days) {
  Dress(this, parent, QStringLiteral("Fill"), kFillWidth, 3195);
  const int64_t first = days.DateOf(0);
  const int64_t last = days.DateOf(kDays - 1);

  dtpFrom = MakePicker(this, "dtpFrom", first, last, days.DateOf(fromDay));
  lblFrom = MakeLabel(this, QStringLiteral("&From :"), dtpFrom);
  Place(lblFrom, 120, 150, 855, 255);
  Place(dtpFrom, 1080, 120, 1815, 315);

  dtpTo = MakePicker(this, "dtpTo", first, last, days.DateOf(toDay));
  // Before From's picker reports a taken date, To's lower bound is From's starting date.
  dtpTo->setMinimumDate(dtpFrom->date());
  lblTo = MakeLabel(this, QStringLiteral("&To :"), dtpTo);
  Place(lblTo, 120, 630, 855, 255);
  Place(dtpTo, 1080, 600, 1815, 315);
  // The range never runs backwards: To follows From forward, once From has
  // taken its date.
  connect(dtpFrom, &DateField::dateTaken, this, [this](const QDate& d) { dtpTo->setMinimumDate(d); });

  lblDays = new QLabel(QStringLiteral("Days :"), this);
  Place(lblDays, 120, 1110, 855, 255);
  const QString names[5] = {QStringLiteral("&Mon"), QStringLiteral("T&ue"), QStringLiteral("&Wed"),
                            QStringLiteral("T&hu"), QStringLiteral("F&ri")};
  for (int i = 0; i < 5; ++i) {
    chkDay[i] = new QCheckBox(names[i], this);
    chkDay[i]->setObjectName(QStringLiteral("chkDay%1").arg(i));
    // All five boxes start ticked, so an untouched Fill covers every Monday to Friday in the
    // range.
    chkDay[i]->setChecked(true);
    PressAtOnceOnAccessKey(chkDay[i]);  // ticked before Enter that follows it
    Place(chkDay[i], 1080 + i * 765, 1080, 735, 315);
  }
  lblDays->setBuddy(chkDay[0]);

  cmbWhereAM =
      MakePlaceCombo(this, QStringLiteral("cmbWhereAM"), QStringLiteral("!UnKnown"), locationNames, amPosition);
  lblAM = MakeLabel(this, QStringLiteral("&AM :"), cmbWhereAM);
  Place(lblAM, 120, 1590, 855, 255);
  // A width of kFillWidth - 1200 leaves the 1080 left edge plus a 120 right margin, which lines up
  // with the buttons' right edge at 4875.
  Place(cmbWhereAM, 1080, 1560, kFillWidth - 1200, 315);

  cmbWherePM = MakePlaceCombo(this, QStringLiteral("cmbWherePM"), QStringLiteral("!As AM"), locationNames, pmPosition);
  lblPM = MakeLabel(this, QStringLiteral("&PM :"), cmbWherePM);
  Place(lblPM, 120, 2070, 855, 255);
  Place(cmbWherePM, 1080, 2040, kFillWidth - 1200, 315);

  MakeButtons(this, cmdOk, cmdCancel, 2580, kFillWidth);
  setTabOrder(dtpFrom, dtpTo);
  dtpFrom->setFocus();
}

void frmFill::accept() {
  // From is committed first. If it refuses, To is not committed and the dialog stays open.
  if (!dtpFrom->Commit() || !dtpTo->Commit()) return;
  QDialog::accept();
}

// From is taken as the first timetable day on or after its date and To as the last on or before,
// so an edge falling outside the timetable's days moves inward.
int frmFill::FromDay() const { return days_.DayOnOrAfter(FromQDate(dtpFrom->date())); }
int frmFill::ToDay() const { return days_.DayOnOrBefore(FromQDate(dtpTo->date())); }

std::array<bool, 8> frmFill::Weekdays() const {
  std::array<bool, 8> ticked{};
  // Box 0 (Monday) lands at index 2 and box 4 (Friday) at index 6; indices 0, 1 and 7 stay false.
  for (int i = 0; i < 5; ++i) ticked[static_cast<size_t>(i + 2)] = chkDay[i]->isChecked();  // Monday = 2
  return ticked;
}

// Position 0 is the drop-down's first entry ("!UnKnown" for AM, "!As AM" for PM), and
// locationNames[k] is at position k + 1.
int frmFill::AmPosition() const { return cmbWhereAM->currentIndex(); }
int frmFill::PmPosition() const { return cmbWherePM->currentIndex(); }

frmCopyWeek::frmCopyWeek(QWidget* parent, const TimetableEdit& days, int day) : QDialog(parent), day_(day) {
  Dress(this, parent, QStringLiteral("Copy Week"), kCopyWidth, 1755);
  const int64_t monday = days.WeekMonday(day);
  // Dates are counted in days here, so monday + 4 is that week's Friday.
  lblWeek = new QLabel(FromUtf8("Copy the week of " + ShortDate(monday) + " to " + ShortDate(monday + 4)), this);
  lblWeek->setObjectName(QStringLiteral("lblWeek"));
  Place(lblWeek, 120, 150, kCopyWidth - 240, 255);

  const int64_t last = days.DateOf(kDays - 1);
  // The earliest target is the next week's Monday. It is pulled back to the last date when the
  // copied week is the final one, so the picker's range never inverts.
  const int64_t first = std::min(monday + 7, last);
  dtpUntil = MakePicker(this, "dtpUntil", first, last, monday + 11);
  lblUntil = MakeLabel(this, QStringLiteral("onto each following week &until :"), dtpUntil);
  Place(lblUntil, 120, 630, 3075, 255);
  Place(dtpUntil, 3300, 600, kCopyWidth - 3420, 315);

  MakeButtons(this, cmdOk, cmdCancel, 1140, kCopyWidth);
  dtpUntil->setFocus();
}

void frmCopyWeek::accept() {
  if (!dtpUntil->Commit()) return;
  QDialog::accept();
}

// Returns the picked date itself, not a day index as Fill's FromDay and ToDay do.
int64_t frmCopyWeek::Until() const { return FromQDate(dtpUntil->date()); }

}  // namespace tavrin
