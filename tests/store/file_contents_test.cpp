// Reading and writing the data files as text, without prompts: what each kind
// of damage is reported as and where, what is stored before it, round trips,
// both key-field forms, and arbitrary bytes.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "file_test_support.h"
#include "format/codec.h"
#include "format/file_contents.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

using test::Rec;
using Kind = FileProblemKind;

// Each test parses into scratch, so a problem can be checked together with what was stored before
// it.
class FileContentsTest : public test::TavrinTest {
 protected:
  // Tests replace this with a new Office to start a case from default values instead of what an
  // earlier parse left behind.
  std::unique_ptr<Office> scratch = std::make_unique<Office>();

  // Results land in *scratch as they are read, and they stay there when the parse stops at a
  // problem.
  FileProblem Parse(DataFile file, const std::string& text) { return ParseDataFile(file, text, *scratch); }
};

// A timetable file whose rows are the given plain texts (the rest all zeros).
std::string TimeTableFile(const std::vector<std::pair<int, std::string>>& rows, int lineCount = 100) {
  std::string out;
  for (int u = 0; u < lineCount; ++u) {
    std::string plain(4000, '0');
    for (const auto& [row, text] : rows)
      if (row == u) plain = text;
    out += Rec(CompressRuns(plain), 200);
  }
  return out;
}

TEST_F(FileContentsTest, DamageIsReportedWithItsKindAndLine) {
  // Only the fourth character from the end changes, just before the closing bar and CR LF.
  // Choosing '2' when it is '1' and '1' otherwise makes sure it always differs, so the check no
  // longer holds.
  std::string badCheck = Rec("3");
  badCheck[badCheck.size() - 4] = badCheck[badCheck.size() - 4] == '1' ? '2' : '1';
  // Two characters short of 4000, so the row ends after day 999 AM.
  const std::string shortRow = std::string(3998, '0');
  std::string negative(4000, '0');
  negative.replace(10, 2, "-1");
  struct Case {
    const char* name;
    DataFile file;
    std::string text;
    Kind kind;
    int line;
  };
  const Case cases[] = {
      {"empty pass", DataFile::Pass, "", Kind::PrematureEnd, 1},
      {"count without bar", DataFile::Pass, " 57 no bar here\r\n", Kind::NoBar, 1},
      {"key 300", DataFile::Pass, " 300|" + EncodeRecord("0", 1) + "\r\n", Kind::KeyOutOfRange, 1},
      {"key -1", DataFile::Where, "-1|" + EncodeRecord("0", 1) + "\r\n", Kind::KeyOutOfRange, 1},
      {"count 100", DataFile::Pass, Rec("100"), Kind::CountOutOfRange, 1},
      {"count -1", DataFile::Where, Rec("-1", 3, false), Kind::CountOutOfRange, 1},
      {"count 99.5 rounds to 100", DataFile::Where, Rec("99.5", 3, false), Kind::CountOutOfRange, 1},
      {"count past 16 bits", DataFile::Pass, Rec("40000"), Kind::NumberTooLarge, 1},
      {"count of 400 digits", DataFile::Pass, Rec(std::string(400, '9')), Kind::NumberTooLarge, 1},
      {"start date past 32 bits", DataFile::Start, Rec("2147483648", 9, false), Kind::NumberTooLarge, 1},
      {"empty start", DataFile::Start, "", Kind::PrematureEnd, 1},
      {"two passwords of three", DataFile::Pass, Rec("2") + Rec("a") + Rec("b"), Kind::PrematureEnd, 4},
      {"body without two bars", DataFile::Pass, " 5|abc\r\n", Kind::DamagedRecord, 1},
      {"bad check", DataFile::Pass, badCheck, Kind::DamagedCheck, 1},
      {"check with letters", DataFile::Pass, " 5||37x17|\r\n", Kind::DamagedCheck, 1},
      {"check modulus below 100", DataFile::Pass, " 5||37099|\r\n", Kind::DamagedCheck, 1},
      {"packed letter below code 96", DataFile::Pass,
       [] {
         // A body whose check holds over a packed field with a digit in it.
         CheckParams p{3, 7, 417};
         // The check is computed over this very body, so it holds. Only the packed field is at
         // fault, which makes the expected kind DamagedRecord and not DamagedCheck.
         return std::string(" 5|b1A|") + RecordCheck("b1A", p) + "|\r\n";
       }(),
       Kind::DamagedRecord, 1},
      {"timetable of 99 lines", DataFile::TimeTable, TimeTableFile({}, 99), Kind::PrematureEnd, 100},
      {"row of 3998 characters", DataFile::TimeTable, TimeTableFile({{4, shortRow}}), Kind::ShortRow, 5},
      {"negative value", DataFile::TimeTable, TimeTableFile({{0, negative}}), Kind::ValueOutOfRange, 1},
      {"run without closing mark", DataFile::TimeTable,
       Rec("4000\x01"
           "0"),
       Kind::DamagedRecord, 1},
  };
  for (const Case& c : cases) {
    // A fresh Office per case, with UserCount 3, since the Users file reads as many names as the
    // user count holds.
    scratch = std::make_unique<Office>();
    scratch->UserCount = 3;
    const FileProblem p = Parse(c.file, c.text);
    // Kinds are compared as ints so that a failure prints a number.
    EXPECT_EQ(static_cast<int>(p.kind), static_cast<int>(c.kind)) << c.name << ": " << p.description;
    EXPECT_EQ(p.line, c.line) << c.name;
    // Searching for "ine N" accepts both "Line N" and "line N" in the text.
    EXPECT_NE(p.description.find("ine " + std::to_string(c.line)), std::string::npos)
        << c.name << ": " << p.description;
  }
}

