// The Office page of Setup without its window: the working copy of closures,
// teams and kinds of place following renames and deletions, the closures
// added by hand, and public holidays imported from a small .ics file.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "base/calendar.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/file_dialog.h"
#include "setup/holiday_import.h"
#include "setup/setup_actions.h"
#include "setup/setup_work.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

// Turns a civil date into the day count that closures store, so each expectation can name its
// dates as year, month and day.
int64_t D(int y, int m, int d) { return DaysFromCivil(y, m, d); }

class OfficeSetupTest : public test::TavrinTest {
 protected:
  // Two users share the name "Ann", so the second is "Ann (2)" in the calendar. Three entries here
  // match nothing: the place "Gone" names no location, and the team lists "Nobody". The test below
  // expects loading and writing back to drop all three.
  void SetUp() override {
    TavrinTest::SetUp();
    Office& m = office();
    m.UserCount = 3;
    m.UserNames[1] = "Ann";
    m.UserNames[2] = "Bob";
    m.UserNames[3] = "Ann";  // "Ann (2)"
    m.LocationCount = 3;
    m.Locations[1] = "Office";
    m.Locations[2] = "Home";
    m.Locations[3] = "Lab";
    SetPlace(m.Calendar, "Office", PlaceKind::InOffice, 20);
    SetPlace(m.Calendar, "Lab", PlaceKind::InOffice, 4);
    SetPlace(m.Calendar, "Gone", PlaceKind::Away, 0);  // no such location
    m.Calendar.teams.push_back({"Sales", {"Ann (2)", "Bob", "Nobody"}});
    ASSERT_TRUE(SetClosure(m.Calendar, D(2026, 12, 25), "Christmas Day"));
  }
};

TEST_F(OfficeSetupTest, EntriesFollowRenamesAndDeletionsAndNamesGoneAreDropped) {
  auto w = std::make_unique<SetupWork>();
  w->LoadFromModel(office());
  // Team members are flags indexed by user slot. Slot 3, the second Ann, is in Sales because the
  // team lists "Ann (2)". Slot 1 is not, because no team entry reads plain "Ann".
  EXPECT_TRUE(w->WorkTeams[0].members[3]);
  EXPECT_FALSE(w->WorkTeams[0].members[1]);
  // The first Ann leaves: the second becomes "Ann", still in Sales.
  w->RemoveUser(1);
  // Location 1's place setting follows the rename with its 20 desks. Removing slot 2, Home, drops
  // nothing from places because Home has no setting. The appended "Site" gets no place, so places
  // still holds two entries.
  w->RenameLocation(1, "Head office");
  w->RemoveLocation(2);  // Lab moves to 2 with its desks
  w->AppendLocation("Site");
  w->WriteBack(office());
  const OfficeCalendar& c = office().Calendar;
  ASSERT_EQ(c.teams.size(), 1u);
  // Once the first Ann is removed, the remaining Ann is unique and is written back without a
  // suffix. "Nobody" is gone.
  EXPECT_EQ(c.teams[0].members, (std::vector<std::string>{"Ann", "Bob"}));
  EXPECT_EQ(c.places,
            (std::vector<PlaceSetting>{{"Head office", PlaceKind::InOffice, 20}, {"Lab", PlaceKind::InOffice, 4}}));
  EXPECT_EQ(c.closures.size(), 1u);
  // The span covers slots 0 to 2 of the written-back names. Slot 0 is in no team; slots 1 and 2,
  // now Bob and Ann, are both in Sales.
  EXPECT_EQ(TeamMembersOf(c.teams[0], std::span<const std::string>(office().UserNames.data(), 3)),
            (std::vector<bool>{false, true, true}));
}

TEST_F(OfficeSetupTest, ClosuresAndTeamsAddedByHand) {
  auto w = std::make_unique<SetupWork>();
  w->LoadFromModel(office());
  dialogs.ExpectPrompt("Enter the date of the closure (dd/mm/yyyy) :", "1/1/2027");
  // The date typed as "1/1/2027" comes back in the name question with two-digit day and month.
  dialogs.ExpectPrompt("Enter the name of the closure on 01/01/2027 :", "New Year's Day");
  EXPECT_TRUE(AddClosure(*w));
  dialogs.ExpectPrompt("Enter the date of the closure (dd/mm/yyyy) :", "31/02/2027");
  // 31 February is refused with this message, AddClosure returns false and no closure is added.
  dialogs.Expect("\"31/02/2027\" is not a date of the form dd/mm/yyyy.", Buttons::Ok, Answer::Ok);
  EXPECT_FALSE(AddClosure(*w));
  dialogs.ExpectPrompt("Enter the name of the new team :", "Sales");
  // A duplicate team name gets one message that also covers a name that is too long and a full
  // list of 99 teams.
  dialogs.Expect("There is a team of that name already, the name is too long, or there are 99 teams.", Buttons::Ok,
                 Answer::Ok);
  EXPECT_FALSE(AddNewTeam(*w));
  dialogs.VerifyDone();
  // Christmas Day from the fixture plus the one closure accepted above.
  ASSERT_EQ(w->WorkClosures.size(), 2u);
  EXPECT_EQ(w->WorkClosures[1].name, "New Year's Day");
  // Removing position 0, Christmas Day, leaves New Year's Day at the front.
  EXPECT_TRUE(RemoveSelectedClosure(*w, 0));
  EXPECT_EQ(w->WorkClosures.front().date, D(2027, 1, 1));
}

