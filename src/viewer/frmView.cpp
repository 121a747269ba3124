/*
 * Shows the viewer window: a column of controls at the left (user list, team, name filter,
 * selection buttons, From and To pickers, preset, outputs and legend) and the timetable grid at
 * the right. RefillGrid maps the selected list rows to users through listToUser_, fills grid_ for
 * the pickers' dates and redraws the grid view over grid_. LayoutStep then sizes the grid, the
 * legend and the window. Busy suppresses refills while the window sets its own controls, and
 * unloading_ stops handlers during closing and destruction. Date edits reach the grid through a
 * debounce timer, an editing finish or a calendar popup closing. CatchUpWithPickers makes every
 * output match the pickers. RefreshFromModel rebuilds after a data refresh and keeps the selection
 * by name.
 */
#include "viewer/frmView.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <algorithm>

#include "desk/desk.h"
#include "desk/view_data.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/navigator.h"
#include "platform/qt_controls.h"
#include "platform/qt_text.h"
#include "platform/seams.h"
#include "viewer/grid_csv.h"
#include "viewer/qt_data_watch.h"
#include "viewer/qt_grid_print.h"
#include "viewer/qt_team_choice.h"
#include "viewer/qt_view_measure.h"
#include "viewer/report.h"

namespace tavrin {
namespace {

constexpr int kGridLeft = 3000;          // twips, the grid's left edge as designed
constexpr int kLegendTop = 8580;         // twips, the legend below the buttons
constexpr int kLegendLeastHeight = 975;  // twips, the legend's height in the smallest window

// Copies the UTF-8 bytes with their explicit length, so the string holds exactly the encoded
// bytes.
std::string Utf8Of(const QString& s) {
  const QByteArray utf8 = s.toUtf8();
  return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

}  // namespace

// ---- frmView ---------------------------------------------------------------------------

frmView::frmView(Office& office, Session& session, DataWatch& watch)
    : Form(FormId::frmView), office_(office), session_(session), watch_(watch) {
  // No button is the default: Enter presses only a button that has the focus,
  // so Enter in the list, a picker or the grid changes nothing.
  SetEnterPressesNothing();
  setWindowTitle(QStringLiteral("View Form"));
  // Sets the designed size only. FormLoad later resizes the window to the primary screen.
  SetSizeTwips(9075, 6270);

  Label1 = MakeLabel(this, "Label1", QStringLiteral("Users : (Click to add user to dataview, click again to remove)"),
                     0, 0, 975, 2175);
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  lstUsers = MakeList(this, "lstUsers", 1080, 0, 1815, 2205);
  // MultiSelection makes each click toggle one item, as Label1 describes, and every change refills
  // the grid through lstUsers_Click.
  lstUsers->setSelectionMode(QAbstractItemView::MultiSelection);

  // The team choice and the name filter, right under the list they narrow.
  lblTeam = MakeLabel(this, "lblTeam", QStringLiteral("&Team :"), 0, 2280, 975, 255);
  cmbTeam = new QComboBox(this);
  cmbTeam->setObjectName(QStringLiteral("cmbTeam"));
  Place(cmbTeam, 1080, 2280, 1815, 315);
  lblTeam->setBuddy(cmbTeam);
  lblFind = MakeLabel(this, "lblFind", QStringLiteral("&Find :"), 0, 2760, 975, 255);
  txtFind = new QLineEdit(this);
  txtFind->setObjectName(QStringLiteral("txtFind"));
  Place(txtFind, 1080, 2760, 1815, 315);
  lblFind->setBuddy(txtFind);

  cmdSelAll = MakeButton(this, "cmdSelAll", QStringLiteral("Select All"), 0, 3240, 2895, 375);
  cmdSelNon = MakeButton(this, "cmdSelNon", QStringLiteral("Select None"), 0, 3720, 2895, 375);
  cmdSelInv = MakeButton(this, "cmdSelInv", QStringLiteral("Invert Selection"), 0, 4200, 2895, 375);

  Label2 = MakeLabel(this, "Label2", QStringLiteral("Date From :"), 0, 4680, 1215, 255);
  Label3 = MakeLabel(this, "Label3", QStringLiteral("Date To :"), 1440, 4680, 1215, 255);

  dtpFrom = new DateField(this, QStringLiteral("dtpFrom"));
  dtpTo = new DateField(this, QStringLiteral("dtpTo"));
  Place(dtpFrom, 0, 5040, 1455, 375);
  Place(dtpTo, 1440, 5040, 1455, 375);

  Label4 = MakeLabel(this, "Label4", QStringLiteral("Easy Time :"), 0, 5640, 975, 255);
  cmbTime = new QComboBox(this);
  cmbTime->setObjectName(QStringLiteral("cmbTime"));
  cmbTime->setEditable(false);
  // Each item's data is its preset index. cmbTime_Click passes currentIndex to PresetDates.
  for (size_t k = 0; k < kPresetNames.size(); ++k) {
    cmbTime->addItem(QString::fromLatin1(kPresetNames[k]), static_cast<int>(k));
  }
  Place(cmbTime, 1080, 5640, 1815, 315);

  cmdPrint = MakeButton(this, "cmdPrint", QStringLiteral("Output Selected Report"), 0, 6120, 2895, 495);
  cmdClose = MakeButton(this, "cmdClose", QStringLiteral("Close"), 0, 6720, 2895, 495);
  SetCancelButton(cmdClose);
  lblAsOf = MakeLabel(this, "lblAsOf", QString(), 1080, 8280, 1815, 255);  // beside "Legend :"

  cmdSaveCsv = MakeButton(this, "cmdSaveCsv", QStringLiteral("Save as &CSV\u2026"), 0, 7320, 2895, 375);
  cmdPrintChart = MakeButton(this, "cmdPrintChart", QStringLiteral("&Print\u2026"), 0, 7800, 2895, 375);
  Label5 = MakeLabel(this, "Label5", QStringLiteral("Legend :"), 0, 8280, 975, 255);
  lstLegend = MakeList(this, "lstLegend", 0, kLegendTop, 2895, kLegendLeastHeight);
  lstLegend->setSelectionMode(QAbstractItemView::NoSelection);
  // The legend is for display only: it takes no selection and no focus.
  lstLegend->setFocusPolicy(Qt::NoFocus);

  // The view is built over the grid_ member. RefillGrid fills grid_ between the view's BeginRefill
  // and EndRefill.
  grdTimTab = new TimetableGridView(grid_, this);
  grdTimTab->setObjectName(QStringLiteral("grdTimTab"));
  Place(grdTimTab, kGridLeft, 0, 6015, 5655);

  // A single-shot timer. DateChanged restarts it, so the grid refills kDateSettleMs (400 ms) after
  // the last date change.
  dateTimer_ = new QTimer(this);
  dateTimer_->setSingleShot(true);
  dateTimer_->setInterval(kDateSettleMs);
  connect(dateTimer_, &QTimer::timeout, this, [this] { RefillGrid(); });

  connect(lstUsers, &QListWidget::itemSelectionChanged, this, [this] { lstUsers_Click(); });
  connect(cmbTeam, &QComboBox::activated, this, [this] { cmbTeam_Click(); });
  connect(txtFind, &QLineEdit::textChanged, this, [this] { txtFind_Change(); });
  connect(cmdSelAll, &QPushButton::clicked, this, [this] { cmdSelAll_Click(); });
  connect(cmdSelNon, &QPushButton::clicked, this, [this] { cmdSelNon_Click(); });
  connect(cmdSelInv, &QPushButton::clicked, this, [this] { cmdSelInv_Click(); });
  // Finishing an edit refills at once. A plain dateChanged only starts the timer.
  connect(dtpFrom, &DateField::editingFinished, this, [this] { dtpFrom_CloseUp(); });
  connect(dtpTo, &DateField::editingFinished, this, [this] { dtpTo_CloseUp(); });
  connect(dtpFrom, &DateField::dateChanged, this, [this] { DateChanged(); });
  connect(dtpTo, &DateField::dateChanged, this, [this] { DateChanged(); });
  // Closing a calendar popup counts as a close-up too (see eventFilter).
  WatchCalendar(dtpFrom);
  WatchCalendar(dtpTo);
  connect(cmbTime, &QComboBox::activated, this, [this] { cmbTime_Click(); });
  connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
  connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
  connect(&watch_, &DataWatch::refreshed, this, [this] { RefreshFromModel(); });
  connect(cmdSaveCsv, &QPushButton::clicked, this, [this] { cmdSaveCsv_Click(); });
  connect(cmdPrintChart, &QPushButton::clicked, this, [this] { cmdPrintChart_Click(); });
}

frmView::~frmView() {
  // The controls go after this window's own part; what they signal on their
  // way out (selection or focus changes, popups hiding) must not reach it.
  unloading_ = true;
  // A pending debounce must not fire into a window that is being destroyed.
  dateTimer_->stop();
  if (fromPopup_) fromPopup_->removeEventFilter(this);
  if (toPopup_) toPopup_->removeEventFilter(this);
  // Cuts every connection from these controls to this window, so signals sent as they are
  // destroyed reach no handler.
  for (QObject* control :
       std::initializer_list<QObject*>{lstUsers, cmbTeam, txtFind, cmdSelAll, cmdSelNon, cmdSelInv, dtpFrom, dtpTo,
                                       cmbTime, cmdPrint, cmdClose, cmdSaveCsv, cmdPrintChart, dateTimer_}) {
    QObject::disconnect(control, nullptr, this, nullptr);
  }
}

// The drop-down calendar of a picker is a popup window of its own; its
// closing is the picker's CloseUp.
void frmView::WatchCalendar(DateField* picker) {
  // The calendar's top-level window is the popup. Its Hide event marks the close-up.
  QWidget* popup = picker->calendarWidget()->window();
  popup->installEventFilter(this);
  (picker == dtpFrom ? fromPopup_ : toPopup_) = popup;
}

bool frmView::eventFilter(QObject* watched, QEvent* e) {
  // A Hide of either popup refills through its close-up handler, except while unloading. The event
  // is always passed on to Form's filter and not consumed.
  if (e->type() == QEvent::Hide && !unloading_) {
    if (watched == fromPopup_) dtpFrom_CloseUp();
    if (watched == toPopup_) dtpTo_CloseUp();
  }
  return Form::eventFilter(watched, e);
}

void frmView::FormLoad() {
  const Office& m = office_;
  const ViewDates initial = MakeInitialDates(m.StartDate, Now().day);
  const ViewRange range = MakeViewRange(m.StartDate);
  // Both pickers get the range derived from the office's StartDate before any date is set.
  for (DateField* picker : {dtpFrom, dtpTo}) picker->setDateRange(ToQDate(range.first), ToQDate(range.last));
  dtpFrom->setDate(ToQDate(initial.from));
  dtpTo->setDate(ToQDate(initial.to));

  // Busy stays raised while the list and choices are filled, so selection signals do not refill
  // the grid.
  Busy = true;
  listToUser_ = MakeListToUser(m);
  lstUsers->clear();
  for (int16_t u : listToUser_) lstUsers->addItem(FromModel(m.UserNames[static_cast<size_t>(u)]));
  FitUserList();
  FillTeamChoice(cmbTeam, office_.Calendar);
  colours_ = LocationColours(m.Locations, m.LocationCount);
  FillLegend();

  // The window takes the primary screen's width and its height less 480 twips, at least 1 pixel.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect s = screen->geometry();
    move(s.topLeft());
    resize(s.width(), std::max(1, s.height() - Tw(480)));
  }

