/*
 * Loads the timetable file through RunLoad's shared failure policy, with a progress window
 * reopened on each attempt. Reads the office file directly, treating a missing one as an empty
 * calendar.
 */
#include "filework/data_loads.h"

#include "filework/file_load.h"
#include "folder/file_errors.h"
#include "folder/file_paths.h"
#include "folder/folder.h"
#include "folder/office_file.h"
#include "folder/timetable_file.h"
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

void LoadTimeTable(Office& office, Session& session) {
  // Declared outside the steps so that begin can replace it on every attempt, restarting its
  // clock, while parse's row and day callback ticks the current one.
  ProgressTicker ticker;
  LoadSteps steps(office, session, DataFile::TimeTable, "LoadTimeTable");
  steps.begin = [&ticker] { ticker = OpenProgress("Loading..."); };
  steps.parse = [&ticker, &office](std::string_view text) {
    return ParseTimeTable(text, office.TimeTable, [&ticker](int row, int day) { ticker.Check(row, day); });
  };
  // Writes the office's timetable as the new file; RunLoad then starts over and reads it.
  steps.create = [&office, &session] { SaveTimeTable(office, session); };
  steps.end = [] { TheProgress().Close(); };
  RunLoad(steps);
}

void LoadOfficeCalendar(Office& office, Session& session) {
  const std::string path = OfficePath(FolderOf(session));
  std::string contents;
  const FileStatus s = ReadRetryingWhileInUse(path, contents, MaxOfficeFileBytes());
  if (s.fault == FileFault::NotFound) {
    // A missing office file means nothing is set: the calendar is reset and remembered as read.
    office.Calendar = OfficeCalendar();
    RememberOfficeCalendar(session, office.Calendar);
    return;
  }
  if (!s.ok()) FatalFileError(office, session, path, s);
  const FileProblem p = ParseOfficeFile(contents, office.Calendar);
  if (p.kind == FileProblemKind::DamagedCheck) EndAfterBadCheck();
  if (!p.ok()) FatalFileError(office, session, path, StatusOfProblem(p, "LoadOffice"));
  RememberOfficeCalendar(session, office.Calendar);
}

}  // namespace tavrin
