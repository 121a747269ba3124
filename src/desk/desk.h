// One desk working on one data folder: what it read, what it set itself, its
// working office and its session, and the state of its run (a save under way,
// the note naming it as the lock's holder, the moment of its last look, a
// folder taken over). The desktop program makes one; tavrin-cli's set makes
// one per command; two desks of one process know nothing of each other.
//
// Desks of one process that read the same data can share the base they read:
// it is never changed once read (a fresh read or a save gives the desk a new
// one). Qt-free.
#pragma once

#include <memory>
#include <string>

#include "desk/view_data.h"
#include "folder/folder.h"
#include "folder/merge_save.h"
#include "model/merge.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/seams.h"

namespace tavrin {

class Desk {
 public:
  // `folder` ends in "/".
  explicit Desk(std::string folder);
  Desk(const Desk&) = delete;
  Desk& operator=(const Desk&) = delete;

  const Folder& folder() const { return folder_; }
  // The office the windows show and edit (400 KB: on the heap), and the
  // session of the run; the session knows its desk (DeskOf).
  Office& office() { return *office_; }
  Session& session() { return session_; }

  // What the desk read from the folder (the base its saves lay its own
  // changes over) and the half-days it set itself and has not saved yet:
  // saved by SaveOwnChanges with the timetable's changes, kept over
  // RefreshDesk, forgotten by NoteDeskRead.
  DeskCopy read;
  ChosenHalfDays chosen;

  // Moments of the lock under way (desk/desk_save.h LockMoment, DeskBusy).
  int busy = 0;
  // This desk wrote Lock.Who for the hold it has (access/lock.h).
  bool namedInNote = false;
  // A desk that only looks: when it last read the whole set, and the stamp
  // of the files just before (desk/view_data.h LoadViewData).
  DateTime readAt;
  DataStamp readStamp;

  // Everything back to a desk that has read nothing yet, on the same folder;
  // the office and the session stay the same objects.
  void Reset();
  // The desk works on `folder` from now on (ending in "/"); what it read
  // stays its base until it reads again.
  void MoveTo(std::string folder) { folder_ = Folder(std::move(folder)); }

 private:
  Folder folder_;
  std::unique_ptr<Office> office_;
  Session session_;
};

// The desk whose session this is. Every session the program's routines of the
// lock, the save and the refresh are given belongs to a desk.
Desk& DeskOf(const Session& session);

// Takes `other`'s base when both read the same bytes of every data file (all
// five known): the two then share one Office. True when it did.
bool ShareReadBase(DeskCopy& copy, const DeskCopy& other);

}  // namespace tavrin