  // setCurrentIndex does not emit activated, so this shows preset 1 without replacing the initial
  // dates.
  cmbTime->setCurrentIndex(1);
  if (session_.ViewOnly) {
    // Only looking: the report would be a file written into the data folder.
    cmdPrint->setEnabled(false);
    lblAsOf->setText(FromUtf8(AsOfText(DeskOf(session_))));
  }
  // The watch starts once the window is filled, so a refresh finds the list and pickers in place.
  watch_.Start(office_, session_);
  Busy = false;
  // Busy is already cleared, so the select-all's RefillGrid performs the first fill.
  cmdSelAll_Click();
}

void frmView::RefreshFromModel() {
  if (unloading_) return;
  const Office& m = office_;
  // The office holds the new data already: the old selection is known by the
  // names shown.
  std::vector<std::string> selected;
  // Selected names are collected before the list is rebuilt. Every user with a matching name is
  // reselected, duplicates included.
  for (int p = 0; p < lstUsers->count(); ++p) {
    if (lstUsers->item(p)->isSelected()) selected.push_back(ToModel(lstUsers->item(p)->text()));
  }
  // The dates are saved before the range changes and set back afterwards. A date outside the new
  // range is clamped by the picker.
  const QDate from = dtpFrom->date();
  const QDate to = dtpTo->date();
  Busy = true;
  const ViewRange range = MakeViewRange(m.StartDate);
  for (DateField* picker : {dtpFrom, dtpTo}) picker->setDateRange(ToQDate(range.first), ToQDate(range.last));
  dtpFrom->setDate(from);
  dtpTo->setDate(to);
  listToUser_ = MakeListToUser(m);
  lstUsers->clear();
  for (int16_t u : listToUser_) {
    const std::string& name = m.UserNames[static_cast<size_t>(u)];
    lstUsers->addItem(FromModel(name));
    const bool was = std::find(selected.begin(), selected.end(), name) != selected.end();
    lstUsers->item(lstUsers->count() - 1)->setSelected(was);
  }
  FitUserList();
  // The team choice is refilled and the filter applied again, so hidden users stay hidden.
  FillTeamChoice(cmbTeam, office_.Calendar);
  ApplyUserFilter();
  if (session_.ViewOnly) lblAsOf->setText(FromUtf8(AsOfText(DeskOf(session_))));
  Busy = false;
  // Runs after Busy is cleared, because RefillGrid returns early while Busy is set.
  RefillGrid();
}

void frmView::FitUserList() {
  if (lstUsers->count() == 0) return;
  // Pixels needed: the widest item, both frame widths, a vertical scrollbar and an 8-pixel margin.
  const int needed = lstUsers->sizeHintForColumn(0) + 2 * lstUsers->frameWidth() +
                     lstUsers->verticalScrollBar()->sizeHint().width() + 8;
  // At most a third of the screen goes to the controls; the rest is the grid's.
  int most = Tw(3 * 2895);
  if (QScreen* screen = QGuiApplication::primaryScreen()) most = std::max(most, screen->geometry().width() / 3);
  const int extra = std::min(needed, most) - lstUsers->width();
  // The column only ever widens: an extra of zero or less leaves every control as it is.
  if (extra <= 0) return;
  // Every control that ends where the list ends grows with it.
  const int right = lstUsers->geometry().right();
  // Every direct child whose right edge equals the list's widens by extra. The grid is excluded
  // and moved instead.
  for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w != grdTimTab && !w->isWindow() && w->geometry().right() == right)
      w->setGeometry(w->x(), w->y(), w->width() + extra, w->height());
  }
  // From and To share the column's width again.
  const int half = (right + extra + 1) / 2;
  dtpFrom->setGeometry(dtpFrom->x(), dtpFrom->y(), half + 1, dtpFrom->height());
  dtpTo->setGeometry(half, dtpTo->y(), right + extra + 1 - half, dtpTo->height());
  Label3->move(half, Label3->y());
  grdTimTab->move(grdTimTab->x() + extra, grdTimTab->y());
  // Re-sizes the grid for its new left edge.
  LayoutStep();
}

