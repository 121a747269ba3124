// The lock window's line about who works on the data, told from the end of
// the session log as the program writes it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "access/holder_line.h"
#include "access/session_log.h"
#include "base/calendar.h"
#include "folder/file_paths.h"
#include "platform/file_system.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

// A day number from DaysFromCivil plus seconds since midnight, here 9:12:30, which the line shows
// as 09:12. kLater is one hour on and shows as 10:12.
const DateTime kMorning{static_cast<int32_t>(DaysFromCivil(2026, 12, 15)), 9 * 3600 + 12 * 60 + 30};  // a Tuesday
const DateTime kLater{kMorning.day, kMorning.seconds + 3600};

// One whole log entry: the attempt text followed at once by its result, as the program writes
// them.
std::string Login(const DateTime& t, int session, const std::string& user, bool ok = true) {
  return LoginAttemptText(t, session, user) + LoginResultText(ok);
}

// partial is passed through to FindLogHolder, saying the text may begin inside an entry, as a tail
// read from the middle of the file does.
std::string Line(std::string_view log, bool partial = false) { return HolderLineText(FindLogHolder(log, partial)); }

TEST(HolderLineTest, NewestOpenLoginOfTheLogWritesTheLine) {
  const std::string annSince = "In use by Ann since 09:12 on Tue 15/12/2026";
  const std::string nobody = "In use by another desk";
  // Each case pairs a whole log with the line it must yield. The case name is printed with any
  // failure so the failing case can be told apart.
  const struct {
    const char* name;
    std::string log;
    std::string want;
  } cases[] = {
      {"empty log", "", nobody},
      {"one login", Login(kMorning, 12, "Ann"), annSince},
      {"rejected attempts tell nothing", Login(kMorning, 12, "Ann", false), nobody},
      {"rejected after a success", Login(kMorning, 12, "Ann") + Login(kLater, 40, "Bob", false), annSince},
      {"an exit ends the session", Login(kMorning, 12, "Ann") + ExitText(kLater, 12, "Ann"), nobody},
      {"a logout carries on the same line",
       Login(kMorning, 12, "Ann") + LogoutText(kLater, 12, "Ann") + Login(kLater, 12, "Bob"),
       "In use by Bob since 10:12 on Tue 15/12/2026"},
      {"a logout without a next entry", Login(kMorning, 12, "Ann") + LogoutText(kLater, 12, "Ann"), nobody},
      {"the end of another session leaves this one open", Login(kMorning, 12, "Ann") + ExitText(kLater, 13, "Bob"),
       annSince},
      {"a crashed run is older than the newest login",
       Login({kMorning.day - 1, 8 * 3600}, 7, "Cy") + Login(kMorning, 12, "Ann"), annSince},
      {"an older open login counts when the newest ended",
       Login(kMorning, 12, "Ann") + Login(kLater, 13, "Bob") + ExitText(kLater, 13, "Bob"), annSince},
      {"at midnight the stamp is the date alone", Login({kMorning.day, 0}, 12, "Ann Carter"),
       "In use by Ann Carter since 00:00 on Tue 15/12/2026"},
      {"an attempt cut short before its result",
       Login(kMorning, 12, "Ann") + LoginAttemptText(kLater, 12, "Bob") + ExitText(kLater, 12, "Bob"), nobody},
      {"a damaged stamp on the newest open login",
       Login(kMorning, 11, "Cy") + "15/1x/2026 10:12:30  SessionID : 12  Login attempt as Ann  Successful\r\n", nobody},
      // As an older program or a crafted file has it: this program writes none.
      {"a name with control bytes",
       [] {
         // Built with a placeholder letter, then the byte after the name's first letter is
         // overwritten with 0x01. LoginAttemptText is therefore never handed a control byte
         // itself.
         std::string line = LoginAttemptText(kMorning, 12, "A?nn") + LoginResultText(true);
         line[line.find("A?nn") + 1] = '\x01';
         return line;
       }(),
       nobody},
      {"garbage around whole entries",
       std::string("\0\xff junk\r\n", 9) + Login(kMorning, 12, "Ann") + "SessionID : x  ", annSince},
  };
  for (const auto& c : cases) EXPECT_EQ(Line(c.log), c.want) << c.name;
}

TEST(HolderLineTest, ATailThatBeginsInsideAnEntrySkipsIt) {
  const std::string log = Login(kMorning, 12, "Ann") + Login(kLater, 13, "Bob");
  // Cut inside Ann's stamp, then inside Bob's line: only whole entries count.
  EXPECT_EQ(Line(std::string_view(log).substr(5), true), "In use by Bob since 10:12 on Tue 15/12/2026");
  // The last 12 bytes lie inside Bob's entry, so no entry is whole and nobody is named.
  EXPECT_EQ(Line(std::string_view(log).substr(log.size() - 12), true), "In use by another desk");
}

class HolderLogFileTest : public test::TavrinTest {};

TEST_F(HolderLogFileTest, ReadsOnlyTheEndOfALongLogAndRefusesWhatIsNoFile) {
  std::string log;
  while (log.size() < 3 * kHolderLogTail) log += Login(kMorning, 40, "Old") + ExitText(kMorning, 40, "Old");
  log += Login(kLater, 12, "Ann");
  WriteAll(folder().LoginLogPath(), log);
  bool partial = false;
  std::string tail;
  // The file is longer than the limit, so ReadTail must report partial and return exactly the last
  // kHolderLogTail bytes.
  ASSERT_TRUE(Files().ReadTail(folder().LoginLogPath(), tail, kHolderLogTail, partial).ok());
  EXPECT_TRUE(partial);
  EXPECT_EQ(tail.size(), kHolderLogTail);
  EXPECT_EQ(CurrentHolderLine(folder()), "In use by Ann since 10:12 on Tue 15/12/2026");

  // A log that is a link or a pipe is not read (a pipe would block the window).
  ASSERT_EQ(::unlink(folder().LoginLogPath().c_str()), 0);
  // The link's target holds a valid open login, so a line naming Mallory would show that the link
  // was followed.
  WriteAll(PathOf("elsewhere"), Login(kLater, 12, "Mallory"));
  ASSERT_EQ(::symlink(PathOf("elsewhere").c_str(), folder().LoginLogPath().c_str()), 0);
  EXPECT_FALSE(Files().ReadTail(folder().LoginLogPath(), tail, kHolderLogTail, partial).ok());
  EXPECT_EQ(CurrentHolderLine(folder()), "In use by another desk");
  ASSERT_EQ(::unlink(folder().LoginLogPath().c_str()), 0);
  // A FIFO at the log's path: opening it for reading would wait for a writer, so getting a line
  // back at all shows it was not read.
  ASSERT_EQ(::mkfifo(folder().LoginLogPath().c_str(), 0600), 0);
  EXPECT_EQ(CurrentHolderLine(folder()), "In use by another desk");
  ASSERT_EQ(::unlink(folder().LoginLogPath().c_str()), 0);
  EXPECT_EQ(CurrentHolderLine(folder()), "In use by another desk");  // no log at all
}

}  // namespace
}  // namespace tavrin
