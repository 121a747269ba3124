// The data folder is a share anyone can write: links, FIFOs and huge files
// planted in it are refused as what they are, never followed, waited on or
// read whole; names from it never reach a log line or a message as control
// characters.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>

#include "access/lock.h"
#include "access/session_log.h"
#include "base/text.h"
#include "file_test_support.h"
#include "filework/list_storage.h"
#include "folder/save_all.h"
#include "folder/whole_set.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "support/prompt_texts.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

using test::FatalText;
using test::RenameText;

class HostileFolderTest : public test::TavrinTest {
 protected:
  void Link(const std::string& target, const std::string& name) {
    ASSERT_EQ(::symlink(target.c_str(), PathOf(name).c_str()), 0);
  }
  void Fifo(const std::string& name) { ASSERT_EQ(::mkfifo(PathOf(name).c_str(), 0666), 0); }
  std::string Outside() const { return Folder() + "outside/"; }
  void SetUp() override {
    TavrinTest::SetUp();
    ::mkdir(Outside().c_str(), 0777);
  }
};

TEST_F(HostileFolderTest, ReadsRefuseWhatIsNoPlainFileAndWhatIsTooLarge) {
  WriteAll(Outside() + "secret", "not for Tavrin");
  Link(Outside() + "secret", "link");
  Link(Outside() + "nowhere", "dangling");
  Link("/dev/zero", "zero");
  Fifo("fifo");
  WriteAll(PathOf("big"), std::string(5000, 'x'));
  WriteAll(PathOf("fits"), std::string(4096, 'x'));
  ::mkdir(PathOf("dir").c_str(), 0777);
  struct Case {
    const char* name;
    const char* description;  // empty: reads
  } cases[] = {
      {"link", "Not a regular file: it is a symbolic link"},
      {"dangling", "Not a regular file: it is a symbolic link"},
      {"zero", "Not a regular file: it is a symbolic link"},
      {"fifo", "Not a regular file: it is a FIFO"},
      {"dir", "Not a regular file: it is a folder"},
      {"big", "File too large: a sound file of its kind holds at most 4096 bytes"},
      {"fits", ""},
  };
  for (const Case& c : cases) {
    std::string contents = "stale";
    const FileStatus s = RealFileSystem().ReadFile(PathOf(c.name), contents, 4096);
    if (*c.description) {
      EXPECT_EQ(s.fault, FileFault::Other) << c.name;
      EXPECT_EQ(s.description, c.description) << c.name;
      EXPECT_TRUE(contents.empty()) << c.name;
    } else {
      EXPECT_TRUE(s.ok()) << c.name;
      EXPECT_EQ(contents.size(), 4096u);
    }
  }
  EXPECT_FALSE(Exists(Outside() + "nowhere"));
}

TEST_F(HostileFolderTest, AFifoAsADataFileIsAFatalErrorNamingItNeverAWait) {
  Fifo("Pass.Dat");
  // Nothing was loaded: the offer of copies writes none, so that no empty
  // office can be restored from them, and says so rather than "Done!".
  dialogs.Expect(FatalText("Not a regular file: it is a FIFO", "open"), Buttons::YesNo, Answer::Yes);
  dialogs.Expect(test::kNoCopyWritten, Buttons::Ok, Answer::Ok);
  dialogs.Expect(RenameText(PathOf("Pass.Dat")), Buttons::Ok, Answer::Ok);
  EXPECT_THROW(LoadPasswords(office(), session()), ProgramEnded);
  EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{"Pass.Dat", "outside"}));
}

TEST_F(HostileFolderTest, CopiesAreOnlyOfTheFilesLoadedInThisRun) {
  office().UserCount = 0;
  office().Passwords[0] = "root";
  SavePasswords(office(), session());
  SaveUsers(office(), session());
  LoadPasswords(office(), session());
  LoadUsers(office(), session());
  WriteAll(PathOf("Where.Dat"), "no bar here\r\n");
  dialogs.Expect(FatalText("Line 1 has no \"|\"", "LoadLocations"), Buttons::YesNo, Answer::Yes);
  dialogs.Expect("Done!", Buttons::Ok, Answer::Ok);
  dialogs.Expect(RenameText(PathOf("Where.Dat")), Buttons::Ok, Answer::Ok);
  EXPECT_THROW(LoadLocations(office(), session()), ProgramEnded);
  std::vector<std::string> copies;
  for (const std::string& name : FilesInFolder())
    if (name.size() > 4 && name.substr(name.size() - 4) == ".Bak") copies.push_back(name.substr(0, 4));
  EXPECT_EQ(copies, (std::vector<std::string>{"Pass", "User"}));
}

