// Draws the main windows of Tavrin offscreen, from the real widgets, on a
// small sample office, and saves each as a PNG into the folder given as the
// only argument. Used for the pictures of the user guide.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QItemSelection>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <QComboBox>
#include "access/password_hash.h"
#include "access/session_log.h"
#include "base/calendar.h"
#include "desk/desk.h"
#include "desk/view_data.h"
#include "editor/frmEdit2.h"
#include "folder/save_all.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/qt_forms.h"
#include "platform/seams.h"
#include "platform/settings.h"
#include "publish/view_grid.h"
#include "setup/frmSetup.h"
#include "shell/qt_windows.h"
#include "shell/startup.h"
#include "viewer/frmBoard.h"
#include "viewer/frmView.h"
#include "viewer/qt_data_watch.h"
#include "viewer/qt_grid_print.h"

using namespace tavrin;

namespace {

// Message boxes would wait for a click; the pictures need none.
class SilentDialogs final : public Dialogs {
 public:
  Answer Message(std::string_view text, Buttons buttons, Icon, std::string_view) override {
    std::fprintf(stderr, "unexpected message: %.*s\n", static_cast<int>(text.size()), text.data());
    return buttons == Buttons::Ok ? Answer::Ok : buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
  }
  std::string Prompt(std::string_view, std::string_view, std::string_view) override { return {}; }
};

void MakeSampleOffice(Office& m) {
  const char* users[] = {"Ann Carter", "Bob Hughes", "Carol Diaz", "Dev Patel", "Erin Walsh"};
  const char* places[] = {"Office", "Lab 2", "Home", "Site visit", "Training", "Leave"};
  m.UserNames[0] = kAdminName;
  m.UserCount = 5;
  for (int i = 1; i <= 5; ++i) {
    m.UserNames[i] = users[i - 1];
    m.Passwords[i] = HashPassword("secret");
  }
  m.Passwords[0] = HashPassword("Rubek");
  m.LocationCount = 6;
  for (int i = 1; i <= 6; ++i) m.Locations[i] = places[i - 1];
  const DateTime today = Now();
  // The Monday of four weeks ago starts the timetable.
  int32_t start = today.day - 28;
  while (Weekday(start) != 2) --start;
  m.StartDate = start;
  for (int u = 1; u <= 5; ++u) {
    for (int d = 0; d < 80; ++d) {
      const int am = 1 + (u * 7 + d * 3) % 6;
      const int pm = (d + u) % 3 == 0 ? 1 + (u + d) % 6 : 0;
      m.TimeTable[u][d][kAM] = static_cast<int16_t>((d + u) % 9 == 0 ? 0 : am);
      m.TimeTable[u][d][kPM] = static_cast<int16_t>(pm);
    }
  }
  // The office's own calendar: a closure on the Wednesday of this week, two
  // teams, the office and the lab with their desks, leave as away.
  OfficeCalendar& c = m.Calendar;
  SetClosure(c, MondayOf(today.day) + 2, "Founders' Day");
  SetClosure(c, MondayOf(today.day) + 38, "Summer bank holiday");
  SetPlace(c, "Office", PlaceKind::InOffice, 12);
  SetPlace(c, "Lab 2", PlaceKind::InOffice, 4);
  SetPlace(c, "Leave", PlaceKind::Away, 0);
  c.teams.push_back({"Field team", {"Bob Hughes", "Dev Patel", "Erin Walsh"}});
  c.teams.push_back({"Lab", {"Carol Diaz", "Erin Walsh"}});
}

void Settle() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
}

