#include "editor/frmEdit2.h"

#include <QColor>
#include <QComboBox>
#include <QGuiApplication>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "desk/desk_save.h"
#include "editor/desk_warning.h"
#include "filework/session_saves.h"
#include "model/office.h"
#include "model/person_keys.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/navigator.h"
#include "platform/qt_controls.h"
#include "platform/qt_shortcut_click.h"
#include "platform/qt_text.h"
#include "platform/seams.h"

namespace tavrin {
namespace {

// The layout in twips. The name of the timetable's owner runs along the top;
// below it the day list takes whatever room the window has, and the column of
// controls keeps its places beside the list's right edge.
constexpr int kMargin = 120;
constexpr int kTop = 480;      // top of the list and of the column
constexpr int kGap = 105;      // between the list and the column
constexpr int kColumn = 3375;  // width of the column
constexpr int kListWidth = 3495;
constexpr int kWarningTop = kTop + 3360;  // the over-booked warning, below Cancel
constexpr int kWarningHeight = 855;
constexpr int kMinHeight = kWarningTop + kWarningHeight + kMargin;
constexpr int kStartHeight = 6015;
// A day line starts with its day and date: three letters, a tab, a space and
// "dd/mm/yyyy".
constexpr int kDayPrefixLength = 15;

int Px(int twips) { return Form::Tw(twips); }

}  // namespace

frmEdit2::frmEdit2(Office& office, Session& session) : Form(FormId::frmEdit2), office_(office), session_(session) {
  // Neither button is the default: Enter presses only a button that has the
  // focus, so Enter in a list or drop-down saves nothing.
  SetEnterPressesNothing();
  setWindowTitle(QStringLiteral("Edit Form"));
  SetSizeTwips(kMargin + kListWidth + kGap + kColumn + kMargin, kStartHeight);
  setMinimumSize(width(), Px(kMinHeight));

  // Every control is placed by Arrange() below, from the window's size.
  lblWho = MakeLabel(this, "lblWho", QString(), 0, 0, 0, 0);

  // Created in tab order: the day list first, so that it has the focus and the
  // arrow keys move through the days.
  List1 = MakeList(this, "List1", 0, 0, 0, 0);
  // Shift or Ctrl with the mouse, Shift with the arrow keys, take several days.
  List1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The window widens to the longest line; where the screen is too narrow
  // for it, the list scrolls sideways rather than cut the line off.
  List1->setTextElideMode(Qt::ElideNone);
  List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  lblWho->setBuddy(List1);

  Label1 = MakeLabel(this, "Label1", QStringLiteral("AM :"), 0, 0, 0, 0);
  cmbWhereAM = new QComboBox(this);
  cmbWhereAM->setObjectName(QStringLiteral("cmbWhereAM"));
  cmbWhereAM->setEditable(false);

  Label2 = MakeLabel(this, "Label2", QStringLiteral("PM :"), 0, 0, 0, 0);
  cmbWherePM = new QComboBox(this);
  cmbWherePM->setObjectName(QStringLiteral("cmbWherePM"));
  cmbWherePM->setEditable(false);

  cmdFill = MakeButton(this, "cmdFill", QStringLiteral("&Fill\u2026"), 0, 0, 0, 0);
  cmdCopyWeek = MakeButton(this, "cmdCopyWeek", QStringLiteral("Copy &Week\u2026"), 0, 0, 0, 0);
  cmdToday = MakeButton(this, "cmdToday", QStringLiteral("&Today"), 0, 0, 0, 0);
  cmdGoTo = MakeButton(this, "cmdGoTo", QStringLiteral("&Go to\u2026"), 0, 0, 0, 0);
  // Not default buttons, not even while they have the focus: Enter keeps
  // doing what it did before they were here.
  // Their access keys act at once, so that keys typed right after them
  // find the days they selected.
  for (QPushButton* b : {cmdFill, cmdCopyWeek, cmdToday, cmdGoTo}) {
    b->setAutoDefault(false);
    PressAtOnceOnAccessKey(b);
  }
  auto* goTo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), this);
  connect(goTo, &QShortcut::activated, this, [this] { cmdGoTo_Click(); });

  cmdOk = MakeButton(this, "cmdOk", QStringLiteral("Ok"), 0, 0, 0, 0);
  cmdCancel = MakeButton(this, "cmdCancel", QStringLiteral("Cancel"), 0, 0, 0, 0);
  SetCancelButton(cmdCancel);
  // A choice that over-books the office is told here, in red, and stands.
  lblOverbooked = MakeLabel(this, "lblOverbooked", QString(), 0, 0, 0, 0);
  lblOverbooked->setWordWrap(true);
  lblOverbooked->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QPalette warning = lblOverbooked->palette();
  warning.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
  lblOverbooked->setPalette(warning);

  connect(List1, &QListWidget::itemSelectionChanged, this, [this] { List1_Click(); });
  connect(cmbWhereAM, &QComboBox::activated, this, [this] { cmbWhereAM_Click(); });
  connect(cmbWherePM, &QComboBox::activated, this, [this] { cmbWherePM_Click(); });
  connect(cmdFill, &QPushButton::clicked, this, [this] { cmdFill_Click(); });
  connect(cmdCopyWeek, &QPushButton::clicked, this, [this] { cmdCopyWeek_Click(); });
  connect(cmdToday, &QPushButton::clicked, this, [this] { cmdToday_Click(); });
  connect(cmdGoTo, &QPushButton::clicked, this, [this] { cmdGoTo_Click(); });
  connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

  Arrange();
  CenterOnScreen();
}

