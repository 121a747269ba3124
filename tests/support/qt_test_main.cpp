// main() of the window tests: a QApplication on the offscreen platform, with
// a configuration folder of its own (the desk's settings of the tests never
// meet the user's, nor those of tests running beside them), then every test.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  char config[] = "/tmp/tavrin-config-XXXXXX";
  if (!::mkdtemp(config)) return 2;
  ::setenv("XDG_CONFIG_HOME", config, 1);
  int result = 0;
  {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  std::error_code ec;
  std::filesystem::remove_all(config, ec);
  return result;
}
