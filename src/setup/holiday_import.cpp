#include "setup/holiday_import.h"

#include <libical/ical.h>

#include <algorithm>
#include <memory>

#include "base/calendar.h"
#include "base/text.h"

namespace tavrin {
namespace {

struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

std::optional<int64_t> DayOf(const icaltimetype& t) {
  if (icaltime_is_null_time(t) || t.year < 1900 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 ||
      t.day > DaysInMonth(t.year, t.month))
    return std::nullopt;
  return DaysFromCivil(t.year, t.month, t.day);
}

std::string NameOf(const char* summary) {
  std::string name = OfficeFieldText(Utf8ToCp1252(summary ? summary : ""));
  name = TrimSpaces(name);
  if (name.size() > kMaxOfficeNameBytes) name.resize(kMaxOfficeNameBytes);
  return name.empty() ? std::string("Holiday") : name;
}

}  // namespace

std::optional<std::vector<Closure>> ReadHolidayCalendar(std::string_view ics, std::string& error) {
  if (ics.size() > kMaxHolidayFileBytes) {
    error = "the file is too large for a calendar of holidays";
    return std::nullopt;
  }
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
  std::vector<Closure> out;
  for (icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); ev;
       ev = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
    const auto start = DayOf(icalcomponent_get_dtstart(ev));
    if (!start) continue;
    const icaltimetype endTime = icalcomponent_get_dtend(ev);
    // No end, or an end on the same day: the one day.
    int64_t end = *start + 1;
    if (const auto e = DayOf(endTime); e && *e > *start) end = *e;
    if (end - *start > kMaxHolidayEventDays) continue;
    const std::string name = NameOf(icalcomponent_get_summary(ev));
    for (int64_t d = *start; d < end && out.size() < kMaxClosures; ++d) out.push_back({d, name});
  }
  std::stable_sort(out.begin(), out.end(), [](const Closure& a, const Closure& b) { return a.date < b.date; });
  out.erase(std::unique(out.begin(), out.end(), [](const Closure& a, const Closure& b) { return a.date == b.date; }),
            out.end());
  return out;
}

int MergeClosures(std::vector<Closure>& into, const std::vector<Closure>& add) {
  OfficeCalendar c;
  c.closures = std::move(into);
  int added = 0;
  for (const Closure& cl : add)
    if (!ClosureOn(c, cl.date) && SetClosure(c, cl.date, cl.name)) ++added;
  into = std::move(c.closures);
  return added;
}

}  // namespace tavrin
