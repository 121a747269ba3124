#include "folder/whole_set.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>

#include "folder/file_paths.h"
#include "folder/folder_check.h"
#include "folder/office_file.h"
#include "format/file_digest.h"
#include "platform/settings.h"

namespace tavrin {
namespace {

constexpr std::string_view kNoteHeading = "Tavrin save set 1";
constexpr std::string_view kNoteEnd = "end";
constexpr std::string_view kOfficeNoteHeading = "Tavrin save set office 1";
// The base's first line: identities (an older release's) or digests.
constexpr std::string_view kIdentityBaseHeading = "Tavrin save set base 1";
constexpr std::string_view kDigestBaseHeading = "Tavrin save set base 2";

// A name or password of up to 32767 characters takes at most 8 letters per
// character once packed; with key, bars and check a line stays under this.
constexpr size_t kLongestTextLine = 32767 * 8 + 64;
// A timetable row that compresses nothing: 4 characters per value character,
// 8 letters per character.
constexpr size_t kLongestTimeTableLine = 4000 * 4 * 8 + 64;

// The next line of a note's text, taken off it; none when no line end
// follows.
std::optional<std::string_view> TakeLine(std::string_view& text) {
  const size_t end = text.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view l = text.substr(0, end);
  text.remove_prefix(end + 1);
  return l;
}

// What follows "<word> " on a note's line; none when the line does not open
// so or nothing follows.
std::optional<std::string_view> After(std::optional<std::string_view> l, std::string_view word) {
  if (!l || l->size() <= word.size() + 1 || l->substr(0, word.size()) != word || (*l)[word.size()] != ' ')
    return std::nullopt;
  return l->substr(word.size() + 1);
}

// One attempt at reading the set; the error names the file that failed.
WholeSetResult ReadOnce(const SetSources& sources, Office& into) {
  // Pass before Users: the user file has no count of its own.
  static constexpr DataFile kReadOrder[] = {DataFile::Pass, DataFile::Users, DataFile::Where, DataFile::Start,
                                            DataFile::TimeTable};
  std::string contents;
  for (DataFile file : kReadOrder) {
    const std::string name = DataFileName(file);
    const FileStatus s = Files().ReadFile(sources.PathOf(file), contents, MaxDataFileBytes(file));
    if (!s.ok()) return {false, name + ": " + s.description};
    const FileProblem p = ParseDataFile(file, contents, into);
    if (!p.ok()) return {false, ProblemInFile(name, p)};
  }
  const FileStatus s = Files().ReadFile(sources.officePath, contents, MaxOfficeFileBytes());
  if (s.fault == FileFault::NotFound) {
    into.Calendar = OfficeCalendar();
  } else if (!s.ok()) {
    return {false, std::string(kOfficeFileName) + ": " + s.description};
  } else {
    const FileProblem p = ParseOfficeFile(contents, into.Calendar);
    if (!p.ok()) return {false, ProblemInFile(kOfficeFileName, p)};
  }
  return {true, {}};
}

// What a non-regular thing at path is, for a message.
std::string KindOf(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return "missing";
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISLNK(st.st_mode)) return "a symbolic link";
  if (S_ISFIFO(st.st_mode)) return "a FIFO";
  if (S_ISREG(st.st_mode)) return "a regular file";
  return "a device or socket";
}

}  // namespace

size_t MaxDataFileBytes(DataFile file) {
  switch (file) {
    case DataFile::TimeTable: return kSlots * (kLongestTimeTableLine + 2);
    case DataFile::Start: return 4096;
    case DataFile::Users:
    case DataFile::Where:
    case DataFile::Pass: break;
  }
  return (kSlots + 1) * (kLongestTextLine + 2);
}

size_t MaxRecoveryCopyBytes(DataFile file) {
  switch (file) {
    case DataFile::TimeTable: return kSlots * (2 * kDays * 3 + 2);  // two digits and a tab per value
    case DataFile::Start: return 4096;
    case DataFile::Pass: return MaxDataFileBytes(DataFile::Pass);  // lines as in Pass.Dat
    case DataFile::Users:
    case DataFile::Where: break;
  }
  return (kSlots + 1) * (32767 * 3 + 2);
}