TEST_F(FileContentsTest, ValuesReadBeforeAProblemStayAndNothingOutOfRangeIsStored) {
  // These values are set beforehand to show which ones the parse overwrites and which it leaves
  // alone.
  scratch->UserCount = 7;
  scratch->Passwords[1] = "old";
  // Count 2, then the administrator's password, then the end.
  FileProblem p = Parse(DataFile::Pass, Rec("2") + Rec("  admin pw  "));
  EXPECT_EQ(p.kind, Kind::PrematureEnd);
  EXPECT_EQ(p.line, 3);
  // The count was stored before the failure, replacing 7.
  EXPECT_EQ(scratch->UserCount, 2);
  // Surrounding spaces are taken off the password when it is stored.
  EXPECT_EQ(scratch->Passwords[0], "admin pw");
  EXPECT_EQ(scratch->Passwords[1], "old");

  p = Parse(DataFile::Pass, Rec("150"));
  EXPECT_EQ(p.kind, Kind::CountOutOfRange);
  // 150 is refused, so the earlier 2 stays.
  EXPECT_EQ(scratch->UserCount, 2);

  // A row of 3998 characters: every value up to day 999 AM is stored, and
  // day 999 PM reads the nothing that is left as 0; the next row is untouched.
  std::string row(3998, '0');
  // Offset 3996 is value index 1998, which is day 999 AM. Day 999 PM would need offsets 3998 and
  // 3999, which are absent.
  row.replace(3996, 2, "42");
  // Day 999 PM of row 4 and day 0 AM of row 5 are preset to 9, so the test can tell whether each
  // was written.
  scratch->TimeTable[4][999][kPM] = 9;
  scratch->TimeTable[5][0][kAM] = 9;
  p = Parse(DataFile::TimeTable, TimeTableFile({{3, std::string(4000, '1')}, {4, row}}));
  EXPECT_EQ(p.kind, Kind::ShortRow);
  // Row 3 is all '1', so every pair reads as 11.
  EXPECT_EQ(scratch->TimeTable[3][500][kPM], 11);
  EXPECT_EQ(scratch->TimeTable[4][999][kAM], 42);
  EXPECT_EQ(scratch->TimeTable[4][999][kPM], 0);
  // The parse stops at row 4, so row 5 keeps its preset 9.
  EXPECT_EQ(scratch->TimeTable[5][0][kAM], 9);
}

