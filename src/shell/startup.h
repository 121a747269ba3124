// The start of a run, before the first window: the random generator and the
// session number.
#pragma once

namespace tavrin {

// Seeds the generator from the time of day and draws SessionId (0..9998).
void StartRun();

}  // namespace tavrin
