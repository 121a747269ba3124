// Public holidays read from small iCalendar files into closures of the
// timetable's working days: whole days only, repeats followed over the 1000
// working days and no further, and everything left out counted.
#include "setup/holiday_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/calendar.h"

namespace tavrin {
namespace {

// A civil date as a day count, the same count the closures and the timetable's start use.
int64_t D(int y, int m, int d) { return DaysFromCivil(y, m, d); }

// A timetable from Monday 5 January 2026: its working days run to Friday
// 2 November 2029.
const int32_t kMonday = static_cast<int32_t>(D(2026, 1, 5));

// Wraps events in a minimal calendar, with every line ending in CRLF.
std::string Calendar(const std::string& events) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example//Holidays//EN\r\n" + events + "END:VCALENDAR\r\n";
}

// Every event gets the same UID; the cases show events are still read one by one.
std::string Event(const std::string& lines) { return "BEGIN:VEVENT\r\nUID:x@example\r\n" + lines + "END:VEVENT\r\n"; }

// What was left out, as one value to compare.
struct Left {
  // One counter for each kind of thing left out; the defaulted == compares them all, and each case
  // sets only the fields it expects.
  int timed = 0, undated = 0, tooLong = 0, subDaily = 0, unreadable = 0, cutShort = 0, nonWorking = 0, outside = 0;
  bool operator==(const Left&) const = default;
};

// Takes the counters of a HolidayFind in the field order of Left.
Left LeftOf(const HolidayFind& f) {
  return {f.timedEvents,     f.undatedEvents, f.longEvents,     f.subDailyRules,
          f.unreadableRules, f.cutShortRules, f.nonWorkingDays, f.daysOutside};
}

// Googletest calls this to print a Left on a failure, instead of a dump of raw bytes.
void PrintTo(const Left& l, std::ostream* os) {
  *os << "timed " << l.timed << ", undated " << l.undated << ", too long " << l.tooLong << ", sub-daily " << l.subDaily
      << ", unreadable " << l.unreadable << ", cut short " << l.cutShort << ", not working " << l.nonWorking
      << ", outside " << l.outside;
}

struct Case {
  const char* what;
  std::string events;
  std::vector<Closure> closures;
  Left left;
  // The timetable's first working day, unless a case gives another.
  int32_t start = kMonday;
};

TEST(HolidayImportTest, WholeWorkingDaysOfEachEventAndRepeatAreClosedAndTheRestCounted) {
  // Only a start date, from a year long before the timetable, so repeats of it must be followed up
  // to the working days. 25 Dec falls on a Friday in 2026, a Saturday in 2027 and a Monday in
  // 2028; in 2029 it lies past 2 November, so it is neither closed nor counted.
  const std::string christmas = "DTSTART;VALUE=DATE:20001225\r\nSUMMARY:Christmas Day\r\n";
  // Worked through for "a repeat of several days each time": the occurrence starting 31 Dec 2025
  // lies before the start and is not counted. The 2026 occurrence is Thu 31, Fri 1 and Sat 2 (one
  // weekend day), 2027 is Fri 31, Sat 1 and Sun 2 (two), and 2028 is Sun 31, Mon 1 and Tue 2
  // (one), so four weekend days in all.
  const std::vector<Case> cases = {
      {"one whole day",
       Event("DTSTART;VALUE=DATE:20261225\r\nDTEND;VALUE=DATE:20261226\r\nSUMMARY:Christmas\r\n"),
       {{D(2026, 12, 25), "Christmas"}},
       {}},
      {"a meeting of an hour closes nothing",
       Event("DTSTART:20261215T100000Z\r\nDTEND:20261215T110000Z\r\nSUMMARY:Meeting\r\n"),
       {},
       {.timed = 1}},
      {"a meeting of a whole day's hours is still a meeting",
       Event("DTSTART:20261215T000000\r\nDTEND:20261216T000000\r\nSUMMARY:Offsite\r\n"),
       {},
       {.timed = 1}},
      {"several days, each closed",
       Event("DTSTART;VALUE=DATE:20261228\r\nDTEND;VALUE=DATE:20261231\r\nSUMMARY:Break\r\n"),
       {{D(2026, 12, 28), "Break"}, {D(2026, 12, 29), "Break"}, {D(2026, 12, 30), "Break"}},
       {}},
      {"several days over a weekend: the weekend left out",
       Event("DTSTART;VALUE=DATE:20261224\r\nDTEND;VALUE=DATE:20261229\r\nSUMMARY:Break\r\n"),
       {{D(2026, 12, 24), "Break"}, {D(2026, 12, 25), "Break"}, {D(2026, 12, 28), "Break"}},
       {.nonWorking = 2}},
      {"days given by a duration",
       Event("DTSTART;VALUE=DATE:20270104\r\nDURATION:P2D\r\nSUMMARY:Two\r\n"),
       {{D(2027, 1, 4), "Two"}, {D(2027, 1, 5), "Two"}},
       {}},
      {"a Saturday", Event("DTSTART;VALUE=DATE:20260606\r\nSUMMARY:Fair\r\n"), {}, {.nonWorking = 1}},
      {"a Sunday as the first working day",
       Event("DTSTART;VALUE=DATE:20260104\r\nSUMMARY:Sunday\r\n"),
       {{D(2026, 1, 4), "Sunday"}},
       {},
       static_cast<int32_t>(D(2026, 1, 4))},
      {"days before and after the working days",
       Event("DTSTART;VALUE=DATE:20260104\r\nSUMMARY:Before\r\n") +
           Event("DTSTART;VALUE=DATE:20291231\r\nDTEND;VALUE=DATE:20300102\r\nSUMMARY:After\r\n"),
       {},
       {.outside = 3}},
      {"a yearly holiday without end, over every year of the working days",
       Event(christmas + "RRULE:FREQ=YEARLY\r\n"),
       {{D(2026, 12, 25), "Christmas Day"}, {D(2028, 12, 25), "Christmas Day"}},
       {.nonWorking = 1}},
      {"a yearly holiday by month and weekday",
       Event("DTSTART;VALUE=DATE:19700525\r\nRRULE:FREQ=YEARLY;BYMONTH=5;BYDAY=-1MO\r\nSUMMARY:Spring\r\n"),
       {{D(2026, 5, 25), "Spring"}, {D(2027, 5, 31), "Spring"}, {D(2028, 5, 29), "Spring"}, {D(2029, 5, 28), "Spring"}},
       {}},
      {"dates taken out",
       Event(christmas + "RRULE:FREQ=YEARLY\r\nEXDATE;VALUE=DATE:20281225\r\nEXDATE;VALUE=DATE:20271225\r\n"),
       {{D(2026, 12, 25), "Christmas Day"}},
       {}},
      {"dates taken out in one line",
       Event(christmas + "RRULE:FREQ=YEARLY\r\nEXDATE;VALUE=DATE:20261225,20281225\r\n"),
       {},
       {.nonWorking = 1}},
      {"a rule with a count",
       Event("DTSTART;VALUE=DATE:20261225\r\nRRULE:FREQ=YEARLY;COUNT=2\r\nSUMMARY:C\r\n"),
       {{D(2026, 12, 25), "C"}},
       {.nonWorking = 1}},
      {"a rule with an end",
       Event(christmas + "RRULE:FREQ=YEARLY;UNTIL=20271231\r\n"),
       {{D(2026, 12, 25), "Christmas Day"}},
       {.nonWorking = 1}},
      {"dates of their own",
       Event("DTSTART;VALUE=DATE:20260406\r\nRDATE;VALUE=DATE:20270329,20280417\r\nSUMMARY:Easter Monday\r\n"),
       {{D(2026, 4, 6), "Easter Monday"}, {D(2027, 3, 29), "Easter Monday"}, {D(2028, 4, 17), "Easter Monday"}},
       {}},
      {"a repeat of several days each time",
       Event("DTSTART;VALUE=DATE:20251231\r\nDTEND;VALUE=DATE:20260103\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:New Year\r\n"),
       {{D(2026, 12, 31), "New Year"},
        {D(2027, 1, 1), "New Year"},
        {D(2027, 12, 31), "New Year"},
        {D(2029, 1, 1), "New Year"},
        {D(2029, 1, 2), "New Year"}},
       {.nonWorking = 4}},
      {"by the second: the event's own day only",
       Event("DTSTART;VALUE=DATE:20260601\r\nRRULE:FREQ=SECONDLY\r\nSUMMARY:Tick\r\n"),
       {{D(2026, 6, 1), "Tick"}},
       {.subDaily = 1}},
      {"by the hour, matching nothing: the event's own day only",
       Event("DTSTART;VALUE=DATE:20260601\r\nRRULE:FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=31\r\nSUMMARY:Never\r\n"),
       {{D(2026, 6, 1), "Never"}},
       {.subDaily = 1}},
      {"a daily rule that matches no date ends at the last working day",
       Event("DTSTART;VALUE=DATE:20260601\r\nRRULE:FREQ=DAILY;BYMONTH=2;BYMONTHDAY=31;COUNT=5\r\nSUMMARY:Never\r\n"),
       {{D(2026, 6, 1), "Never"}},
       {}},
      // (libical's reader drops a rule it cannot read at all: the event stands alone.)
      {"a rule libical cannot follow",
       Event("DTSTART;VALUE=DATE:20260601\r\nRRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=31\r\nSUMMARY:Never\r\n") +
           Event("DTSTART;VALUE=DATE:20260602\r\nRRULE:FREQ=SOMETIMES\r\nSUMMARY:Odd\r\n"),
       {{D(2026, 6, 1), "Never"}, {D(2026, 6, 2), "Odd"}},
       {.unreadable = 1}},
      {"no date, a date out of range, too long",
       Event("SUMMARY:No date\r\n") + Event("DTSTART;VALUE=DATE:18991231\r\nSUMMARY:Old\r\n") +
           Event("DTSTART;VALUE=DATE:20260101\r\nDTEND;VALUE=DATE:20260601\r\nSUMMARY:Far too long\r\n"),
       {},
       {.undated = 2, .tooLong = 1}},
      {"the first event of a date names it",
       Event("DTSTART;VALUE=DATE:20261225\r\nSUMMARY:First\r\n") + Event(christmas + "RRULE:FREQ=YEARLY\r\n"),
       {{D(2026, 12, 25), "First"}, {D(2028, 12, 25), "Christmas Day"}},
       {.nonWorking = 1}},
  };
  // A read counts as failed only when ReadHolidayCalendar gives no result, and then error says
  // why.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    // c.start decides which days count as working; with 4 Jan 2026 as the start that Sunday is
    // closed, while a Saturday after a Monday start is counted as not working.
    auto found = ReadHolidayCalendar(Calendar(c.events), c.start, error);
    ASSERT_TRUE(found) << error;
    EXPECT_EQ(found->closures, c.closures);
    EXPECT_EQ(LeftOf(*found), c.left);
  }
}

