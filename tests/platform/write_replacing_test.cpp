#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/file_system.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

using WriteReplacingTest = test::TavrinTest;

// A published file is replaced whole: a link planted under its name is
// replaced, never followed, and no temporary is left beside it.
TEST_F(WriteReplacingTest, ReplacesTheNameAndNeverFollowsALink) {
  const std::string victim = PathOf("victim"), target = PathOf("team.ics");
  WriteAll(victim, "keep");
  ASSERT_EQ(::symlink(victim.c_str(), target.c_str()), 0);

  ASSERT_TRUE(WriteFileReplacing(target, "BEGIN:VCALENDAR\r\n").ok());
  EXPECT_EQ(ReadAll(victim), "keep");
  struct stat st{};
  ASSERT_EQ(::lstat(target.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(ReadAll(target), "BEGIN:VCALENDAR\r\n");
  EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{"team.ics", "victim"}));

  EXPECT_FALSE(WriteFileReplacing(PathOf("no-such-folder/x.ics"), "x").ok());
}

}  // namespace
}  // namespace tavrin