std::string ComposeSaveSetNote(const std::array<std::string, 5>& staged) {
  std::string note(kNoteHeading);
  note += '\n';
  for (size_t i = 0; i < staged.size(); ++i) {
    note += DataFileName(kSaveAllOrder[i]);
    note += ' ';
    note += staged[i];
    note += '\n';
  }
  note += kNoteEnd;
  note += '\n';
  return note;
}

std::optional<std::array<std::string, 5>> ParseSaveSetNote(std::string_view text) {
  if (text.size() > kMaxSaveSetNoteBytes) return std::nullopt;
  if (TakeLine(text) != kNoteHeading) return std::nullopt;
  std::array<std::string, 5> staged;
  for (size_t i = 0; i < staged.size(); ++i) {
    const std::string_view target = DataFileName(kSaveAllOrder[i]);
    const auto name = After(TakeLine(text), target);
    // Only a temporary of that very file, in the folder itself.
    if (!name || !IsTemporaryOf(*name, target)) return std::nullopt;
    staged[i] = std::string(*name);
  }
  if (TakeLine(text) != kNoteEnd || !text.empty()) return std::nullopt;
  return staged;
}

std::string ComposeOfficeSetNote(const OfficeSetNote& note) {
  std::string text(kOfficeNoteHeading);
  text += "\nwith " + note.withTimeTable + "\n" + kOfficeFileName + " " + note.office + "\n";
  text += kNoteEnd;
  text += '\n';
  return text;
}

std::optional<OfficeSetNote> ParseOfficeSetNote(std::string_view text) {
  if (text.size() > kMaxOfficeSetNoteBytes) return std::nullopt;
  if (TakeLine(text) != kOfficeNoteHeading) return std::nullopt;
  const auto with = After(TakeLine(text), "with");
  const auto office = After(TakeLine(text), kOfficeFileName);
  if (!with || !office || !IsTemporaryOf(*with, DataFileName(DataFile::TimeTable)) ||
      !IsTemporaryOf(*office, kOfficeFileName))
    return std::nullopt;
  if (TakeLine(text) != kNoteEnd || !text.empty()) return std::nullopt;
  return OfficeSetNote{std::string(*with), std::string(*office)};
}

namespace {

// The staged Office.Dat that belongs to the set of `staged` (a whole note), if
// the office note names one for that very set.
std::optional<std::string> StagedOfficeOf(const std::string& folder, const std::array<std::string, 5>& staged,
                                          std::string* state) {
  std::string text;
  const FileStatus s = Files().ReadFile(folder + kOfficeSetNoteName, text, kMaxOfficeSetNoteBytes);
  if (state) *state += (s.ok() ? text : "-") + '\n';
  if (!s.ok()) return std::nullopt;
  const auto note = ParseOfficeSetNote(text);
  if (!note || note->withTimeTable != staged[0]) return std::nullopt;
  return note->office;
}

}  // namespace

const std::string& SetSources::PathOf(DataFile file) const { return paths[SaveAllIndex(file)]; }

std::string SetMemberIdentity(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return "-";
  if (!S_ISREG(st.st_mode)) return "!";
  return std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec);
}

std::string SetMemberDigest(const std::string& path, DataFile file) {
  std::string contents;
  FileDigest digest;
  const FileStatus s = ReadAndDigest(path, MaxDataFileBytes(file), contents, digest);
  if (digest.state == FileDigest::State::Missing && KindOf(path) == "missing") return "-";
  if (!s.ok()) return "!";
  return digest.Text();
}

void RememberSetMember(Session& session, DataFile file, std::string digest) {
  session.SetBase[SaveAllIndex(file)] = std::move(digest);
}

