/*
 * Finds the half-days where an edit moves its user into an office that then holds more people than
 * it has desks, and turns them into one short line of text. OverbookedBy compares the before and
 * after rows for each half-day and counts the people through DeskUse. OverbookedWarning relies on
 * that result's AM-before-PM order to merge a day's two halves into one entry, and it names at
 * most kNamed days.
 */
#include "editor/desk_warning.h"

#include "base/calendar.h"
#include "model/desk_use.h"

namespace tavrin {
namespace {

constexpr size_t kNamed = 2;  // the days a warning names

}  // namespace

std::vector<OverbookedHalf> OverbookedBy(const Office& m, int user, const TimeTableRow& before,
                                         const TimeTableRow& after, const std::vector<int>& days) {
  std::vector<OverbookedHalf> found;
  // The administrator (0) and any user beyond UserCount never trigger a warning.
  if (user < 1 || user > m.UserCount || user > kMaxIndex) return found;
  const DeskUse desks(m);
  // An office with no desks counted gives no warning.
  if (desks.Desks() <= 0) return found;
  for (int d : days) {
    if (d < 0 || d >= kDays) continue;
    for (int h : {kAM, kPM}) {
      const size_t day = static_cast<size_t>(d);
      // Only a move from out of the office into it counts. A user who was already in the office,
      // or who is out after the edit, is skipped.
      if (desks.InOffice(PlaceOfHalf(before[day], h)) || !desks.InOffice(PlaceOfHalf(after[day], h))) continue;
      const int n = desks.InOfficeOn(d, h, user, &after);
      if (desks.Overbooked(n)) found.push_back({d, h, n});
    }
  }
  return found;
}

std::string OverbookedWarning(const Office& m, const std::vector<OverbookedHalf>& halves) {
  if (halves.empty()) return {};
  const int desks = DeskUse(m).Desks();
  // One entry a day: "17/12/2024 AM: 3 in the office", "17/12/2024: 3 in the
  // office all day", "17/12/2024: 3 in the office AM, 4 PM".
  std::vector<std::string> entries;
  for (size_t i = 0; i < halves.size();) {
    const OverbookedHalf& a = halves[i];
    // The halves merge only when an AM entry is followed by the same day's entry. For example, {5
    // AM 7, 5 PM 7, 6 PM 4} gives "…: 7 in the office all day" and then "… PM: 4 in the office".
    const bool both = i + 1 < halves.size() && halves[i + 1].day == a.day && a.half == kAM;
    const std::string date = ShortDate(WorkingDayDate(m.StartDate, a.day));
    if (!both) {
      entries.push_back(date + (a.half == kAM ? " AM: " : " PM: ") + std::to_string(a.inOffice) + " in the office");
      ++i;
      continue;
    }
    const OverbookedHalf& p = halves[i + 1];
    entries.push_back(date + ": " + std::to_string(a.inOffice) + " in the office" +
                      (a.inOffice == p.inOffice ? " all day" : " AM, " + std::to_string(p.inOffice) + " PM"));
    i += 2;
  }
  std::string text = "Over-booked (" + std::to_string(desks) + (desks == 1 ? " desk): " : " desks): ");
  for (size_t i = 0; i < entries.size() && i < kNamed; ++i) text += (i ? "; " : "") + entries[i];
  // With five entries, two are named and "; and 3 more days" follows.
  if (entries.size() > kNamed) {
    const size_t more = entries.size() - kNamed;
    text += "; and " + std::to_string(more) + (more == 1 ? " more day" : " more days");
  }
  return text + ".";
}

}  // namespace tavrin