TEST_F(FileContentsTest, TimeTableValuesAreReadAsNumbers) {
  // Two characters each: digits, a space before a digit, text that is no
  // number (0); characters after the 4000th are ignored.
  std::string plain = "0712 7ab" + std::string(3992, '0') + "99";
  ASSERT_EQ(Parse(DataFile::TimeTable, TimeTableFile({{2, plain}})).kind, Kind::None);
  EXPECT_EQ(scratch->TimeTable[2][0][kAM], 7);
  EXPECT_EQ(scratch->TimeTable[2][0][kPM], 12);
  EXPECT_EQ(scratch->TimeTable[2][1][kAM], 7);
  EXPECT_EQ(scratch->TimeTable[2][1][kPM], 0);
  EXPECT_EQ(scratch->TimeTable[2][999][kPM], 0);
}

TEST_F(FileContentsTest, BothKeyFieldFormsReadInEveryFile) {
  for (bool space : {true, false}) {
    scratch = std::make_unique<Office>();
    // Keys 0 and 254 are accepted, as is 57. Count 1 means passwords 0 and 1.
    ASSERT_TRUE(Parse(DataFile::Pass, Rec("1", 57, space) + Rec("pw0", 0, space) + Rec("pw1", 254, space)).ok());
    ASSERT_TRUE(Parse(DataFile::Users, Rec("Ann", 57, space)).ok());
    ASSERT_TRUE(Parse(DataFile::Where, Rec("1", 57, space) + Rec("Office", 170, space)).ok());
    ASSERT_TRUE(Parse(DataFile::Start, Rec("9116", 57, space)).ok());
    std::string tt;
    for (int u = 0; u < 100; ++u) tt += Rec(CompressRuns(std::string(4000, '0')), u, space);
    ASSERT_TRUE(Parse(DataFile::TimeTable, tt).ok());
    EXPECT_EQ(scratch->UserCount, 1);
    EXPECT_EQ(scratch->Passwords[1], "pw1");
    // Name 0 does not come from the Users file; that file's first record fills slot 1.
    EXPECT_EQ(scratch->UserNames[0], "!Admin");
    EXPECT_EQ(scratch->UserNames[1], "Ann");
    EXPECT_EQ(scratch->Locations[1], "Office");
    EXPECT_EQ(scratch->StartDate, 9116);
  }
}

TEST_F(FileContentsTest, WrittenFilesHaveTheirLayoutAndKeyFields) {
  Office& m = *scratch;
  m.UserCount = 2;
  m.UserNames[1] = "Ann";
  m.UserNames[2] = "Bob";
  m.Passwords = {"a", "b", "c"};
  m.LocationCount = 1;
  m.Locations[1] = "Office";
  // A negative start date, to show it is written without the leading space.
  m.StartDate = -3;
  m.TimeTable[1][0] = {7, 12};
  const std::string users = ComposeDataFile(DataFile::Users, m);
  const std::string pass = ComposeDataFile(DataFile::Pass, m);
  const std::string where = ComposeDataFile(DataFile::Where, m);
  const std::string start = ComposeDataFile(DataFile::Start, m);
  const std::string tt = ComposeDataFile(DataFile::TimeTable, m);
  EXPECT_EQ(test::DecodeLines(users), (std::vector<std::string>{"Ann", "Bob"}));
  // The Pass file holds the count followed by UserCount + 1 passwords, here 2 then three.
  EXPECT_EQ(test::DecodeLines(pass), (std::vector<std::string>{"2", "a", "b", "c"}));
  EXPECT_EQ(test::DecodeLines(where), (std::vector<std::string>{"1", "Office"}));
  EXPECT_EQ(test::DecodeLines(start), (std::vector<std::string>{"-3"}));
  // Users, Pass and TimeTable lines carry the spaced key form; Where and Start lines do not.
  for (const std::string* f : {&users, &pass, &tt})
    for (const std::string& line : test::SplitCrLf(*f)) EXPECT_EQ(line[0], ' ') << line;
  for (const std::string* f : {&where, &start})
    for (const std::string& line : test::SplitCrLf(*f)) EXPECT_NE(line[0], ' ') << line;
  const auto rows = test::DecodeLines(tt);
  ASSERT_EQ(rows.size(), 100u);
  EXPECT_EQ(rows[0], CompressRuns(std::string(4000, '0')));
  // Row 1 day 0 {7, 12} gives "0712", then day 1 gives "00".
  EXPECT_EQ(ExpandRuns(rows[1])->substr(0, 6), "071200");
  // With no users, the Users file has no lines at all.
  EXPECT_EQ(ComposeDataFile(DataFile::Users, Office{}), "");
}

