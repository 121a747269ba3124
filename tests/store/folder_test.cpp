/*
 * Checks Folder from outside: the paths it builds for its data files, whether a file has changed
 * since it was read, and where its lock is taken. A folder name given with or without a trailing
 * slash must give the same paths. ReadAndDigest returns the contents together with a FileDigest,
 * and Unchanged compares that digest with the file as it is now. A missing file counts as
 * unchanged against a digest taken while it was missing. An empty digest never counts as
 * unchanged.
 */
#include "folder/folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/test_env.h"

namespace tavrin {
namespace {

using FolderTest = test::TavrinTest;

TEST_F(FolderTest, PathsOfItsFiles) {
  // Both spellings must yield one folder path with a single trailing slash, so no file path gets a
  // doubled or missing separator.
  for (const std::string given : {"/srv/office", "/srv/office/"}) {
    SCOPED_TRACE(given);
    const tavrin::Folder f(given);
    EXPECT_EQ(f.path(), "/srv/office/");
    EXPECT_EQ(f.Path(DataFile::TimeTable), "/srv/office/TimeTable.Dat");
    EXPECT_EQ(f.Path(DataFile::Start), "/srv/office/Start.Dat");
    EXPECT_EQ(f.LockPath(), "/srv/office/Lock.Dat");
    EXPECT_EQ(f.LoginLogPath(), "/srv/office/Login.Dat");
    EXPECT_EQ(f.Path("Lock.Who"), "/srv/office/Lock.Who");
  }
}

// Only the bytes say a file is unchanged: a rewrite of the same size with its
// modification time put back has changed.
TEST_F(FolderTest, AFileChangedOnlyWhenItsBytesDid) {
  const tavrin::Folder f(Folder());
  const std::string path = f.Path(DataFile::Where);
  WriteAll(path, "Office\r\nHome\r\n");
  std::string contents;
  FileDigest read;
  ASSERT_TRUE(f.ReadAndDigest(DataFile::Where, contents, read).ok());
  EXPECT_EQ(contents, "Office\r\nHome\r\n");
  EXPECT_TRUE(f.Unchanged(DataFile::Where, read));

  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  WriteAll(path, "Office\r\nAway\r\n");
  // Both texts are 14 bytes, and the old access and modification times are put back, so only the
  // content shows the rewrite.
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  EXPECT_FALSE(f.Unchanged(DataFile::Where, read));

  FileDigest missing;
  EXPECT_EQ(f.ReadAndDigest(DataFile::Start, contents, missing).fault, FileFault::NotFound);
  EXPECT_TRUE(f.Unchanged(DataFile::Start, missing)) << "missing then and now";
  EXPECT_FALSE(f.Unchanged(DataFile::Where, FileDigest{})) << "never read";
}

// A folder's lock is its Lock.Dat's, taken through the handle.
TEST_F(FolderTest, ItsLockIsOnItsLockFile) {
  const tavrin::Folder f(Folder());
  const LockHandle lock = f.Lock();
  ASSERT_TRUE(lock.held());
  EXPECT_EQ(lock.path(), PathOf("Lock.Dat"));
  // While the handle is alive, a second take with a zero argument reports InUse rather than
  // succeeding.
  EXPECT_EQ(f.LockWaiting(0).status().fault, FileFault::InUse);
}

}  // namespace
}  // namespace tavrin
