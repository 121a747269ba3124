// The desks of the office on one half-day: how many users are at a location
// whose kind is "In the office" (Office.Dat), against the desks of every such
// location. The office is over-booked when it has desks and more people in it
// than desks. Always the whole office's figures: the board counts them
// whatever team it shows, and the editor warns with them when a choice fills
// the office past its desks. Qt-free.
#pragma once

#include <array>

#include "model/office.h"

namespace tavrin {

class DeskUse {
 public:
  // Reads the kinds and desks of the office's locations once; `m` must
  // outlive this value.
  explicit DeskUse(const Office& m);

  // The desks of every office location (0: the office counts no desks).
  int Desks() const { return desks_; }
  // Whether timetable value v names a location in the office.
  bool InOffice(int v) const { return v >= 1 && v < kSlots && inOffice_[static_cast<size_t>(v)]; }
  // Users 1..UserCount (never the administrator) at an office location in
  // half h of working day d, a PM of 0 being the morning's place. With `row`,
  // that row stands in for user `user`'s (an editor's copy not yet saved).
  int InOfficeOn(int day, int half, int user = -1, const TimeTableRow* row = nullptr) const;
  // More people in the office than it has desks.
  bool Overbooked(int inOffice) const { return desks_ > 0 && inOffice > desks_; }

 private:
  const Office& m_;
  std::array<bool, kSlots> inOffice_{};
  int desks_ = 0;
};

// The place of half h of a day's values, a PM of 0 being the morning's.
inline int PlaceOfHalf(const std::array<int16_t, 2>& values, int half) {
  return half == kPM && values[kPM] == 0 ? values[kAM] : values[static_cast<size_t>(half)];
}

}  // namespace tavrin
