// Every outside effect of the program goes through one of these small
// interfaces: the clock, the random generator, letting window events run, the
// progress window and the window registry (message boxes, prompts and ending
// the process are in platform/dialogs.h, for the desktop's layers only). The program installs Qt or system
// implementations at start; tests install scripted doubles.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/calendar.h"

namespace tavrin {

// ---- clock ----------------------------------------------------------------
// A moment as the program sees it: the local date as days after 1 January 2000
// and the time of day in seconds (0 .. 86399).
class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime Now() = 0;
  // Seconds since midnight with fractions, for the twice-a-second checks.
  virtual double Timer() = 0;
};

// ---- random numbers ---------------------------------------------------------
class Random {
 public:
  virtual ~Random() = default;
  virtual void Seed(uint64_t seed) = 0;
  // Uniform in [0, 1).
  virtual double Next() = 0;
};

// ---- letting pending window events run --------------------------------------
class EventPump {
 public:
  virtual ~EventPump() = default;
  virtual void Pump() = 0;
};

// ---- the progress window of long loads and saves ----------------------------
class ProgressView {
 public:
  virtual ~ProgressView() = default;
  virtual void Open(std::string_view caption) = 0;
  // fraction of the full bar width; may be a little over 1.
  virtual void SetFraction(double fraction) = 0;
  virtual void Close() = 0;
};

// ---- the windows --------------------------------------------------------------
class FormHost {
 public:
  virtual ~FormHost() = default;
  // Closes every window except the lock window.
  virtual void UnloadAllForms() = 0;
};

// Access to the installed implementations. Each Install* takes a pointer that
// must outlive its use; nullptr puts back the built-in default (system clock
// and generator, no windows: pumping does nothing).
Clock& TheClock();
Random& TheRandom();
EventPump& ThePump();
ProgressView& TheProgress();
FormHost& TheForms();

void InstallClock(Clock* c);
void InstallRandom(Random* r);
void InstallPump(EventPump* p);
void InstallProgress(ProgressView* p);
void InstallForms(FormHost* f);

// Convenience wrappers.
inline double Rnd() { return TheRandom().Next(); }
inline DateTime Now() { return TheClock().Now(); }
inline double Timer() { return TheClock().Timer(); }
inline void PumpEvents() { ThePump().Pump(); }
void UnloadAllForms();

}  // namespace tavrin
