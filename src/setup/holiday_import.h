// Public holidays from an iCalendar file (.ics, as governments and calendar
// programs publish them), read with libical into closures of the office:
// every day an event covers becomes a closure named by the event's summary.
// The file is the administrator's choice but its contents are untrusted:
// its size, the days of one event and the closures it gives are bounded.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/office_calendar.h"

namespace tavrin {

inline constexpr size_t kMaxHolidayFileBytes = 4u << 20;
inline constexpr int kMaxHolidayEventDays = 31;

// The closures of an iCalendar text, in date order, one per date (the first
// event of a date names it). An event without a date, with a date outside
// 1900..9999 or longer than kMaxHolidayEventDays is passed over; a summary
// is taken as UTF-8 into the files' code page and cut to the longest name.
// nullopt (with the reason in error) for text that is no calendar.
std::optional<std::vector<Closure>> ReadHolidayCalendar(std::string_view ics, std::string& error);

// Adds the closures of `add` whose dates have none in `into` (a closure the
// administrator set stays as it is). Returns how many were added.
int MergeClosures(std::vector<Closure>& into, const std::vector<Closure>& add);

}  // namespace tavrin
