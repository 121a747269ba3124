// A file counts as unchanged only while its bytes are the ones the desk read:
// an identity (inode, size, modification time) that repeats over new bytes
// never hides another desk's save from the merge save, the desk's refresh or
// the data watch's stamp.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "desk/desk_save.h"
#include "desk/view_data.h"
#include "folder/file_paths.h"
#include "folder/merge_save.h"
#include "folder/save_all.h"
#include "format/file_digest.h"
#include "platform/file_system.h"
#include "support/office_builder.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

// A file system whose opened identities repeat: each path keeps the identity
// it was first seen with, whatever is put there later (a share that makes up
// inode numbers, or ext4 handing a freed inode to the next save in the same
// second with the same size). Everything else is the real file system.
class RepeatingIdentities final : public FileSystem {
 public:
  FileStatus ReadFile(const std::string& p, std::string& c, size_t limit) override {
    return Real().ReadFile(p, c, limit);
  }
  FileStatus ReadTail(const std::string& p, std::string& c, size_t limit, bool& partial) override {
    return Real().ReadTail(p, c, limit, partial);
  }
  FileStatus WriteTemp(const std::string& p, std::string_view c, std::string& temp) override {
    return Real().WriteTemp(p, c, temp);
  }
  FileStatus Replace(const std::string& temp, const std::string& p) override { return Real().Replace(temp, p); }
  void Discard(const std::string& temp) override { Real().Discard(temp); }
  FileStatus Append(const std::string& p, std::string_view t) override { return Real().Append(p, t); }
  FileStatus TakeLock(const std::string& p, LockHandle& out) override { return Real().TakeLock(p, out); }
  FileStatus CheckLock(LockHandle& held) override { return Real().CheckLock(held); }
  bool FolderExists(const std::string& p) override { return Real().FolderExists(p); }
  FileStatus OpenedIdentity(const std::string& p, std::string& id) override {
    const FileStatus s = Real().OpenedIdentity(p, id);
    if (s.ok()) id = seen_.try_emplace(p, id).first->second;
    return s;
  }

 private:
  static FileSystem& Real() { return RealFileSystem(); }
  std::map<std::string, std::string> seen_;
};

class ChangedFileTest : public test::TavrinTest {
 protected:
  void SetUp() override {
    TavrinTest::SetUp();
    test::OfficeBuilder().Admin().Users({"Ann", "Bob"}).Locations({"Office", "Home"}).Start(9101).Into(office());
    office().TimeTable[2][4] = {1, 0};
    SaveAll(office(), session());
  }
  // Another desk's TimeTable.Dat: Bob's day 4 set to `value`, the same size
  // as the file holds now (each composition draws fresh record keys, and the
  // size follows them: composed again until it matches).
  std::string OtherDesksTimeTable(int16_t value) {
    auto other = std::make_unique<Office>(office());
    other->TimeTable[2][4] = {value, 0};
    const size_t size = ReadAll(folder().Path(DataFile::TimeTable)).size();
    std::string text;
    for (int attempt = 0; attempt < 100000 && text.size() != size; ++attempt) text = ComposeTimeTable(other->TimeTable);
    EXPECT_EQ(text.size(), size) << "the case wants a rewrite of the same size";
    return text;
  }
};

// Rewrites path in place (the same inode) and puts its times back, as a
// backup tool's `--inplace -t` does.
void RewriteInPlaceKeepingTime(const std::string& path, const std::string& text) {
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::futimens(fd, times), 0);
  ::close(fd);
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  ASSERT_EQ(after.st_ino, st.st_ino);
  ASSERT_EQ(after.st_size, st.st_size);
  ASSERT_EQ(after.st_mtim.tv_sec, st.st_mtim.tv_sec);
  ASSERT_EQ(after.st_mtim.tv_nsec, st.st_mtim.tv_nsec);
}

struct ChangeCase {
  const char* name;
  bool repeatingIdentities;
  void (*change)(const std::string& path, const std::string& text);
};
const ChangeCase kChanges[] = {
    {"rewritten in place, the same size, its time put back", false, RewriteInPlaceKeepingTime},
    {"saved anew on a file system whose identities repeat", true,
     [](const std::string& path, const std::string& text) { ASSERT_TRUE(WriteFileAtomic(path, text).ok()); }},
};

