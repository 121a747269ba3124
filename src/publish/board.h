// The "Who's Where" board of one day, without its window: for every location
// the users there in the morning and in the afternoon, then the users with
// nothing recorded. Shared by the board window and tavrin-cli's "today".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/calendar.h"
#include "model/office.h"

namespace tavrin {

struct BoardLocation {
  int location = 0;         // 1..LocationCount
  std::vector<int16_t> am;  // users, in name order
  std::vector<int16_t> pm;
};

// How many people are where, by the kind of each place (Office.Dat):
// "In the office: 12 of 20 desks", "Working elsewhere: 5", "Away: 3",
// "Not recorded: 4". desks is the sum of the desks of every office location.
struct Headcount {
  int inOffice = 0;
  int desks = 0;
  int workingElsewhere = 0;
  int away = 0;
  int notRecorded = 0;
  // The whole office's people in it and whether they are more than its desks,
  // whatever users the other figures count (model/desk_use.h).
  int officeInOffice = 0;
  bool overbooked = false;
  bool operator==(const Headcount&) const = default;
};
// The four lines above, in that order ("In the office: 12" without desks).
std::vector<std::string> HeadcountLines(const Headcount& h);

struct DayBoard {
  int64_t date = 0;       // days after 1 January 2000
  int workingDay = -1;    // 0..999, or -1 when the date is none of the 1000 working days
  std::string closed;     // the closure's name when the office is closed that day
  Headcount headcountAm;  // of the users on the board (the desks: the office's)
  Headcount headcountPm;
  // Every location 1..LocationCount in name order, even an empty one. Empty
  // when workingDay is -1.
  std::vector<BoardLocation> locations;
  // Users with no location recorded for that half (a value of 0, or one that
  // names no location). Nobody on a day the office is closed: nothing is
  // expected of anyone then.
  std::vector<int16_t> notRecordedAm;
  std::vector<int16_t> notRecordedPm;
};

// The flag of an over-booked office, with the office's figures whatever team
// the board shows: "Over-booked in the morning: 7 in the office for 6 desks",
// "... in the afternoon ...", "Over-booked all day: ...", or "Over-booked: 7
// in the office in the morning and 8 in the afternoon, for 6 desks". Empty
// when neither half is over-booked.
std::string OverbookedText(const DayBoard& b);

// Where a user is on a working day, "as AM" resolved: location numbers, 0
// where nothing (or a value that names no location) is recorded.
struct DayPlaces {
  int am = 0;
  int pm = 0;
};
DayPlaces PlacesOf(const Office& m, int user, int day);

// The board of the day on `date`. The administrator is never listed; a PM
// value of 0 means the same place as the morning. With `onlyUsers` (one entry
// per user index), only the users it marks are listed and counted.
DayBoard MakeDayBoard(const Office& m, int64_t date, const std::vector<bool>* onlyUsers = nullptr);

// The users of the team named `team` (by person key), one entry per user
// index 0..99; nullopt when there is no such team.
std::optional<std::vector<bool>> TeamFilter(const Office& m, std::string_view team);

// The day a board opens on: today when it is one of the working days, else
// the next working day; today before the first working day gives the first,
// and today after the last gives today (which the board reports as outside).
int64_t DefaultBoardDate(int32_t startDate, int64_t today);

// The working day before or after the one on or around `date`, held inside
// the 1000 days: step -1 or +1. A date between working days (a weekend)
// steps to the nearest working day on that side.
int64_t StepBoardDate(int32_t startDate, int64_t date, int step);

// The line above the board: "Tuesday 17/12/2026" for a working day, else what
// the day is: "Saturday 21/12/2026 is not a working day." inside the 1000
// days, "17/12/2030 is outside the 1000 working days (02/12/2024 to
// 23/09/2028)." before or after them.
std::string BoardHeading(int32_t startDate, int64_t date);

}  // namespace tavrin
