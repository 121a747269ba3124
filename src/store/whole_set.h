// The five data files as one whole set. A save of all five stages them as
// temporaries, then writes a small note naming them (".Tavrin-set", the
// commit point), then renames them into place and removes the note. A kill
// at any moment leaves either no note (the old five files are the set) or a
// note (the staged files it names, or the data file where one is already in
// place, are the new set). Readers honour the note; the next holder of the
// lock finishes the renames before doing anything else. Qt-free.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "store/file_contents.h"
#include "store/model.h"

namespace tavrin {

struct WholeSetResult {
  bool ok = false;
  std::string error;  // "<File>: <what>" or "<File>:<line>: <what>"
};

// Reads Pass.Dat, Users.Dat, Where.Dat, Start.Dat and TimeTable.Dat of folder
// (ending in "/") as one whole set into `into` (users, passwords, locations,
// start date and timetable; the run's state is left alone), for looking at
// the data from a desk that does not hold it. Never writes, never takes the
// lock, asks nothing. A save cut short is read as the set it was
// committing; when a file changes while the set is read, it is read again.
// Files are read without following links and never past the largest sound
// file of their kind. `into` is changed only when the whole set reads.
WholeSetResult ReadWholeSet(const std::string& folder, Model& into);

// The note naming a staged set.
inline constexpr const char* kSaveSetNoteName = ".Tavrin-set";

// The largest sound file of each kind, in bytes: names and passwords of up
// to 32767 characters (the longest a text box takes), timetable rows that
// compress nothing. Anything larger is damaged and is never read whole.
size_t MaxDataFileBytes(DataFile file);
size_t MaxRecoveryCopyBytes(DataFile file);
inline constexpr size_t kMaxSaveSetNoteBytes = 4096;

// The note's text: the staged name of each data file, in kSaveAllOrder. The
// staged names are plain names in the folder, as WriteTemp gives them.
std::string ComposeSaveSetNote(const std::array<std::string, 5>& staged);
// nullopt for anything but a whole, well-formed note.
std::optional<std::array<std::string, 5>> ParseSaveSetNote(std::string_view text);

// Where each data file of folder (ending in "/") is to be read from now, in
// kSaveAllOrder: the staged file a note names while it is still there, else
// the data file. `state` is a fingerprint of the note and of the files
// involved: a reader compares it before and after reading.
struct SetSources {
  std::array<std::string, 5> paths;
  std::string state;
  const std::string& PathOf(DataFile file) const;
};
SetSources LocateSet(const std::string& folder);

// Calls read with the set of folder as LocateSet finds it, and again while
// the set changes under the reading (a desk saving), a few times; when desks
// keep saving, it takes Lock.Dat for the moment of one reading (waiting a few
// seconds at most, and never in a process that holds a lock), then tries
// again. True once a reading saw the set hold still.
bool ReadSteadySet(const std::string& folder, const std::function<void(const SetSources&)>& read);

// For the holder of the lock, before anything else: finishes a save set cut
// short (renames what a note names into place, removes the note), then
// removes every temporary left over. On failure, failedPath names the file.
FileStatus SettleDataFolder(const std::string& folder, std::string& failedPath);

}  // namespace tavrin
