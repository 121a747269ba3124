// What the published forms make of names that other programs trip over:
// lengths that land on a fold, users sharing a name, control characters and
// names of 32767 characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "base/text.h"
#include "publish/board.h"
#include "publish/publish.h"
#include "publish/publish_ics.h"
#include "support/ical_read.h"
#include "support/small_office.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

using test::IcsLineProblem;
using test::ReadCalendar;

int64_t D(int y, int m, int d) { return DaysFromCivil(y, m, d); }
bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

std::string Hex(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : s) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

class PublishOutputTest : public test::TavrinTest {
 protected:
  void SetUp() override {
    TavrinTest::SetUp();
    test::SmallOffice(office());  // starts on Monday 2 December 2024
    for (int u = 1; u <= kMaxIndex; ++u)
      for (int d = 0; d < 5; ++d) office().TimeTable[static_cast<size_t>(u)][static_cast<size_t>(d)] = {1, 2};
  }
  static constexpr int64_t kStamp = 1734000000;
  const int64_t first_ = D(2024, 12, 2), last_ = D(2024, 12, 6);
};

// A name (in the model's code page) whose UTF-8 is exactly `bytes` long:
// ASCII only, or letters of two and three bytes mixed in ("é", "€").
std::string NameOfUtf8Length(size_t bytes, bool multibyte) {
  std::string cp1252;
  size_t utf8 = 0;
  for (size_t i = 0; utf8 < bytes; ++i) {
    const size_t left = bytes - utf8;
    if (multibyte && i % 3 == 1 && left >= 3) {
      cp1252 += '\x80';  // €: three bytes
      utf8 += 3;
    } else if (multibyte && i % 3 == 2 && left >= 2) {
      cp1252 += '\xe9';  // é: two bytes
      utf8 += 2;
    } else {
      cp1252 += static_cast<char>('a' + i % 26);
      utf8 += 1;
    }
  }
  return cp1252;
}

// With TAVRIN_ICS_SAMPLES set to a folder, every calendar is also written
// there, for ical.js to read (tests/tools/ical_strict).
TEST_F(PublishOutputTest, EveryLineIsFoldedAsRfc5545SaysForNamesOf1To120Bytes) {
  const char* samples = std::getenv("TAVRIN_ICS_SAMPLES");
  office().UserCount = 1;
  for (bool multibyte : {false, true}) {
    for (size_t bytes = 1; bytes <= 120; ++bytes) {
      const std::string name = NameOfUtf8Length(bytes, multibyte);
      const std::string utf8 = Cp1252ToUtf8(name);
      ASSERT_EQ(utf8.size(), bytes);
      office().UserNames[1] = name;
      const std::string what = std::to_string(bytes) + " bytes: " + utf8;
      for (bool team : {false, true}) {
        const std::string title = team ? "Tavrin: team" : "Tavrin: " + utf8;
        const std::string text = BuildCalendar(office(), {1}, team, first_, last_, kStamp, title);
        if (samples)
          WriteAll(std::string(samples) + "/" + (multibyte ? "mb" : "ascii") + std::to_string(bytes) +
                       (team ? "-team" : "") + ".ics",
                   text);
        ASSERT_EQ(IcsLineProblem(text), "") << what;
        const test::ParsedCalendar cal = ReadCalendar(text);
        EXPECT_EQ(cal.name, title) << what;
        EXPECT_EQ(cal.calname, title) << what;
        ASSERT_EQ(cal.events.size(), 5u) << what;
        const std::string uid = "20241202-" + Hex(utf8) + (team ? "-team" : "") + "@tavrin";
        ASSERT_TRUE(cal.events.count(uid)) << what;
        EXPECT_EQ(cal.events.at(uid).summary, team ? utf8 + ": AM Office / PM Home" : "AM Office / PM Home") << what;
      }
    }
  }
}

TEST_F(PublishOutputTest, UsersSharingANameAreToldApartByTheirPersonKey) {
  Office& m = office();
  m.UserCount = 4;
  m.UserNames[1] = "Ann";
  m.UserNames[2] = "Bob";
  m.UserNames[3] = "Ann";
  m.UserNames[4] = "ann";
  const std::vector<std::string> keys = PersonKeysOf(m);
  EXPECT_EQ(keys[1], "Ann");
  EXPECT_EQ(keys[3], "Ann (2)");
  EXPECT_EQ(keys[4], "ann");
  EXPECT_EQ(FindUser(m, "Ann"), std::optional<int16_t>(1));
  EXPECT_EQ(FindUser(m, "Ann (2)"), std::optional<int16_t>(3));
  EXPECT_EQ(FindUser(m, "ann"), std::optional<int16_t>(4));
  EXPECT_EQ(FindUser(m, "Ann (3)"), std::nullopt);

  const std::vector<std::string> files = CalendarFileNames(m);
  EXPECT_EQ(files[1], "Ann");
  EXPECT_EQ(files[3], "Ann (2)");
  EXPECT_NE(files[4], "Ann");  // equal but for case: one more number, as before
  EXPECT_NE(files[4], "Ann (2)");

  // Every event of the team calendar keeps its own UID (ReadCalendar checks).
  const test::ParsedCalendar team = ReadCalendar(BuildCalendar(m, {1, 2, 3, 4}, true, first_, last_, kStamp, "t"));
  EXPECT_EQ(team.events.size(), 20u);
  EXPECT_TRUE(team.events.count("20241202-" + Hex("Ann (2)") + "-team@tavrin"));
}