void RememberSetMemberAt(Session& session, const std::string& path) {
  for (DataFile file : kSaveAllOrder)
    if (path == FolderOf(session).Path(file)) RememberSetMember(session, file, SetMemberDigest(path, file));
}

void RememberSetMemberAt(Session& session, const std::string& path, std::string digest) {
  for (DataFile file : kSaveAllOrder)
    if (path == FolderOf(session).Path(file)) RememberSetMember(session, file, std::move(digest));
}

std::string ComposeSaveSetBase(const std::array<SetBaseEntry, 5>& entries) {
  std::string base(kDigestBaseHeading);
  base += '\n';
  for (size_t i = 0; i < entries.size(); ++i)
    base += std::string(DataFileName(kSaveAllOrder[i])) + ' ' + entries[i].staged + ' ' + entries[i].was + ' ' +
            entries[i].stagedIs + '\n';
  base += kNoteEnd;
  base += '\n';
  return base;
}

std::optional<std::array<SetBaseEntry, 5>> ParseSaveSetBase(std::string_view text, bool* byContent) {
  if (text.size() > kMaxSaveSetNoteBytes) return std::nullopt;
  auto word = [](std::string_view& l) {
    const size_t space = l.find(' ');
    const std::string_view w = l.substr(0, space);
    l.remove_prefix(space == std::string_view::npos ? l.size() : space + 1);
    return std::string(w);
  };
  const auto heading = TakeLine(text);
  if (heading != kIdentityBaseHeading && heading != kDigestBaseHeading) return std::nullopt;
  if (byContent) *byContent = heading == kDigestBaseHeading;
  std::array<SetBaseEntry, 5> entries;
  for (size_t i = 0; i < entries.size(); ++i) {
    auto l = TakeLine(text);
    if (!l) return std::nullopt;
    if (word(*l) != DataFileName(kSaveAllOrder[i])) return std::nullopt;
    entries[i].staged = word(*l);
    entries[i].was = word(*l);
    entries[i].stagedIs = word(*l);
    if (!l->empty() || entries[i].was.empty() || entries[i].stagedIs.empty() ||
        !IsTemporaryOf(entries[i].staged, DataFileName(kSaveAllOrder[i])))
      return std::nullopt;
  }
  if (TakeLine(text) != kNoteEnd || !text.empty()) return std::nullopt;
  return entries;
}

