// The iCalendar side of publishing, written with libical.
#include "publish/publish_ics.h"

#include <libical/ical.h>

#include <algorithm>
#include <memory>
#include <set>

#include "base/calendar.h"
#include "base/text.h"
#include "format/safe_file_name.h"
#include "publish/publish.h"

namespace tavrin {
namespace {

std::string FoldCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

icaltimetype DateValue(int64_t date) {
  const CivilDate c = CivilFromDays(date);
  icaltimetype t = icaltime_null_date();
  t.year = static_cast<int>(c.year);
  t.month = c.month;
  t.day = c.day;
  return t;
}

// "<person key in hex>[-team]@tavrin", the part of an event's UID after its date.
std::string UidOfPerson(std::string_view utf8Key, bool team) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string uid(utf8Key.size() * 2, '0');
  for (size_t i = 0; i < utf8Key.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(utf8Key[i]);
    uid[2 * i] = kHex[b >> 4];
    uid[2 * i + 1] = kHex[b & 15];
  }
  if (team) uid += "-team";
  uid += "@tavrin";
  return uid;
}

// "yyyymmdd-<person key in hex>[-team]@tavrin": the same for the same person,
// date and calendar on every run, and made of characters every client keeps.
std::string EventUid(std::string_view person, int64_t date) {
  const CivilDate c = CivilFromDays(date);
  char day[16];
  std::snprintf(day, sizeof day, "%04d%02d%02d-", static_cast<int>(c.year), c.month, c.day);
  std::string uid;
  uid.reserve(9 + person.size());
  uid += day;
  uid += person;
  return uid;
}

struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

// A component's content lines as libical writes them, unfolded. libical folds
// the line together with its CR LF, so a line of the wrong length ends in
// "\r\r\n \n"; and it ends lines in CR LF and folds with CR LF + space only.
// The values it writes hold no CR or LF (text is escaped, names have no
// control characters), so removing every CR LF + space gives back the lines
// exactly, a bad fold included.
std::string UnfoldedText(icalcomponent* c) {
  char* text = icalcomponent_as_ical_string_r(c);
  std::string folded = text ? text : "";
  icalmemory_free_buffer(text);
  std::string out;
  out.reserve(folded.size());
  for (size_t at = 0;;) {
    const size_t fold = folded.find("\r\n ", at);
    out.append(folded, at, fold == std::string::npos ? std::string::npos : fold - at);
    if (fold == std::string::npos) break;
    at = fold + 3;
  }
  return out;
}

// Unfolded content lines (each ending in CR LF) folded as RFC 5545 says:
// no line longer than 75 octets without its CR LF, every further part on a
// line of its own after CR LF and one space, never inside a UTF-8 sequence.
std::string FoldLines(std::string_view lines) {
  constexpr size_t kOctets = 75;
  std::string out;
  out.reserve(lines.size() + lines.size() / 24);
  while (!lines.empty()) {
    size_t end = lines.find("\r\n");
    if (end == std::string_view::npos) end = lines.size();
    std::string_view line = lines.substr(0, end);
    lines.remove_prefix(std::min(lines.size(), end + 2));
    size_t room = kOctets;
    for (bool first = true; first || !line.empty(); first = false) {
      if (!first) out += ' ';
      size_t cut = std::min(room, line.size());
      // Back to the first byte of a character (a UTF-8 sequence is at most 4 bytes).
      if (cut < line.size()) {
        size_t start = cut;
        while (start > 0 && cut - start < 3 && (static_cast<unsigned char>(line[start]) & 0xC0) == 0x80) --start;
        // Not UTF-8 there (or nothing before it): cut at the octet.
        if (start > 0 && (static_cast<unsigned char>(line[start]) & 0xC0) != 0x80) cut = start;
      }
      out.append(line.substr(0, cut));
      out += "\r\n";
      line.remove_prefix(cut);
      room = kOctets - 1;
    }
  }
  return out;
}

}  // namespace

std::string CalendarProductId() { return "-//Tavrin//Tavrin " TAVRIN_VERSION "//EN"; }

