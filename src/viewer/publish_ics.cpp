// The iCalendar side of publishing, written with libical.
#include "viewer/publish_ics.h"

#include <libical/ical.h>

#include <memory>
#include <set>

#include "store/safe_file_name.h"
#include "base/calendar.h"
#include "base/text.h"
#include "viewer/publish.h"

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

// "yyyymmdd-<name in hex>[-team]@tavrin": the same for the same person, date
// and calendar on every run, and made of characters every client keeps.
std::string EventUid(std::string_view utf8Name, int64_t date, bool team) {
  static constexpr char kHex[] = "0123456789abcdef";
  const CivilDate c = CivilFromDays(date);
  char day[16];
  std::snprintf(day, sizeof day, "%04d%02d%02d", static_cast<int>(c.year), c.month, c.day);
  std::string uid = day;
  uid += '-';
  for (unsigned char b : utf8Name) {
    uid += kHex[b >> 4];
    uid += kHex[b & 15];
  }
  if (team) uid += "-team";
  uid += "@tavrin";
  return uid;
}

struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

std::string AsText(icalcomponent* c) {
  char* text = icalcomponent_as_ical_string_r(c);
  std::string out = text ? text : "";
  icalmemory_free_buffer(text);
  return out;
}

}  // namespace

std::string CalendarProductId() { return "-//Tavrin//Tavrin " TAVRIN_VERSION "//EN"; }

std::vector<std::string> CalendarFileNames(const Office& m) {
  std::vector<std::string> names(kSlots);
  std::set<std::string> taken = {std::string(kTeamCalendar)};
  for (int16_t u : UsersInNameOrder(m)) {
    const std::string base = SafeFileName(Cp1252ToUtf8(m.UserNames[static_cast<size_t>(u)]));
    std::string name = base;
    for (int n = 2; taken.count(FoldCase(name)); ++n) name = base + " (" + std::to_string(n) + ")";
    taken.insert(FoldCase(name));
    names[static_cast<size_t>(u)] = name;
  }
  return names;
}

std::string BuildCalendar(const Office& m, const std::vector<int16_t>& users, bool team, int64_t from,
                          int64_t to, std::time_t stamp, std::string_view calendarName) {
  std::unique_ptr<icalcomponent, ComponentFree> cal(icalcomponent_new_vcalendar());
  icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
  icalcomponent_add_property(cal.get(), icalproperty_new_prodid(CalendarProductId().c_str()));
  icalcomponent_add_property(cal.get(), icalproperty_new_calscale("GREGORIAN"));
  icalcomponent_add_property(cal.get(), icalproperty_new_method(ICAL_METHOD_PUBLISH));
  // The calendar's name as clients show it: NAME, and the older X-WR-CALNAME
  // that many clients still read instead.
  const std::string calName(calendarName);
  icalcomponent_add_property(cal.get(), icalproperty_new_name(calName.c_str()));
  icalproperty* title = icalproperty_new_x(calName.c_str());
  icalproperty_set_x_name(title, "X-WR-CALNAME");
  icalcomponent_add_property(cal.get(), title);

  // The calendar's own lines, then each event written as libical writes it
  // inside a calendar, one at a time: a large team calendar never sits in
  // libical's memory as a whole.
  std::string out = AsText(cal.get());
  const size_t end = out.rfind("END:VCALENDAR");
  if (end == std::string::npos) return {};
  out.resize(end);

  const icaltimetype dtstamp = icaltime_from_timet_with_zone(stamp, 0, icaltimezone_get_utc_timezone());
  std::vector<std::string> names;
  for (int16_t u : users) names.push_back(Cp1252ToUtf8(m.UserNames[static_cast<size_t>(u)]));

  // Room for an event of every user on every day of the window.
  size_t days = 0;
  WorkingDayWalk count(m.StartDate);
  for (int d = 0; d < kDays; ++d) {
    const int64_t date = count.Next();
    days += date >= from && date <= to;
  }
  out.reserve(out.size() + days * users.size() * (256 + (team ? 64 : 0)));

  WorkingDayWalk walk(m.StartDate);
  for (int d = 0; d < kDays; ++d) {
    const int64_t date = walk.Next();
    if (date < from) continue;
    if (date > to) break;
    for (size_t i = 0; i < users.size(); ++i) {
      std::string summary = EventSummary(m, PlacesOf(m, users[i], d));
      if (summary.empty()) continue;
      if (team) summary = names[i] + ": " + summary;
      std::unique_ptr<icalcomponent, ComponentFree> ev(icalcomponent_new_vevent());
      icalcomponent_add_property(ev.get(), icalproperty_new_uid(EventUid(names[i], date, team).c_str()));
      icalcomponent_add_property(ev.get(), icalproperty_new_dtstamp(dtstamp));
      icalcomponent_add_property(ev.get(), icalproperty_new_dtstart(DateValue(date)));
      icalcomponent_add_property(ev.get(), icalproperty_new_dtend(DateValue(date + 1)));
      icalcomponent_add_property(ev.get(), icalproperty_new_summary(summary.c_str()));
      // Where someone is does not make them busy.
      icalcomponent_add_property(ev.get(), icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
      out += AsText(ev.get());
    }
  }
  out += "END:VCALENDAR\r\n";
  return out;
}

}  // namespace tavrin
