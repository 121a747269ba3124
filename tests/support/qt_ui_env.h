// Fixture of the window tests: the doubles of TavrinTest plus the real window
// registry, so that windows open and close as in the program.
#pragma once

#include <memory>

#include "test_env.h"
#include "viewer/qt_data_watch.h"

namespace tavrin::test {

class TavrinUiTest : public TavrinTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Lets queued events run (deferred deletes included).
  static void Settle();
  // The run's watch of the data files, handed to the windows.
  DataWatch& watch() { return *watch_; }

 private:
  std::unique_ptr<DataWatch> watch_;
};

}  // namespace tavrin::test
