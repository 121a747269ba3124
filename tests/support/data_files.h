// Reading the data folder back as a login does, to hold saved files against
// the office that wrote them.
#pragma once

#include "model/office.h"
#include "model/session.h"

namespace tavrin::test {

// Passwords, users, timetable, start date and locations, in the order of a
// login, into the office.
void LoadAllDataFiles(Office& office, Session& session);

// Counts, names, passwords, locations, start date and the whole timetable.
void ExpectSameData(const Office& want, const Office& got);

// Reloads the data files into the office, emptied first with its session,
// and expects the data the office held before. The reloaded office stays.
void ExpectDataFilesHoldOffice(Office& office, Session& session);

}  // namespace tavrin::test
