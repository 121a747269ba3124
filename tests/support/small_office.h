// The small offices of the viewer's and the tool's tests.
// SmallOffice: three users whose sorted order depends on ignoring letter case
// (Carol, alice, Bob), three locations (Office, Home, Site), an empty
// timetable starting on Monday 2 December 2024.
#pragma once

#include "base/calendar.h"
#include "support/office_builder.h"

namespace tavrin::test {

inline OfficeBuilder SmallOffice() {
  return OfficeBuilder()
      .Users({"Carol", "alice", "Bob"})
      .Locations({"Office", "Home", "Site"})
      .Start(static_cast<int32_t>(DaysFromCivil(2024, 12, 2)));
}
inline void SmallOffice(Office& m) { SmallOffice().Into(m); }

// An office whose names need quoting in CSV, JSON and iCalendar: a comma,
// quotes and a letter outside ASCII (Windows-1252 in the office, UTF-8 out).
// Users Zoé, Smith, "Jo" and Ann; locations Office, Café, "Le Bar" and Home.
// The start date and the timetable are left to the test.
inline OfficeBuilder QuotingOffice() {
  return OfficeBuilder()
      .Admin()
      .Users({"Zo\xe9", "Smith, \"Jo\"", "Ann"})
      .Locations({"Office", "Caf\xe9, \"Le Bar\"", "Home"});
}
inline void QuotingOffice(Office& m) { QuotingOffice().Into(m); }

}  // namespace tavrin::test
