// The viewer's grid at a glance: frozen headings, today's column, the
// location colours and their legend, the presets, the pickers that the grid
// follows, and the CSV file and the printed chart.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "base/calendar.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/file_dialog.h"
#include "platform/qt_forms.h"
#include "support/qt_ui_env.h"
#include "support/small_office.h"
#include "support/window_driving.h"
#include "viewer/frmView.h"
#include "viewer/grid_csv.h"
#include "viewer/qt_grid_print.h"
#include "viewer/report.h"

namespace tavrin {
namespace {

int64_t D(int y, int m, int d) { return DaysFromCivil(y, m, d); }

class ScriptedChooser final : public FileChooser {
 public:
  std::string answer;
  std::string SaveFileName(std::string_view, std::string_view, std::string_view, std::string_view) override {
    return answer;
  }
};

class GridViewTest : public test::TavrinUiTest {
 protected:
  void SetUp() override {
    TavrinUiTest::SetUp();
    Office& m = office();
    test::SmallOffice(m);  // starting on Monday 2 December 2024
    m.UserNames[0] = kAdminName;
    m.LocationCount = 2;  // Office and Home only
    m.Locations[3].clear();
    m.TimeTable[2][10] = {1, 2};  // alice, Monday 16 December
    m.TimeTable[1][12] = {2, 0};  // Carol, Wednesday 18 December: Home all day
    session().CurrentUser = 3;
    clock.now = {static_cast<int32_t>(D(2024, 12, 18)), 9 * 3600};  // a Wednesday
    InstallFileChooser(&chooser);
  }
  void TearDown() override {
    TavrinUiTest::TearDown();
    InstallFileChooser(nullptr);
  }

  frmView* Open() {
    ShowForm(FormId::frmView);
    return FindFormAs<frmView>(FormId::frmView);
  }
  static QString Cell(frmView* v, int r, int c) { return test::CellText(v->grdTimTab, r, c); }
  // The colour drawn at a point of cell (r, c) of the grid as it shows,
  // fx across the cell (0 left edge, 1 right edge), in the middle of its height.
  static QColor Pixel(frmView* v, int r, int c, double fx) {
    const QImage shown = v->grdTimTab->grab().toImage();
    QRect cell = v->grdTimTab->visualRect(v->grdTimTab->model()->index(r, c));
    cell.translate(v->grdTimTab->viewport()->pos());
    const int x = cell.left() + static_cast<int>(fx * (cell.width() - 1));
    return shown.pixelColor(x, cell.center().y());
  }
  static QColor Q(Rgb c) { return QColor(c.r, c.g, c.b); }

