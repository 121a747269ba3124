#include "format/progress_ticker.h"

#include "platform/seams.h"

namespace tavrin {

namespace {
// Days between two looks at the clock: the clock is read a few thousand times
// per pass instead of 200,000 times, which is still far finer than twice a
// second.
constexpr int kDaysPerLook = 25;
}  // namespace

ProgressTicker::ProgressTicker() : last_(Timer()) {}

bool ProgressTicker::Due() {
  const double now = Timer();
  // A time of day smaller than the noted one means midnight has passed.
  if (now - last_ >= 0.5 || now < last_) {
    last_ = now;
    return true;
  }
  return false;
}

void ProgressTicker::Check(int row, int day) {
  if (day % kDaysPerLook != 0) return;
  if (!Due()) return;
  TheProgress().SetFraction((row + day / 999.0) / 99.0);
  PumpEvents();
}

void ProgressTicker::PumpIfDue(int day) {
  if (day % kDaysPerLook != 0) return;
  if (Due()) PumpEvents();
}

}  // namespace tavrin