void frmEdit2::Arrange() {
  const int right = width() - Px(kMargin);
  const int column = right - Px(kColumn);
  lblWho->setGeometry(Px(kMargin), Px(120), right - Px(kMargin), Px(255));
  List1->setGeometry(Px(kMargin), Px(kTop), std::max(column - Px(kGap) - Px(kMargin), 1),
                     std::max(height() - Px(kTop) - Px(kMargin), 1));
  auto at = [column](QWidget* w, int left, int top, int wide, int high) {
    w->setGeometry(column + Px(left), Px(top), Px(wide), Px(high));
  };
  at(Label1, 0, kTop, 735, 255);
  at(cmbWhereAM, 840, kTop, 2535, 315);
  at(Label2, 0, kTop + 480, 735, 255);
  at(cmbWherePM, 840, kTop + 480, 2535, 315);
  at(cmdFill, 0, kTop + 960, 1635, 495);
  at(cmdCopyWeek, 1740, kTop + 960, 1635, 495);
  at(cmdToday, 0, kTop + 1560, 1635, 495);
  at(cmdGoTo, 1740, kTop + 1560, 1635, 495);
  at(cmdOk, 0, kTop + 2160, kColumn, 495);
  at(cmdCancel, 0, kTop + 2760, kColumn, 495);
  at(lblOverbooked, 0, kWarningTop, kColumn, kWarningHeight);
}

void frmEdit2::resizeEvent(QResizeEvent* e) {
  Form::resizeEvent(e);
  Arrange();
}

