// The small offices of the viewer's and the tool's tests.
// SmallOffice: three users whose sorted order depends on ignoring letter case
// (Carol, alice, Bob), three locations (Office, Home, Site), an empty
// timetable starting on Monday 2 December 2024.
#pragma once

#include "base/calendar.h"
#include "store/model.h"

namespace tavrin::test {

inline void SmallOffice(Model& m = M()) {
  m.UserCount = 3;
  m.UserNames[1] = "Carol";
  m.UserNames[2] = "alice";
  m.UserNames[3] = "Bob";
  m.LocationCount = 3;
  m.Locations[1] = "Office";
  m.Locations[2] = "Home";
  m.Locations[3] = "Site";
  m.StartDate = static_cast<int32_t>(DaysFromCivil(2024, 12, 2));
}

// An office whose names need quoting in CSV, JSON and iCalendar: a comma,
// quotes and a letter outside ASCII (Windows-1252 in the model, UTF-8 out).
// Users Zoé, Smith, "Jo" and Ann; locations Office, Café, "Le Bar" and Home.
// The start date and the timetable are left to the test.
inline void QuotingOffice(Model& m = M()) {
  m.UserCount = 3;
  m.UserNames[0] = kAdminName;
  m.UserNames[1] = "Zo\xe9";
  m.UserNames[2] = "Smith, \"Jo\"";
  m.UserNames[3] = "Ann";
  m.LocationCount = 3;
  m.Locations[1] = "Office";
  m.Locations[2] = "Caf\xe9, \"Le Bar\"";
  m.Locations[3] = "Home";
}

}  // namespace tavrin::test