TEST_F(PublishOutputTest, ControlCharactersInNamesBecomeQuestionMarksInEveryOutput) {
  Office& m = office();
  m.UserCount = 2;
  m.UserNames[1] = "Ann\x1b[2J\x07";
  m.UserNames[2] = "Bob\nOffice\tX\r\x81";  // 0x81 stands for a C1 control
  m.Locations[1] =
      "Off\x1b"
      "ice";
  const std::vector<int16_t> users = {1, 2};

  const DayBoard board = MakeDayBoard(m, first_);
  const std::string text = BoardText(m, board);
  EXPECT_TRUE(Has(text, "Ann?[2J?")) << text;
  EXPECT_TRUE(Has(text, "Bob?Office?X??")) << text;
  EXPECT_TRUE(Has(text, "\nOff?ice\n")) << text;
  // The heading and the two lines of the headcounts, then four lines a block.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 19) << text;
  EXPECT_EQ(text.find_first_of("\x1b\x07\t\r"), std::string::npos);
  EXPECT_TRUE(Has(BoardJson(m, board), "\"Bob?Office?X??\""));

  const std::string csv = LongFormCsv(m, users, first_, first_);
  EXPECT_EQ(csv,
            "Name,Date,Weekday,AM,PM\r\nAnn?[2J?,02/12/2024,Mon,Off?ice,Home\r\n"
            "Bob?Office?X??,02/12/2024,Mon,Off?ice,Home\r\n");

  const std::string ics = BuildCalendar(m, users, true, first_, first_, kStamp, "Tavrin: Ann\x1b[2J\x07");
  EXPECT_EQ(IcsLineProblem(ics), "");
  const test::ParsedCalendar cal = ReadCalendar(ics);
  EXPECT_EQ(cal.name, "Tavrin: Ann?[2J?");
  EXPECT_EQ(cal.calname, "Tavrin: Ann?[2J?");
  std::vector<std::string> summaries;
  for (const auto& [uid, e] : cal.events) summaries.push_back(e.summary);
  std::sort(summaries.begin(), summaries.end());
  EXPECT_EQ(summaries,
            (std::vector<std::string>{"Ann?[2J?: AM Off?ice / PM Home", "Bob?Office?X??: AM Off?ice / PM Home"}));
}

// 99 names of 32767 characters that are three bytes each in UTF-8: the whole
// CSV of the timetable would be about 10 GB. Both outputs come out a row or an
// event at a time, each piece whole lines of its own, never all at once.
TEST_F(PublishOutputTest, NamesOf32767CharactersAreWrittenPieceByPiece) {
  Office& m = office();
  m.UserCount = kMaxIndex;
  for (int u = 1; u <= kMaxIndex; ++u)
    m.UserNames[static_cast<size_t>(u)] = std::string(32766, '\x80') + static_cast<char>('A' + u % 26);
  const std::vector<int16_t> users = UsersInNameOrder(m);
  constexpr size_t kBound = 1 << 20;

  size_t rows = 0, largest = 0;
  ASSERT_TRUE(WriteLongFormCsv(m, users, first_, first_, [&](std::string_view piece) {
    largest = std::max(largest, piece.size());
    rows += static_cast<size_t>(std::count(piece.begin(), piece.end(), '\n'));
    return true;
  }));
  EXPECT_EQ(rows, 1u + kMaxIndex);
  EXPECT_LT(largest, kBound);

  size_t events = 0;
  largest = 0;
  std::string problem;
  ASSERT_TRUE(WriteCalendar(m, users, true, first_, first_, kStamp, "Tavrin: team", [&](std::string_view piece) {
    largest = std::max(largest, piece.size());
    events += piece.starts_with("BEGIN:VEVENT\r\n");
    if (problem.empty()) problem = IcsLineProblem(piece);
    return true;
  }));
  EXPECT_EQ(events, size_t{kMaxIndex});
  EXPECT_LT(largest, kBound);
  EXPECT_EQ(problem, "");

  // A sink that refuses a piece stops the making at once.
  size_t pieces = 0;
  EXPECT_FALSE(WriteLongFormCsv(m, users, first_, first_, [&](std::string_view) { return ++pieces < 3; }));
  EXPECT_EQ(pieces, 3u);
}

}  // namespace
}  // namespace tavrin