std::vector<std::string> CalendarFileNames(const Office& m) {
  std::vector<std::string> names(kSlots);
  std::set<std::string> taken = {std::string(kTeamCalendar)};
  const std::vector<std::string> keys = Utf8PersonKeysOf(m);
  for (int16_t u : UsersInNameOrder(m)) {
    const std::string base = SafeFileName(keys[static_cast<size_t>(u)]);
    std::string name = base;
    for (int n = 2; taken.count(FoldCase(name)); ++n) name = base + " (" + std::to_string(n) + ")";
    taken.insert(FoldCase(name));
    names[static_cast<size_t>(u)] = name;
  }
  return names;
}

std::string BuildCalendar(const Office& m, const std::vector<int16_t>& users, bool team, int64_t from, int64_t to,
                          std::time_t stamp, std::string_view calendarName) {
  std::string out;
  WriteCalendar(m, users, team, from, to, stamp, calendarName, [&](std::string_view piece) {
    out += piece;
    return true;
  });
  return out;
}

bool WriteCalendar(const Office& m, const std::vector<int16_t>& users, bool team, int64_t from, int64_t to,
                   std::time_t stamp, std::string_view calendarName, const TextSink& sink) {
  std::unique_ptr<icalcomponent, ComponentFree> cal(icalcomponent_new_vcalendar());
  icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
  icalcomponent_add_property(cal.get(), icalproperty_new_prodid(CalendarProductId().c_str()));
  icalcomponent_add_property(cal.get(), icalproperty_new_calscale("GREGORIAN"));
  icalcomponent_add_property(cal.get(), icalproperty_new_method(ICAL_METHOD_PUBLISH));
  // The calendar's name as clients show it: NAME, and the older X-WR-CALNAME
  // that many clients still read instead.
  const std::string calName = Utf8Printable(calendarName);
  icalcomponent_add_property(cal.get(), icalproperty_new_name(calName.c_str()));
  icalproperty* title = icalproperty_new_x(calName.c_str());
  icalproperty_set_x_name(title, "X-WR-CALNAME");
  icalcomponent_add_property(cal.get(), title);

  // The calendar's own lines, then each event written as libical writes it
  // inside a calendar, one at a time, straight to the sink: a large calendar
  // never sits in memory as a whole.
  std::string head = UnfoldedText(cal.get());
  const size_t end = head.rfind("END:VCALENDAR");
  if (end == std::string::npos) return false;
  head.resize(end);
  if (!sink(FoldLines(head))) return false;

  const icaltimetype dtstamp = icaltime_from_timet_with_zone(stamp, 0, icaltimezone_get_utc_timezone());
  const std::vector<std::string> keys = Utf8PersonKeysOf(m);
  std::vector<std::string> names, persons;
  for (int16_t u : users) {
    names.push_back(ShownText(m.UserNames[static_cast<size_t>(u)]));
    persons.push_back(UidOfPerson(keys[static_cast<size_t>(u)], team));
  }

  WorkingDayWalk walk(m.StartDate);
  for (int d = 0; d < kDays; ++d) {
    const int64_t date = walk.Next();
    if (date < from) continue;
    if (date > to) break;
    if (ClosureOn(m.Calendar, date)) continue;  // the office is closed: no one is anywhere for it
    for (size_t i = 0; i < users.size(); ++i) {
      std::string summary = EventSummary(m, PlacesOf(m, users[i], d));
      if (summary.empty()) continue;
      if (team) summary = names[i] + ": " + summary;
      const std::string uid = EventUid(persons[i], date);
      std::unique_ptr<icalcomponent, ComponentFree> ev(icalcomponent_new_vevent());
      icalcomponent_add_property(ev.get(), icalproperty_new_uid(uid.c_str()));
      icalcomponent_add_property(ev.get(), icalproperty_new_dtstamp(dtstamp));
      icalcomponent_add_property(ev.get(), icalproperty_new_dtstart(DateValue(date)));
      icalcomponent_add_property(ev.get(), icalproperty_new_dtend(DateValue(date + 1)));
      icalcomponent_add_property(ev.get(), icalproperty_new_summary(summary.c_str()));
      // Where someone is does not make them busy.
      icalcomponent_add_property(ev.get(), icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
      if (!sink(FoldLines(UnfoldedText(ev.get())))) return false;
    }
  }
  return sink("END:VCALENDAR\r\n");
}

}  // namespace tavrin
