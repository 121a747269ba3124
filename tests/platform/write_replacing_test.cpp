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
  struct stat st {};
  ASSERT_EQ(::lstat(target.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(ReadAll(target), "BEGIN:VCALENDAR\r\n");
  EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{"team.ics", "victim"}));

  EXPECT_FALSE(WriteFileReplacing(PathOf("no-such-folder/x.ics"), "x").ok());
}

// Streamed contents: small pieces gathered, large ones written as they come,
// all in order; a producer that stops leaves the old file and no temporary.
TEST_F(WriteReplacingTest, StreamedContentsArriveWholeOrNotAtAll) {
  const std::string big(200000, 'b');
  auto produce = [&](const PieceSink& sink) {
    for (int i = 0; i < 1000; ++i)
      if (!sink("row " + std::to_string(i) + "\r\n")) return false;
    return sink(big) && sink("end\r\n");
  };
  std::string want;
  for (int i = 0; i < 1000; ++i) want += "row " + std::to_string(i) + "\r\n";
  want += big + "end\r\n";
  for (bool atomic : {false, true}) {
    const std::string target = PathOf(atomic ? "out.csv" : "team.ics");
    WriteAll(target, "old");
    auto write = [&](const ContentsProducer& p) {
      return atomic ? WriteFileAtomicStreamed(target, p) : WriteFileReplacingStreamed(target, p);
    };
    EXPECT_FALSE(write([&](const PieceSink& sink) { return sink("half") && false; }).ok());
    EXPECT_EQ(ReadAll(target), "old");
    ASSERT_TRUE(write(produce).ok());
    EXPECT_EQ(ReadAll(target), want);
  }
  EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{"out.csv", "team.ics"}));
}

}  // namespace
}  // namespace tavrin
