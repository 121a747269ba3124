#include "folder/restore.h"

#include "folder/office_file.h"

#include <memory>

#include "folder/file_paths.h"
#include "folder/folder.h"
#include "folder/folder_check.h"
#include "folder/save_all.h"
#include "folder/whole_set.h"
#include "platform/file_system.h"
#include "platform/settings.h"

namespace tavrin {

RestoreResult RestoreFromCopies(const std::string& source, const std::string& stamp, Office& office, Session& session,
                                const std::function<void(const std::string&)>& error) {
  RestoreResult result;
  const Folder& folder = FolderOf(session);
  auto held = std::make_shared<LockHandle>(LockHandle::TakeWaiting(folder.LockPath(), kRestoreLockWait));
  const FileStatus lock = held->status();
  if (lock.fault == FileFault::InUse) {
    error("Tavrin is running on " + folder.path() + " (it holds Lock.Dat); close it first. Nothing was changed.");
    result.outcome = RestoreOutcome::Locked;
    return result;
  }
  if (!lock.ok()) {
    error("cannot take " + folder.LockPath() + ": " + lock.description + " (" + lock.source +
          "). Nothing was changed.");
    return result;
  }
  session.heldLock = std::move(held);  // until the tool ends
  session.HaveLock = true;
  // As every holder of the lock: a save cut short is finished, and the
  // temporaries of killed saves are removed, before anything else.
  std::string failed, said;
  const FileStatus settled = SettleDataFolder(folder.path(), failed, &said);
  if (!settled.ok()) {
    error("cannot finish the save cut short: " + failed + ": " + settled.description + ". Nothing was restored.");
    return result;
  }
  if (!said.empty()) error(said);
  // Once a save cut short was finished or dropped, the data files may have
  // changed even when no copy is restored.
  const std::string unchanged = said.empty() ? "nothing was changed" : "nothing was restored";

  // A stamp is restored whole or not at all.
  std::vector<std::string> missing;
  for (const std::string& path : RecoveryCopyPaths(source, stamp))
    if (FileIdentity(path) == "-") missing.push_back(path);
  if (!missing.empty()) {
    for (const std::string& path : missing) error(path + ":0: copy not found");
    error("the stamp lacks " + std::to_string(missing.size()) + " of its five copies; " + unchanged);
    return result;
  }

  auto copies = std::make_unique<Office>();
  const std::vector<FolderProblem> problems = ReadRecoveryCopies(source, stamp, *copies);
  if (!problems.empty()) {
    for (const FolderProblem& p : problems) error(DescribeProblem(p));
    error("the copies are refused; " + unchanged);
    return result;
  }

  office = *copies;
  // Office.Dat is written as the Office copy of the stamp has it, unless
  // nothing is set and there is no Office.Dat to clear. Copies without one
  // (made by a release before Office.Dat, or with nothing set) leave the
  // folder's Office.Dat as it is: they say nothing of closures and teams.
  const bool officeCopy = FileIdentity(OfficeCopyPath(source, stamp)) != "-";
  const bool officeThere = FileIdentity(OfficePath(folder)) != "-";
  const bool withOffice = officeCopy && (!office.Calendar.Empty() || officeThere);
  if (withOffice) ForgetOfficeCalendarOnDisk(session);
  if (!officeCopy && officeThere)
    error(OfficePath(folder) + " is kept as it is: the stamp has no Office copy (closures, teams, kinds of place)");
  SaveAll(office, session);

  // Read back what was written, as the program will.
  auto written = std::make_unique<Office>();
  std::vector<FolderProblem> after = ReadDataFolder(folder, *written);
  // Entries of Office.Dat naming nobody are read past, as by the program;
  // an Office.Dat kept as it was is not what this restore wrote.
  std::erase_if(after, [&](const FolderProblem& p) {
    if (p.path != OfficePath(folder)) return false;
    if (!withOffice && !p.disagreement) error("warning: " + DescribeProblem(p));
    return p.disagreement || !withOffice;
  });
  for (const FolderProblem& p : after) error(DescribeProblem(p));
  if (!after.empty()) {
    error("the restored data files do not read back");
    return result;
  }
  result.written = {folder.Path(DataFile::TimeTable), folder.Path(DataFile::Users), folder.Path(DataFile::Where),
                    folder.Path(DataFile::Pass), folder.Path(DataFile::Start)};
  if (withOffice) result.written.push_back(OfficePath(folder));
  result.outcome = RestoreOutcome::Restored;
  return result;
}

}  // namespace tavrin
