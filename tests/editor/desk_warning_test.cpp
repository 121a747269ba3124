// The editor's warning of an over-booked office: which half-days an edit
// over-books, and how the warning names them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "editor/desk_warning.h"
#include "model/office.h"
#include "support/office_builder.h"

namespace tavrin {
namespace {

// Ann, Bob and Carol; Office (two desks), Lab (an office location without
// desks of its own), Home; from Monday 16 December 2024. Bob and Carol are in
// the office on days 1 and 2, Bob in the lab in the afternoon of day 2.
std::unique_ptr<Office> TwoDeskOffice() {
  // Locations are numbered in the order given: Office 1, Lab 2, Home 3. The rows give Bob (user 2)
  // and Carol (user 3) their halves from day 1 on.
  auto m = test::OfficeBuilder()
               .Admin()
               .Users({"Ann", "Bob", "Carol"})
               .Locations({"Office", "Lab", "Home"})
               .Start(static_cast<int32_t>(DaysFromCivil(2024, 12, 16)))
               .Row(2, {{1, 0}, {1, 2}}, 1)
               .Row(3, {{1, 0}, {1, 0}}, 1)
               .Build();
  // With two desks, a third person in the office over-books it; Lab counts as in the office but
  // adds no desks.
  SetPlace(m->Calendar, "Office", PlaceKind::InOffice, 2);
  SetPlace(m->Calendar, "Lab", PlaceKind::InOffice, 0);
  return m;
}

TEST(DeskWarningTest, AChoiceThatFillsTheOfficePastItsDesksIsFound) {
  const auto m = TwoDeskOffice();
  struct Change {
    int day, am, pm;
  };
  // Each case expects only the halves that exceed the desks and that the change moved the user
  // into the office. For example, Ann in the Lab on the morning of day 2 joins Bob and Carol to
  // make 3, while that afternoon Bob in the Lab, Carol in the Office and Ann at Home make only 2.
  const struct {
    const char* name;
    int user;
    std::vector<Change> before, after;
    std::vector<OverbookedHalf> want;
  } cases[] = {
      {"into the office all day (PM as AM)", 1, {}, {{1, 1, 0}}, {{1, kAM, 3}, {1, kPM, 3}}},
      {"the afternoon only", 1, {}, {{1, 3, 1}}, {{1, kPM, 3}}},
      {"an office location without desks counts", 1, {}, {{2, 2, 3}}, {{2, kAM, 3}}},
      {"a free desk: no warning", 1, {}, {{0, 1, 0}}, {}},
      {"already in the office: no new warning", 1, {{1, 1, 3}}, {{1, 2, 3}}, {}},
      {"out of the office: no warning", 1, {{1, 1, 0}}, {{1, 3, 0}}, {}},
      {"the administrator is never counted", 0, {}, {{1, 1, 0}}, {}},
      {"nor a user beyond the office's", 9, {}, {{1, 1, 0}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both rows start from the user's own row in the office; before holds any earlier edits and
    // after adds the new ones on top.
    auto before = std::make_unique<TimeTableRow>(m->TimeTable[static_cast<size_t>(c.user)]);
    for (const Change& x : c.before) (*before)[static_cast<size_t>(x.day)] = {int16_t(x.am), int16_t(x.pm)};
    auto after = std::make_unique<TimeTableRow>(*before);
    std::vector<int> days;
    for (const Change& x : c.after) {
      (*after)[static_cast<size_t>(x.day)] = {int16_t(x.am), int16_t(x.pm)};
      // Only the days listed here are examined.
      days.push_back(x.day);
    }
    EXPECT_EQ(OverbookedBy(*m, c.user, *before, *after, days), c.want);
  }
  // An office without desks is never over-booked.
  auto open = std::make_unique<Office>(*m);
  open->Calendar = {};
  SetPlace(open->Calendar, "Office", PlaceKind::InOffice, 0);
  auto after = std::make_unique<TimeTableRow>(open->TimeTable[1]);
  (*after)[1] = {1, 0};
  // Ann moving into the office on day 1 would make a third person, yet with 0 desks nothing is
  // reported.
  EXPECT_TRUE(OverbookedBy(*open, 1, open->TimeTable[1], *after, {1}).empty());
}

TEST(DeskWarningTest, TheWarningNamesTwoDaysAndCountsTheRest) {
  const auto m = TwoDeskOffice();
  // Day 1 is 17/12/2024. Equal counts in both halves read "all day", and different counts are
  // given separately. Only two days are named: days 5 and 6 become "2 more days". An empty list
  // gives empty text.
  const struct {
    std::vector<OverbookedHalf> halves;
    std::string want;
  } cases[] = {
      {{}, ""},
      {{{1, kAM, 3}}, "Over-booked (2 desks): 17/12/2024 AM: 3 in the office."},
      {{{1, kPM, 3}}, "Over-booked (2 desks): 17/12/2024 PM: 3 in the office."},
      {{{1, kAM, 3}, {1, kPM, 3}}, "Over-booked (2 desks): 17/12/2024: 3 in the office all day."},
      {{{2, kAM, 3}, {2, kPM, 4}}, "Over-booked (2 desks): 18/12/2024: 3 in the office AM, 4 PM."},
      {{{1, kAM, 3}, {1, kPM, 3}, {2, kPM, 3}, {5, kAM, 3}, {6, kAM, 3}},
       "Over-booked (2 desks): 17/12/2024: 3 in the office all day; 18/12/2024 PM: 3 in the office; and 2 more "
       "days."},
  };
  // The desk count in the text comes from the office's calendar, 2 here.
  for (const auto& c : cases) EXPECT_EQ(OverbookedWarning(*m, c.halves), c.want);
}

}  // namespace
}  // namespace tavrin