namespace {

// The note's part of a set's fingerprint: its text, "-" when there is none,
// or why it could not be read.
std::string NoteFingerprint(const FileStatus& s, const std::string& note) {
  return s.ok() ? note : (s.fault == FileFault::NotFound ? "-" : "?" + s.description);
}

// A whole note with a base that records digests: every file is judged by its
// bytes, never by inode numbers, which a copy of the folder (or a share that
// makes them up) changes.
NoteVerdict JudgeByContent(const std::string& folder, const std::string& notePath,
                           const std::array<SetBaseEntry, 5>& base, NoteVerdict v) {
  bool inPlace = false;
  std::string outlived;
  for (size_t i = 0; i < base.size(); ++i) {
    const DataFile file = kSaveAllOrder[i];
    const std::string stagedPath = folder + v.staged[i];
    const std::string target = folder + DataFileName(file);
    const std::string kind = KindOf(stagedPath);
    if (kind != "missing" && kind != "a regular file") {
      v.why = stagedPath + ", named in " + notePath + ", is " + kind + ", not a staged file";
      return v;
    }
    v.pending[i] = kind == "a regular file";
    const std::string now = SetMemberDigest(target, file);
    if (v.pending[i]) {
      // A staged file that no longer holds what was staged cannot finish the set.
      if (SetMemberDigest(stagedPath, file) != base[i].stagedIs) {
        v.why = stagedPath + ", named in " + notePath + ", changed after it was staged";
        return v;
      }
      if (now != base[i].was && now != base[i].stagedIs && outlived.empty())
        outlived = notePath + " was outlived: the data files were saved again after it was written";
    } else if (now == base[i].stagedIs) {
      inPlace = true;
    } else {
      v.why = stagedPath + ", named in " + notePath + ", is missing and not in place";
      return v;
    }
  }
  // A set partly in place is finished: dropping it would leave new files
  // beside old ones, a set no desk can load.
  if (!outlived.empty() && !inPlace) {
    v.why = outlived;
    return v;
  }
  v.state = NoteState::Honoured;
  v.why.clear();
  return v;
}

// JudgeSaveSetNote, also giving the note's fingerprint from the one reading
// the verdict rests on.
NoteVerdict JudgeNote(const std::string& folder, std::string* fingerprint) {
  const std::string notePath = folder + kSaveSetNoteName;
  NoteVerdict v;
  std::string note;
  const std::string noteKind = KindOf(notePath);
  if (noteKind == "missing") {
    if (fingerprint) *fingerprint = "-";
    return v;
  }
  if (noteKind != "a regular file") {
    if (fingerprint) *fingerprint = NoteFingerprint(Files().ReadFile(notePath, note, kMaxSaveSetNoteBytes), note);
    v.state = NoteState::NotANote;
    v.why = notePath + " is " + noteKind + ", not a save note";
    return v;
  }
  v.state = NoteState::Dropped;
  const FileStatus s = Files().ReadFile(notePath, note, kMaxSaveSetNoteBytes);
  if (fingerprint) *fingerprint = NoteFingerprint(s, note);
  if (s.fault == FileFault::NotFound) return NoteVerdict{};
  const auto staged = s.ok() ? ParseSaveSetNote(note) : std::nullopt;
  if (!staged) {
    v.why = notePath + " is not a whole save note";
    return v;
  }
  v.staged = *staged;
  std::optional<std::array<SetBaseEntry, 5>> base;
  std::string baseText;
  bool byContent = false;
  if (Files().ReadFile(folder + kSaveSetBaseName, baseText, kMaxSaveSetNoteBytes).ok()) {
    base = ParseSaveSetBase(baseText, &byContent);
    // A base left by another save belongs to no note of this one.
    for (size_t i = 0; base && i < base->size(); ++i)
      if ((*base)[i].staged != (*staged)[i]) base.reset();
  }
  v.withBase = base.has_value();
  if (base && byContent) return JudgeByContent(folder, notePath, *base, std::move(v));
  bool seenPending = false;
  for (size_t i = 0; i < staged->size(); ++i) {
    const std::string stagedPath = folder + (*staged)[i];
    const std::string target = folder + DataFileName(kSaveAllOrder[i]);
    const std::string kind = KindOf(stagedPath);
    if (kind != "missing" && kind != "a regular file") {
      v.why = stagedPath + ", named in " + notePath + ", is " + kind + ", not a staged file";
      return v;
    }
    const bool pending = kind == "a regular file";
    if (base) {
      const SetBaseEntry& e = (*base)[i];
      const std::string now = SetMemberIdentity(target);
      if (pending && (now != e.was || SetMemberIdentity(stagedPath) != e.stagedIs)) {
        v.why = notePath + " was outlived: the data files were saved again after it was written";
        return v;
      }
      if (!pending && now != e.stagedIs) {
        v.why = stagedPath + ", named in " + notePath + ", is missing and not in place";
        return v;
      }
    } else if (!pending && seenPending) {
      // Staged files are put in place in order: one missing after one still
      // there was never put in place.
      v.why = stagedPath + ", named in " + notePath + ", is missing";
      return v;
    }
    seenPending = seenPending || pending;
    v.pending[i] = pending;
  }
  v.state = NoteState::Honoured;
  v.why.clear();
  return v;
}

}  // namespace

NoteVerdict JudgeSaveSetNote(const std::string& folder) { return JudgeNote(FolderWithSlash(folder), nullptr); }

