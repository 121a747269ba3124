#include <QApplication>

#include "shell/qt_app.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tavrin"));
  QApplication::setQuitOnLastWindowClosed(false);
  tavrin::Main();
  return QApplication::exec();
}