void frmEdit2::FormLoad() {
  const Office& m = office_;
  days_.Load(m, session_.TargetUser);
  openedRow_ = std::make_unique<TimeTableRow>(days_.DayEntries());
  const LocationPositions& map = days_.Positions();

  QString owner = days_.TargetUser() >= 0 ? FromModel(m.UserNames[static_cast<size_t>(days_.TargetUser())]) : QString();
  owner.replace(QLatin1Char('&'), QStringLiteral("&&"));
  lblWho->setText(QStringLiteral("&Days of ") + owner);

  locationNames_.clear();
  locationNames_.reserve(map.count);
  for (int p = 1; p <= map.count; ++p)
    locationNames_.push_back(FromModel(LocationName(m.Locations, map.ComboToLocation[p])));
  cmbWhereAM->clear();
  cmbWherePM->clear();
  cmbWhereAM->addItem(QStringLiteral("!UnKnown"));
  cmbWherePM->addItem(QStringLiteral("!As AM"));
  cmbWhereAM->addItems(locationNames_);
  cmbWherePM->addItems(locationNames_);

  QStringList lines;
  lines.reserve(kDays);
  for (const std::string& line : days_.Lines()) lines.push_back(FromModel(line));
  SuppressClick = true;
  List1->clear();
  List1->addItems(lines);
  SuppressClick = false;

  cmbWhereAM->setCurrentIndex(days_.IsClosed(0) ? -1 : days_.AmPositionOf(0));
  cmbWherePM->setCurrentIndex(days_.IsClosed(0) ? -1 : days_.PmPositionOf(0));
  cmbWhereAM->setEnabled(!days_.IsClosed(0));
  cmbWherePM->setEnabled(!days_.IsClosed(0));
  // Same day as LastDay: the selection handler changes nothing.
  List1->setCurrentRow(0);
  List1->setFocus();

  FitLongestLine();
  CenterOnScreen();
}

void frmEdit2::List1_Click() {
  if (SuppressClick) return;
  std::vector<int> rows;
  const QModelIndexList picked = List1->selectionModel()->selectedRows();
  rows.reserve(static_cast<size_t>(picked.size()));
  for (const QModelIndex& i : picked) rows.push_back(i.row());
  ShowChoices(days_.SelectDays(std::move(rows), cmbWhereAM->currentIndex(), cmbWherePM->currentIndex()));
}

void frmEdit2::cmbWhereAM_Click() { SetHalf(kAM, cmbWhereAM); }
void frmEdit2::cmbWherePM_Click() { SetHalf(kPM, cmbWherePM); }

void frmEdit2::SetHalf(int half, QComboBox* combo) {
  // The choice is for the lines the list shows as selected, even should the
  // days kept for the drop-downs have fallen behind them.
  std::vector<int> shown;
  const QModelIndexList picked = List1->selectionModel()->selectedRows();
  shown.reserve(static_cast<size_t>(picked.size()));
  for (const QModelIndex& i : picked) shown.push_back(i.row());
  std::sort(shown.begin(), shown.end());
  if (shown != days_.Selected()) days_.ShowDays(shown);
  const TimeTableRow before = days_.DayEntries();
  const std::vector<int> changed = days_.SetSelectedHalf(half, combo->currentIndex());
  ShowLines(changed);
  WarnOfOverbooking(before, changed);
}

void frmEdit2::WarnOfOverbooking(const TimeTableRow& before, const std::vector<int>& changed) {
  const std::vector<OverbookedHalf> over =
      OverbookedBy(office_, days_.TargetUser(), before, days_.DayEntries(), changed);
  lblOverbooked->setText(FromUtf8(OverbookedWarning(office_, over)));
}

void frmEdit2::cmdFill_Click() {
  if (fill_) return;
  const std::vector<int>& selected = days_.Selected();
  const int from = FirstChosenDay();
  const int to = selected.empty() ? from : selected.back();
  fill_ = new frmFill(this, days_, locationNames_, from, to, cmbWhereAM->currentIndex(), cmbWherePM->currentIndex());
  fill_->setAttribute(Qt::WA_DeleteOnClose);
  connect(fill_, &QDialog::accepted, this, [this] { ApplyFill(); });
  connect(fill_, &QDialog::finished, this, [this] { activateWindow(); });
  fill_->show();
}

int frmEdit2::FirstChosenDay() const {
  const std::vector<int>& selected = days_.Selected();
  return selected.empty() ? std::max(List1->currentRow(), 0) : selected.front();
}

void frmEdit2::SettleShownDay() {
  const int settled = days_.SettleShownDay(cmbWhereAM->currentIndex(), cmbWherePM->currentIndex());
  if (settled >= 0) ShowLines({settled});
}

