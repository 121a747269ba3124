// TimeTable.Dat, with the progress window.
#include "folder/timetable_file.h"

#include "folder/file_paths.h"
#include "folder/file_policy.h"
#include "folder/folder.h"
#include "folder/whole_set.h"
#include "format/file_contents.h"
#include "format/progress_ticker.h"
#include "platform/seams.h"
#include "platform/settings.h"

namespace tavrin {
namespace {

// Shows the progress window, lets it paint, and starts the clock of the
// twice-a-second updates.
ProgressTicker OpenProgress(std::string_view caption) {
  TheProgress().Open(caption);
  PumpEvents();
  return ProgressTicker();
}

}  // namespace

std::string ComposeTimeTableShowingProgress(const Office& office) {
  ProgressTicker ticker = OpenProgress("Saving...");
  return ComposeTimeTable(office.TimeTable, [&ticker](int row, int day) { ticker.Check(row, day); });
}

void SaveTimeTable(Office& office, Session& session) {
  std::string contents = ComposeTimeTableShowingProgress(office);
  SaveFileWhole(office, session, FolderOf(session).Path(DataFile::TimeTable), std::move(contents));
  TheProgress().Close();
}

}  // namespace tavrin
