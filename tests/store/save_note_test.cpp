// A note left by a save cut short is rolled forward only while it stands for
// the set on disk: every file it names there and a regular file, every data
// file still what the save was written against. Anything else is dropped, the
// data files stand, and what is said names the note or a staged file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "folder/folder_check.h"
#include "folder/save_all.h"
#include "folder/timetable_file.h"
#include "folder/whole_set.h"
#include "format/file_contents.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

constexpr int kOld = 9001;  // the set on disk
constexpr int kNew = 9002;  // the set a killed save staged

class SaveNoteTest : public test::TavrinTest {
 protected:
  void SetStart(int start) {
    Office& m = office();
    m.UserCount = 1;
    m.UserNames[1] = "user of " + std::to_string(start);
    m.LocationCount = 1;
    m.Locations[1] = "place of " + std::to_string(start);
    m.StartDate = start;
  }
  std::string StagedName(size_t i) const {
    return "." + std::string(DataFileName(kSaveAllOrder[i])) + ".tmp-Kx" + std::to_string(i) + "abc";
  }

  // The set kNew staged and committed beside the set kOld, as a save killed
  // right after writing its note leaves them.
  void LeaveKilledSave() {
    session().SetBase = {};  // as a program that has read nothing yet
    SetStart(kNew);
    SaveAll(office(), session());
    std::array<std::string, 5> newer;
    for (size_t i = 0; i < 5; ++i) newer[i] = ReadAll(PathOf(DataFileName(kSaveAllOrder[i])));
    SetStart(kOld);
    SaveAll(office(), session());
    std::array<std::string, 5> names;
    std::array<SetBaseEntry, 5> base;
    for (size_t i = 0; i < 5; ++i) {
      names[i] = StagedName(i);
      WriteAll(PathOf(names[i]), newer[i]);
      base[i] = {names[i], SetMemberDigest(PathOf(DataFileName(kSaveAllOrder[i])), kSaveAllOrder[i]),
                 SetMemberDigest(PathOf(names[i]), kSaveAllOrder[i])};
    }
    WriteAll(PathOf(kSaveSetBaseName), ComposeSaveSetBase(base));
    WriteAll(PathOf(kSaveSetNoteName), ComposeSaveSetNote(names));
  }

  // The base as an older release wrote it: identities, not digests.
  void WriteIdentityBase() {
    std::string base = "Tavrin save set base 1\n";
    for (size_t i = 0; i < 5; ++i) {
      const std::string staged = PathOf(StagedName(i));
      base += std::string(DataFileName(kSaveAllOrder[i])) + " " + StagedName(i) + " " +
              SetMemberIdentity(PathOf(DataFileName(kSaveAllOrder[i]))) + " " + SetMemberIdentity(staged) + "\n";
    }
    WriteAll(PathOf(kSaveSetBaseName), base + "end\n");
  }
  void PutInPlace(size_t count) {
    for (size_t i = 0; i < count; ++i)
      ASSERT_EQ(::rename(PathOf(StagedName(i)).c_str(), PathOf(DataFileName(kSaveAllOrder[i])).c_str()), 0);
  }
  // The folder copied with `cp -a` into the place of the original: the same
  // bytes and times, every inode new.
  void CopyFolder() {
    const std::string dir = Folder().substr(0, Folder().size() - 1);
    struct stat before {};
    ASSERT_EQ(::stat(PathOf("Users.Dat").c_str(), &before), 0);
    ASSERT_EQ(::rename(dir.c_str(), (dir + ".orig").c_str()), 0);
    ASSERT_EQ(std::system(("cp -a '" + dir + ".orig' '" + dir + "'").c_str()), 0);
    std::filesystem::remove_all(dir + ".orig");
    struct stat after {};
    ASSERT_EQ(::stat(PathOf("Users.Dat").c_str(), &after), 0);
    ASSERT_NE(before.st_ino, after.st_ino);
  }