SetSources LocateSet(const std::string& folderIn) {
  const std::string folder = FolderWithSlash(folderIn);
  SetSources sources;
  // The note is read once: the fingerprint is of the note that was judged.
  sources.note = JudgeNote(folder, &sources.state);
  sources.state += '\n' + FileIdentity(folder + kSaveSetBaseName) + '\n';
  const bool honoured = sources.note.state == NoteState::Honoured;
  for (size_t i = 0; i < kSaveAllOrder.size(); ++i) {
    const std::string target = folder + DataFileName(kSaveAllOrder[i]);
    sources.paths[i] = target;
    if (!sources.note.staged[i].empty()) {
      const std::string stagedPath = folder + sources.note.staged[i];
      sources.state += FileIdentity(stagedPath) + '\n';
      if (honoured && sources.note.pending[i]) sources.paths[i] = stagedPath;
    }
    sources.state += FileIdentity(target) + '\n';
  }
  sources.officePath = folder + kOfficeFileName;
  if (honoured) {
    if (const auto office = StagedOfficeOf(folder, sources.note.staged, &sources.state)) {
      const std::string id = FileIdentity(folder + *office);
      sources.state += id + '\n';
      if (id != "-") sources.officePath = folder + *office;
    }
  }
  sources.state += FileIdentity(sources.officePath) + '\n';
  return sources;
}

namespace {
std::atomic<bool> gReadersMayLock{true};
}  // namespace

void AllowReadersToTakeTheLock(bool allow) { gReadersMayLock = allow; }

bool ReadSteadySet(const std::string& folder, const std::function<void(const SetSources&)>& read, bool underLock) {
  // A few tries are plenty while saves are seconds apart.
  auto tries = [&folder, &read] {
    constexpr int kTries = 8;
    // The set located after one try is where the next try reads.
    SetSources sources = LocateSet(folder);
    for (int attempt = 0; attempt < kTries; ++attempt) {
      read(sources);
      SetSources after = LocateSet(folder);
      if (after.state == sources.state) return true;
      sources = std::move(after);
    }
    return false;
  };
  if (tries()) return true;
  // Desks saving one after another without a pause: the set holds still
  // while the lock is held, so the reader takes it for the moment of one
  // reading (never when the caller holds it already, and only briefly:
  // a holder for a whole session saves seldom, and the tries go on).
  constexpr double kLockWaitSeconds = 5;
  // Only an empty Lock.Dat that is there already: a reader never creates or
  // empties a file (a read-only share refuses the lock, and the tries go on).
  const std::string lockPath = FolderWithSlash(folder) + kLockName;
  std::string lockId;
  const bool emptyLockFile = Files().OpenedIdentity(lockPath, lockId).ok() && lockId.find(":0:") != std::string::npos &&
                             lockId.find(":0:") == lockId.find(':', lockId.find(':') + 1);
  if (gReadersMayLock && !underLock && emptyLockFile) {
    if (const LockHandle lock = LockHandle::TakeWaiting(lockPath, kLockWaitSeconds); lock.held()) {
      const SetSources sources = LocateSet(folder);
      read(sources);
      return true;
    }
  }
  return tries();
}

WholeSetResult ReadWholeSet(const std::string& folder, Office& into) {
  auto scratch = std::make_unique<Office>();
  WholeSetResult r;
  WholeSetResult lastFailure{false, "TimeTable.Dat: the data files kept changing while they were read"};
  const bool steady = ReadSteadySet(folder, [&](const SetSources& sources) {
    *scratch = into;
    r = ReadOnce(sources, *scratch);
    if (!r.ok) lastFailure = r;
  });
  if (!steady) return lastFailure;
  if (r.ok) into = *scratch;
  return r;
}