// A small holiday calendar as a government might publish it.
constexpr const char* kHolidays =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example//Holidays//EN\r\n"
    "BEGIN:VEVENT\r\nUID:a@x\r\nDTSTART;VALUE=DATE:20261225\r\nDTEND;VALUE=DATE:20261226\r\n"
    "SUMMARY:Christmas Day\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:b@x\r\nDTSTART;VALUE=DATE:20261228\r\nDTEND;VALUE=DATE:20261230\r\n"
    "SUMMARY:Bank holidays \\, the two\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:c@x\r\nDTSTART;VALUE=DATE:20270101\r\nSUMMARY:Jour de l'An \xC3\xA9t\xC3\xA9\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:d@x\r\nDTSTART;VALUE=DATE:20260101\r\nDTEND;VALUE=DATE:20260601\r\n"
    "SUMMARY:Far too long\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:e@x\r\nSUMMARY:No date\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";

TEST_F(OfficeSetupTest, ImportsASmallHolidayCalendar) {
  // The start date is passed to the reader along with the text.
  office().StartDate = static_cast<int32_t>(D(2026, 1, 5));
  std::string error;
  const auto found = ReadHolidayCalendar(kHolidays, office().StartDate, error);
  ASSERT_TRUE(found) << error;
  // DTEND is exclusive, so 28 to 30 December gives the 28th and the 29th only. An event with no
  // DTEND gives one day. The escaped comma loses its backslash. The summary's bytes come back in
  // the form the expectation spells out. The event longer than 31 days and the event with no date
  // yield nothing.
  EXPECT_EQ(found->closures, (std::vector<Closure>{{D(2026, 12, 25), "Christmas Day"},
                                                   {D(2026, 12, 28), "Bank holidays , the two"},
                                                   {D(2026, 12, 29), "Bank holidays , the two"},
                                                   {D(2027, 1, 1), "Jour de l'An \xE9t\xE9"}}));
  // Text that is not a calendar gives no result and fills in the error.
  EXPECT_FALSE(ReadHolidayCalendar("not a calendar at all", office().StartDate, error));
  EXPECT_FALSE(error.empty());

  // Through the Setup action: the file from the open dialog; a date already
  // closed keeps its name.
  struct Chooser final : FileChooser {
    std::string path;
    // Only the open dialog is used here, so saving answers with an empty name.
    std::string SaveFileName(std::string_view, std::string_view, std::string_view, std::string_view) override {
      return {};
    }
    // Answers the open dialog with the path set below, so ImportHolidays reads the file written
    // there.
    std::string OpenFileName(std::string_view, std::string_view) override { return path; }
  } chooser;
  chooser.path = PathOf("holidays.ics");
  WriteAll(chooser.path, kHolidays);
  // The chooser is removed again after the import so that later code does not reach this local
  // object.
  InstallFileChooser(&chooser);
  auto w = std::make_unique<SetupWork>();
  // Renaming the existing 25 December closure shows that the import does not overwrite the name of
  // a day that is already closed.
  office().Calendar.closures[0].name = "Office party";
  w->LoadFromModel(office());
  // The file yields four closable days, but 25 December is already closed, so three are added. The
  // long event and the dateless event are reported as left out.
  dialogs.Expect("3 closures added from " + chooser.path +
                     " (days already closed keep their names).\r\nLeft out:\r\n1 event longer than 31 days\r\n"
                     "1 event without a date that can be read",
                 Buttons::Ok, Answer::Ok);
  EXPECT_TRUE(ImportHolidays(*w, office().StartDate));
  InstallFileChooser(nullptr);
  dialogs.VerifyDone();
  ASSERT_EQ(w->WorkClosures.size(), 4u);
  // The working copy now holds the old closure plus the three added ones, and the first keeps its
  // hand-given name.
  EXPECT_EQ(w->WorkClosures[0].name, "Office party");
}

}  // namespace
}  // namespace tavrin
