#include <QApplication>

#include "desk/desk.h"
#include "platform/settings.h"
#include "shell/qt_app.h"
#include "viewer/qt_data_watch.h"

int main(int argc, char** argv) {
  // The program's one desk (its office, its session, what it read) on the
  // data folder of its settings, made before the application and its windows
  // and gone after them.
  tavrin::Desk desk(tavrin::DataFolder());
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tavrin"));
  QApplication::setQuitOnLastWindowClosed(false);
  // The desk's watch of the data files, handed to the windows that follow them.
  tavrin::DataWatch watch;
  tavrin::Main(desk, watch, tavrin::DataFolderIsDefault());
  return QApplication::exec();
}
