// The worst offices for the codec and the saves: no two neighbouring
// characters of a timetable row alike, so nothing packs into runs.
#pragma once

#include <cstdint>
#include <string>

#include "model/office.h"

namespace tavrin {

inline void FillWorstTimeTable(Office& m) {
  for (int u = 0; u < kSlots; ++u) {
    char last = 0;
    int v = 10 + u % 80;
    for (int d = 0; d < kDays; ++d) {
      for (int h = 0; h < 2; ++h) {
        // Next two-digit value whose digits differ from each other and whose
        // first digit differs from the last digit before it.
        for (;;) {
          v = v >= 98 ? 10 : v + 1;
          const char hi = static_cast<char>('0' + v / 10), lo = static_cast<char>('0' + v % 10);
          if (hi != lo && hi != last) {
            last = lo;
            break;
          }
        }
        m.TimeTable[u][d][h] = static_cast<int16_t>(v);
      }
    }
  }
}

// A full office: 99 users and 99 locations with long names, and the worst
// timetable.
inline void FillWorstOffice(Office& m) {
  FillWorstTimeTable(m);
  m.UserCount = kMaxIndex;
  m.LocationCount = kMaxIndex;
  for (int i = 1; i <= kMaxIndex; ++i) {
    m.UserNames[i] = "User number " + std::to_string(i) + " with a rather long name for a desk";
    m.Passwords[i] = "$argon2id$v=19$m=65536,t=3,p=1$c29tZXNhbHRzb21lc2FsdA$" + std::string(43, 'h');
    m.Locations[i] = "Location number " + std::to_string(i) + " somewhere in town";
  }
  m.Passwords[0] = m.Passwords[1];
  m.StartDate = 9116;
}

}  // namespace tavrin
