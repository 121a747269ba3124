// The files Setup writes beside the data files: the export of a user's
// timetable before the user is deleted, and the names they are written under.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "folder/folder.h"
#include "format/safe_file_name.h"
#include "model/office.h"

namespace tavrin {

// The full path of a user's export file: the data folder `folder`, the
// user's name (model text) made safe, ".Prn".
std::string UserExportPath(const Folder& folder, const std::string& userName);

// The export file: the user's name, the heading "Date AM: PM", then one line
// per working day 0..999 (dates under startDate) with the AM location and the
// PM location, the PM always in the third field.
std::string BuildUserExport(const std::string& userName, const TimeTableRow& row,
                            const std::array<std::string, kSlots>& locations, int32_t startDate);

}  // namespace tavrin
