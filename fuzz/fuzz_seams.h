// Seams for the fuzz targets: message boxes answer at once, ending the
// program throws, and the random generator is a fixed sequence so that every
// input runs the same way each time.
#pragma once

#include <cstdint>

#include "platform/dialogs.h"
#include "platform/seams.h"

namespace tavrin::fuzz {

struct ProgramEnded {};

class QuietDialogs final : public Dialogs {
 public:
  Answer Message(std::string_view, Buttons, Icon, std::string_view) override { return Answer::Ok; }
  std::string Prompt(std::string_view, std::string_view, std::string_view) override { return {}; }
};

class ThrowingEnder final : public Ender {
 public:
  void End(int) override { throw ProgramEnded{}; }
};

class FixedRandom final : public Random {
 public:
  void Seed(uint64_t seed) override { state_ = seed; }
  double Next() override {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state_ >> 11) / 9007199254740992.0;  // 53 bits in [0, 1)
  }

 private:
  uint64_t state_ = 1;
};

// Installs the seams once and restarts the random sequence for each input.
inline void PrepareSeams() {
  static QuietDialogs dialogs;
  static ThrowingEnder ender;
  static FixedRandom random;
  static const bool installed = [] {
    InstallDialogs(&dialogs);
    InstallEnder(&ender);
    InstallRandom(&random);
    return true;
  }();
  (void)installed;
  random.Seed(1);
}

}  // namespace tavrin::fuzz
