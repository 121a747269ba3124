/*
 * Looks up location names by index. Outside 1..99 it returns a static empty string, so the
 * returned reference stays valid.
 */
#include "model/office.h"

#include "base/calendar.h"

namespace tavrin {

static_assert(kDays == kWorkingDays, "the timetable has a column for every working day");

const std::string& LocationName(const std::array<std::string, kSlots>& locations, int k) {
  static const std::string kNone;
  return k >= 1 && k < kSlots ? locations[static_cast<size_t>(k)] : kNone;
}

}  // namespace tavrin
