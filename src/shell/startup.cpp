#include "shell/startup.h"

#include <cmath>

#include "model/session.h"
#include "platform/seams.h"

namespace tavrin {

void StartRun(Session& session) {
  // Seconds since midnight, with fractions so that two runs started within the
  // same second still differ.
  const double t = Timer();
  TheRandom().Seed(static_cast<uint64_t>(t * 1e6));
  session.SessionId = static_cast<int16_t>(std::floor(Rnd() * 9999));
}

}  // namespace tavrin
