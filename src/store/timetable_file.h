// TimeTable.Dat, loaded and saved with the progress window, and SaveAll of
// the five data files. Every routine either completes or ends the program on
// a failure path.
#pragma once


namespace tavrin {

void LoadTimeTable();
void SaveTimeTable();
// TimeTable, Users, Where, Pass, Start: all five written aside first, then the
// note naming them (the commit point of the set), then put in place in that
// order, then the note removed. Readers and the next holder of the lock
// honour the note (store/whole_set.h).
void SaveAll();

}  // namespace tavrin
