// TimeTable.Dat, with the progress window, and SaveAll.
#include "store/timetable_file.h"

#include "platform/seams.h"
#include "platform/settings.h"
#include "store/file_contents.h"
#include "store/file_policy.h"
#include "store/file_paths.h"
#include "store/whole_set.h"

namespace tavrin {
namespace {

// Shows the progress window, lets it paint, and starts the clock of the
// twice-a-second updates.
ProgressTicker OpenProgress(std::string_view caption) {
  TheProgress().Open(caption);
  PumpEvents();
  return ProgressTicker();
}

std::string ComposeTimeTableShowingProgress(const Office& office) {
  ProgressTicker ticker = OpenProgress("Saving...");
  return ComposeTimeTable(office.TimeTable, [&ticker](int row, int day) { ticker.Check(row, day); });
}

}  // namespace

void SaveTimeTable(Office& office, const Session& session) {
  std::string contents = ComposeTimeTableShowingProgress(office);
  SaveFileWhole(office, session, TimeTablePath(), std::move(contents));
  TheProgress().Close();
}

void LoadTimeTable(Office& office, Session& session) {
  ProgressTicker ticker;
  LoadSteps steps(office, session);
  steps.file = DataFile::TimeTable;
  steps.path = TimeTablePath();
  steps.source = "LoadTimeTable";
  steps.question = "Create new file?";
  steps.begin = [&ticker] { ticker = OpenProgress("Loading..."); };
  steps.parse = [&ticker, &office](std::string_view text) {
    return ParseTimeTable(text, office.TimeTable,
                          [&ticker](int row, int day) { ticker.Check(row, day); });
  };
  steps.create = [&office, &session] { SaveTimeTable(office, session); };
  steps.end = [] { TheProgress().Close(); };
  RunLoad(steps);
}

void SaveAll(Office& office, const Session& session) {
  // Every file is made in memory and written aside before any of them is put
  // in place, so a failure or a kill part way leaves each file whole (old or
  // new), and the renames that follow are quick. The note written between
  // the two makes the five one set: once it is there, the staged files are
  // the data, whoever finishes the renames.
  SealPasswordsNow(office);
  const Office& m = office;
  SaveBatch batch(office, session);
  batch.Add(TimeTablePath(), ComposeTimeTableShowingProgress(office));
  batch.Add(UsersPath(), ComposeUsers(m.UserCount, m.UserNames));
  batch.Add(WherePath(), ComposeLocations(m.LocationCount, m.Locations));
  batch.Add(PassPath(), ComposePasswords(m.UserCount, m.Passwords));
  batch.Add(StartPath(), ComposeStartDate(m.StartDate));
  batch.WriteAll();
  batch.CommitAsSet(DataPath(kSaveSetNoteName));
  batch.ReplaceAll();
  batch.FinishSet();
  TheProgress().Close();
}

}  // namespace tavrin
