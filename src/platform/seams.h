// Every outside effect of the program goes through one of these small
// interfaces: message boxes and prompts, ending the process, the clock, the
// random generator, letting window events run, the progress window and the
// window registry. The program installs Qt or system implementations at start;
// tests install scripted doubles.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/calendar.h"

namespace tavrin {

// ---- message boxes and prompts ------------------------------------------
// All texts are UTF-8. Line breaks inside a message are "\r\n", as the program
// writes them; the windows show them as line breaks.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Icon { None, Critical, Question, Exclamation, Information };
enum class Answer { Ok, Cancel, Yes, No };

inline constexpr std::string_view kAppTitle = "Tavrin";

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual Answer Message(std::string_view text, Buttons buttons, Icon icon,
                         std::string_view title) = 0;
  // A modal text prompt; a cancelled prompt answers the empty string.
  virtual std::string Prompt(std::string_view text, std::string_view title,
                             std::string_view defaultAnswer) = 0;
};

// Shorthands through the installed Dialogs.
Answer MsgBox(std::string_view text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
              std::string_view title = kAppTitle);
std::string InputBox(std::string_view text, std::string_view title = kAppTitle,
                     std::string_view defaultAnswer = {});

// ---- ending the program -------------------------------------------------
class Ender {
 public:
  virtual ~Ender() = default;
  // Must not return: the real one terminates the process (the kernel closes
  // every file and releases the lock); the test double throws ProgramEnded.
  virtual void End(int exitCode) = 0;
};

// Thrown by the test double of Ender.
struct ProgramEnded {
  int exitCode = 0;
};

// Ends the program at once: nothing more is saved or logged.
[[noreturn]] void EndProgram(int exitCode = 0);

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
// and generator, no windows: dialogs answer Cancel/No, pumping does nothing).
Dialogs& TheDialogs();
Ender& TheEnder();
Clock& TheClock();
Random& TheRandom();
EventPump& ThePump();
ProgressView& TheProgress();
FormHost& TheForms();

void InstallDialogs(Dialogs* d);
void InstallEnder(Ender* e);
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