void frmEdit2::ApplyFill() {
  if (!fill_) return;
  SettleShownDay();
  const TimeTableRow before = days_.DayEntries();
  const TimetableEdit::BulkChange r =
      days_.Fill(fill_->FromDay(), fill_->ToDay(), fill_->Weekdays(), fill_->AmPosition(), fill_->PmPosition());
  ShowLines(r.changed);
  WarnOfOverbooking(before, r.changed);
  // The filled days become the selection, so that the user sees them.
  const std::vector<int> shown = r.days.empty() ? days_.Selected() : r.days;
  ShowChoices(days_.ShowDays(shown));
  SelectRows(days_.Selected());
  List1->setFocus();
}

void frmEdit2::cmdCopyWeek_Click() {
  if (copyWeek_) return;
  copyWeek_ = new frmCopyWeek(this, days_, FirstChosenDay());
  copyWeek_->setAttribute(Qt::WA_DeleteOnClose);
  connect(copyWeek_, &QDialog::accepted, this, [this] { ApplyCopyWeek(); });
  connect(copyWeek_, &QDialog::finished, this, [this] { activateWindow(); });
  copyWeek_->show();
}

void frmEdit2::ApplyCopyWeek() {
  if (!copyWeek_) return;
  SettleShownDay();
  const TimeTableRow before = days_.DayEntries();
  const TimetableEdit::BulkChange r = days_.CopyWeek(copyWeek_->Day(), copyWeek_->Until());
  ShowLines(r.changed);
  WarnOfOverbooking(before, r.changed);
  // The selection stays; the drop-downs show what its days hold now.
  ShowChoices(days_.ShowDays(days_.Selected()));
  List1->setFocus();
}

void frmEdit2::cmdToday_Click() { GoToLine(days_.TodayLine(Now().day)); }

void frmEdit2::cmdGoTo_Click() {
  const int at = FirstChosenDay();
  const std::string typed =
      InputBox("Go to the date (dd/mm/yyyy) :", kAppTitle, ShortDate(days_.DateOf(at < 0 ? 0 : at)));
  if (typed.empty()) return;
  const auto date = ParseTypedDate(typed);
  if (!date) {
    MsgBox("\"" + typed + "\" is not a date of the form dd/mm/yyyy.");
    return;
  }
  const int64_t first = days_.DateOf(0), last = days_.DateOf(kDays - 1);
  if (*date < first || *date > last) {
    MsgBox(ShortDate(*date) + " is outside the 1000 working days (" + ShortDate(first) + " to " + ShortDate(last) +
           ").");
    return;
  }
  GoToLine(days_.DayOnOrAfter(*date));
}

void frmEdit2::GoToLine(int n) {
  ShowChoices(days_.SelectDays({n}, cmbWhereAM->currentIndex(), cmbWherePM->currentIndex()));
  SelectRows({n});
  if (QListWidgetItem* item = List1->item(n)) List1->scrollToItem(item, QAbstractItemView::PositionAtCenter);
  List1->setFocus();
}

void frmEdit2::cmdOk_Click() {
  days_.StoreShownDay(cmbWhereAM->currentIndex(), cmbWherePM->currentIndex());
  // Only the half-days changed in this window go to disk, over what other
  // desks saved meanwhile (the desk's data may have been read afresh while it
  // was open). A wait for the lock that is cancelled keeps the edits here.
  // A half-day the user set here is this desk's change even where it holds
  // what the window opened with: it wins over another desk's change.
  const auto before = std::make_unique<TimeTableData>(office_.TimeTable);
  ChosenHalfDays& chosenNow = DeskOf(session_).chosen;
  const ChosenHalfDays chosenBefore = chosenNow;
  const int target = days_.TargetUser();
  if (target >= 0 && openedRow_) {
    const TimeTableRow& edited = days_.DayEntries();
    TimeTableRow& row = office_.TimeTable[static_cast<size_t>(target)];
    const std::vector<std::string> keys = PersonKeysOf(office_);
    for (int d = 0; d < kDays; ++d)
      for (int h = kAM; h <= kPM; ++h) {
        const bool chosen = days_.IsChosen(d, h) && target < static_cast<int>(keys.size());
        if (chosen) chosenNow.Add(keys[static_cast<size_t>(target)], days_.DateOf(d), h);
        if (chosen || edited[d][h] != (*openedRow_)[d][h]) row[d][h] = edited[d][h];
      }
  }
  if (!SaveOwnChanges(office_, session_, kOwnTimeTable)) {
    office_.TimeTable = *before;
    chosenNow = chosenBefore;
    return;
  }
  WindowDone(Outcome::EditorClosed);
}