void frmView::ApplyUserFilter() {
  const std::optional<std::vector<bool>> team = ChosenTeam(cmbTeam, office_);
  const std::string find = ToModel(txtFind->text());
  // Bounded by both the list and listToUser_, so an index is never read past either.
  for (int p = 0; p < lstUsers->count() && p < static_cast<int>(listToUser_.size()); ++p) {
    const int16_t u = listToUser_[static_cast<size_t>(p)];
    // A user is shown when there is no team or the user is in the chosen team, and the name holds
    // the find text.
    const bool shown =
        (!team || (*team)[static_cast<size_t>(u)]) && NameHolds(office_.UserNames[static_cast<size_t>(u)], find);
    lstUsers->item(p)->setHidden(!shown);
  }
}

void frmView::cmbTeam_Click() {
  ApplyUserFilter();
  // Index 0 only widens the filter again: the selection is unchanged and the grid is not refilled.
  if (cmbTeam->currentIndex() == 0) return;
  // A team chosen is a team shown: its users and nobody else.
  Busy = true;
  // Selects exactly the users shown and clears those hidden.
  for (int p = 0; p < lstUsers->count(); ++p) {
    QListWidgetItem* item = lstUsers->item(p);
    item->setSelected(!item->isHidden());
  }
  Busy = false;
  RefillGrid();
}

