/*
 * Shows the "Who's Where" board for one day, with a day picker, Previous, Next and Today buttons,
 * a team choice, labels for the closure, the headcounts and over-booking, and a five-column grid
 * of locations. ShowDay sets day_ and writes it into the picker while filling_ is raised, so the
 * picker's own signal does not come back in. It then calls Redraw, which rebuilds every label and
 * row from the office. Redraw also runs when a team is chosen and when the watch reports a
 * refresh, and neither of these changes day_, so the shown day survives a reload. FormLoad starts
 * the watch and shows the default day.
 */
#include "viewer/frmBoard.h"

#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <optional>

#include "base/calendar.h"
#include "desk/desk.h"
#include "desk/view_data.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/navigator.h"
#include "platform/qt_controls.h"
#include "platform/qt_text.h"
#include "platform/seams.h"
#include "viewer/qt_data_watch.h"
#include "viewer/qt_grid_view.h"
#include "viewer/qt_team_choice.h"

namespace tavrin {
namespace {

// The row of the over-booked flag, between the counts and the board, in twips.
constexpr int kFlagRow = 300;

// Joins the names of the given user indexes, separated by ", ". For example, users {2, 5} give
// "name2, name5", and an empty vector gives an empty string.
QString Names(const Office& office, const std::vector<int16_t>& users) {
  QStringList names;
  for (int16_t u : users) names << FromModel(office.UserNames[static_cast<size_t>(u)]);
  return names.join(QStringLiteral(", "));
}

}  // namespace

frmBoard::frmBoard(Office& office, Session& session, DataWatch& watch)
    : Form(FormId::frmBoard), office_(office), session_(session), watch_(watch) {
  setWindowTitle(QStringLiteral("Who's Where"));
  // The height includes kFlagRow, so the over-booked row fits: 6045 + 1020 + 300 = 7365 twips.
  SetSizeTwips(8535, 6045 + 1020 + kFlagRow);
  setFixedSize(size());
  // Enter in the day box takes the day typed; it presses no button.
  SetEnterPressesNothing();

  lblPick = MakeLabel(this, "lblPick", QStringLiteral("&Day:"), 120, 180, 495, 255);
  cmdPrev = MakeButton(this, "cmdPrev", QStringLiteral("< &Previous"), 720, 120, 1335, 375);
  dtpDay = new DateField(this, QStringLiteral("dtpDay"));
  dtpDay->setDateRange(QDate(1753, 1, 1), QDate(9999, 12, 31));
  Place(dtpDay, 2160, 120, 1575, 375);
  lblPick->setBuddy(dtpDay);
  cmdNext = MakeButton(this, "cmdNext", QStringLiteral("&Next >"), 3840, 120, 1335, 375);
  cmdToday = MakeButton(this, "cmdToday", QStringLiteral("T&oday"), 5280, 120, 1335, 375);

  lblDay = MakeLabel(this, "lblDay", QString(), 120, 600, 8295, 390);
  lblDay->setWordWrap(true);

  cmbTeam = new QComboBox(this);
  cmbTeam->setObjectName(QStringLiteral("cmbTeam"));
  Place(cmbTeam, 840, 1080, 2775, 315);
  lblTeam = MakeLabel(this, "lblTeam", QStringLiteral("T&eam:"), 120, 1140, 615, 255);
  lblTeam->setBuddy(cmbTeam);
  lblClosed = MakeLabel(this, "lblClosed", QString(), 3720, 1140, 4695, 255);
  QFont bold = lblClosed->font();
  bold.setBold(true);
  lblClosed->setFont(bold);
  lblCounts = MakeLabel(this, "lblCounts", QString(), 120, 1500, 8295, 510);
  // An over-booked office, in red below the counts; empty otherwise.
  lblOverbooked = MakeLabel(this, "lblOverbooked", QString(), 120, 2040, 8295, 255);
  lblOverbooked->setFont(bold);
  QPalette warning = lblOverbooked->palette();
  warning.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
  lblOverbooked->setPalette(warning);

  // Five columns: location, AM count, AM names, PM count and PM names. The cells array in Redraw's
  // addRow fills them in this order.
  grdBoard = new QTableWidget(0, 5, this);
  grdBoard->setObjectName(QStringLiteral("grdBoard"));
  grdBoard->setHorizontalHeaderLabels({QStringLiteral("Location"), QStringLiteral("AM"), QStringLiteral("Morning"),
                                       QStringLiteral("PM"), QStringLiteral("Afternoon")});
  grdBoard->verticalHeader()->hide();
  grdBoard->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdBoard->setSelectionMode(QAbstractItemView::NoSelection);
  grdBoard->setWordWrap(true);
  grdBoard->setTextElideMode(Qt::ElideNone);
  QHeaderView* columns = grdBoard->horizontalHeader();
  // The location and count columns fit their contents, and the two name columns stretch to share
  // the width that is left.
  columns->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  columns->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  columns->setSectionResizeMode(2, QHeaderView::Stretch);
  columns->setSectionResizeMode(3, QHeaderView::ResizeToContents);
  columns->setSectionResizeMode(4, QHeaderView::Stretch);
  // Rows grow in height so that wrapped lists of names show whole.
  grdBoard->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // The grid starts at 2100 + 300 = 2400 twips, below the over-booked label, which ends at 2040 +
  // 255 = 2295.
  Place(grdBoard, 120, 2100 + kFlagRow, 8295, 4200);

  lblAsOf = MakeLabel(this, "lblAsOf", QString(), 120, 6510 + kFlagRow, 3000, 255);
  cmdClose = MakeButton(this, "cmdClose", QStringLiteral("&Close"), 7080, 6420 + kFlagRow, 1335, 375);
  SetCancelButton(cmdClose);

  connect(cmdPrev, &QPushButton::clicked, this, [this] { cmdPrev_Click(); });
  connect(cmdNext, &QPushButton::clicked, this, [this] { cmdNext_Click(); });
  connect(cmdToday, &QPushButton::clicked, this, [this] { cmdToday_Click(); });
  // A day taken in the picker goes through dtpDay_Change, which ignores it while ShowDay itself is
  // writing the picker.
  connect(dtpDay, &DateField::dateTaken, this, [this] { dtpDay_Change(); });
  connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
  // A new team choice or a data refresh redraws the same day_. Only ShowDay moves the day.
  connect(cmbTeam, &QComboBox::activated, this, [this] { Redraw(); });
  connect(&watch_, &DataWatch::refreshed, this, [this] { Redraw(); });

  CenterOnScreen();
}

void frmBoard::FormLoad() {
  // The watch starts before the first draw, so later refreshes reach Redraw through the refreshed
  // signal.
  watch_.Start(office_, session_);
  ShowDay(DefaultBoardDate(office_.StartDate, Now().day));
  // Opened from the main menu, the window flow places it beside the menu.
}

// Today, or the next working day, as when the board opens.
void frmBoard::cmdToday_Click() { ShowDay(DefaultBoardDate(office_.StartDate, Now().day)); }

// Steps are taken from day_, not from the picker's text. Redraw disables Previous and Next at the
// two ends of the range.
void frmBoard::cmdPrev_Click() { ShowDay(StepBoardDate(office_.StartDate, day_, -1)); }
void frmBoard::cmdNext_Click() { ShowDay(StepBoardDate(office_.StartDate, day_, +1)); }

void frmBoard::dtpDay_Change() {
  // filling_ is true only inside ShowDay's setDate. Without this check, the setDate would call
  // ShowDay again.
  if (filling_) return;
  ShowDay(FromQDate(dtpDay->date()));
}

void frmBoard::cmdClose_Click() { WindowDone(Outcome::BoardClosed); }

void frmBoard::ShowDay(int64_t date) {
  day_ = date;
  // Raises filling_ around the programmatic setDate, so dtpDay_Change skips the date it produces.
  filling_ = true;
  dtpDay->setDate(ToQDate(date));
  filling_ = false;
  Redraw();
}

void frmBoard::Redraw() {
  const Office& m = office_;
  // The teams as the data has them now; the one chosen stays while it is there.
  FillTeamChoice(cmbTeam, m.Calendar);
  // No value means everyone, and then a null pointer is passed to MakeDayBoard. Otherwise the
  // pointer refers to the team's vector.
  const std::optional<std::vector<bool>> only = ChosenTeam(cmbTeam, m);
  board_ = MakeDayBoard(m, day_, only ? &*only : nullptr);
  lblClosed->setText(board_.closed.empty() ? QString() : QStringLiteral("Closed: ") + FromModel(board_.closed));
  QStringList counts;
  // When board_.workingDay is negative, the counts, the over-booked flag and the grid rows all
  // stay empty. Only the closure and the heading show.
  if (board_.workingDay >= 0) {
    // Builds two lines, "AM:  ..." and "PM:  ...", each with its headcount parts joined by three
    // spaces.
    for (const auto& [half, h] : {std::pair<const char*, const Headcount&>{"AM", board_.headcountAm},
                                  std::pair<const char*, const Headcount&>{"PM", board_.headcountPm}}) {
      QStringList parts;
      for (const std::string& line : HeadcountLines(h)) parts << FromUtf8(line);
      counts << QString::fromLatin1(half) + QStringLiteral(":  ") + parts.join(QStringLiteral("   "));
    }
  }
  lblCounts->setText(counts.join(QLatin1Char('\n')));
  lblOverbooked->setText(board_.workingDay >= 0 ? FromUtf8(OverbookedText(board_)) : QString());
  // The colours are recomputed on every redraw, so locations that changed on a refresh get theirs.
  colours_ = LocationColours(m.Locations, m.LocationCount);
  // No step out of the 1000 days: Previous rests on the first, Next on the last.
  cmdPrev->setEnabled(day_ > WorkingDayDate(m.StartDate, 0));
  cmdNext->setEnabled(day_ < WorkingDayDate(m.StartDate, kDays - 1));
  lblDay->setText(FromUtf8(BoardHeading(m.StartDate, day_)));
  // Drops the old rows; addRow appends from row 0 again.
  grdBoard->setRowCount(0);
  // Appends one row. The counts are the sizes of the am and pm vectors, and the count columns are
  // right-aligned. Every cell is top-aligned, so the counts line up with the first line of wrapped
  // names.
  auto addRow = [this](const QString& place, const std::vector<int16_t>& am, const std::vector<int16_t>& pm) {
    const int r = grdBoard->rowCount();
    grdBoard->insertRow(r);
    const QString cells[] = {place, QString::number(am.size()), Names(office_, am), QString::number(pm.size()),
                             Names(office_, pm)};
    for (int c = 0; c < 5; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      item->setTextAlignment((c == 1 || c == 3 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
      grdBoard->setItem(r, c, item);
    }
  };
  if (board_.workingDay >= 0) {
    for (const BoardLocation& l : board_.locations) {
      addRow(FromModel(m.Locations[static_cast<size_t>(l.location)]), l.am, l.pm);
      // The location in its colour on the grid.
      if (const std::optional<Rgb> c = colours_.Of(l.location))
        grdBoard->item(grdBoard->rowCount() - 1, 0)->setBackground(ToQColor(*c));
    }
    // The last row lists those with nothing recorded. It is set in italics to set it apart from
    // the locations.
    addRow(QStringLiteral("Not recorded"), board_.notRecordedAm, board_.notRecordedPm);
    QTableWidgetItem* last = grdBoard->item(grdBoard->rowCount() - 1, 0);
    QFont italic = last->font();
    italic.setItalic(true);
    last->setFont(italic);
  }
  // The as-of text shows only in a view-only session and is cleared otherwise.
  if (session_.ViewOnly) {
    lblAsOf->setText(FromUtf8(AsOfText(DeskOf(session_))));
  } else {
    lblAsOf->clear();
  }
}

}  // namespace tavrin
