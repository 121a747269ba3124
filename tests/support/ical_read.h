// Calendars read back with libical, as a calendar program would read them.
// Every event must be an all-day event with a DTSTAMP and a UID of its own.
#pragma once

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <map>
#include <string>

#include "base/calendar.h"

namespace tavrin::test {

struct ParsedEvent {
  std::string summary, uid;
  int64_t date = 0;
  int64_t end = 0;
};

// The calendar read back by libical: its PRODID, name and events by UID.
struct ParsedCalendar {
  std::string prodid, name;
  std::map<std::string, ParsedEvent> events;
};

inline ParsedCalendar ReadCalendar(const std::string& text) {
  ParsedCalendar out;
  icalcomponent* cal = icalparser_parse_string(text.c_str());
  EXPECT_NE(cal, nullptr);
  if (!cal) return out;
  EXPECT_EQ(icalcomponent_isa(cal), ICAL_VCALENDAR_COMPONENT);
  EXPECT_EQ(icalcomponent_count_errors(cal), 0) << text.substr(0, 2000);
  if (icalproperty* p = icalcomponent_get_first_property(cal, ICAL_PRODID_PROPERTY)) out.prodid = icalproperty_get_prodid(p);
  if (icalproperty* p = icalcomponent_get_first_property(cal, ICAL_NAME_PROPERTY)) out.name = icalproperty_get_name(p);
  for (icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); ev;
       ev = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
    ParsedEvent e;
    e.summary = icalcomponent_get_summary(ev);
    e.uid = icalcomponent_get_uid(ev);
    const icaltimetype start = icalcomponent_get_dtstart(ev), end = icalcomponent_get_dtend(ev);
    EXPECT_TRUE(start.is_date) << e.uid;
    EXPECT_NE(icalcomponent_get_first_property(ev, ICAL_DTSTAMP_PROPERTY), nullptr);
    e.date = DaysFromCivil(start.year, start.month, start.day);
    e.end = DaysFromCivil(end.year, end.month, end.day);
    EXPECT_TRUE(out.events.emplace(e.uid, e).second) << "UID twice: " << e.uid;
  }
  icalcomponent_free(cal);
  return out;
}

}  // namespace tavrin::test
