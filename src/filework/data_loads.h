// The loads of TimeTable.Dat and Office.Dat, with the failure policy of
// filework/file_load.h (the list files' loads are filework/list_storage.h).
#pragma once

#include "model/office.h"
#include "model/session.h"

namespace tavrin {

// TimeTable.Dat, with the progress window.
void LoadTimeTable(Office& office, Session& session);

// Reads Office.Dat of the data folder into office.Calendar: missing means
// nothing set. A file in use is retried on request; a record check that does
// not match ends the program ("CRC wrong!"), any other damage goes to
// FatalFileError. The session remembers what was read.
void LoadOfficeCalendar(Office& office, Session& session);

}  // namespace tavrin
