// The iCalendar files of tavrin-cli ics (RFC 5545, made with libical): one
// calendar per user and one for the team.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "model/office.h"
#include "publish/publish.h"

namespace tavrin {

inline constexpr std::string_view kTeamCalendar = "team";

// The file name (without ".ics") of every user's calendar: the person key
// made safe as for Setup's exports. Names that come out equal (letter case
// ignored, as on the desks that sync the folder) or equal to the team's get
// " (2)", " (3)", ... in name order. Indexed by user.
std::vector<std::string> CalendarFileNames(const Office& m);

// The iCalendar text (RFC 5545) of `users` over the working days dated
// from..to: one all-day event per day with anything recorded, days the office
// is closed left out. For the team
// calendar every summary starts with the user's name ("Ann: Office"). UIDs
// depend on the person key, the date and the calendar only. `stamp` is
// DTSTAMP. Names show control characters as "?"; every line is folded at 75
// octets.
std::string BuildCalendar(const Office& m, const std::vector<int16_t>& users, bool team, int64_t from, int64_t to,
                          std::time_t stamp, std::string_view calendarName);
// The same, handed to `sink` an event at a time; false when the sink refused a piece.
bool WriteCalendar(const Office& m, const std::vector<int16_t>& users, bool team, int64_t from, int64_t to,
                   std::time_t stamp, std::string_view calendarName, const TextSink& sink);

// "-//Tavrin//Tavrin <version>//EN"
std::string CalendarProductId();

}  // namespace tavrin
