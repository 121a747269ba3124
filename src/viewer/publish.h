// The timetable in the forms other programs read: the day's board as text and
// as JSON, the long-form CSV of every user and working day, and iCalendar
// files of who is where. All text out is UTF-8. Nothing here touches the
// data folder; tavrin-cli reads the office and writes what these return.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/office.h"
#include "viewer/board.h"

namespace tavrin {

// A date typed as "dd/mm/yyyy" (day and month of one or two digits, a year of
// four), or nullopt when it is not a date of the calendar.
std::optional<int64_t> ParseShortDate(std::string_view text);

// Users 1..UserCount (the administrator left out) in name order.
std::vector<int16_t> UsersInNameOrder(const Office& m);

// The user named exactly `utf8Name`, or nullopt.
std::optional<int16_t> FindUser(const Office& m, std::string_view utf8Name);

// ---- today ----------------------------------------------------------------

// One block per location, then "Not recorded", under a heading with the date.
std::string BoardText(const Office& m, const DayBoard& b);
// {"date", "working_day", "locations": [{"name", "am", "pm"}], "not_recorded": {"am", "pm"}}
// on one line.
std::string BoardJson(const Office& m, const DayBoard& b);

// ---- export ---------------------------------------------------------------

// Header "Name,Date,Weekday,AM,PM", then one record per user (in the order
// given) and working day dated from..to (inclusive), CR LF line ends.
std::string LongFormCsv(const Office& m, const std::vector<int16_t>& users, int64_t from, int64_t to);

// ---- iCalendar (the calendars themselves: viewer/publish_ics.h) ------------

// What an event says: "Office" when both halves are at one place, else
// "AM Office / PM Home"; a half with nothing recorded is left out ("AM Office").
// Empty when nothing is recorded that day.
std::string EventSummary(const Office& m, const DayPlaces& p);

}  // namespace tavrin