TEST_F(ChangedFileTest, TheMergeSaveReadsAgainAFileWhoseIdentityRepeatsOverNewBytes) {
  for (const ChangeCase& c : kChanges) {
    SCOPED_TRACE(c.name);
    session().SetBase = {};  // the set written afresh, as a program that has read nothing
    SaveAll(office(), session());
    RepeatingIdentities repeating;
    if (c.repeatingIdentities) InstallFileSystem(&repeating);
    DeskCopy desk;
    ASSERT_TRUE(ReadDeskCopy(Folder(), desk).ok);
    c.change(folder().Path(DataFile::TimeTable), OtherDesksTimeTable(7));
    if (HasFatalFailure()) return;

    auto mine = std::make_unique<Office>(*desk.base);
    mine->TimeTable[1][9] = {3, 3};
    MergeSaveResult r;
    {
      const LockHandle lock = LockHandle::Take(folder().LockPath());
      ASSERT_TRUE(lock.held());
      r = MergeSaveLocked(lock, Folder(), desk, *mine);
    }
    ASSERT_TRUE(r.ok) << r.status.description;
    EXPECT_EQ(r.reread, DataFileBit(DataFile::TimeTable));

    InstallFileSystem(nullptr);
    DeskCopy check;
    ASSERT_TRUE(ReadDeskCopy(Folder(), check).ok);
    EXPECT_EQ(check.base->TimeTable[2][4][kAM], 7) << "the other desk's save is kept";
    EXPECT_EQ(check.base->TimeTable[1][9][kAM], 3);
  }
}

TEST_F(ChangedFileTest, TheDesksRefreshAndTheDataStampSeeAFileWhoseIdentityRepeatsOverNewBytes) {
  for (const ChangeCase& c : kChanges) {
    SCOPED_TRACE(c.name);
    session().SetBase = {};  // the set written afresh, as a program that has read nothing
    SaveAll(office(), session());
    RepeatingIdentities repeating;
    if (c.repeatingIdentities) InstallFileSystem(&repeating);
    std::string error;
    ASSERT_TRUE(RefreshDesk(office(), session(), error)) << error;
    ASSERT_EQ(office().TimeTable[2][4][kAM], 1);
    const DataStamp before = ReadDataStamp(Folder());
    EXPECT_EQ(ReadDataStamp(Folder()), before) << "nothing changed";

    c.change(folder().Path(DataFile::TimeTable), OtherDesksTimeTable(8));
    if (HasFatalFailure()) return;
    EXPECT_NE(ReadDataStamp(Folder()), before);
    ASSERT_TRUE(RefreshDesk(office(), session(), error)) << error;
    EXPECT_EQ(office().TimeTable[2][4][kAM], 8);
    InstallFileSystem(nullptr);
    office().TimeTable[2][4] = {1, 0};
  }
}

}  // namespace
}  // namespace tavrin

namespace tavrin {
namespace {

// A large file is digested in pieces at once: the digests must be those of
// its lines one by one, wherever the pieces are cut.
TEST(FileDigestTest, ALargeFileDigestsAsItsLinesOneByOne) {
  for (const bool lastLineEnds : {true, false}) {
    std::string text;
    std::vector<uint64_t> oneByOne;
    for (int i = 0; text.size() < (size_t{3} << 20); ++i) {
      std::string line(static_cast<size_t>(i * 7919 % 70000), static_cast<char>('a' + i % 26));
      line += "\r\n";
      text += line;
      oneByOne.push_back(DigestLines(line).lines.at(0));
    }
    if (!lastLineEnds) {
      text += "no line end";
      oneByOne.push_back(DigestLines("no line end").lines.at(0));
    }
    const FileDigest whole = DigestLines(text);
    EXPECT_EQ(whole.lines, oneByOne);
    EXPECT_EQ(whole.size, text.size());
  }
}

}  // namespace
}  // namespace tavrin
