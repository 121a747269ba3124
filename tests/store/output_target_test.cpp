// The one check of every file a user chooses to write: no file Tavrin keeps
// in the data folder, however the path reaches it, and nothing but a regular
// file is ever written over.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "folder/output_target.h"
#include "folder/save_all.h"
#include "folder/timetable_file.h"
#include "model/office.h"
#include "model/session.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

// The fixture puts one file of each kept kind in the folder (data set, login, lock, staged temp,
// backup), plus a .Prn report that is not kept and a nested folder outside the data files.
class OutputTargetTest : public test::TavrinTest {
 protected:
  void SetUp() override {
    TavrinTest::SetUp();
    SaveAll(office(), session());
    WriteAll(PathOf("Login.Dat"), "log\r\n");
    WriteAll(PathOf("Lock.Dat"), "");
    WriteAll(PathOf(".Pass.Dat.tmp-a1B2c3"), "staged");
    WriteAll(PathOf("TimeTable16-12-2024 14-05-09.Bak"), "copy");
    WriteAll(PathOf("week.Prn"), "report");
    fs::create_directory(PathOf("sub"));
    // The trailing slash lets test names be appended to this path directly.
    other_ = PathOf("sub/other/");
    fs::create_directory(other_);
  }
  std::string other_;  // a folder beside the data files
};

TEST(KeptFileNames, EveryFileTavrinKeepsAndNothingElse) {
  // Kept names match without regard to case, as LOCK.DAT, pass.dat and .bak show. A staged name
  // needs a leading dot and a six-character suffix, and a backup needs a full date and time after
  // a kept base name.
  for (const char* name :
       {"Users.Dat", "Pass.Dat", "Where.Dat", "Start.Dat", "TimeTable.Dat", "Login.Dat", "Lock.Dat", "LOCK.DAT",
        "pass.dat", ".Tavrin-set", ".Tavrin-set.more", ".Users.Dat.tmp-Ab12cD", "..Tavrin-set.tmp-000000",
        "Pass16-12-2024 14-05-09.Bak", "TimeTable01-01-2030 00-00-00.bak", ".Where01-01-2030 00-00-00.Bak.tmp-zzzzzz"})
    EXPECT_TRUE(IsKeptFileName(name)) << name;
  // Near misses are refused. These include a five-character temp suffix, a temp name without the
  // leading dot, a backup without its time, a backup of an unknown base, and the empty name.
  for (const char* name :
       {"Users.Dat.csv", "Pass.Prn", "week.Prn", "Tavrin-set", ".Users.Dat.tmp-Ab12c", ".week.Prn.tmp-Ab12cD",
        "Pass.Bak", "Pass16-12-2024 14-05.Bak", "Notes16-12-2024 14-05-09.Bak", "Users.Dat.tmp-Ab12cD", ""})
    EXPECT_FALSE(IsKeptFileName(name)) << name;
}

TEST_F(OutputTargetTest, EverySpellingOfAKeptFileAndEveryNodeThatIsNoFileIsRefused) {
  const std::string link = other_ + "data";  // the data folder through a link
  fs::create_directory_symlink(Folder(), link);
  fs::create_symlink(PathOf("Pass.Dat"), other_ + "pass-link");
  // This link points at a kept name that does not exist yet, so it dangles.
  fs::create_symlink(PathOf(".Tavrin-set"), other_ + "note-link");  // a link to a kept name not there yet
  fs::create_symlink(other_ + "note-link", other_ + "link-to-link");
  // The path is named "hard", but it is the same file as Login.Dat and must be refused as such.
  fs::create_hard_link(PathOf("Login.Dat"), other_ + "hard");
  // The report extension does not help, because this file is Where.Dat under another name.
  fs::create_hard_link(PathOf("Where.Dat"), PathOf("where.Prn"));
  ASSERT_EQ(::mkfifo((other_ + "fifo").c_str(), 0644), 0);
  fs::create_symlink(other_ + "fifo", other_ + "fifo-link");
  fs::create_directory(other_ + "folder");
  // Making a device node needs root, so the device case is added only then.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::mknod((other_ + "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  }

  const std::string kept = "Tavrin keeps ";
  struct Case {
    std::string path;
    std::string said;  // the start of the refusal; "" for allowed
  };
  // Each refusal names the kept file that the path resolves to, whether reached through "..", a
  // directory link, a file link, a chain of links or a hard link.
  std::vector<Case> cases = {
      {PathOf("Pass.Dat"), kept + "Pass.Dat in the data folder: choose another file"},
      {PathOf("sub/../Users.Dat"), kept + "Users.Dat"},
      {other_ + "../../TimeTable.Dat", kept + "TimeTable.Dat"},
      {link + "/Start.Dat", kept + "Start.Dat"},
      {link + "/.Tavrin-set", kept + ".Tavrin-set"},  // not there yet
      {link + "/Lock.Dat", kept + "Lock.Dat"},
      {other_ + "pass-link", kept + "Pass.Dat"},
      {other_ + "note-link", kept + ".Tavrin-set"},
      {other_ + "link-to-link", kept + ".Tavrin-set"},
      {other_ + "hard", kept + "Login.Dat"},
      {PathOf("where.Prn"), kept + "Where.Dat"},
      {PathOf("pass.dat"), kept + "pass.dat"},
      {PathOf(".Pass.Dat.tmp-a1B2c3"), kept + ".Pass.Dat.tmp-a1B2c3"},
      {PathOf("TimeTable16-12-2024 14-05-09.Bak"), kept + "TimeTable16-12-2024 14-05-09.Bak"},
      {PathOf("Users01-02-2031 10-11-12.Bak"), kept + "Users01-02-2031 10-11-12.Bak"},  // not there yet
      {other_ + "fifo", "Not a regular file: it is a FIFO, and it is never written over"},
      {other_ + "fifo-link", "Not a regular file: it is a FIFO"},
      {other_ + "folder", "Not a regular file: it is a folder"},
      {other_, "Not a regular file: it is a folder"},
      {Folder(), "Not a regular file: it is a folder"},
      {"", "No file name was given"},
      // Allowed: new and regular files anywhere else, reports beside the data.
      {other_ + "new.csv", ""},
      {other_ + "Pass.Dat", ""},
      {PathOf("week.Prn"), ""},
      {PathOf("new report.Prn"), ""},
      {link + "/week.Prn", ""},
  };
  // Only when the node could be created.
  if (root) cases.push_back({other_ + "null", "Not a regular file: it is a device"});
  for (const Case& c : cases) {
    const FileStatus s = CheckOutputTarget(folder(), c.path);
    if (c.said.empty()) {
      EXPECT_TRUE(s.ok()) << c.path << ": " << s.description;
    } else {
      EXPECT_FALSE(s.ok()) << c.path;
      // Only the start of the description is compared, so the rest of its wording may vary.
      EXPECT_TRUE(s.description.starts_with(c.said)) << c.path << ": " << s.description;
      EXPECT_EQ(s.source, "check") << c.path;
    }
  }
  // The check looks, and changes nothing.
  EXPECT_FALSE(fs::exists(PathOf(".Tavrin-set")));
  // The FIFO is still a FIFO, so the check did not open it for writing or replace it.
  EXPECT_TRUE(fs::is_fifo(other_ + "fifo"));
}

}  // namespace
}  // namespace tavrin
