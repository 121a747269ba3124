// Reading the data folder back as a login does, to hold saved files against
// the model that wrote them.
#pragma once

#include "store/model.h"

namespace tavrin::test {

// Passwords, users, timetable, start date and locations, in the order of a
// login, into the model.
void LoadAllDataFiles();

// Counts, names, passwords, locations, start date and the whole timetable.
void ExpectSameData(const Model& want, const Model& got);

// Reloads the data files into a fresh model and expects the data the model
// held before. The reloaded model is left in place.
void ExpectDataFilesHoldModel();

}  // namespace tavrin::test
