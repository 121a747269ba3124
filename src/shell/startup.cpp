#include "shell/startup.h"

#include <cmath>

#include "platform/seams.h"
#include "model/session.h"

namespace tavrin {

void StartRun(Session& session) {
  // Seconds since midnight, with fractions so that two runs started within the
  // same second still differ.
  const double t = Timer();
  TheRandom().Seed(static_cast<uint64_t>(t * 1e6));
  session.SessionId = static_cast<int16_t>(std::floor(Rnd() * 9999));
}

}  // namespace tavrin
