// TimeTable.Dat, loaded and saved with the progress window, and SaveAll of
// the five data files. Every routine either completes or ends the program on
// a failure path.
#pragma once


namespace tavrin {

void LoadTimeTable();
void SaveTimeTable();
// TimeTable, Users, Where, Pass, Start: all five written aside first, then put
// in place in that order.
void SaveAll();

}  // namespace tavrin
