// The progress of the long passes over the timetable.
#pragma once

namespace tavrin {

// Twice-a-second progress of the timetable load and save, and of the
// timetable's recovery copy: the time is noted when it is made, and at a check
// point the bar is moved and events run once 0.5 seconds or more have passed.
class ProgressTicker {
 public:
  ProgressTicker();
  // For the progress window: bar at (row + day / 999) / 99 of its width.
  void Check(int row, int day);
  // Events only (no bar).
  void PumpIfDue(int day);

 private:
  bool Due();
  double last_;
};

}  // namespace tavrin
