// The small office of the viewer's tests: three users whose sorted order
// depends on ignoring letter case (Carol, alice, Bob), three locations
// (Office, Home, Site), an empty timetable starting on Monday 2 December 2024.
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

}  // namespace tavrin::test