  ScriptedChooser chooser;
};

TEST_F(GridViewTest, TheHeadingsAndNamesStayFrozenWhileTheGridScrolls) {
  frmView* v = Open();
  ASSERT_NE(v, nullptr);
  v->dtpTo->setDate(QDate(2025, 1, 31));
  v->RefillGrid();
  QScrollBar* across = v->grdTimTab->horizontalScrollBar();
  ASSERT_GT(across->maximum(), 0) << "the week must not fit, or nothing scrolls";
  across->setValue(across->maximum());
  QApplication::processEvents();
  ASSERT_GT(v->grdTimTab->columnAt(0), 0);  // the names have scrolled out of the grid itself

  // The frozen names column lies over the left edge and still shows column 0.
  const QTableView* names = v->grdTimTab->FrozenNames();
  const QTableView* headings = v->grdTimTab->FrozenHeadings();
  ASSERT_TRUE(names->isVisible());
  ASSERT_TRUE(headings->isVisible());
  EXPECT_EQ(names->geometry().topLeft(), v->grdTimTab->viewport()->geometry().topLeft());
  EXPECT_EQ(names->width(), v->grdTimTab->columnWidth(0));
  EXPECT_EQ(names->columnAt(1), 0);
  EXPECT_EQ(headings->horizontalScrollBar()->value(), across->value());
  EXPECT_EQ(headings->height(), v->grdTimTab->rowHeight(0) + v->grdTimTab->rowHeight(1));

  // What shows at the left edge is the names column in the heading colour, and
  // at the top the heading rows of the columns scrolled to.
  const QImage shown = v->grdTimTab->grab().toImage();
  const QPoint vp = v->grdTimTab->viewport()->pos();
  const int rowH = v->grdTimTab->rowHeight(0);
  EXPECT_EQ(shown.pixelColor(vp.x() + 2, vp.y() + rowH * 2 + rowH / 2), Q(kHeadingCell));
  const int lastColumn = v->grdTimTab->model()->columnCount() - 1;
  QRect last = headings->visualRect(headings->model()->index(0, lastColumn));
  EXPECT_TRUE(headings->viewport()->rect().intersects(last));

  // Going to the first day brings it out from under the frozen names.
  const QModelIndex firstDay = v->grdTimTab->model()->index(2, 1);
  v->grdTimTab->scrollTo(firstDay);
  EXPECT_GE(v->grdTimTab->visualRect(firstDay).left(), v->grdTimTab->columnWidth(0));

  // A refill goes back to the first column.
  QTest::mouseClick(v->cmdSelNon, Qt::LeftButton);
  EXPECT_EQ(across->value(), 0);
  EXPECT_EQ(v->grdTimTab->columnAt(0), 0);
}

TEST_F(GridViewTest, TodaysColumnIsMarkedAndEachHalfIsInItsLocationsColour) {
  frmView* v = Open();
  ASSERT_NE(v, nullptr);
  // One Week from Monday 16 December: today, Wednesday 18, is column 3.
  ASSERT_EQ(Cell(v, 0, 3), "18/12/2024");
  EXPECT_EQ(v->TodayColumn(), 3);
  const QColor office = Q(*v->Colours().Of(1));
  const QColor home = Q(*v->Colours().Of(2));
  EXPECT_NE(office, home);

  // Bob (row 3) has nothing recorded: today's cell is framed on both sides,
  // not tinted; the others are plain.
  const QColor frame = Q(kTodayFrame);
  EXPECT_EQ(Pixel(v, 3, 3, 0.5), Q(kPlainCell));
  EXPECT_EQ(Pixel(v, 3, 3, 0.0), frame);
  EXPECT_EQ(Pixel(v, 3, 3, 1.0), frame);
  EXPECT_EQ(Pixel(v, 3, 2, 0.9), Q(kPlainCell));
  EXPECT_EQ(Pixel(v, 3, 2, 1.0), Q(kPlainCell));
  EXPECT_EQ(Pixel(v, 3, 4, 0.9), Q(kPlainCell));
  // Today's heading is bold and framed, in the heading's own colour (the
  // weekday is short enough to leave the right of its cell clear).
  EXPECT_EQ(Pixel(v, 1, 3, 0.9), Q(kHeadingCell));
  EXPECT_EQ(Pixel(v, 0, 3, 0.0), frame);
  EXPECT_EQ(Pixel(v, 0, 2, 0.95), Q(kHeadingCell));

  // alice on Monday 16: the AM half in the office's colour, the PM half in home's.
  ASSERT_EQ(Cell(v, 2, 1), "AM : Office  PM : Home");
  EXPECT_EQ(Pixel(v, 2, 1, 0.0), office);
  EXPECT_EQ(Pixel(v, 2, 1, 0.99), home);
  // Carol today: Home all day, in home's own colour inside the frame.
  ASSERT_EQ(Cell(v, 4, 3), "AM : Home  ");
  EXPECT_EQ(Pixel(v, 4, 3, 0.95), home);
  EXPECT_EQ(Pixel(v, 4, 3, 1.0), frame);

  // The legend names each colour, in name order.
  ASSERT_EQ(v->lstLegend->count(), 2);
  EXPECT_EQ(v->lstLegend->item(0)->text(), "Home");
  EXPECT_EQ(v->lstLegend->item(0)->background().color(), home);
  EXPECT_EQ(v->lstLegend->item(1)->text(), "Office");
  EXPECT_EQ(v->lstLegend->item(1)->background().color(), office);
}

TEST_F(GridViewTest, ThisWeekShowsMondayToFridayOfTodaysWeek) {
  frmView* v = Open();
  ASSERT_NE(v, nullptr);
  v->dtpFrom->setDate(QDate(2024, 12, 4));
  ASSERT_EQ(v->cmbTime->itemText(v->cmbTime->count() - 1), "This Week");
  v->cmbTime->setFocus();
  QTest::keyClick(v->cmbTime, Qt::Key_End);
  EXPECT_EQ(v->cmbTime->currentText(), "This Week");
  EXPECT_EQ(v->dtpFrom->date(), QDate(2024, 12, 16));
  EXPECT_EQ(v->dtpTo->date(), QDate(2024, 12, 20));
  EXPECT_EQ(v->grdTimTab->model()->columnCount(), 6);
  EXPECT_EQ(Cell(v, 0, 5), "20/12/2024");
}

// Stepping or typing a date changes the grid without the calendar: after a
// short pause, or at once when a report, a CSV file or a chart is asked for.
TEST_F(GridViewTest, TheGridFollowsEveryDateTheBoxesShow) {
  frmView* v = Open();
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(Cell(v, 0, 1), "16/12/2024");

  // An arrow key steps the day of From; the grid follows after the pause.
  v->dtpFrom->setFocus();
  v->dtpFrom->setCurrentSection(QDateTimeEdit::DaySection);
  QTest::keyClick(v->dtpFrom, Qt::Key_Up);
  ASSERT_EQ(v->dtpFrom->date(), QDate(2024, 12, 17));
  EXPECT_EQ(Cell(v, 0, 1), "16/12/2024");  // not while the user may still be typing
  QElapsedTimer waited;
  waited.start();
  while (Cell(v, 0, 1) != "17/12/2024" && waited.elapsed() < 60000) QTest::qWait(20);
  EXPECT_EQ(Cell(v, 0, 1), "17/12/2024");
  EXPECT_GE(waited.elapsed(), frmView::kDateSettleMs / 2);

  // Typing a day into To, then the report at once: it holds what the boxes show.
  v->dtpTo->setFocus();
  v->dtpTo->setSelectedSection(QDateTimeEdit::DaySection);
  QTest::keyClicks(v->dtpTo, "18");
  ASSERT_EQ(v->dtpTo->date(), QDate(2024, 12, 18));
  dialogs.ExpectPrompt(std::string(kReportPrompt), "typed");
  dialogs.Expect("Done!", Buttons::Ok, Answer::Ok);
  v->cmdPrint->click();
  EXPECT_EQ(ReadAll(PathOf("typed.Prn")),
            "\t17/12/2024\t18/12/2024\t\r\n"
            "\tTue\tWed\t\r\n"
            "\r\n"
            "alice\t\t\t\r\n"
            "\r\n"
            "Bob\t\t\t\r\n"
            "\r\n"
            "Carol\t\tAM : Home  \t\r\n"
            "\r\n");

  // The same for the CSV file.
  v->dtpFrom->setFocus();
  v->dtpFrom->setCurrentSection(QDateTimeEdit::DaySection);
  QTest::keyClick(v->dtpFrom, Qt::Key_Up);
  ASSERT_EQ(v->dtpFrom->date(), QDate(2024, 12, 18));
  chooser.answer = Folder() + "week.csv";
  v->cmdSaveCsv->click();
  EXPECT_EQ(ReadAll(Folder() + "week.csv"),
            "\xEF\xBB\xBFName,18/12/2024 AM,18/12/2024 PM\r\nalice,,\r\nBob,,\r\nCarol,Home,Home\r\n");
}

// The report of the grid on screen keeps its exact bytes, colours and all. It
// holds the columns of the grid: "One Week" from Monday 16 December is that
// Monday to Friday 20.
TEST_F(GridViewTest, TheReportKeepsItsBytes) {
  frmView* v = Open();
  ASSERT_NE(v, nullptr);
  dialogs.ExpectPrompt(std::string(kReportPrompt), "week");
  dialogs.Expect("Done!", Buttons::Ok, Answer::Ok);
  QTest::mouseClick(v->cmdPrint, Qt::LeftButton);
  EXPECT_EQ(ReadAll(PathOf("week.Prn")),
            "\t16/12/2024\t17/12/2024\t18/12/2024\t19/12/2024\t20/12/2024\t\r\n"
            "\tMon\tTue\tWed\tThu\tFri\t\r\n"
            "\r\n"
            "alice\tAM : Office  PM : Home\t\t\t\t\t\r\n"
            "\r\n"
            "Bob\t\t\t\t\t\t\r\n"
            "\r\n"
            "Carol\t\t\tAM : Home  \t\t\t\r\n"
            "\r\n");
}

TEST_F(GridViewTest, TheNewButtonsHaveAccessKeysAndShowTheirTextsWhole) {
  frmView* v = Open();
  ASSERT_NE(v, nullptr);
  for (QPushButton* b : {v->cmdSaveCsv, v->cmdPrintChart}) {
    EXPECT_TRUE(b->text().contains(QRegularExpression(QStringLiteral("&[A-Za-z]")))) << b->text().toStdString();
    QString shown = b->text();
    shown.remove(QLatin1Char('&'));
    EXPECT_LE(b->fontMetrics().horizontalAdvance(shown) + 12, b->width()) << shown.toStdString();
    EXPECT_LE(b->fontMetrics().height() + 4, b->height()) << shown.toStdString();
    EXPECT_GE(b->y(), v->cmdClose->geometry().bottom());
  }
  EXPECT_EQ(v->cmdSaveCsv->text(), QStringLiteral("Save as &CSV\u2026"));
  EXPECT_EQ(v->cmdPrintChart->text(), QStringLiteral("&Print\u2026"));
  EXPECT_EQ(v->cmdSaveCsv->shortcut(), QKeySequence(QStringLiteral("Alt+C")));
  EXPECT_EQ(v->cmdPrintChart->shortcut(), QKeySequence(QStringLiteral("Alt+P")));
}

// Print… opens a preview of the chart.
TEST_F(GridViewTest, PrintShowsAPreviewOfTheChart) {
  frmView* v = Open();
  ASSERT_NE(v, nullptr);
  int pages = -1;
  bool seen = false;
  // Closes the preview once it shows (a test must never wait on a click).
  std::function<void()> closePreview = [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* preview = qobject_cast<QPrintPreviewDialog*>(w);
      if (!preview || !preview->isVisible()) continue;
      seen = true;
      if (auto* widget = preview->findChild<QPrintPreviewWidget*>()) pages = widget->pageCount();
      preview->reject();
      return;
    }
    QTimer::singleShot(10, closePreview);
  };
  QTimer::singleShot(0, closePreview);
  QTest::mouseClick(v->cmdPrintChart, Qt::LeftButton);
  EXPECT_TRUE(seen);
  EXPECT_EQ(pages, 1);
}

int PdfPages(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray pdf = f.readAll();
  return static_cast<int>(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page>") +
                          pdf.count("/Type /Page/") + pdf.count("/Type /Page "));
}

// The largest grid, 99 users over 1000 days, printed to a PDF file.
TEST_F(GridViewTest, TheLargestChartPrintsToPdfPageByPage) {
  Office& m = office();
  m.UserCount = kMaxIndex;
  m.LocationCount = kMaxIndex;
  for (int i = 1; i <= kMaxIndex; ++i) {
    m.UserNames[i] = "Staff member " + std::to_string(i);
    m.Locations[i] = "Room " + std::to_string(i);
  }
  for (int u = 1; u <= kMaxIndex; ++u)
    for (int d = 0; d < kDays; ++d) m.TimeTable[u][d] = {static_cast<int16_t>((u + d) % 100), 0};
  std::vector<int> users;
  for (int u = 1; u <= kMaxIndex; ++u) users.push_back(u);
  ViewGrid grid;
  grid.Fill(m, users, m.StartDate, m.StartDate + kDays - 1);
  const LocationColours colours(m.Locations, m.LocationCount);

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString path = QString::fromStdString(PathOf("chart.pdf"));
  printer.setOutputFileName(path);
  printer.setPageSize(QPageSize(QPageSize::A4));
  PrepareChartPrinter(printer);
  EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);

