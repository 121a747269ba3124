// The editor's warning of an over-booked office: a choice that puts its user
// in the office on a half-day when the office then holds more people than it
// has desks (model/desk_use.h). The editor only warns; the choice stands.
// Qt-free.
#pragma once

#include <string>
#include <vector>

#include "model/office.h"

namespace tavrin {

struct OverbookedHalf {
  int day = 0;       // 0..999
  int half = kAM;    // kAM or kPM
  int inOffice = 0;  // the office's people then, this user included
  bool operator==(const OverbookedHalf&) const = default;
};

// The half-days among `days` that an edit of user `user`'s row, from `before`
// to `after`, over-books: the user was not in the office there before and is
// now (a PM of 0 being the morning's place), and the office, every other user
// as `m` holds them, then has more people than desks. In the order of `days`,
// AM before PM; none for the administrator or a user outside 1..UserCount.
std::vector<OverbookedHalf> OverbookedBy(const Office& m, int user, const TimeTableRow& before,
                                         const TimeTableRow& after, const std::vector<int>& days);

// "Over-booked (6 desks): 17/12/2024 AM: 7 in the office; 18/12/2024: 7 in
// the office all day; and 3 more days." naming up to two days; empty for none.
std::string OverbookedWarning(const Office& m, const std::vector<OverbookedHalf>& halves);

}  // namespace tavrin
