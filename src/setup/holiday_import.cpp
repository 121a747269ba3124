/*
 * Reads an iCalendar file of holidays with libical and turns its whole-day events into closures on
 * the timetable's working days. It then merges these into the office's closures and writes the
 * message that reports the result. ReadHolidayCalendar walks the working days from the start date
 * and expands each event's own date, RDATEs and RRULEs into start days that touch that span,
 * dropping EXDATEs. Each closed working day is named after the first event in file order that
 * covers it. Whatever is left out is counted by reason, and MergeClosures adds its own counts of
 * days already closed or over the limit.
 */
#include "setup/holiday_import.h"

#include <libical/ical.h>

#include <algorithm>
#include <memory>
#include <set>

#include "base/calendar.h"
#include "base/text.h"

namespace tavrin {
namespace {

// Deleters, so libical objects are freed by unique_ptr on every return path.
struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
struct IteratorFree {
  void operator()(icalrecur_iterator* i) const { icalrecur_iterator_free(i); }
};

// The date of a time (its own date for a time of day), within 1900..9999.
std::optional<int64_t> DayOf(const icaltimetype& t) {
  // Any field out of range, including a day past the month's end such as 30 February, gives no
  // date rather than a wrong one.
  if (icaltime_is_null_time(t) || t.year < 1900 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 ||
      t.day > DaysInMonth(t.year, t.month))
    return std::nullopt;
  return DaysFromCivil(t.year, t.month, t.day);
}

// The reverse of DayOf: a date with no time of day for a day count, used to cap a rule's UNTIL.
icaltimetype DateOf(int64_t day) {
  const CivilDate c = CivilFromDays(day);
  icaltimetype t = icaltime_null_date();
  t.year = static_cast<int>(c.year);
  t.month = c.month;
  t.day = c.day;
  return t;
}

// The SUMMARY converted to office text, trimmed and cut to kMaxOfficeNameBytes; an event with no
// summary, or only spaces, is named Holiday.
std::string NameOf(const char* summary) {
  std::string name = OfficeFieldText(Utf8ToCp1252(summary ? summary : ""));
  name = TrimSpaces(name);
  if (name.size() > kMaxOfficeNameBytes) name.resize(kMaxOfficeNameBytes);
  return name.empty() ? std::string("Holiday") : name;
}

bool RepeatsWithinADay(icalrecurrencetype_frequency f) {
  return f == ICAL_SECONDLY_RECURRENCE || f == ICAL_MINUTELY_RECURRENCE || f == ICAL_HOURLY_RECURRENCE;
}

std::string Plural(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

}  // namespace

std::optional<HolidayFind> ReadHolidayCalendar(std::string_view ics, int32_t startDate, std::string& error) {
  // The size is checked before anything is parsed.
  if (ics.size() > kMaxHolidayFileBytes) {
    error = "the file is too large for a calendar of holidays";
    return std::nullopt;
  }
  // libical parses from a NUL-terminated string, so the view is copied first.
  const std::string text(ics);
  std::unique_ptr<icalcomponent, ComponentFree> root(icalparser_parse_string(text.c_str()));
  if (!root) {
    error = "the file is not an iCalendar file";
    return std::nullopt;
  }
  // The calendar itself, or the first one inside a wrapper of several.
  icalcomponent* cal = root.get();
  if (icalcomponent_isa(cal) != ICAL_VCALENDAR_COMPONENT)
    cal = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT);
  if (!cal) {
    error = "the file holds no calendar";
    return std::nullopt;
  }

  // The timetable's working days, in date order.
  std::vector<int64_t> workingDays;
  // The kWorkingDays working days from the start date, ascending as the lower_bound below needs.
  workingDays.reserve(kWorkingDays);
  WorkingDayWalk walk(startDate);
  for (int d = 0; d < kWorkingDays; ++d) workingDays.push_back(walk.Next());
  HolidayFind found;
  found.firstDay = workingDays.front();
  found.lastDay = workingDays.back();
  std::vector<std::string> names(workingDays.size());  // the name of each working day closed, in file order
  // Counts rule steps over the whole file, so many rules together are stopped at
  // kMaxHolidayFileSteps, as each alone is at kMaxHolidayRuleSteps.
  int fileSteps = 0;

  for (icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); ev;
       ev = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
    const icaltimetype start = icalcomponent_get_dtstart(ev);
    const auto first = DayOf(start);
    if (!first) {
      ++found.undatedEvents;
      continue;
    }
    // Events with a time of day are counted and skipped; only date starts close days.
    if (!start.is_date) {
      ++found.timedEvents;
      continue;
    }
    // The end is the day after the last (DTEND, or DTSTART plus DURATION);
    // none, or one not after the start: the one day.
    int64_t length = 1;
    // For example, DTSTART on day 100 with an end on day 103 gives a length of 3: days 100, 101
    // and 102.
    if (const auto e = DayOf(icalcomponent_get_dtend(ev)); e && *e > *first) length = *e - *first;
    if (length > kMaxHolidayEventDays) {
      ++found.longEvents;
      continue;
    }

