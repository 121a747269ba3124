// Fixture of the window tests: the doubles of TavrinTest plus the real window
// registry, so that windows open and close as in the program.
#pragma once

#include "test_env.h"

namespace tavrin::test {

class TavrinUiTest : public TavrinTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Lets queued events run (deferred deletes included).
  static void Settle();
};

}  // namespace tavrin::test