TEST(HolidayImportTest, TheMessageSaysWhatWasAddedAndWhatWasLeftOutAndWhy) {
  const std::string ics =
      Calendar(Event("DTSTART:20261215T100000Z\r\nDTEND:20261215T110000Z\r\nSUMMARY:Meeting\r\n") +
               Event("DTSTART;VALUE=DATE:20001225\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:Christmas Day\r\n") +
               Event("DTSTART;VALUE=DATE:20300101\r\nSUMMARY:Far ahead\r\n") +
               Event("DTSTART;VALUE=DATE:20260601\r\nRRULE:FREQ=MINUTELY\r\nSUMMARY:Tick\r\n"));
  std::string error;
  // The meeting is timed, Christmas 2027 falls on a Saturday, 1 Jan 2030 lies past the working
  // days, and the minutely rule keeps only 1 June 2026.
  const auto found = ReadHolidayCalendar(ics, kMonday, error);
  ASSERT_TRUE(found) << error;
  std::vector<Closure> closures = {{D(2026, 12, 25), "Office party"}};
  // The closures in the list are kept, and stay sorted by date; the imported "Christmas Day" of 25
  // Dec 2026 gives way to "Office party", so only 2 of the 3 found are added.
  const ClosureMerge merged = MergeClosures(closures, found->closures);
  EXPECT_EQ(closures,
            (std::vector<Closure>{
                {D(2026, 6, 1), "Tick"}, {D(2026, 12, 25), "Office party"}, {D(2028, 12, 25), "Christmas Day"}}));
  EXPECT_EQ(HolidayImportMessage(*found, merged, "/home/ann/holidays.ics"),
            "2 closures added from /home/ann/holidays.ics (days already closed keep their names).\r\n"
            "Left out:\r\n"
            "1 event with a time of day: only events of whole days close the office\r\n"
            "1 day on a weekend: not working days of the timetable\r\n"
            "1 day outside the timetable's working days, 05/01/2026 to 02/11/2029\r\n"
            "1 repeat rule more often than daily: only the event's own dates are taken");
  // Nothing left out: the count alone.
  EXPECT_EQ(HolidayImportMessage(HolidayFind{}, ClosureMerge{.added = 1}, "h.ics"), "1 closure added from h.ics.");
}

