/*
 * Tests restoring a data folder from its stamped recovery copies. SetUp builds an office with
 * users, passwords, places, a start date and two timetable rows, saves it, and writes the recovery
 * copies under kStamp. Each test then damages or removes a file, or holds the lock, and runs the
 * restore into a fresh Office and Session. Every line the restore reports is collected in errors.
 * The tests check the outcome, which files were written and in what order, and that a whole-set
 * read of the folder afterwards matches the saved office.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "folder/file_errors.h"
#include "folder/restore.h"
#include "folder/save_all.h"
#include "folder/whole_set.h"
#include "model/office_calendar.h"
#include "support/data_files.h"
#include "support/lock_holder.h"
#include "support/office_builder.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

// The one stamp that names every copy written in SetUp; a copy's file name is the data file's
// stem, the stamp and ".Bak", as the missing-copy test builds it.
constexpr const char* kStamp = "16-12-2024 12-00-00";

// The copies of one office are written beside its data files; then the data
// files are damaged or replaced, and the restore is run on a fresh office and
// session as tavrin-cli runs it.
class RestoreTest : public test::TavrinTest {
 protected:
  void SetUp() override {
    TavrinTest::SetUp();
    test::OfficeBuilder()
        .Admin()
        .Users({"Ann", "Bob"})
        .Passwords({"admin"})
        .Locations({"Office", "Home"})
        .Start(9102)
        .Row(1, {{1, 2}, {2, 0}}, 5)
        .Row(2, {{2, 1}}, 999)
        .Into(office());
    // The data files are saved first, so the copies written next and the files on disk hold the
    // same office that later comparisons use.
    SaveAll(office(), session());
    ASSERT_TRUE(WriteRecoveryCopies(office(), session(), Folder(), kStamp).status.ok());
  }

  RestoreResult Restore(Office& into, Session& run) {
    // Each reported line is appended to errors, so tests can compare the exact messages; an empty
    // errors means nothing was said.
    return RestoreFromCopies(Folder(), kStamp, into, run, [this](const std::string& line) { errors.push_back(line); });
  }

  std::vector<std::string> errors;
};

TEST_F(RestoreTest, PutsTheCopiesInPlaceAsOneSetUnderTheLock) {
  // Only Users.Dat is damaged, yet all five files are expected back below.
  WriteAll(PathOf("Users.Dat"), "damaged");
  auto restored = std::make_unique<Office>();
  Session run;
  // The folder is set on the session so the restore can take its lock; HaveLock is checked
  // afterwards to show the lock is still held on return.
  run.folder = &folder();
  const RestoreResult r = Restore(*restored, run);
  ASSERT_EQ(r.outcome, RestoreOutcome::Restored);
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(run.HaveLock);
  // The expected write order is TimeTable, Users, Where, Pass, Start; Office.Dat is not among them
  // for these copies.
  EXPECT_EQ(r.written, (std::vector<std::string>{PathOf("TimeTable.Dat"), PathOf("Users.Dat"), PathOf("Where.Dat"),
                                                 PathOf("Pass.Dat"), PathOf("Start.Dat")}));
  // The restored model is compared first, then the folder is read back as one set to show that the
  // files on disk agree too.
  test::ExpectSameData(office(), *restored);
  auto read = std::make_unique<Office>();
  ASSERT_TRUE(ReadWholeSet(Folder(), *read).ok);
  test::ExpectSameData(office(), *read);
}

TEST_F(RestoreTest, RefusesAStampWithoutAllFiveCopies) {
  // Removing one of the five copies must make the restore fail before it writes anything: one line
  // names the missing copy, and another counts the missing copies as 1.
  std::remove(PathOf(std::string("Where") + kStamp + ".Bak").c_str());
  const std::string usersBefore = ReadAll(PathOf("Users.Dat"));
  auto restored = std::make_unique<Office>();
  Session run;
  run.folder = &folder();
  EXPECT_EQ(Restore(*restored, run).outcome, RestoreOutcome::Failed);
  EXPECT_EQ(errors, (std::vector<std::string>{PathOf(std::string("Where") + kStamp + ".Bak") + ":0: copy not found",
                                              "the stamp lacks 1 of its five copies; nothing was changed"}));
  // Users.Dat is byte for byte what it was, so a failed restore changed nothing.
  EXPECT_EQ(ReadAll(PathOf("Users.Dat")), usersBefore);
}

TEST_F(RestoreTest, ChangesNothingWhileAnotherDeskHoldsTheLock) {
  // Held for longer than the restore waits, as Setup or an older copy holds it.
  const test::OtherHolder other(PathOf("Lock.Dat"));
  // The other holder keeps the lock for the whole test, so the restore must give up with Locked,
  // one message and no lock of its own.
  ASSERT_TRUE(other.held());
  auto restored = std::make_unique<Office>();
  Session run;
  run.folder = &folder();
  EXPECT_EQ(Restore(*restored, run).outcome, RestoreOutcome::Locked);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0],
            "Tavrin is running on " + Folder() + " (it holds Lock.Dat); close it first. Nothing was changed.");
  EXPECT_FALSE(run.HaveLock);
}

// A desk that holds the lock only for the moment of a save is waited for.
TEST_F(RestoreTest, WaitsForADeskThatHoldsTheLockForAMoment) {
  WriteAll(PathOf("Users.Dat"), "damaged");
  // The lock is released from another thread after 200 ms, so the restore returns Restored only if
  // it waits at least that long.
  auto other = std::make_unique<test::OtherHolder>(PathOf("Lock.Dat"));
  ASSERT_TRUE(other->held());
  std::thread lettingGo([&other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    other.reset();
  });
  auto restored = std::make_unique<Office>();
  Session run;
  run.folder = &folder();
  const RestoreOutcome outcome = Restore(*restored, run).outcome;
  // Joined before the checks, so the holder is gone and the thread no longer touches other.
  lettingGo.join();
  EXPECT_EQ(outcome, RestoreOutcome::Restored);
  EXPECT_TRUE(errors.empty());
}

// Copies without an Office copy (an older release makes none) say nothing of
// closures and teams: the folder's Office.Dat stays, and that is said. An
// Office copy becomes Office.Dat.
TEST_F(RestoreTest, AnOfficeCopyBecomesOfficeDatAndWithoutOneOfficeDatIsKept) {
  // A closure on day 9110 gives Office.Dat real content, checked as non-empty below, which the
  // restore must then leave untouched.
  ASSERT_TRUE(SetClosure(office().Calendar, 9110, "Staff day"));
  SaveAll(office(), session());
  const std::string kept = ReadAll(PathOf("Office.Dat"));
  ASSERT_FALSE(kept.empty());
  WriteAll(PathOf("Users.Dat"), "damaged");
  auto restored = std::make_unique<Office>();
  Session run;
  run.folder = &folder();
  // This restores the SetUp stamp, which was written before the closure existed.
  RestoreResult r = Restore(*restored, run);
  ASSERT_EQ(r.outcome, RestoreOutcome::Restored);
  EXPECT_EQ(errors, std::vector<std::string>{PathOf("Office.Dat") +
                                             " is kept as it is: the stamp has no Office copy (closures, teams, "
                                             "kinds of place)"});
  EXPECT_EQ(ReadAll(PathOf("Office.Dat")), kept);
  // Five files were written and Office.Dat was not one of them.
  EXPECT_EQ(r.written.size(), 5u);
  // Releasing the held lock lets the second restore, with a new session, take the lock again.
  run.heldLock.reset();  // as the tool's process ends

  // A second stamp, written after the calendar is replaced by one with only a closure on 9111, so
  // this set carries an Office copy.
  constexpr const char* kWithOffice = "17-12-2024 12-00-00";
  OfficeCalendar other;
  ASSERT_TRUE(SetClosure(other, 9111, "Move"));
  office().Calendar = other;
  ASSERT_TRUE(WriteRecoveryCopies(office(), session(), Folder(), kWithOffice).status.ok());
  errors.clear();
  Session again;
  again.folder = &folder();
  r = RestoreFromCopies(Folder(), kWithOffice, *restored, again,
                        [this](const std::string& line) { errors.push_back(line); });
  ASSERT_EQ(r.outcome, RestoreOutcome::Restored);
  EXPECT_TRUE(errors.empty());
  // The Office copy is written last, after the five data files.
  EXPECT_EQ(r.written.back(), PathOf("Office.Dat"));
  auto read = std::make_unique<Office>();
  ASSERT_TRUE(ReadWholeSet(Folder(), *read).ok);
  // The calendar read back is the second stamp's, so the 9110 closure kept earlier has been
  // replaced.
  EXPECT_EQ(read->Calendar, other);
}

}  // namespace
}  // namespace tavrin
