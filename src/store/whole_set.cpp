#include "store/whole_set.h"

#include <memory>

namespace tavrin {
namespace {

constexpr std::string_view kNoteHeading = "Tavrin save set 1";
constexpr std::string_view kNoteEnd = "end";

// A name or password of up to 32767 characters takes at most 8 letters per
// character once packed; with key, bars and check a line stays under this.
constexpr size_t kLongestTextLine = 32767 * 8 + 64;
// A timetable row that compresses nothing: 4 characters per value character,
// 8 letters per character.
constexpr size_t kLongestTimeTableLine = 4000 * 4 * 8 + 64;

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  return folder;
}

// The reader's description without its "Line N: " opening.
std::string WhatOf(const FileProblem& p) {
  const std::string opening = "Line " + std::to_string(p.line) + ": ";
  if (p.description.compare(0, opening.size(), opening) == 0) return p.description.substr(opening.size());
  return p.description;
}

// One attempt at reading the set; the error names the file that failed.
WholeSetResult ReadOnce(const SetSources& sources, Model& into) {
  // Pass before Users: the user file has no count of its own.
  static constexpr DataFile kReadOrder[] = {DataFile::Pass, DataFile::Users, DataFile::Where, DataFile::Start,
                                            DataFile::TimeTable};
  std::string contents;
  for (DataFile file : kReadOrder) {
    const std::string name = DataFileName(file);
    const FileStatus s = Files().ReadFile(sources.PathOf(file), contents, MaxDataFileBytes(file));
    if (!s.ok()) return {false, name + ": " + s.description};
    const FileProblem p = ParseDataFile(file, contents, into);
    if (!p.ok()) return {false, name + ":" + std::to_string(p.line) + ": " + WhatOf(p)};
  }
  return {true, {}};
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
  auto line = [&text]() -> std::optional<std::string_view> {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view l = text.substr(0, end);
    text.remove_prefix(end + 1);
    return l;
  };
  if (line() != kNoteHeading) return std::nullopt;
  std::array<std::string, 5> staged;
  for (size_t i = 0; i < staged.size(); ++i) {
    const auto l = line();
    if (!l) return std::nullopt;
    const std::string_view target = DataFileName(kSaveAllOrder[i]);
    if (l->size() <= target.size() + 1 || l->substr(0, target.size()) != target || (*l)[target.size()] != ' ')
      return std::nullopt;
    const std::string_view name = l->substr(target.size() + 1);
    // Only a temporary of that very file, in the folder itself.
    if (!IsTemporaryOf(name, target)) return std::nullopt;
    staged[i] = std::string(name);
  }
  if (line() != kNoteEnd || !text.empty()) return std::nullopt;
  return staged;
}

const std::string& SetSources::PathOf(DataFile file) const {
  for (size_t i = 0; i < kSaveAllOrder.size(); ++i)
    if (kSaveAllOrder[i] == file) return paths[i];
  return paths[0];
}

SetSources LocateSet(const std::string& folderIn) {
  const std::string folder = WithSlash(folderIn);
  SetSources sources;
  std::string note;
  const FileStatus s = Files().ReadFile(folder + kSaveSetNoteName, note, kMaxSaveSetNoteBytes);
  const auto staged = s.ok() ? ParseSaveSetNote(note) : std::nullopt;
  sources.state = s.ok() ? note : (s.fault == FileFault::NotFound ? "-" : "?" + s.description);
  sources.state += '\n';
  for (size_t i = 0; i < kSaveAllOrder.size(); ++i) {
    const std::string target = folder + DataFileName(kSaveAllOrder[i]);
    sources.paths[i] = target;
    if (staged) {
      const std::string stagedPath = folder + (*staged)[i];
      const std::string id = FileIdentity(stagedPath);
      sources.state += id + '\n';
      if (id != "-") sources.paths[i] = stagedPath;
    }
    sources.state += FileIdentity(target) + '\n';
  }
  return sources;
}

bool ReadSteadySet(const std::string& folder, const std::function<void(const SetSources&)>& read) {
  // A few tries are plenty while saves are seconds apart.
  constexpr int kTries = 8;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const SetSources before = LocateSet(folder);
    read(before);
    if (LocateSet(folder).state == before.state) return true;
  }
  // Desks saving one after another without a pause: the set holds still
  // while the lock is held, so the reader takes it for the moment of one
  // reading (never when this process holds a lock already, and only briefly:
  // a holder for a whole session saves seldom, and the tries go on).
  constexpr double kLockWaitSeconds = 5;
  if (!HoldsALock()) {
    const std::string lockPath = WithSlash(folder) + "Lock.Dat";
    if (TakeLockWaiting(lockPath, kLockWaitSeconds).ok()) {
      const SetSources sources = LocateSet(folder);
      read(sources);
      Files().ReleaseLock();
      return true;
    }
  }
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const SetSources before = LocateSet(folder);
    read(before);
    if (LocateSet(folder).state == before.state) return true;
  }
  return false;
}

WholeSetResult ReadWholeSet(const std::string& folder, Model& into) {
  auto scratch = std::make_unique<Model>();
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

FileStatus SettleDataFolder(const std::string& folderIn, std::string& failedPath) {
  const std::string folder = WithSlash(folderIn);
  const std::string notePath = folder + kSaveSetNoteName;
  std::string note;
  const FileStatus read = Files().ReadFile(notePath, note, kMaxSaveSetNoteBytes);
  if (read.ok()) {
    if (const auto staged = ParseSaveSetNote(note)) {
      for (size_t i = 0; i < staged->size(); ++i) {
        const std::string stagedPath = folder + (*staged)[i];
        if (FileIdentity(stagedPath) == "-") continue;  // already in place
        const std::string target = folder + DataFileName(kSaveAllOrder[i]);
        const FileStatus s = Files().Replace(stagedPath, target);
        if (!s.ok()) {
          failedPath = target;
          return s;
        }
      }
    }
    // A note that names no whole set was never a commit point: readers pass
    // it by, and so does the holder.
    Files().Discard(notePath);
  } else if (read.fault != FileFault::NotFound) {
    // Something other than a plain file took the note's name: it is no
    // note, and removing the name follows nothing.
    Files().Discard(notePath);
  }
  RemoveLeftoverTemporaries(folder);
  return FileStatus::Ok();
}

}  // namespace tavrin
