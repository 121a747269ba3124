/*
 * Holds the default implementations of the seams and the pointers through which every caller
 * reaches the installed ones. Each pointer starts at a built-in object in this file: the system
 * clock, a Mersenne Twister generator, and do-nothing pump, progress and form host. Install* swaps
 * a pointer, and nullptr restores the built-in object, so The*() never dereferences null.
 */
#include "platform/seams.h"

#include <chrono>
#include <ctime>
#include <random>

namespace tavrin {
namespace {

// Days from 1 January 2000 to a proleptic Gregorian date.
int32_t DaysFromCivil(int y, int m, int d) {
  // Counts years from March so the leap day ends the year. Worked example for 1 January 2000:
  // y=1999, era=4, yoe=399, doy=306, doe=146037, and the return is 584388+146037-719468-10957 = 0.
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 - 10957;
}

class SystemClock final : public Clock {
 public:
  DateTime Now() override {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    DateTime now;
    // The calendar day comes from local time, so it changes at local midnight.
    now.day = DaysFromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    now.seconds = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
    return now;
  }
  double Timer() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    localtime_r(&ts.tv_sec, &tm);
    // Local time of day plus the nanosecond fraction, so it drops back to near 0 at local
    // midnight.
    return tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + ts.tv_nsec / 1e9;
  }
};

class MersenneRandom final : public Random {
 public:
  // Reseeding gives a repeatable sequence. Until then the generator is seeded from
  // std::random_device.
  void Seed(uint64_t seed) override { gen_.seed(seed); }
  // The distribution is rebuilt on each call, so all the state lives in gen_.
  double Next() override { return std::uniform_real_distribution<double>(0.0, 1.0)(gen_); }

 private:
  std::mt19937_64 gen_{std::random_device{}()};
};

class NoPump final : public EventPump {
 public:
  void Pump() override {}
};

class NoProgress final : public ProgressView {
 public:
  void Open(std::string_view) override {}
  void SetFraction(double) override {}
  void Close() override {}
};

class NoForms final : public FormHost {
 public:
  void UnloadAllForms() override {}
};

SystemClock gSystemClock;
MersenneRandom gMersenne;
NoPump gNoPump;
NoProgress gNoProgress;
NoForms gNoForms;

Clock* gClock = &gSystemClock;
Random* gRandom = &gMersenne;
EventPump* gPump = &gNoPump;
ProgressView* gProgress = &gNoProgress;
FormHost* gForms = &gNoForms;

}  // namespace

Clock& TheClock() { return *gClock; }
Random& TheRandom() { return *gRandom; }
EventPump& ThePump() { return *gPump; }
ProgressView& TheProgress() { return *gProgress; }
FormHost& TheForms() { return *gForms; }

void InstallClock(Clock* c) { gClock = c ? c : &gSystemClock; }
void InstallRandom(Random* r) { gRandom = r ? r : &gMersenne; }
void InstallPump(EventPump* p) { gPump = p ? p : &gNoPump; }
void InstallProgress(ProgressView* p) { gProgress = p ? p : &gNoProgress; }
void InstallForms(FormHost* f) { gForms = f ? f : &gNoForms; }

void UnloadAllForms() { gForms->UnloadAllForms(); }

}  // namespace tavrin