// A rule without an end is followed to the last working day and no further;
// the dates followed are bounded for each rule and for the whole file.
TEST(HolidayImportTest, RepeatsStopAtTheLastWorkingDayAndAfterABoundedNumberOfDates) {
  // Daily from 1900, long before any timetable: its dates before the start are passed over without
  // being counted as outside.
  const std::string always = Event("DTSTART;VALUE=DATE:19000101\r\nRRULE:FREQ=DAILY\r\nSUMMARY:Always\r\n");
  std::string error;
  auto found = ReadHolidayCalendar(Calendar(always), kMonday, error);
  ASSERT_TRUE(found) << error;
  // 5 Jan 2026 to 2 Nov 2029 is 1398 days, 199 weeks and five more days from Monday to Friday,
  // which makes 1000 working days and 398 weekend days.
  ASSERT_EQ(found->closures.size(), static_cast<size_t>(kWorkingDays));
  EXPECT_EQ(found->closures.front().date, kMonday);
  EXPECT_EQ(found->closures.back().date, D(2029, 11, 2));
  EXPECT_EQ(LeftOf(*found), (Left{.nonWorking = 398}));

  // A timetable of the year 2200 lies further from 1900 than one rule is followed.
  found = ReadHolidayCalendar(Calendar(always), static_cast<int32_t>(D(2200, 1, 6)), error);
  ASSERT_TRUE(found) << error;
  // The bound on dates followed for one rule runs out before 2200 is reached, so nothing is closed
  // and the rule is counted as cut short.
  EXPECT_TRUE(found->closures.empty());
  EXPECT_EQ(LeftOf(*found), (Left{.cutShort = 1}));

  // Four such rules fit in what a file is followed for; the fifth is cut short.
  std::string five;
  for (int i = 0; i < 5; ++i) five += always;
  found = ReadHolidayCalendar(Calendar(five), kMonday, error);
  ASSERT_TRUE(found) << error;
  // All five rules give the same dates, so the first four already close every working day.
  EXPECT_EQ(found->closures.size(), static_cast<size_t>(kWorkingDays));
  EXPECT_EQ(found->cutShortRules, 1);
}

}  // namespace
}  // namespace tavrin
