#include "shell/startup.h"

#include <cmath>

#include "platform/seams.h"
#include "store/model.h"

namespace tavrin {

void InitCalendarTables() {
  static const char* const kNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                       "Thursday", "Friday", "Saturday"};
  Model& m = M();
  for (int i = 1; i <= 7; ++i) m.DayNames[i] = kNames[i - 1];
  for (int i = 1; i <= 7; ++i) m.DayAbbrevs[i] = m.DayNames[i].substr(0, 3);
  m.TabChar = std::string(1, '\t');
}

void StartRun() {
  // Seconds since midnight, with fractions so that two runs started within the
  // same second still differ.
  const double t = Timer();
  TheRandom().Seed(static_cast<uint64_t>(t * 1e6));
  M().SessionId = static_cast<int16_t>(std::floor(Rnd() * 9999));
  InitCalendarTables();
}

}  // namespace tavrin
