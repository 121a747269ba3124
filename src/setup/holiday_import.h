// Public holidays from an iCalendar file (.ics, as governments and calendar
// programs publish them), read with libical into closures of the office.
// Only events of whole days close the office (a meeting with a time of day
// does not); an event of several days closes each of them; a repeating event
// (RRULE, RDATE, less its EXDATEs) closes each of its dates that falls in the
// timetable's 1000 working days. A date that is not one of those working days
// (a Saturday, a Sunday after the first day, a day before or after them) is
// left out, and what was left out is counted so the administrator is told.
// The file is the administrator's choice but its contents are untrusted:
// its size, the days of one event and the repeats followed are bounded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/office_calendar.h"

namespace tavrin {

inline constexpr size_t kMaxHolidayFileBytes = 4u << 20;
inline constexpr int kMaxHolidayEventDays = 31;
// The dates one repeat rule is followed for, and all rules of a file together.
// A rule is followed no further than the last working day in any case.
inline constexpr int kMaxHolidayRuleSteps = 50000;
inline constexpr int kMaxHolidayFileSteps = 200000;

// What a calendar gives for the timetable, and what it held that closes nothing.
struct HolidayFind {
  std::vector<Closure> closures;  // working days only, in date order, one per date
  int timedEvents = 0;            // events with a time of day
  int undatedEvents = 0;          // events without a date that can be read
  int longEvents = 0;             // events longer than kMaxHolidayEventDays
  int subDailyRules = 0;          // rules repeating more often than daily: the event's own dates only
  int unreadableRules = 0;        // rules libical could not follow: the event's own dates only
  int cutShortRules = 0;          // rules stopped by kMaxHolidayRuleSteps or kMaxHolidayFileSteps
  int nonWorkingDays = 0;         // days between the first and the last working day that are none
  int daysOutside = 0;            // days of one-off events before the first or after the last working day
  int64_t firstDay = 0;           // the first and last working day of the timetable
  int64_t lastDay = 0;
};

// The closures of an iCalendar text for a timetable starting at `startDate`:
// the first event of a date names it; a summary is taken as UTF-8 into the
// files' code page and cut to the longest name. An event with a date outside
// 1900..9999 counts as undated. nullopt (with the reason in error) for text
// that is no calendar.
std::optional<HolidayFind> ReadHolidayCalendar(std::string_view ics, int32_t startDate, std::string& error);

// Adds the closures of `add` whose dates have none in `into` (a closure the
// administrator set stays as it is), as far as the office's limit allows.
struct ClosureMerge {
  int added = 0;
  int alreadyClosed = 0;
  int overLimit = 0;
};
ClosureMerge MergeClosures(std::vector<Closure>& into, const std::vector<Closure>& add);

// The message of an import from `path` (UTF-8): how many closures were added,
// then each kind of thing left out, with its count and why.
std::string HolidayImportMessage(const HolidayFind& found, const ClosureMerge& merged, std::string_view path);

}  // namespace tavrin
