// TimeTable.Dat, saved with the progress window (the load, which asks the
// person at the desk, is filework/data_loads.h). Every routine either
// completes or ends the program on a failure path.
#pragma once

#include <string>

#include "model/office.h"
#include "model/session.h"

namespace tavrin {

void SaveTimeTable(Office& office, Session& session);
// The contents of TimeTable.Dat, made with the progress window open
// ("Saving..."), which stays open for the caller to close.
std::string ComposeTimeTableShowingProgress(const Office& office);

}  // namespace tavrin