  const QRect page(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
  const WallChart plan(grid, colours, -1, QApplication::font(), printer, page);
  // Every day on some page, every user on some page of each span of days.
  int spans = 0;
  int bands = 0;
  for (const ChartPage& p : plan.Pages()) {
    if (p.firstRow == 2) ++spans;
    if (p.firstCol == 1) ++bands;
  }
  EXPECT_EQ(plan.Pages().back().endCol, grid.Cols());
  EXPECT_EQ(plan.Pages().back().endRow, grid.Rows());
  EXPECT_EQ(spans * bands, plan.PageCount());
  EXPECT_GT(bands, 1);

  const int printed = PrintWallChart(session(), printer, grid, colours, -1, QApplication::font());
  EXPECT_EQ(printed, plan.PageCount());
  EXPECT_EQ(PdfPages(path), plan.PageCount());
}

// Printed to a file (the print dialog's choice), in any mode: never over a
// file Tavrin keeps, not even through a link, and never over a FIFO.
TEST_F(GridViewTest, PrintToFileRefusesAKeptFileAndAFifoBeforePrinting) {
  WriteAll(PathOf("Pass.Dat"), "passwords");
  std::filesystem::create_directory(PathOf("out"));
  std::filesystem::create_symlink(PathOf("Pass.Dat"), PathOf("out/chart.pdf"));
  ASSERT_EQ(::mkfifo(PathOf("out/fifo.pdf").c_str(), 0644), 0);
  ViewGrid grid;
  grid.Fill(office(), {1, 2}, office().StartDate, office().StartDate + 4);
  const LocationColours colours(office().Locations, office().LocationCount);
  const struct {
    std::string path;
    std::string why;
  } cases[] = {{PathOf("Pass.Dat"), "Tavrin keeps Pass.Dat in the data folder: choose another file"},
               {PathOf("out/chart.pdf"), "Tavrin keeps Pass.Dat in the data folder: choose another file"},
               {PathOf("out/fifo.pdf"), "Not a regular file: it is a FIFO, and it is never written over"}};
  for (const auto& c : cases) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(c.path));
    dialogs.Expect(
        "The chart could not be printed to " + c.path + ":\r\n" + c.why + " (check).\r\nNothing was printed.",
        Buttons::Ok, Answer::Ok);
    EXPECT_EQ(PrintWallChart(session(), printer, grid, colours, -1, QApplication::font()), 0) << c.path;
  }
  // While only looking, nothing goes into the data folder at all.
  session().ViewOnly = true;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(PathOf("Pass.Dat")));
  dialogs.Expect(std::string(kViewOnlyNoDataFolder), Buttons::Ok, Answer::Ok);
  EXPECT_EQ(PrintWallChart(session(), printer, grid, colours, -1, QApplication::font()), 0);
  EXPECT_EQ(ReadAll(PathOf("Pass.Dat")), "passwords");
  dialogs.VerifyDone();
}

}  // namespace
}  // namespace tavrin