  // The start date the readers see, or 0 when the set does not read.
  int ReaderSees() {
    auto read = std::make_unique<Office>();
    const WholeSetResult r = ReadWholeSet(Folder(), *read);
    EXPECT_TRUE(r.ok) << r.error;
    return r.ok ? read->StartDate : 0;
  }
  // The start date of the data files themselves, each read plainly.
  int OnDisk() {
    auto m = std::make_unique<Office>();
    for (DataFile f : kSaveAllOrder)
      if (!ParseDataFile(f, ReadAll(PathOf(DataFileName(f))), *m).ok()) return 0;
    return m->StartDate;
  }
  // Rewrites a data file in place (same inode), as an older program saves.
  void SaveInPlace(DataFile file, const std::string& contents) {
    const int fd = ::open(PathOf(DataFileName(file)).c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
    ::close(fd);
  }
};

TEST_F(SaveNoteTest, ANoteIsRolledForwardOnlyWhileItStandsForTheSetOnDisk) {
  struct Case {
    const char* name;
    std::function<void()> craft;
    int seen;             // what readers and then the data files hold
    const char* said;     // part of what the settle says
    bool noteHasProblem;  // check reports the note
  };
  const Case cases[] = {
      {"a whole note", [] {}, kNew, "finished the save cut short", false},
      {"a note of the previous release, without a base", [this] { std::remove(PathOf(kSaveSetBaseName).c_str()); },
       kNew, "finished", false},
      {"a base of another note",
       [this] {
         std::string base = ReadAll(PathOf(kSaveSetBaseName));
         base.replace(base.find("Kx0"), 3, "Kq0");
         WriteAll(PathOf(kSaveSetBaseName), base);
       },
       kNew, "finished", false},
      {"some staged files already in place",
       [this] {
         for (size_t i = 0; i < 2; ++i)
           ASSERT_EQ(::rename(PathOf(StagedName(i)).c_str(), PathOf(DataFileName(kSaveAllOrder[i])).c_str()), 0);
       },
       kNew, "(3 of 5 files put in place)", false},
      // Copied mid-save (a backup, a move to another share): the files are
      // known by their bytes, whatever their inode numbers now.
      {"a folder copied before any staged file was put in place", [this] { CopyFolder(); }, kNew,
       "finished the save cut short", false},
      {"a folder copied after some staged files were put in place",
       [this] {
         PutInPlace(2);
         CopyFolder();
       },
       kNew, "(3 of 5 files put in place)", false},
      // Dropping a set partly in place would leave new files beside old ones.
      {"a set partly in place whose next data file an older program rewrote",
       [this] {
         PutInPlace(2);
         SaveInPlace(DataFile::Pass, ReadAll(PathOf("Pass.Dat")) + "x");
       },
       kNew, "(3 of 5 files put in place)", false},
      {"a staged file that changed after it was staged",
       [this] { WriteAll(PathOf(StagedName(4)), ReadAll(PathOf(StagedName(4))) + "\r\n"); }, kOld,
       "changed after it was staged", true},
      {"a base of an older release, by identity",
       [this] {
         WriteIdentityBase();
         PutInPlace(1);
       },
       kNew, "(4 of 5 files put in place)", false},
      {"a staged entry that is a link to a file",
       [this] {
         const std::string pass = PathOf(StagedName(3));
         std::remove(pass.c_str());
         ASSERT_EQ(::symlink(PathOf("Users.Dat").c_str(), pass.c_str()), 0);
       },
       kOld, "is a symbolic link, not a staged file", true},
      {"a staged entry that is a folder",
       [this] {
         const std::string pass = PathOf(StagedName(3));
         std::remove(pass.c_str());
         ASSERT_EQ(::mkdir(pass.c_str(), 0755), 0);
       },
       kOld, "is a folder, not a staged file", true},
      {"a staged entry missing and not in place", [this] { std::remove(PathOf(StagedName(1)).c_str()); }, kOld,
       "is missing and not in place", true},
      {"a staged entry missing after one still there, without a base",
       [this] {
         std::remove(PathOf(kSaveSetBaseName).c_str());
         std::remove(PathOf(StagedName(2)).c_str());
       },
       kOld, "is missing", true},
      {"a note that is not whole",
       [this] {
         const std::string note = ReadAll(PathOf(kSaveSetNoteName));
         WriteAll(PathOf(kSaveSetNoteName), note.substr(0, note.size() - 4));
       },
       kOld, "is not a whole save note", true},
      {"a note that is a folder",
       [this] {
         std::remove(PathOf(kSaveSetNoteName).c_str());
         ASSERT_EQ(::mkdir(PathOf(kSaveSetNoteName).c_str(), 0755), 0);
         WriteAll(PathOf(std::string(kSaveSetNoteName) + "/inside"), "x");
       },
       kOld, "is a folder, not a save note: moved the folder", true},
      // An older program, which knows no note, saved a newer set in place
      // after the killed save: the killed save must not come back.
      {"a stale note outlived by a save in place",
       [this] {
         ::usleep(20000);  // a later modification time, whatever the clock's grain
         for (DataFile f : kSaveAllOrder) {
           std::string text = ReadAll(PathOf(DataFileName(f)));
           if (f == DataFile::Start) {
             auto m = std::make_unique<Office>();
             m->StartDate = 9003;
             text = ComposeStartDate(m->StartDate);
           }
           SaveInPlace(f, text);
         }
       },
       9003, "was outlived", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : FilesInFolder()) std::filesystem::remove_all(PathOf(name));
    LeaveKilledSave();
    c.craft();
    if (HasFatalFailure()) return;

    EXPECT_EQ(ReaderSees(), c.seen);
    auto checked = std::make_unique<Office>();
    const std::vector<FolderProblem> problems = ReadDataFolder(folder(), *checked);
    EXPECT_EQ(checked->StartDate, c.seen);
    EXPECT_EQ(problems.size(), c.noteHasProblem ? 1u : 0u);
    for (const FolderProblem& p : problems) EXPECT_EQ(p.path, PathOf(kSaveSetNoteName)) << p.what;

    std::string failed, said;
    ASSERT_TRUE(SettleDataFolder(Folder(), failed, &said).ok()) << failed;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    for (DataFile f : kSaveAllOrder) EXPECT_EQ(said.find(PathOf(DataFileName(f))), std::string::npos) << said;
    EXPECT_EQ(OnDisk(), c.seen);
    EXPECT_FALSE(Exists(PathOf(kSaveSetNoteName)));
    EXPECT_FALSE(Exists(PathOf(kSaveSetBaseName)));
    EXPECT_TRUE(ReadDataFolder(folder(), *checked).empty());

    // Saves work again, after a load as the program makes it.
    session().SetBase = {};
    SetStart(9009);
    SaveAll(office(), session());
    EXPECT_EQ(OnDisk(), 9009);
  }
}

// The previous release's reading of the base, kept as it was: a base it does
// not take is no base, and the note is judged by the rule without one.
std::optional<std::array<SetBaseEntry, 5>> PreviousReleaseParseBase(std::string_view text) {
  auto line = [](std::string_view& t) -> std::optional<std::string_view> {
    const size_t end = t.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view l = t.substr(0, end);
    t.remove_prefix(end + 1);
    return l;
  };
  auto word = [](std::string_view& l) {
    const size_t space = l.find(' ');
    const std::string_view w = l.substr(0, space);
    l.remove_prefix(space == std::string_view::npos ? l.size() : space + 1);
    return std::string(w);
  };
  if (text.size() > kMaxSaveSetNoteBytes) return std::nullopt;
  if (line(text) != "Tavrin save set base 1") return std::nullopt;
  std::array<SetBaseEntry, 5> entries;
  for (size_t i = 0; i < entries.size(); ++i) {
    auto l = line(text);
    if (!l) return std::nullopt;
    if (word(*l) != DataFileName(kSaveAllOrder[i])) return std::nullopt;
    entries[i].staged = word(*l);
    entries[i].was = word(*l);
    entries[i].stagedIs = word(*l);
    if (!l->empty() || entries[i].was.empty() || entries[i].stagedIs.empty()) return std::nullopt;
  }
  if (line(text) != "end" || !text.empty()) return std::nullopt;
  return entries;
}

TEST_F(SaveNoteTest, APreviousReleaseTakesABaseOfDigestsAsNoBaseAndFinishesACopiedSet) {
  LeaveKilledSave();
  PutInPlace(2);
  CopyFolder();
  if (HasFatalFailure()) return;
  const std::string base = ReadAll(PathOf(kSaveSetBaseName));
  ASSERT_TRUE(ParseSaveSetBase(base).has_value());
  EXPECT_FALSE(PreviousReleaseParseBase(base).has_value());
  // ... and its own bases are still read the way it wrote them.
  std::string identities = base;
  identities.replace(identities.find("base 2"), 6, "base 1");
  EXPECT_TRUE(PreviousReleaseParseBase(identities).has_value());
  bool byContent = true;
  EXPECT_TRUE(ParseSaveSetBase(identities, &byContent).has_value());
  EXPECT_FALSE(byContent);

  // Without a base the staged files gone come first, as they do here: the set
  // is finished, not dropped half in place.
  std::remove(PathOf(kSaveSetBaseName).c_str());
  const NoteVerdict v = JudgeSaveSetNote(Folder());
  EXPECT_EQ(v.state, NoteState::Honoured) << v.why;
  EXPECT_EQ(ReaderSees(), kNew);
}

TEST_F(SaveNoteTest, TheSettleRemovesOnlyTheTemporariesOfTavrinsOwnFiles) {
  SetStart(kOld);
  SaveAll(office(), session());
  const std::vector<std::string> own = {".Pass.Dat.tmp-Ab12Cd", ".TimeTable.Dat.tmp-zzzzzz", ".Login.Dat.tmp-000000",
                                        "..Tavrin-set.tmp-abcdef", ".Users01-02-2025 10-00-00.Bak.tmp-q1w2e3"};
  const std::vector<std::string> others = {".x.tmp-Ab12Cd", ".notes.txt.tmp-abcdef",
                                           ".Users99-99-2025 10-00-00.Bak.tmp-q1w2e3"};
  for (const std::string& n : own) WriteAll(PathOf(n), "left by a killed save");
  for (const std::string& n : others) WriteAll(PathOf(n), "somebody's own");
  std::string failed, said;
  ASSERT_TRUE(SettleDataFolder(Folder(), failed, &said).ok());
  EXPECT_EQ(said, "");
  for (const std::string& n : own) EXPECT_FALSE(Exists(PathOf(n))) << n;
  for (const std::string& n : others) EXPECT_EQ(ReadAll(PathOf(n)), "somebody's own") << n;
}

}  // namespace
}  // namespace tavrin