// A model with every kind of text and value the files must carry.
void FillRandomModel(Office& m, std::mt19937& gen) {
  auto text = [&gen](size_t maxLen, bool spaces) {
    // Length is 0 to maxLen, and each byte is any code from 1 to 255.
    std::string s(gen() % (maxLen + 1), ' ');
    for (char& c : s) c = static_cast<char>(1 + gen() % 255);  // any code but 0
    // Surrounding spaces are taken off passwords and locations when they are
    // read; those are also the ones without line breaks, so that their
    // plain-text recovery copies read back too.
    if (!spaces)
      for (char& c : s)
        if (c == '\r' || c == '\n') c = 'x';
    if (!spaces) {
      while (!s.empty() && s.front() == ' ') s.erase(0, 1);
      while (!s.empty() && s.back() == ' ') s.pop_back();
    }
    return s;
  };
  // Counts run from 0 to 99, the range the parser accepts.
  m.UserCount = static_cast<int16_t>(gen() % 100);
  m.LocationCount = static_cast<int16_t>(gen() % 100);
  // Slot 0 is included. Its name is fixed, because the Users file only carries slots from 1 up.
  for (int i = 0; i <= m.UserCount; ++i) {
    m.UserNames[i] = i == 0 ? "!Admin" : text(30, true);
    m.Passwords[i] = text(20, false);
  }
  for (int i = 1; i <= m.LocationCount; ++i) m.Locations[i] = text(30, false);
  m.StartDate = static_cast<int32_t>(gen());
  for (auto& row : m.TimeTable)
    for (auto& day : row)
      for (auto& v : day) v = static_cast<int16_t>(gen() % 3 == 0 ? gen() % 100 : 0);
}

bool SameFileContents(const Office& a, const Office& b) {
  // Only the fields the files carry are compared, and only up to each count; slots past a count
  // are ignored.
  if (a.UserCount != b.UserCount || a.LocationCount != b.LocationCount || a.StartDate != b.StartDate) return false;
  for (int i = 0; i <= a.UserCount; ++i)
    if (a.UserNames[i] != b.UserNames[i] || a.Passwords[i] != b.Passwords[i]) return false;
  for (int i = 1; i <= a.LocationCount; ++i)
    if (a.Locations[i] != b.Locations[i]) return false;
  return a.TimeTable == b.TimeTable;
}

TEST_F(FileContentsTest, FilesAndRecoveryCopiesReadBackBitForBit) {
  // A fixed seed keeps the three random models the same on every run.
  std::mt19937 gen(7);
  for (int round = 0; round < 3; ++round) {
    auto original = std::make_unique<Office>();
    FillRandomModel(*original, gen);
    auto fromFiles = std::make_unique<Office>();
    auto fromCopies = std::make_unique<Office>();
    for (DataFile f : {DataFile::Pass, DataFile::Users, DataFile::Where, DataFile::Start, DataFile::TimeTable}) {
      // Each file is parsed back into the same Office, so all five together rebuild the model.
      const FileProblem p = ParseDataFile(f, ComposeDataFile(f, *original), *fromFiles);
      EXPECT_TRUE(p.ok()) << DataFileName(f) << ": " << p.description;
      // Names with CR or LF in them cannot survive a plain-text copy line.
      if (f == DataFile::Users) continue;
      const FileProblem q = ParseRecoveryCopy(f, ComposeRecoveryCopy(f, *original), *fromCopies);
      EXPECT_TRUE(q.ok()) << DataFileName(f) << " copy: " << q.description;
    }
    EXPECT_TRUE(SameFileContents(*original, *fromFiles));
    // Users copies were skipped, so the names are copied over and the comparison then covers only
    // what the other copies carry.
    fromCopies->UserNames = original->UserNames;
    EXPECT_TRUE(SameFileContents(*original, *fromCopies));
  }
}

