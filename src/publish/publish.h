// The timetable in the forms other programs read: the day's board as text and
// as JSON, the long-form CSV of every user and working day, and iCalendar
// files of who is where. All text out is UTF-8. Nothing here touches the
// data folder; tavrin-cli reads the office and writes what these return.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/office.h"
#include "model/person_keys.h"
#include "publish/board.h"

namespace tavrin {

// A date typed as "dd/mm/yyyy" (day and month of one or two digits, a year of
// four), or nullopt when it is not a date of the calendar.
std::optional<int64_t> ParseShortDate(std::string_view text);

// Users 1..UserCount (the administrator left out) in name order.
std::vector<int16_t> UsersInNameOrder(const Office& m);

// How a user is named outside the data files: the person key
// (model/person_keys.h, counted over rows 0..UserCount) in UTF-8. Indexed by
// user; the administrator's entry is empty.
std::vector<std::string> Utf8PersonKeysOf(const Office& m);

// The user whose person key is exactly `utf8Key` ("Ann", "Ann (2)"), or nullopt.
std::optional<int16_t> FindUser(const Office& m, std::string_view utf8Key);

// A name from the data files as every output shows it: UTF-8 with each
// control character made "?", as in the log.
std::string ShownText(std::string_view cp1252);

// Receives an output piece by piece while it is made; false stops the making
// (the piece could not be written).
using TextSink = std::function<bool(std::string_view piece)>;

// ---- today ----------------------------------------------------------------

// One block per location (names with their control characters made "?"), then
// "Not recorded", under a heading with the date, the closure ("Closed:
// Christmas Day"), the headcounts of AM and PM and the flag of an over-booked
// office (OverbookedText).
std::string BoardText(const Office& m, const DayBoard& b);
// {"date", "working_day", "locations": [{"name", "am", "pm"}], "not_recorded": {"am", "pm"},
//  "closed": name or null, "headcount": {"am": {"in_office", "desks", "working_elsewhere",
//  "away", "not_recorded", "overbooked"}, "pm": {...}}} on one line; "overbooked" is
//  the office's, whatever team the board shows.
std::string BoardJson(const Office& m, const DayBoard& b);

// ---- export ---------------------------------------------------------------

// Header "Name,Date,Weekday,AM,PM", then one record per user (in the order
// given) and working day dated from..to (inclusive) on which the office is
// not closed, CR LF line ends. Names
// keep their bytes but control characters, which become "?".
std::string LongFormCsv(const Office& m, const std::vector<int16_t>& users, int64_t from, int64_t to);
// The same, handed to `sink` in pieces of whole rows, each about 64 KiB or a
// single longer row; false when the sink refused one.
bool WriteLongFormCsv(const Office& m, const std::vector<int16_t>& users, int64_t from, int64_t to,
                      const TextSink& sink);

// ---- iCalendar (the calendars themselves: publish/publish_ics.h) ------------

// What an event says: "Office" when both halves are at one place, else
// "AM Office / PM Home"; a half with nothing recorded is left out ("AM Office").
// Empty when nothing is recorded that day.
std::string EventSummary(const Office& m, const DayPlaces& p);

}  // namespace tavrin
