// The failure policy of the data files' saves, shared by the save routines of
// the list files and the timetable file, and the check of the lock that every
// write into the data folder makes first. The loads, which ask the person at
// the desk, are filework/file_load.h.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "folder/file_errors.h"
#include "format/file_contents.h"
#include "platform/file_system.h"

namespace tavrin {

// Files written aside and then put in place, in the order added. A file is
// never emptied before its new contents are safely on disk: WriteAll writes
// every temporary (retry prompt while access is refused), ReplaceAll renames
// them over the data files in order. On any ending path the temporaries not
// yet in place are removed first.
// A failure goes to FatalFileError with the office and session given.
class SaveBatch {
 public:
  SaveBatch(Office& office, Session& session) : office_(office), session_(session) {}
  SaveBatch(const SaveBatch&) = delete;
  SaveBatch& operator=(const SaveBatch&) = delete;
  ~SaveBatch();

  void Add(std::string path, std::string contents);
  void WriteAll();
  // After WriteAll, for a set of files that must change together (the five
  // data files in kSaveAllOrder, then Office.Dat when it changed): writes the
  // base (what each data file was when loaded, and each staged file is),
  // checks the lock and that no data file has changed since, then writes the
  // note naming the temporaries (the commit point), after the office note
  // when Office.Dat is in the set. From here on the staged
  // files are the set; a failure leaves them for the next holder of the lock.
  // When another desk has held the folder meanwhile, nothing is committed and
  // the takeover is reported.
  void CommitAsSet(const std::string& notePath);
  void ReplaceAll();
  // After ReplaceAll of a committed set: removes the note.
  void FinishSet();

 private:
  struct Item {
    std::string path;
    std::string contents;
    std::string temp;    // empty until written, and again once in place
    std::string digest;  // of the bytes written (FileDigest::Text), once written
  };
  void DiscardPending();
  [[noreturn]] void Fail(const std::string& path, const FileStatus& status);
  Office& office_;
  Session& session_;
  std::vector<Item> items_;
  std::string notePath_;        // set once committed as a set
  std::string officeNotePath_;  // the note that adds Office.Dat to the set
  std::string basePath_;
};

// For the tests' builds only: called after each file of a batch is staged.
void SetAfterStagingHook(void (*hook)(const std::string& path));

// Before every write into the data folder by the holder of the lock: Lock.Dat
// must still be the file held (taken again when it was removed and nobody
// holds it). When another desk holds it now, nothing more is written: the
// unsaved office goes to recovery copies through FatalFileError; the
// session's desk then notes whether another desk took the folder over
// (Desk::takenOver).
void CheckLockBeforeWriting(Office& office, const Session& session);

// A file the holder of the lock writes beside the data files (a report, an
// export, a lost-records file): the lock is checked first, then the name
// (CheckOutputTarget: never a file Tavrin keeps, never anything but a
// regular file), then the file is written aside and put in place. A failure is returned for the caller to
// tell; only a lost lock ends the program.
FileStatus WriteBesideDataFiles(Office& office, const Session& session, const std::string& path,
                                std::string_view contents);

// One file saved whole (written aside, then put in place).
void SaveFileWhole(Office& office, Session& session, const std::string& path, std::string contents);

}  // namespace tavrin