// Writes a picture (QPixmap or QImage) to folder/name.png and prints its path.
template <class Picture>
bool WritePng(const Picture& picture, const QString& folder, const char* name) {
  const QString path = folder + "/" + name + ".png";
  if (!picture.save(path)) {
    std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

bool Save(QWidget* w, const QString& folder, const char* name) { return WritePng(w->grab(), folder, name); }

bool Shoot(FormId id, const QString& folder, const char* name, bool settle = true) {
  ShowForm(id);
  if (settle) Settle();
  Form* f = FindForm(id);
  if (!f) {
    std::fprintf(stderr, "%s did not open\n", name);
    return false;
  }
  return Save(f, folder, name);
}

// A dialog of the editor, then closed; false when it did not open.
bool ShootDialog(QDialog* d, const QString& folder, const char* name) {
  if (!d) return false;
  const bool ok = Save(d, folder, name);
  d->reject();
  Settle();
  return ok;
}

// The first page of the viewer's grid as printed: A4 landscape at 110 dots
// per inch, with half-inch margins.
bool ShootPrintedPage(const QString& folder, const char* name) {
  auto* view = FindFormAs<frmView>(FormId::frmView);
  if (!view) return false;
  constexpr int kDpi = 110;
  QImage page(static_cast<int>(11.69 * kDpi), static_cast<int>(8.27 * kDpi), QImage::Format_RGB32);
  page.setDotsPerMeterX(static_cast<int>(kDpi / 0.0254));
  page.setDotsPerMeterY(static_cast<int>(kDpi / 0.0254));
  page.fill(Qt::white);
  const QRect printable(kDpi / 2, kDpi / 2, page.width() - kDpi, page.height() - kDpi);
  const WallChart chart(view->Grid(), view->Colours(), view->TodayColumn(), view->grdTimTab->font(), page, printable);
  QPainter p(&page);
  chart.PaintPage(p, 0);
  p.end();
  return WritePng(page, folder, name);
}

// The editor with three days selected (the drop-downs show what they share),
// and its Fill and Copy Week dialogs.
bool ShootEditor(const QString& folder) {
  ShowForm(FormId::frmEdit2);
  Settle();
  auto* e = FindFormAs<frmEdit2>(FormId::frmEdit2);
  if (!e) {
    std::fprintf(stderr, "editor did not open\n");
    return false;
  }
  QAbstractItemModel* rows = e->List1->model();
  e->List1->setCurrentRow(2);
  e->List1->selectionModel()->select(QItemSelection(rows->index(2, 0), rows->index(4, 0)),
                                     QItemSelectionModel::ClearAndSelect);
  Settle();
  bool ok = Save(e, folder, "editor");
  e->cmdFill->click();
  Settle();
  ok &= ShootDialog(e->FillWindow(), folder, "editor-fill");
  e->cmdCopyWeek->click();
  Settle();
  ok &= ShootDialog(e->CopyWeekWindow(), folder, "editor-copy-week");
  return ok;
}

// Who's Where on a day when more come to the office than it has desks: the
// office's desks cut down to four and everyone in on the Tuesday of next
// week in the morning. The office is given back as it was.
bool ShootOverbookedBoard(Office& office, const QString& folder) {
  auto* board = FindFormAs<frmBoard>(FormId::frmBoard);
  if (!board) return false;
  const auto kept = std::make_unique<Office>(office);
  SetPlace(office.Calendar, "Office", PlaceKind::InOffice, 3);
  SetPlace(office.Calendar, "Lab 2", PlaceKind::InOffice, 1);
  const int64_t tuesday = MondayOf(Now().day) + 8;
  const int d = WorkingDayIndexOf(office.StartDate, tuesday);
  if (d < 0) return false;
  const int16_t places[][2] = {{1, 0}, {1, 3}, {1, 0}, {2, 0}, {1, 4}};  // Office, Lab 2, Home, Site visit
  for (int u = 1; u <= 5; ++u) office.TimeTable[u][d] = {places[u - 1][0], places[u - 1][1]};
  board->ShowDay(tuesday);
  Settle();
  const bool ok = Save(board, folder, "board-overbooked");
  office = *kept;
  board->Redraw();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // An argument that starts with "-" is an option this tool does not have
  // (or a mistyped one), never a folder to create.
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: tavrin_screenshots OUTPUT-FOLDER\n");
    return 2;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  QDir().mkpath(out);

  const std::string folder =
      std::filesystem::temp_directory_path().string() + "/tavrin-shots-" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  OverrideDataFolder(folder);
  SilentDialogs dialogs;
  InstallDialogs(&dialogs);
  UseFastPasswordHashing(true);
  InstallPasswordHashing();
  InstallQtForms();
  // The desk of the pictures (its office and session) and its watch, made
  // before the windows.
  Desk desk(DataFolder());
  Office* const office = &desk.office();
  Session& session = desk.session();
  DataWatch watch;
  RegisterAllForms(*office, session, watch);
  StartRun(session);
  MakeSampleOffice(*office);
  SaveAll(*office, session);

  bool ok = true;
  // Another desk holds the lock (a second hold in this process is one that
  // conflicts), and Ann logged in there at 09:12.
  const DateTime today = Now();
  AppendToSessionLog(*office, session,
                     LoginAttemptText({today.day, 9 * 3600 + 12 * 60}, 4711, "Ann Carter") + LoginResultText(true));
  const int otherDesk = ::open((folder + "/Lock.Dat").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  struct flock hold {};
  hold.l_type = F_WRLCK;
  hold.l_whence = SEEK_SET;
  ::fcntl(otherDesk, F_OFD_SETLK, &hold);
  ok &= Shoot(FormId::frmLock, out, "lock");

  // This desk looks without the lock, as Bob.
  session.ViewOnly = true;
  std::string error;
  ok &= LoadViewData(desk, *office, error);
  session.CurrentUser = 2;
  ok &= Shoot(FormId::frmMain, out, "main-menu-view-only");
  ok &= Shoot(FormId::frmBoard, out, "board");
  ok &= ShootOverbookedBoard(*office, out);
  UnloadAllForms();
  UnloadForm(FormId::frmLock);
  Settle();
  session.ViewOnly = false;
  ::close(otherDesk);
  ok &= Shoot(FormId::frmLogin, out, "login");
  UnloadForm(FormId::frmLogin);

  // Ann is logged in.
  session.CurrentUser = 1;
  session.IsAdmin = false;
  session.TargetUser = 1;
  ok &= Shoot(FormId::frmMain, out, "main-menu");
  ok &= ShootEditor(out);
  UnloadForm(FormId::frmEdit2);
  ok &= Shoot(FormId::frmView, out, "viewer");
  if (auto* v = FindFormAs<frmView>(FormId::frmView)) {
    // The closed day of this week with its neighbours.
    const int c = v->Grid().ColumnOfDate(MondayOf(Now().day) + 2);
    if (c >= 1) v->grdTimTab->scrollTo(v->grdTimTab->model()->index(2, c));
    ok &= Save(v, out, "viewer-closed-day");
  }
  ok &= ShootPrintedPage(out, "viewer-printed-page");
  UnloadForm(FormId::frmView);
  ok &= Shoot(FormId::frmEditOwnPwd, out, "password");
  UnloadForm(FormId::frmEditOwnPwd);
  UnloadForm(FormId::frmMain);
  Settle();

  // The administrator.
  session.CurrentUser = 0;
  session.IsAdmin = true;
  ok &= Shoot(FormId::frmMain, out, "main-menu-admin");
  ok &= Shoot(FormId::frmSetup, out, "setup-admin");
  // The Office frame with a location and a team chosen.
  if (auto* s = FindFormAs<frmSetup>(FormId::frmSetup)) {
    s->lstWhere->setCurrentRow(0);
    s->cmbTeam->setCurrentIndex(0);
    Settle();
    ok &= Save(s, out, "setup-office");
  }
  UnloadForm(FormId::frmSetup);
  ok &= Shoot(FormId::frmEditAllPwd, out, "passwords-admin");
  UnloadAllForms();
  Settle();

  std::filesystem::remove_all(folder);
  return ok ? 0 : 1;
}