// Any bytes at all: every parse ends, with a result or a problem, and never
// leaves a count or a value out of its range. Runs under the sanitizers.
TEST_F(FileContentsTest, ArbitraryBytesNeverGoWrong) {
  std::mt19937 gen(2024);
  auto valid = std::make_unique<Office>();
  FillRandomModel(*valid, gen);
  // Three users and three locations keep the texts short.
  valid->UserCount = 3;
  valid->LocationCount = 3;
  for (int u = 5; u < kSlots; ++u) valid->TimeTable[u] = {};  // a few busy rows are enough
  const DataFile files[] = {DataFile::Pass, DataFile::Users, DataFile::Where, DataFile::Start, DataFile::TimeTable};
  std::string validText[5];
  // One valid text per file kind; each round damages a copy of the text for the file it parses.
  for (int i = 0; i < 5; ++i) validText[i] = ComposeDataFile(files[i], *valid);
  // Values a damaged but correctly checked record could carry.
  const std::string values[] = {"",
                                "-1",
                                "1e9",
                                "99.5",
                                "  12  ",
                                "32768",
                                "-2147483649",
                                "7\x01",
                                "3\x01"
                                "a",
                                "\x01\x01",
                                "5\x01"
                                "0\x01 x",
                                std::string(50, '9'),
                                "|",
                                "\r\n"};
  int problems = 0;
  // 300 rounds in total, 60 for each of the five file kinds.
  for (int round = 0; round < 300; ++round) {
    const DataFile f = files[round % 5];
    std::string text = validText[round % 5];
    switch (gen() % 4) {
      case 0:  // flip bytes
        // Up to three bytes at random positions are set to random values.
        for (int k = 0; k < 3 && !text.empty(); ++k) text[gen() % text.size()] = static_cast<char>(gen());
        break;
      case 1:  // cut short
        // Cut to a random length shorter than the original.
        text.resize(text.empty() ? 0 : gen() % text.size());
        break;
      case 2: {  // a well-checked line with a troublesome value
        const std::string& v = values[gen() % std::size(values)];
        const std::string line = Rec(v, static_cast<int>(gen() % 255), gen() % 2 == 0);
        // The line goes right after the first CR LF found from a random position onward, or at the
        // start if there is none.
        const size_t at = text.empty() ? 0 : text.find("\r\n", gen() % text.size());
        text.insert(at == std::string::npos ? 0 : at + 2, line);
        break;
      }
      default:  // noise
        // 0 to 199 random bytes.
        text.assign(gen() % 200, '\0');
        for (char& c : text) c = static_cast<char>(gen());
    }
    auto into = std::make_unique<Office>();
    // Matches the three users in the valid texts.
    into->UserCount = 3;
    const FileProblem p = ParseDataFile(f, text, *into);
    if (!p.ok()) {
      ++problems;
      EXPECT_GE(p.line, 1);
      EXPECT_FALSE(p.description.empty());
    }
    // Counts and values must stay in 0 to 99 whatever happened to the input.
    EXPECT_TRUE(into->UserCount >= 0 && into->UserCount <= 99);
    EXPECT_TRUE(into->LocationCount >= 0 && into->LocationCount <= 99);
    for (const auto& row : into->TimeTable)
      for (const auto& day : row)
        for (int16_t v : day) ASSERT_TRUE(v >= 0 && v <= 99);
  }
  // Over a third of the rounds must fail to parse, so the damage really reaches the parser.
  EXPECT_GT(problems, 100);
  // Parsing only reports; it never shows a box.
  EXPECT_TRUE(dialogs.shown().empty());
}

}  // namespace
}  // namespace tavrin