TEST_F(HostileFolderTest, TheSessionLogIsNeverWrittenThroughALinkNorSplitByAName) {
  WriteAll(Outside() + "profile", "kept\n");
  Link(Outside() + "profile", "Login.Dat");
  dialogs.Expect(FatalText("Not a regular file: it is a symbolic link", "open"), Buttons::YesNo, Answer::No);
  dialogs.Expect(RenameText(PathOf("Login.Dat")), Buttons::Ok, Answer::Ok);
  EXPECT_THROW(AppendToSessionLog(office(), session(), "line\r\n"), ProgramEnded);
  EXPECT_EQ(ReadAll(Outside() + "profile"), "kept\n");

  const DateTime when{9116, 3600};
  const std::string line = LoginAttemptText(when, 7, "Ann\r\necho owned\x1b[2J\x9d");
  EXPECT_EQ(line.find_first_of("\r\n\x1b\x9d"), std::string::npos) << line;
  EXPECT_NE(line.find("Ann??echo owned?[2J?"), std::string::npos) << line;
  EXPECT_EQ(Utf8Printable("a\tb\nc\xc2\x9b"
                          "d\xc3\xa9"),
            "a?b?c?d\xc3\xa9");
  EXPECT_EQ(Utf8Printable("a\tb\nc", true), "a\tb\nc");
}

TEST_F(HostileFolderTest, TheLockIsNeverTakenThroughALinkOrOnAFifo) {
  WriteAll(Outside() + "victim", "precious");
  for (const char* kind : {"link", "dangling", "fifo"}) {
    SCOPED_TRACE(kind);
    std::remove(PathOf("Lock.Dat").c_str());
    if (std::string(kind) == "link") Link(Outside() + "victim", "Lock.Dat");
    if (std::string(kind) == "dangling") Link(Outside() + "created", "Lock.Dat");
    if (std::string(kind) == "fifo") Fifo("Lock.Dat");
    const std::string what = std::string(kind) == "fifo" ? "a FIFO" : "a symbolic link";
    // Reported with its cause, never a quiet wait for a lock nobody holds.
    test::ExpectFatalFileError(dialogs, "Not a regular file: it is " + what, "open", PathOf("Lock.Dat"));
    session().HaveLock = false;
    EXPECT_THROW(TryTakeLock(office(), session()), ProgramEnded);
    EXPECT_FALSE(session().HaveLock);
    dialogs.VerifyDone();
  }
  EXPECT_EQ(ReadAll(Outside() + "victim"), "precious");
  EXPECT_FALSE(Exists(Outside() + "created"));
}

