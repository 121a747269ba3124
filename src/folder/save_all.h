// SaveAll: the five data files of an office saved as one set. It either
// completes or ends the program on a failure path, offering recovery copies
// of the office.
#pragma once

#include "model/office.h"
#include "model/session.h"

namespace tavrin {

// TimeTable, Users, Where, Pass, Start: all five written aside first, then the
// note naming them (the commit point of the set), then put in place in that
// order, then the note removed. Readers and the next holder of the lock
// honour the note (folder/whole_set.h). The office's clear passwords are
// sealed first: none leaves memory in the clear.
void SaveAll(Office& office, Session& session);

}  // namespace tavrin
