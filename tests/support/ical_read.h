// Calendars read back with libical, as a calendar program would read them.
// Every event must be an all-day event with a DTSTAMP and a UID of its own.
#pragma once

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <map>
#include <string>
#include <string_view>

#include "base/calendar.h"

namespace tavrin::test {

struct ParsedEvent {
  std::string summary, uid;
  int64_t date = 0;
  int64_t end = 0;
};

// The calendar read back by libical: its PRODID, name and events by UID.
struct ParsedCalendar {
  std::string prodid, name, calname;  // calname: X-WR-CALNAME
  std::map<std::string, ParsedEvent> events;
};

// What a strict reader refuses in iCalendar text (RFC 5545 section 3.1), or
// empty: every line ends in CR LF with no other CR or LF; no line is longer
// than 75 octets; a folded line goes on after CR LF and a space; every line is
// whole UTF-8 on its own (no fold inside a character); unfolded, a content
// line holds no control character.
inline std::string IcsLineProblem(std::string_view text) {
  auto validUtf8 = [](std::string_view s) {
    for (size_t i = 0; i < s.size();) {
      const unsigned char c = static_cast<unsigned char>(s[i]);
      const size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
      if (n == 0 || i + n > s.size()) return false;
      for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
      i += n;
    }
    return true;
  };
  std::string content;  // the content line being unfolded
  auto contentProblem = [&]() -> std::string {
    for (size_t i = 0; i < content.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(content[i]);
      if (c < 0x20 || c == 0x7F) return "control character in: " + content.substr(0, 120);
      // U+0080..U+009F, the C1 controls
      if (c == 0xC2 && i + 1 < content.size() && static_cast<unsigned char>(content[i + 1]) < 0xA0)
        return "C1 control in: " + content.substr(0, 120);
    }
    return {};
  };
  size_t lineNo = 0;
  while (!text.empty()) {
    ++lineNo;
    const size_t lf = text.find('\n');
    if (lf == std::string_view::npos) return "line " + std::to_string(lineNo) + " does not end in CR LF";
    if (lf == 0 || text[lf - 1] != '\r') return "line " + std::to_string(lineNo) + " ends in a bare LF";
    const std::string_view line = text.substr(0, lf - 1);
    text.remove_prefix(lf + 1);
    if (line.find('\r') != std::string_view::npos) return "line " + std::to_string(lineNo) + " holds a bare CR";
    if (line.size() > 75) return "line " + std::to_string(lineNo) + " has " + std::to_string(line.size()) + " octets";
    if (!validUtf8(line)) return "line " + std::to_string(lineNo) + " is not whole UTF-8";
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      if (lineNo == 1) return "the first line is a continuation";
      content.append(line.substr(1));
      continue;
    }
    if (line.empty()) return "line " + std::to_string(lineNo) + " is empty";
    if (std::string p = contentProblem(); !p.empty()) return p;
    content.assign(line);
  }
  return contentProblem();
}

inline ParsedCalendar ReadCalendar(const std::string& text) {
  ParsedCalendar out;
  icalcomponent* cal = icalparser_parse_string(text.c_str());
  EXPECT_NE(cal, nullptr);
  if (!cal) return out;
  EXPECT_EQ(icalcomponent_isa(cal), ICAL_VCALENDAR_COMPONENT);
  EXPECT_EQ(icalcomponent_count_errors(cal), 0) << text.substr(0, 2000);
  if (icalproperty* p = icalcomponent_get_first_property(cal, ICAL_PRODID_PROPERTY))
    out.prodid = icalproperty_get_prodid(p);
  if (icalproperty* p = icalcomponent_get_first_property(cal, ICAL_NAME_PROPERTY)) out.name = icalproperty_get_name(p);
  for (icalproperty* p = icalcomponent_get_first_property(cal, ICAL_X_PROPERTY); p;
       p = icalcomponent_get_next_property(cal, ICAL_X_PROPERTY))
    if (std::string_view(icalproperty_get_x_name(p)) == "X-WR-CALNAME") out.calname = icalproperty_get_x(p);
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
