#include <QApplication>
#include <memory>

#include "shell/qt_app.h"

int main(int argc, char** argv) {
  // The one office and the one session of the program, made before the
  // application and its windows and gone after them. The office is on the
  // heap: its timetable alone is 400 KB.
  auto office = std::make_unique<tavrin::Office>();
  tavrin::Session session;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tavrin"));
  QApplication::setQuitOnLastWindowClosed(false);
  tavrin::Main(*office, session);
  return QApplication::exec();
}
