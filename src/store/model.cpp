#include "store/model.h"

#include <memory>

#include "base/calendar.h"
#include "store/office_file.h"

namespace tavrin {

static_assert(kDays == kWorkingDays, "the timetable has a column for every working day");

namespace {
// On the heap: the timetable alone is 400 KB.
std::unique_ptr<Model> gModel = std::make_unique<Model>();
}  // namespace

Model& M() { return *gModel; }

void ResetModel() {
  gModel = std::make_unique<Model>();
  RememberOfficeCalendar({});
}

const std::string& LocationName(const std::array<std::string, kSlots>& locations, int k) {
  static const std::string kNone;
  return k >= 1 && k < kSlots ? locations[static_cast<size_t>(k)] : kNone;
}

}  // namespace tavrin
