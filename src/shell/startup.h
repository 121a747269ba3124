// The start of a run, before the first window: the random generator, the
// session number and the calendar names.
#pragma once

namespace tavrin {

// DayNames, DayAbbrevs (1..7, Sunday = 1) and TabChar.
void InitCalendarTables();

// Seeds the generator from the time of day, draws SessionId (0..9998) and
// fills the calendar tables.
void StartRun();

}  // namespace tavrin