bool IsTavrinFileName(std::string_view name) {
  if (name == kSaveSetNoteName || name == kSaveSetBaseName || name == kOfficeSetNoteName || name == kLoginLogName ||
      name == kOfficeFileName)
    return true;
  for (DataFile file : kSaveAllOrder) {
    if (name == DataFileName(file)) return true;
    // A recovery copy: "<stem>dd-mm-yyyy hh-nn-ss.Bak".
    const std::string stem = DataFileStem(file);
    constexpr std::string_view kBak = ".Bak";
    if (name.size() == stem.size() + 19 + kBak.size() && name.substr(0, stem.size()) == stem &&
        name.substr(name.size() - kBak.size()) == kBak && IsFileStamp(name.substr(stem.size(), 19)))
      return true;
  }
  return false;
}

namespace {

// Frees the name of the note (or its base) from something that is no note:
// a link or a FIFO is unlinked, an empty folder removed, any other folder
// moved aside under a name of its own. Returns what was done.
std::string ClearNoteName(const std::string& path) {
  const std::string kind = KindOf(path);
  if (kind == "missing") return {};
  if (kind == "a folder") {
    if (::rmdir(path.c_str()) == 0) return "removed the folder " + path;
    for (int n = 1; n < 1000; ++n) {
      const std::string aside = path + ".moved-" + std::to_string(n);
      if (SetMemberIdentity(aside) != "-") continue;
      if (::rename(path.c_str(), aside.c_str()) == 0) return "moved the folder " + path + " aside to " + aside;
      break;
    }
    return "could not move the folder " + path + " aside";
  }
  ::unlink(path.c_str());
  return kind == "a regular file" ? std::string() : "removed " + path + " (" + kind + ")";
}

}  // namespace

FileStatus SettleDataFolder(const std::string& folderIn, std::string& failedPath, std::string* said) {
  const std::string folder = FolderWithSlash(folderIn);
  const std::string notePath = folder + kSaveSetNoteName;
  const std::string basePath = folder + kSaveSetBaseName;
  const NoteVerdict v = JudgeSaveSetNote(folder);
  std::string done;
  switch (v.state) {
    case NoteState::None: break;
    case NoteState::Honoured: {
      int moved = 0;
      for (size_t i = 0; i < v.staged.size(); ++i) {
        if (!v.pending[i]) continue;  // already in place
        const std::string stagedPath = folder + v.staged[i];
        const FileStatus s = Files().Replace(stagedPath, folder + DataFileName(kSaveAllOrder[i]));
        if (!s.ok()) {
          failedPath = stagedPath;
          return s;
        }
        ++moved;
      }
      // Office.Dat, when the office note belongs to this very set.
      if (const auto office = StagedOfficeOf(folder, v.staged, nullptr)) {
        const std::string stagedPath = folder + *office;
        if (FileIdentity(stagedPath) != "-") {
          const FileStatus s = Files().Replace(stagedPath, folder + kOfficeFileName);
          if (!s.ok()) {
            failedPath = stagedPath;
            return s;
          }
        }
      }
      // The office note goes before the note it belongs to: once the
      // five-line note is gone, nothing is to be finished.
      ClearNoteName(folder + kOfficeSetNoteName);
      Files().Discard(notePath);
      done = "finished the save cut short that " + notePath + " named (" + std::to_string(moved) +
             " of 5 files put in place)";
      break;
    }
    case NoteState::Dropped:
      // Never a commit point, or one a later save outlived: readers pass it
      // by, and so does the holder. The staged files go with the leftovers.
      Files().Discard(notePath);
      done = "dropped the save cut short: " + v.why + "; the data files stand as they are";
      break;
    case NoteState::NotANote: done = "found that " + v.why + ": " + ClearNoteName(notePath); break;
  }
  // An office note without a note it belongs to was never committed.
  const std::string officeDone = ClearNoteName(folder + kOfficeSetNoteName);
  if (!officeDone.empty()) done += (done.empty() ? "" : "; ") + officeDone;
  const std::string baseDone = ClearNoteName(basePath);
  if (!baseDone.empty()) done += (done.empty() ? "" : "; ") + baseDone;
  if (said) *said = done;
  RemoveLeftoverTemporaries(folder, IsTavrinFileName);
  return FileStatus::Ok();
}

}  // namespace tavrin
