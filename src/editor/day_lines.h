// The timetable editor without its windows: the order of names in the sorted
// drop-downs, the position maps between drop-down entries and user or location
// indexes, the 1000 day lines, the working copy of one user's timetable row
// with its edits of many days at once (a choice for every selected day, a
// fill, a week copied onward) and its write-back. The windows (frmEdit, frmEdit2) only show what this
// builds and pass the drop-down positions back in.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/name_order.h"
#include "model/office.h"

namespace tavrin {

// The administrator's chooser: the ordinary users 1..UserCount in the order
// cmbUsers shows them.
class UserChoices {
 public:
  UserChoices() = default;
  UserChoices(const std::array<std::string, kSlots>& userNames, int userCount);

  int Count() const { return static_cast<int>(order_.size()); }
  // The user index shown at a position; 0 (the administrator's row) when the
  // position holds nobody, as when nothing is chosen.
  int16_t UserAt(int position) const;

 private:
  std::vector<int16_t> order_;
};

// The two location drop-downs of the editor: position 0 is the special entry
// ("!UnKnown" / "!As AM", location 0), positions 1..count the locations sorted
// by name.
struct LocationPositions {
  std::array<int16_t, kSlots> ComboToLocation{};
  std::array<int16_t, kSlots> LocationToCombo{};
  int count = 0;  // locations offered (LocationCount kept within 0..99)

  // The location at a drop-down position; 0 for a position that holds none.
  int16_t LocationAt(int position) const;
  // The drop-down position of a location number; 0 (the special entry) for a
  // number that has no entry: 0, beyond LocationCount, or outside 0..99.
  int PositionOf(int location) const;
};
LocationPositions MapLocations(const std::array<std::string, kSlots>& locations, int locationCount);

// The day prefix: the weekday's abbreviation, a tab, one space and the date
// "dd/mm/yyyy" (15 characters for every year of four digits).
std::string MakeDayPrefix(int64_t date);
// The part after the prefix: " : AM " and the AM location when am > 0, then
// " : PM " and the PM location when pm > 0.
void AppendLocationParts(std::string& line, int am, int pm, const std::array<std::string, kSlots>& locations);

// The editor's working state: a copy of one user's 1000 days, the position
// maps, the day lines and the day whose values the drop-downs show.
class TimetableEdit {
 public:
  // The editor's load step: copies the row of targetUser (an index outside
  // 0..99 gives an empty row that is never written back), maps the locations
  // and builds the 1000 day lines in one walk over the working days.
  void Load(const Office& m, int targetUser);

  const TimeTableRow& DayEntries() const { return dayEntries_; }
  const LocationPositions& Positions() const { return positions_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  int LastDay() const { return lastDay_; }
  int TargetUser() const { return target_; }

  // The drop-down positions that show day d's values.
  int AmPositionOf(int d) const;
  int PmPositionOf(int d) const;

  // Whether the office is closed on day d (Office.Dat): its line says
  // "Closed: <name>" instead of its values, which stay as they are; it takes
  // no choice, and fills and week copies pass it by.
  bool IsClosed(int d) const;

  // The calendar date of day d (its line's date); 0 outside 0..999.
  int64_t DateOf(int d) const;
  // The first day dated `date` or later (kDays when none is), and the last
  // day dated `date` or earlier (-1 when none is).
  int DayOnOrAfter(int64_t date) const;
  int DayOnOrBefore(int64_t date) const;
  // The line of `today`, or of the next working day; the first line before
  // the range and the last line after it.
  int TodayLine(int64_t today) const;

  // The days the drop-downs stand for, ascending: one day (LastDay), several
  // days (LastDay is then -1), or none.
  const std::vector<int>& Selected() const { return selected_; }

  struct Selection {
    bool ignored = false;  // the same days as before (or no day at all)
    int rebuiltLine = -1;  // the line left, when its values changed
    int amPosition = 0;    // what the drop-downs show now; -1 leaves them
    int pmPosition = 0;    // blank (the selected days do not agree)
  };
  // Day selection: the drop-downs stand at amPosition / pmPosition; n is the
  // newly selected line. Stores the choices into the day being left when they
  // differ from its values (its line is then rebuilt), and tells which
  // positions the drop-downs show for day n.
  Selection SelectDay(int n, int amPosition, int pmPosition);
  // The same for any set of days. Only a single day is ever left with the
  // choices stored; with several days the drop-downs show a half's entry
  // when every selected day agrees on it, and blank (-1) otherwise.
  Selection SelectDays(std::vector<int> days, int amPosition, int pmPosition);
  // Makes `days` the selection without storing anything into the days left
  // (after a fill, whose days already hold what they should).
  Selection ShowDays(std::vector<int> days);

  // Stores the drop-down choices into the day shown (the editor's Ok, which
  // does not rebuild the line). Does nothing unless one day is selected.
  void StoreShownDay(int amPosition, int pmPosition);
  // The same before a fill or a copy, rebuilding the line: the line's number
  // when it changed, else -1.
  int SettleShownDay(int amPosition, int pmPosition);

  // A choice in one drop-down (half kAM or kPM) sets that half on every
  // selected day at once. Returns the days whose values changed, whose lines
  // are rebuilt; a blank choice (-1) changes nothing.
  std::vector<int> SetSelectedHalf(int half, int position);

  struct BulkChange {
    std::vector<int> days;     // the days the operation covered, ascending
    std::vector<int> changed;  // those whose values changed (lines rebuilt)
  };
  // Sets the open days from..to (both included, kept within 0..999) whose weekday
  // (Sunday = 1 .. Saturday = 7, as Weekday) is ticked in `weekdays` to the
  // locations at the two drop-down positions. PM position 0 ("as AM") stores 0.
  BulkChange Fill(int from, int to, const std::array<bool, 8>& weekdays, int amPosition, int pmPosition);
  // The Monday to Friday of the week that holds day d (a Sunday counts with
  // the Monday after it).
  int64_t WeekMonday(int d) const;
  // Copies the Monday..Friday of the week holding day d onto the same
  // weekdays of each following week, up to and including `until`, within the
  // 1000 days. A weekday the source week lacks (before the first day, or
  // closed) is left alone in every target week, and so is a closed target day.
  BulkChange CopyWeek(int d, int64_t until);

  // Whether half `half` of day d was set in this visit by a choice in a
  // drop-down, a fill or a week copied, whatever it held before: the user
  // chose it, even where the value stayed. Selecting a day chooses nothing.
  bool IsChosen(int d, int half) const;

  // Writes all 1000 days into the target user's row of the timetable.
  void WriteBack(Office& m) const;

 private:
  void RebuildLine(int d);
  void AppendDayParts(std::string& line, int d) const;
  // Sets day d; true (and the line rebuilt) when that changed it.
  bool SetDay(int d, int16_t am, int16_t pm);
  // The same for a choice of the user: the halves are marked chosen.
  bool ChooseDay(int d, int16_t am, int16_t pm, bool chooseAm = true, bool choosePm = true);
  // The day dated exactly `date`, or -1.
  int DayDated(int64_t date) const;

  TimeTableRow dayEntries_{};
  LocationPositions positions_;
  std::array<std::string, kSlots> locations_{};
  std::vector<std::string> lines_;
  std::vector<size_t> prefixLength_;
  std::vector<int64_t> dates_;
  std::vector<std::string> closed_;  // "Closed: <name>" of each closed day
  std::vector<int> selected_;
  std::vector<std::array<bool, 2>> chosen_;  // per day: AM, PM set by a choice
  int lastDay_ = 0;
  int target_ = -1;
};

}  // namespace tavrin
