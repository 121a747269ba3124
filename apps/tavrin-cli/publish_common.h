// What tavrin-cli's read-only commands that publish the timetable share:
// "today" (the day's board as text or JSON), "export" (long-form CSV) and
// "ics" (iCalendar files). They read the data files as one set without the
// lock and never write into the data folder.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folder/folder.h"
#include "model/office.h"

namespace tavrin {

// The value of a date option (DD/MM/YYYY); nullopt, after a message, when it is none.
std::optional<int64_t> DateOption(std::string_view option, const std::optional<std::string>& value);

// A number of weeks from 0 to 1000, or `fallback` when not given; nullopt after a message.
std::optional<int> WeeksOption(std::string_view option, const std::optional<std::string>& value, int fallback);

// The users named on the command line (each once, in name order), or every
// user when none is named. nullopt (and a message) for an unknown name.
std::optional<std::vector<int16_t>> ChosenUsers(const Office& m, const std::vector<std::string>& names);

// The users of the team named by --team, or every user without it; nullopt
// (and a message) for a team that is not there.
std::optional<std::vector<bool>> TeamOption(const Office& m, const std::optional<std::string>& team);

std::vector<int16_t> OnlyIn(const std::vector<int16_t>& users, const std::vector<bool>& in);

// Reads the data folder as one set; nullptr after a message when it cannot.
std::unique_ptr<Office> ReadData(const Folder& folder);

// Flushes standard output: kExitOk, or kExitFailed after a message.
int Finish();

}  // namespace tavrin