void frmView::txtFind_Change() { ApplyUserFilter(); }

void frmView::SetAllSelected(int how) {
  Busy = true;
  for (int p = 0; p < lstUsers->count(); ++p) {
    QListWidgetItem* item = lstUsers->item(p);
    if (item->isHidden()) continue;  // only the users shown
    // A negative how toggles, a positive one selects and zero clears.
    item->setSelected(how < 0 ? !item->isSelected() : how > 0);
  }
  Busy = false;
  RefillGrid();
}

void frmView::lstUsers_Click() { RefillGrid(); }
void frmView::cmdSelAll_Click() { SetAllSelected(1); }
void frmView::cmdSelNon_Click() { SetAllSelected(0); }
void frmView::cmdSelInv_Click() { SetAllSelected(-1); }
void frmView::dtpFrom_CloseUp() { RefillGrid(); }
void frmView::dtpTo_CloseUp() { RefillGrid(); }

void frmView::cmbTime_Click() {
  if (Busy) return;
  // The preset is computed from the current From date and today. No value leaves both pickers
  // unchanged.
  const std::optional<ViewDates> dates =
      PresetDates(office_.StartDate, FromQDate(dtpFrom->Usable()), Now().day, cmbTime->currentIndex());
  if (!dates) return;
  // These setDate calls start the debounce timer through DateChanged. RefillGrid below stops it
  // again.
  dtpFrom->setDate(ToQDate(dates->from));
  dtpTo->setDate(ToQDate(dates->to));
  RefillGrid();
}

