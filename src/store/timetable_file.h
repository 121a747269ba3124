// TimeTable.Dat, loaded and saved with the progress window, and SaveAll of
// the five data files. Every routine either completes or ends the program on
// a failure path.
#pragma once

#include "store/office.h"
#include "store/session.h"

namespace tavrin {

void LoadTimeTable(Office& office, Session& session);
void SaveTimeTable(Office& office, const Session& session);
// TimeTable, Users, Where, Pass, Start: all five written aside first, then the
// note naming them (the commit point of the set), then put in place in that
// order, then the note removed. Readers and the next holder of the lock
// honour the note (store/whole_set.h).
// The office is sealed first: no clear password leaves memory.
void SaveAll(Office& office, const Session& session);

}  // namespace tavrin