    // The dates the event starts on that can touch the working days.
    const auto touches = [&](int64_t s) { return s + length - 1 >= found.firstDay && s <= found.lastDay; };
    // A set, so a start found by DTSTART, RDATE and RRULE alike is taken once, and starts come out
    // in date order.
    std::set<int64_t> starts{*first};
    bool repeating = false;
    for (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(ev, ICAL_RDATE_PROPERTY)) {
      repeating = true;
      const icaldatetimeperiodtype r = icalproperty_get_rdate(p);
      // An RDATE may be a date or a period; a period gives its start.
      const auto d = DayOf(icaltime_is_null_time(r.time) ? r.period.start : r.time);
      if (d && touches(*d)) starts.insert(*d);
    }
    for (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(ev, ICAL_RRULE_PROPERTY)) {
      repeating = true;
      icalrecurrencetype rule = icalproperty_get_rrule(p);
      if (rule.freq == ICAL_NO_RECURRENCE) {
        ++found.unreadableRules;
        continue;
      }
      // An event of whole days repeating by the hour, minute or second would
      // have libical step through every second of the years searched.
      if (RepeatsWithinADay(rule.freq)) {
        ++found.subDailyRules;
        continue;
      }
      // Never past the last working day, whatever the rule's own end: libical
      // also stops its search for a date that matches there.
      const auto until = DayOf(rule.until);
      if (!until || *until > found.lastDay) rule.until = DateOf(found.lastDay);
      std::unique_ptr<icalrecur_iterator, IteratorFree> it(icalrecur_iterator_new(rule, start));
      if (!it) {
        ++found.unreadableRules;
        continue;
      }
      // steps counts this rule and fileSteps the whole file; reaching either limit marks the rule
      // cut short but keeps the dates found so far.
      for (int steps = 0;; ++steps, ++fileSteps) {
        if (steps >= kMaxHolidayRuleSteps || fileSteps >= kMaxHolidayFileSteps) {
          ++found.cutShortRules;
          break;
        }
        const auto d = DayOf(icalrecur_iterator_next(it.get()));
        // A null time from the iterator at its end gives no day and ends the loop.
        if (!d || *d > found.lastDay) break;
        if (touches(*d)) starts.insert(*d);
      }
    }
    std::set<int64_t> except;
    for (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(ev, ICAL_EXDATE_PROPERTY))
      if (const auto d = DayOf(icalproperty_get_exdate(p))) except.insert(*d);

    const std::string name = NameOf(icalcomponent_get_summary(ev));
    for (const int64_t s : starts) {
      if (except.count(s)) continue;
      for (int64_t day = s; day < s + length; ++day) {
        if (day < found.firstDay || day > found.lastDay) {
          // A repeating event is followed over the working days only.
          if (!repeating) ++found.daysOutside;
          continue;
        }
        // Binary search in the working days: a day within the span but not among them is a
        // non-working day.
        const auto at = std::lower_bound(workingDays.begin(), workingDays.end(), day);
        if (at == workingDays.end() || *at != day) {
          ++found.nonWorkingDays;
          continue;
        }
        std::string& named = names[static_cast<size_t>(at - workingDays.begin())];
        // The first event in file order to cover a day names it; later ones leave that name.
        if (named.empty()) named = name;
      }
    }
  }
  // Closures come out in working-day order, whatever the order of the file.
  for (size_t i = 0; i < names.size(); ++i)
    if (!names[i].empty()) found.closures.push_back({workingDays[i], std::move(names[i])});
  return found;
}

ClosureMerge MergeClosures(std::vector<Closure>& into, const std::vector<Closure>& add) {
  // The closures are moved into a calendar so ClosureOn and SetClosure can work on them, then
  // moved back; a day already closed keeps its name.
  OfficeCalendar c;
  c.closures = std::move(into);
  ClosureMerge merged;
  for (const Closure& cl : add) {
    if (ClosureOn(c, cl.date))
      ++merged.alreadyClosed;
    else if (SetClosure(c, cl.date, cl.name))
      ++merged.added;
    else
      ++merged.overLimit;
  }
  into = std::move(c.closures);
  return merged;
}

std::string HolidayImportMessage(const HolidayFind& found, const ClosureMerge& merged, std::string_view path) {
  // Plural gives, for example, "1 closure" or "3 closures".
  std::string text = Plural(merged.added, "closure", "closures") + " added from " + std::string(path) +
                     (merged.alreadyClosed > 0 ? " (days already closed keep their names)." : ".");
  std::vector<std::string> left;
  // Only reasons with a count above zero get a line, in the fixed order below.
  const auto note = [&left](int n, const char* one, const char* many, const std::string& why) {
    if (n > 0) left.push_back(Plural(n, one, many) + why);
  };
  note(found.timedEvents, "event", "events", " with a time of day: only events of whole days close the office");
  note(found.nonWorkingDays, "day", "days", " on a weekend: not working days of the timetable");
  note(found.daysOutside, "day", "days",
       " outside the timetable's working days, " + ShortDate(found.firstDay) + " to " + ShortDate(found.lastDay));
  note(found.longEvents, "event", "events", " longer than " + std::to_string(kMaxHolidayEventDays) + " days");
  note(found.undatedEvents, "event", "events", " without a date that can be read");
  note(found.subDailyRules, "repeat rule", "repeat rules",
       " more often than daily: only the event's own dates are taken");
  note(found.unreadableRules, "repeat rule", "repeat rules",
       " that could not be followed: only the event's own dates are taken");
  note(found.cutShortRules, "repeat rule", "repeat rules", " with too many repeats to follow: cut short");
  note(merged.overLimit, "day", "days",
       " beyond the limit of " + std::to_string(kMaxClosures) + " closures of the office");
  if (!left.empty()) {
    // The lines are joined with CR LF.
    text += "\r\nLeft out:";
    for (const std::string& l : left) text += "\r\n" + l;
  }
  return text;
}

}  // namespace tavrin