TEST_F(HostileFolderTest, TheWholeSetReaderHonoursACommittedSetAndReadsAgainAfterAChange) {
  Office& m = office();
  m.UserCount = 1;
  m.UserNames[1] = "Ann";
  m.LocationCount = 1;
  m.Locations[1] = "Office";
  m.StartDate = 9000;
  SaveAll(office(), session());
  // A save of a second set, cut short after its second rename.
  m.UserNames[1] = "Bob";
  m.Locations[1] = "Home";
  m.StartDate = 9001;
  files.Fail(test::FaultyFileSystem::Op::Replace, "Where.Dat", FileFault::Other);
  test::ExpectFatalFileError(dialogs, "Input/output error", "rename", PathOf("Where.Dat"));
  EXPECT_THROW(SaveAll(office(), session()), ProgramEnded);
  dialogs.VerifyDone();
  auto read = std::make_unique<Office>();
  WholeSetResult r = ReadWholeSet(Folder(), *read);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(read->UserNames[1], "Bob");
  EXPECT_EQ(read->Locations[1], "Home");
  EXPECT_EQ(read->StartDate, 9001);

  // A note that is not whole names no set: the data files are read.
  const std::string note = ReadAll(PathOf(".Tavrin-set"));
  WriteAll(PathOf(".Tavrin-set"), note.substr(0, note.size() - 4));
  r = ReadWholeSet(Folder(), *read);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(read->Locations[1], "Office");
  EXPECT_EQ(read->UserNames[1], "Bob");  // already in place: the mix an older program would leave
  WriteAll(PathOf(".Tavrin-set"), note);
  WriteAll(PathOf(".Pass.Dat.tmp-zzzzzz"), "a killed single save");

  // The program taking the lock finishes the set before it loads anything,
  // says so, and only then clears the temporaries no note names.
  dialogs.Expect("Tavrin finished the save cut short that " + PathOf(".Tavrin-set") +
                     " named (3 of 5 files put in "
                     "place).",
                 Buttons::Ok, Answer::Ok);
  session().HaveLock = false;
  TryTakeLock(office(), session());
  ASSERT_TRUE(session().HaveLock);
  EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{"Lock.Dat", "Pass.Dat", "Start.Dat", "TimeTable.Dat",
                                                       "Users.Dat", "Where.Dat", "outside"}));
  LoadPasswords(office(), session());
  LoadUsers(office(), session());
  LoadLocations(office(), session());
  LoadStartDate(office(), session());
  EXPECT_EQ(office().Locations[1], "Home");
  EXPECT_EQ(office().StartDate, 9001);

  // A desk saving while the set is read: the first reading sees Start.Dat
  // replaced under it and starts again.
  class ChangingFiles final : public test::ForwardingFileSystem {
   public:
    explicit ChangingFiles(FileSystem& next, std::function<void()> change)
        : ForwardingFileSystem(next), change_(change) {}
    int reads = 0;
    FileStatus ReadFile(const std::string& path, std::string& contents, size_t limit) override {
      if (path.find("Start.Dat") != std::string::npos && reads++ == 0) change_();
      return next_.ReadFile(path, contents, limit);
    }

   private:
    std::function<void()> change_;
  } changing(RealFileSystem(), [&] {
    office().StartDate = 9002;
    SaveStartDate(office(), session());
  });
  files.Clear();
  InstallFileSystem(&changing);
  r = ReadWholeSet(Folder(), *read);
  InstallFileSystem(&files);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_GE(changing.reads, 2);
  EXPECT_EQ(read->StartDate, 9002);
  EXPECT_EQ(read->Locations[1], "Home");
}

TEST_F(HostileFolderTest, TheNoteNamesOnlyTemporariesOfItsOwnFiles) {
  const std::array<std::string, 5> staged = {".TimeTable.Dat.tmp-aaaaaa", ".Users.Dat.tmp-bbbbbb",
                                             ".Where.Dat.tmp-cccccc", ".Pass.Dat.tmp-dddddd", ".Start.Dat.tmp-eeeeee"};
  const std::string note = ComposeSaveSetNote(staged);
  ASSERT_EQ(ParseSaveSetNote(note), staged);
  for (const std::string& bad : {note.substr(1), note + "x", note.substr(0, note.size() - 1),
                                 std::string(note).replace(note.find(".Users.Dat.tmp-"), 1, "/"),
                                 std::string(note).replace(note.find(".Users.Dat.tmp-"), 10, "../Pass.Da"),
                                 std::string(note).replace(note.find(".Where.Dat.tmp-"), 6, ".Start")})
    EXPECT_FALSE(ParseSaveSetNote(bad)) << bad;
}

// A file the save wrote aside that is gone at its rename was removed by the
// clean-up of a desk that took the folder over (or put in place by it): the
// takeover is told, never a sound file to rename.
TEST_F(HostileFolderTest, AFileOfTheSaveGoneAtItsRenameTellsOfTheTakeover) {
  office().UserCount = 1;
  office().UserNames[1] = "Ann";
  SaveAll(office(), session());
  for (const char* gone : {".Tavrin-set-base", "Where.Dat"}) {
    SCOPED_TRACE(gone);
    office().StartDate += 7;
    files.Fail(test::FaultyFileSystem::Op::Replace, gone, FileFault::NotFound).description =
        "No such file or directory";
    dialogs.Expect(FatalText("Another desk has taken over the data folder", "rename"), Buttons::YesNo, Answer::No);
    dialogs.Expect("Another desk has taken over the data folder.\r\nNothing more was written to the data files.",
                   Buttons::Ok, Answer::Ok);
    EXPECT_THROW(SaveAll(office(), session()), ProgramEnded);
    dialogs.VerifyDone();
    files.Clear();
  }
}

}  // namespace
}  // namespace tavrin
