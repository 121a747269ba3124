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

#include "format/file_contents.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/file_system.h"

namespace tavrin {

struct WholeSetResult {
  bool ok = false;
  std::string error;  // "<File>: <what>" or "<File>:<line>: <what>"
};

// Reads Pass.Dat, Users.Dat, Where.Dat, Start.Dat and TimeTable.Dat of folder
// (ending in "/") as one whole set into `into` (users, passwords, locations,
// start date and timetable, and the office's calendar from Office.Dat, empty
// when there is none; the run's state is left alone), for looking at
// the data from a desk that does not hold it. Never writes, never takes the
// lock, asks nothing. A save cut short is read as the set it was
// committing; when a file changes while the set is read, it is read again.
// Files are read without following links and never past the largest sound
// file of their kind. `into` is changed only when the whole set reads.
WholeSetResult ReadWholeSet(const std::string& folder, Office& into);

// The note naming a staged set, and the note's base: written just before the
// note, it names the same staged files and records the bytes (their digest,
// SetMemberDigest) of each data file when the set was loaded and of each
// staged file, so that a note outlived by a newer save is never rolled
// forward, and a file already put in place is known by its bytes wherever the
// folder was copied. A note without a base of its own (one written by an older
// release) is judged as before; so is a base of an older release, which
// recorded identities (SetMemberIdentity) instead and which that release's
// reader takes as no base when it meets one of this form.
inline constexpr const char* kSaveSetNoteName = ".Tavrin-set";
inline constexpr const char* kSaveSetBaseName = ".Tavrin-set-base";

// What a path names, for the base: "inode:size:modification time" of a
// regular file, "-" when nothing is there, "!" for anything else. The device
// is left out: desks on one network share see different device numbers.
std::string SetMemberIdentity(const std::string& path);

// What a path holds, for the base: the digest of a regular file's bytes
// (FileDigest::Text, "x" and 32 hex digits), "-" when nothing is there, "!"
// for anything else or a file that cannot be read (or is larger than the
// largest sound file of its kind).
std::string SetMemberDigest(const std::string& path, DataFile file);

// After this run read or wrote the data file at path (one of the five):
// remembers in the session what it held (SetMemberDigest), as the base of the
// next save of the whole set. `digest` when the caller has it from the bytes
// it read or wrote.
void RememberSetMember(Session& session, DataFile file, std::string digest);
void RememberSetMemberAt(Session& session, const std::string& path);
void RememberSetMemberAt(Session& session, const std::string& path, std::string digest);

// Office.Dat joins a set through a note of its own, written just before the
// five-line note that older programs read and left as it was. It names the
// staged TimeTable.Dat of its set (so that it counts only beside that very
// note) and the staged Office.Dat. An older program finishing such a set puts
// the five in place and drops the staged Office.Dat, which it does not read.
inline constexpr const char* kOfficeSetNoteName = ".Tavrin-set-office";
inline constexpr size_t kMaxOfficeSetNoteBytes = 1024;
struct OfficeSetNote {
  std::string withTimeTable;  // the staged TimeTable.Dat of the set
  std::string office;         // the staged Office.Dat
};
std::string ComposeOfficeSetNote(const OfficeSetNote& note);
std::optional<OfficeSetNote> ParseOfficeSetNote(std::string_view text);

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

// One line of the base, per data file in kSaveAllOrder.
struct SetBaseEntry {
  std::string staged;    // the staged name, as in the note
  std::string was;       // SetMemberDigest of the data file the save replaces
  std::string stagedIs;  // SetMemberDigest of the staged file
};
// Always the form that records digests.
std::string ComposeSaveSetBase(const std::array<SetBaseEntry, 5>& entries);
// Either form; byContent (when given) says whether the entries are digests
// (this form) or identities (an older release's base).
std::optional<std::array<SetBaseEntry, 5>> ParseSaveSetBase(std::string_view text, bool* byContent = nullptr);

// What a note in folder (ending in "/") stands for now.
//   None:      no note: the five data files are the set.
//   Honoured:  a whole note whose staged files are each either there, a
//              regular file, and still to be put in place (pending), or
//              already in place; with a base, every data file not yet
//              replaced is still what the save was written against. With a
//              base that records digests, a file is in place when its data
//              file holds the staged bytes, and a set partly in place is
//              always finished (never left half new, half old), as long as
//              every staged file still there holds the bytes staged.
//   Dropped:   a note that is not whole, names a staged file that is not a
//              regular file, or was outlived by another save: the data files
//              stand, and the next holder removes the note.
//   NotANote:  something other than a regular file has the note's name.
// why says what is wrong, naming the note or a staged file, never a data file
// that is sound.
enum class NoteState { None, Honoured, Dropped, NotANote };
struct NoteVerdict {
  NoteState state = NoteState::None;
  std::array<std::string, 5> staged;  // names, once the note is whole
  std::array<bool, 5> pending{};
  bool withBase = false;
  std::string why;
};
NoteVerdict JudgeSaveSetNote(const std::string& folder);

// Where each data file of folder (ending in "/") is to be read from now, in
// kSaveAllOrder: the staged file a note names while it is still there, else
// the data file. `state` is a fingerprint of the note and of the files
// involved: a reader compares it before and after reading.
struct SetSources {
  std::array<std::string, 5> paths;
  std::string officePath;  // Office.Dat, or the staged one of a note's set
  std::string state;
  NoteVerdict note;
  const std::string& PathOf(DataFile file) const;
};
SetSources LocateSet(const std::string& folder);

// Calls read with the set of folder as LocateSet finds it, and again while
// the set changes under the reading (a desk saving), a few times; when desks
// keep saving, it takes Lock.Dat for the moment of one reading (waiting a few
// seconds at most, and never when the caller holds the folder's lock,
// `underLock`), then tries again. True once a reading saw the set hold still.
bool ReadSteadySet(const std::string& folder, const std::function<void(const SetSources&)>& read,
                   bool underLock = false);
// Whether the readers of this process may take the lock for the moment of a
// reading (on by default). A reader that promises never to take it (a
// server that only looks) turns it off, and keeps trying instead.
void AllowReadersToTakeTheLock(bool allow);

// For the holder of the lock, before anything else: finishes a save set cut
// short that the note stands for (renames what it names into place, removes
// note and base), or drops a note that stands for nothing (the data files
// stand), moves aside whatever else has the note's name, then removes the
// temporaries left over of the files Tavrin writes. On failure, failedPath
// names the staged file or the note. said, when given, tells what was done
// about a note in one line ("" when there was none).
FileStatus SettleDataFolder(const std::string& folder, std::string& failedPath, std::string* said = nullptr);

// The names whose temporaries ".<name>.tmp-XXXXXX" the settle removes: the
// five data files, the note and its base, Login.Dat and the recovery copies.
bool IsTavrinFileName(std::string_view name);

}  // namespace tavrin