void frmView::DateChanged() {
  if (Busy || unloading_) return;
  // Restarting the single-shot timer postpones the refill while changes keep coming.
  dateTimer_->start();
}

void frmView::CatchUpWithPickers() {
  // Refills when a debounce is still pending or when either picker differs from the dates last
  // filled.
  if (dateTimer_->isActive() || FromQDate(dtpFrom->Usable()) != filledFrom_ ||
      FromQDate(dtpTo->Usable()) != filledTo_) {
    RefillGrid();
  }
}

void frmView::FillLegend() {
  lstLegend->clear();
  for (int16_t k : colours_.Legend()) {
    auto* item = new QListWidgetItem(FromModel(office_.Locations[static_cast<size_t>(k)]), lstLegend);
    // Each legend entry takes its location's colour as background, with black text for contrast.
    item->setBackground(ToQColor(*colours_.Of(k)));
    item->setForeground(Qt::black);
  }
}

void frmView::RefillGrid() {
  if (Busy || unloading_) return;
  // This refill covers any pending date change, so the timer is stopped.
  dateTimer_->stop();
  std::vector<int> users;
  // The users are taken in list order, only those selected, including selected users hidden by the
  // filter.
  for (int p = 0; p < lstUsers->count() && p < static_cast<int>(listToUser_.size()); ++p) {
    if (lstUsers->item(p)->isSelected()) users.push_back(listToUser_[static_cast<size_t>(p)]);
  }

  // Drawing stays off while the view is rebuilt, so no partly filled grid is painted.
  grdTimTab->setUpdatesEnabled(false);
  grdTimTab->BeginRefill();
  // Remembers the dates filled, for CatchUpWithPickers to compare against.
  filledFrom_ = FromQDate(dtpFrom->Usable());
  filledTo_ = FromQDate(dtpTo->Usable());
  grid_.Fill(office_, users, filledFrom_, filledTo_);
  grid_.FitColumns(MakeFontMeasure(grdTimTab->font()), MinColumnWidth(font()));
  todayColumn_ = grid_.ColumnOfDate(Now().day);
  grdTimTab->EndRefill(colours_, todayColumn_);
  grdTimTab->setUpdatesEnabled(true);
  // Column widths may have changed, so the grid, legend and window are laid out again.
  LayoutStep();
}

