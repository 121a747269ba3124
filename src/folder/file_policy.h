// The failure policy of the data files, step by step, shared by the load and
// save routines of the list files and the timetable file, and the check of
// the lock that every write into the data folder makes first.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "format/file_contents.h"
#include "folder/file_errors.h"

namespace tavrin {

// One load with its failure policy:
//   begin()        runs at the start of every attempt (a retry starts over here);
//   parse(text)    reads the file's contents into the office;
//   create()       makes a new file when the user agrees (the load then starts over);
//   end()          runs once the load has succeeded.
// File in use: retry prompt for the read. Missing file or premature end: read
// again, or create anew, or end. A record check that does not match:
// "CRC wrong!" and the program ends. Anything else: FatalFileError, on the
// office being loaded and its session (which notes the files loaded).
struct LoadSteps {
  LoadSteps(Office& o, Session& s) : office(o), session(s) {}
  Office& office;
  Session& session;
  DataFile file = DataFile::TimeTable;  // bounds the read and names the file loaded
  std::string path;
  const char* source = "";    // names the routine in FatalFileError's message
  const char* question = "";  // AskCreateNewFile's question
  std::function<void()> begin;
  std::function<FileProblem(std::string_view)> parse;
  std::function<void()> create;
  std::function<void()> end;
};
void RunLoad(const LoadSteps& steps);

// Reads path (at most limit bytes), asking to try again while another program
// holds it; a declined retry ends the program.
FileStatus ReadRetryingWhileInUse(const std::string& path, std::string& contents, size_t limit);

// A record whose check does not match: the file was changed by hand or
// damaged, and nothing of it is trusted ("CRC wrong!", then the end).
[[noreturn]] void EndAfterBadCheck();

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
    std::string temp;  // empty until written, and again once in place
    std::string digest;  // of the bytes written (FileDigest::Text), once written
  };
  void DiscardPending();
  [[noreturn]] void Fail(const std::string& path, const FileStatus& status);
  Office& office_;
  Session& session_;
  std::vector<Item> items_;
  std::string notePath_;  // set once committed as a set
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
