// tavrin-cli set takes location names as people type them: letter case and
// accents aside, but never a name that could be either of two locations.

#include <memory>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "folder/merge_save.h"
#include "folder/save_all.h"
#include "support/test_env.h"
#include "tools/cli_child.h"

namespace tavrin {
namespace {

class CliSetNamesTest : public test::TavrinTest {
 protected:
  void SetUp() override {
    TavrinTest::SetUp();
    Office& m = office();
    m.UserCount = 1;
    m.UserNames[0] = kAdminName;
    m.Passwords[0] = "boss";
    m.UserNames[1] = "Ann";
    m.Passwords[1] = "pw";
    m.LocationCount = 5;
    m.Locations[1] = "Office";
    m.Locations[2] = "Caf\xe9 M\xfcller";  // Café Müller
    m.Locations[3] = "Lab";
    m.Locations[4] = "LAB";
    m.Locations[5] =
        "Stra\xdf"
        "e";  // Straße
    m.StartDate = static_cast<int32_t>(DaysFromCivil(2025, 1, 6));
    SaveAll(office(), session());
  }

  const test::ScratchFolder scratchFolder_{"tavrin-set-names"};
};

TEST_F(CliSetNamesTest, LocationsAreFoundAsTyped) {
  const struct {
    const char* typed;  // UTF-8
    int location;       // -1: refused
  } cases[] = {
      {"Office", 1},
      {"office", 1},
      {"CAFE MULLER", 2},
      {"caf\xc3\xa9 m\xc3\xbcller", 2},
      {"Lab", 3},
      {"LAB", 4},
      {"lab", -1},  // Lab or LAB
      {"strasse", 5},
      {"Caf", -1},              // no part of a name
      {"Off\xe2\x98\x95", -1},  // a character no file can hold
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string input = "pw\n";
    const test::CliRun run = test::RunCli({"--data-folder", Folder(), "set", "--password-stdin", "--user", "Ann",
                                           "--from", "06/01/2025", "--am", c.typed},
                                          scratchFolder_.path() + "set" + std::to_string(n++), &input);
    if (c.location < 0) {
      EXPECT_EQ(run.status, 1) << run.err;
      EXPECT_NE(run.err.find("no location named"), std::string::npos) << run.err;
      continue;
    }
    ASSERT_EQ(run.status, 0) << run.err;
    DeskCopy disk;
    ASSERT_TRUE(ReadDeskCopy(Folder(), disk).ok);
    EXPECT_EQ(disk.base->TimeTable[1][0][kAM], c.location);
  }
}

}  // namespace
}  // namespace tavrin
