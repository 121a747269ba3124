// Reading the five data files of a folder as one set without the lock: for
// looking at the data from a desk that does not hold it (the view-only
// windows, the read-only commands of tavrin-cli). Nothing is written and
// nothing is asked.
#pragma once

#include <string>

#include "store/model.h"

namespace tavrin {

struct WholeSetResult {
  bool ok = false;
  // When !ok: "<File>: <what>" or "<File>:<line>: <what>".
  std::string error;
};

// Reads Pass.Dat, Users.Dat, Where.Dat, Start.Dat and TimeTable.Dat of folder
// (ending in "/") into `into` (users, passwords, locations, start date and
// timetable; the run's state is left alone). `into` is complete only when the
// result is ok. Never writes and never takes the lock.
WholeSetResult ReadWholeSet(const std::string& folder, Model& into);

}  // namespace tavrin
