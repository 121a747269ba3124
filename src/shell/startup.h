// The start of a run, before the first window: the random generator and the
// session number.
#pragma once

#include "model/session.h"

namespace tavrin {

// Seeds the generator from the time of day and draws the session's SessionId
// (0..9998).
void StartRun(Session& session);

}  // namespace tavrin