void frmView::LayoutStep() {
  if (Busy) return;
  const QRect outer = frameGeometry();
  // The layout works on the outer frame size. These differences are subtracted again before
  // resizing the client area.
  const int extraW = outer.width() - width();
  const int extraH = outer.height() - height();
  // The window is never lower than the buttons and the legend at its least.
  const int closeBottom = kLegendTop + kLegendLeastHeight;
  const ViewLayout l = LayoutViewWindow(ToTwips(outer.width()), ToTwips(outer.height()), ToTwips(grdTimTab->x()),
                                        grid_.ColumnWidth(1), closeBottom);
  QRect grid = grdTimTab->geometry();
  // Only the sizes that LayoutViewWindow returns are applied. The others keep the current
  // geometry.
  if (l.gridWidth) grid.setWidth(std::max(1, Tw(*l.gridWidth)));
  if (l.gridHeight) grid.setHeight(std::max(1, Tw(*l.gridHeight)));
  grdTimTab->setGeometry(grid);
  QRect legend = lstLegend->geometry();
  // The legend reaches down to the grid's bottom but never falls below its least height.
  legend.setHeight(std::max(Tw(kLegendLeastHeight), grid.bottom() + 1 - legend.top()));
  lstLegend->setGeometry(legend);
  if (l.windowWidth || l.windowHeight) {
    const int w = l.windowWidth ? Tw(*l.windowWidth) - extraW : width();
    const int h = l.windowHeight ? Tw(*l.windowHeight) - extraH : height();
    // Resizes only on a real change. A resize calls LayoutStep again through resizeEvent.
    if (w != width() || h != height()) resize(w, h);
  }
}

void frmView::resizeEvent(QResizeEvent* e) {
  Form::resizeEvent(e);
  LayoutStep();
}

void frmView::cmdPrint_Click() {
  // Each output first brings the grid up to the pickers' dates.
  CatchUpWithPickers();
  OutputSelectedReport(office_, session_, grid_);
}

void frmView::cmdSaveCsv_Click() {
  CatchUpWithPickers();
  // The Documents folder and the home folder are both passed on to SaveGridAsCsv.
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  SaveGridAsCsv(session_, grid_, Utf8Of(documents), Utf8Of(QDir::homePath()));
}

void frmView::cmdPrintChart_Click() {
  CatchUpWithPickers();
  QPrinter printer(QPrinter::HighResolution);
  PrepareChartPrinter(printer);
  QPrintPreviewDialog preview(&printer, this);
  preview.setWindowTitle(QStringLiteral("Print Timetable"));
  // Qt calls paintRequested to render the preview and again to print, each time from the current
  // grid_.
  connect(&preview, &QPrintPreviewDialog::paintRequested, this,
          [this](QPrinter* p) { PrintWallChart(session_, *p, grid_, colours_, todayColumn_, grdTimTab->font()); });
  preview.exec();
}

void frmView::cmdClose_Click() {
  // Raised before WindowDone, so handlers set off while the window closes return early.
  unloading_ = true;
  WindowDone(Outcome::ViewerClosed);
}

}  // namespace tavrin
