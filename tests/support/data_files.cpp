/*
 * Reloads the data folder through the same load calls a login makes and compares the result with
 * the office that saved it. ExpectDataFilesHoldOffice keeps a copy of the office, resets the
 * office and its session, and runs LoadAllDataFiles. ExpectSameData then checks counts, names,
 * passwords, locations, start date and timetable.
 */
#include "support/data_files.h"

#include <gtest/gtest.h>

#include <memory>

#include "desk/desk.h"
#include "filework/data_loads.h"
#include "filework/list_storage.h"
#include "folder/office_file.h"
#include "folder/timetable_file.h"

namespace tavrin::test {

void LoadAllDataFiles(Office& office, Session& session) {
  LoadPasswords(office, session);
  LoadUsers(office, session);
  LoadTimeTable(office, session);
  LoadStartDate(office, session);
  LoadLocations(office, session);
  // The office calendar is loaded last, after the five data files.
  LoadOfficeCalendar(office, session);
}

void ExpectSameData(const Office& want, const Office& got) {
  // A count mismatch ends the check before any entry is compared.
  ASSERT_EQ(want.UserCount, got.UserCount);
  // Names and passwords are compared from index 0, and locations from 1.
  for (int i = 0; i <= want.UserCount; ++i) {
    EXPECT_EQ(want.UserNames[i], got.UserNames[i]) << "user " << i;
    EXPECT_EQ(want.Passwords[i], got.Passwords[i]) << "password " << i;
  }
  ASSERT_EQ(want.LocationCount, got.LocationCount);
  for (int i = 1; i <= want.LocationCount; ++i) EXPECT_EQ(want.Locations[i], got.Locations[i]) << "location " << i;
  EXPECT_EQ(want.StartDate, got.StartDate);
  EXPECT_TRUE(want.TimeTable == got.TimeTable);
}

void ExpectDataFilesHoldOffice(Office& office, Session& session) {
  const auto saved = std::make_unique<Office>(office);
  // The office is replaced by a default-built one, so anything the loads do not set stays at its
  // default.
  office = *std::make_unique<Office>();
  Desk* const desk = session.desk;  // the session stays its desk's
  const Folder* const folder = session.folder;
  // The session starts fresh, with only its desk and folder pointers carried over.
  session = Session{};
  session.desk = desk;
  session.folder = folder;
  LoadAllDataFiles(office, session);
  ExpectSameData(*saved, office);
}

}  // namespace tavrin::test