void frmEdit2::cmdCancel_Click() { WindowDone(Outcome::EditorClosed); }

void frmEdit2::ShowLines(const std::vector<int>& days) {
  for (int d : days) {
    if (QListWidgetItem* item = List1->item(d)) item->setText(FromModel(days_.Lines()[static_cast<size_t>(d)]));
  }
}

void frmEdit2::ShowChoices(const TimetableEdit::Selection& s) {
  if (s.rebuiltLine >= 0) ShowLines({s.rebuiltLine});
  if (s.ignored) return;
  cmbWhereAM->setCurrentIndex(s.amPosition);
  cmbWherePM->setCurrentIndex(s.pmPosition);
  // Closed days take no choice: with nothing but them selected, the
  // drop-downs rest.
  bool open = false;
  for (int d : days_.Selected()) open = open || !days_.IsClosed(d);
  cmbWhereAM->setEnabled(open);
  cmbWherePM->setEnabled(open);
}

void frmEdit2::SelectRows(const std::vector<int>& days) {
  QItemSelection rows;
  QAbstractItemModel* model = List1->model();
  for (size_t i = 0; i < days.size();) {
    size_t j = i;
    while (j + 1 < days.size() && days[j + 1] == days[j] + 1) ++j;
    rows.select(model->index(days[i], 0), model->index(days[j], 0));
    i = j + 1;
  }
  SuppressClick = true;
  List1->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
  if (!days.empty()) {
    List1->selectionModel()->setCurrentIndex(model->index(days.front(), 0), QItemSelectionModel::NoUpdate);
    List1->scrollToItem(List1->item(days.front()));
  }
  SuppressClick = false;
}

void frmEdit2::FitLongestLine() {
  int widest = 0;
  for (int d = 0; d < List1->count(); ++d)
    widest = std::max(widest, List1->sizeHintForIndex(List1->model()->index(d, 0)).width());
  // The widest names, AM and PM alike (both drop-downs offer the same).
  const QFontMetrics fm(List1->font());
  QString name;
  for (const QString& n : locationNames_)
    if (fm.horizontalAdvance(n) > fm.horizontalAdvance(name)) name = n;
  if (!name.isEmpty() && List1->count() > 0) {
    const QString longest = QStringLiteral(" : AM ") + name + QStringLiteral(" : PM ") + name;
    // Every day's prefix with the longest choice after it, measured as the
    // list draws it (tab stops included) on the first line, which then gets
    // its own text back.
    QListWidgetItem* probe = List1->item(0);
    const QString kept = probe->text();
    const QModelIndex at = List1->model()->index(0, 0);
    for (int d = 0; d < List1->count(); ++d) {
      const QString prefix = (d == 0 ? kept : List1->item(d)->text()).left(kDayPrefixLength);
      probe->setText(prefix + longest);
      widest = std::max(widest, List1->sizeHintForIndex(at).width());
    }
    probe->setText(kept);
  }
  const int list =
      std::max(Px(kListWidth), widest + 2 * List1->frameWidth() + List1->verticalScrollBar()->sizeHint().width() + 4);
  int wanted = Px(kMargin) + list + Px(kGap) + Px(kColumn) + Px(kMargin);
  if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
    wanted = std::min(wanted, s->availableGeometry().width());
  wanted = std::max(wanted, Px(kMargin + kListWidth + kGap + kColumn + kMargin));
  setMinimumWidth(wanted);
  resize(wanted, height());
}

}  // namespace tavrin
