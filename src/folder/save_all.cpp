#include "folder/save_all.h"

#include "folder/file_paths.h"
#include "folder/file_policy.h"
#include "folder/folder.h"
#include "folder/office_file.h"
#include "folder/timetable_file.h"
#include "folder/whole_set.h"
#include "format/file_contents.h"
#include "platform/seams.h"

namespace tavrin {

void SaveAll(Office& office, Session& session) {
  // Every file is made in memory and written aside before any of them is put
  // in place, so a failure or a kill part way leaves each file whole (old or
  // new), and the renames that follow are quick. The note written between
  // the two makes the five one set: once it is there, the staged files are
  // the data, whoever finishes the renames.
  SealPasswordsNow(office);
  const Folder& folder = FolderOf(session);
  // A file this run has not read yet is taken as it is now, before anything
  // is staged: the save is written against that.
  for (size_t i = 0; i < kSaveAllOrder.size(); ++i)
    if (session.SetBase[i].empty())
      RememberSetMember(session, kSaveAllOrder[i], SetMemberDigest(folder.Path(kSaveAllOrder[i]), kSaveAllOrder[i]));
  const Office& m = office;
  SaveBatch batch(office, session);
  batch.Add(folder.Path(DataFile::TimeTable), ComposeTimeTableShowingProgress(office));
  batch.Add(folder.Path(DataFile::Users), ComposeUsers(m.UserCount, m.UserNames));
  batch.Add(folder.Path(DataFile::Where), ComposeLocations(m.LocationCount, m.Locations));
  batch.Add(folder.Path(DataFile::Pass), ComposePasswords(m.UserCount, m.Passwords));
  batch.Add(folder.Path(DataFile::Start), ComposeStartDate(m.StartDate));
  // Office.Dat only when its contents changed: a folder that never set any
  // closure, team or kind of place never gets one.
  const bool withOffice = OfficeCalendarChanged(office, session);
  if (withOffice) batch.Add(OfficePath(folder), ComposeOfficeFile(m.Calendar));
  batch.WriteAll();
  batch.CommitAsSet(folder.Path(kSaveSetNoteName));
  batch.ReplaceAll();
  batch.FinishSet();
  if (withOffice) RememberOfficeCalendar(session, m.Calendar);
  TheProgress().Close();
}

}  // namespace tavrin
