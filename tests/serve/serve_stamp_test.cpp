// The server reads the folder again when its stamp changes: a file rewritten
// in place with the same size and its time put back (a backup tool's
// `--inplace -t`) changes the stamp all the same.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/test_env.h"
#include "tavrin-serve/serve_app.h"

namespace tavrin::serve {
namespace {

class ServeStampTest : public test::TavrinTest {};

TEST_F(ServeStampTest, ARewriteInPlaceWithItsTimePutBackChangesTheStamp) {
  for (const char* name : {"Pass.Dat", "Users.Dat", "Where.Dat", "Start.Dat", "TimeTable.Dat"})
    WriteAll(PathOf(name), std::string(name) + " first\r\n");
  const std::string before = FolderStamp(Folder());
  EXPECT_EQ(FolderStamp(Folder()), before);

  const std::string path = PathOf("TimeTable.Dat");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  const std::string text = "TimeTable.Dat other\r\n";
  ASSERT_EQ(text.size(), static_cast<size_t>(st.st_size));
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::futimens(fd, times), 0);
  ::close(fd);

  EXPECT_NE(FolderStamp(Folder()), before);
}

}  // namespace
}  // namespace tavrin::serve
