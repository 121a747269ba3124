#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <set>
#include <string>

#include "format/codec.h"
#include "platform/seams.h"
#include "support/codec_steps.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

using namespace std::string_literals;

// Hands out the given draws in order.
class ScriptedRandom final : public Random {
 public:
  std::deque<double> draws;
  void Seed(uint64_t) override {}
  double Next() override {
    if (draws.empty()) {
      ADD_FAILURE() << "more random draws than scripted";
      return 0;
    }
    const double d = draws.front();
    draws.pop_front();
    return d;
  }
};

// Draws that give the record key and check parameters a, b, m, in the order
// the writer draws them (key, then a, m, b).
std::deque<double> DrawsFor(int key, int a, int b, int m) {
  return {(key + 0.5) / 255, (a + 0.5) / 10, (m - 100 + 0.5) / 900, (b + 0.5) / 10};
}

class CodecTest : public test::TavrinTest {
 protected:
  void UseScriptedRandom(std::deque<double> draws) {
    scripted.draws = std::move(draws);
    InstallRandom(&scripted);
  }
  std::string RandomText(std::mt19937& gen, size_t maxLength) {
    std::string text(std::uniform_int_distribution<size_t>(0, maxLength)(gen), '\0');
    for (char& c : text) c = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(gen));
    return text;
  }
  static std::string WithCheck(const std::string& packed, int a, int b, int m) {
    CheckParams p{a, b, m};
    return packed + "|" + RecordCheck(packed, p) + "|";
  }

  ScriptedRandom scripted;
};

// The check computed the way the format reads, with the running sum held as
// decimal text. Notes the digit counts it folded from and to.
std::string CheckByTheLetter(std::string_view packed, int a, int b, int m,
                             std::set<std::pair<size_t, size_t>>* folds = nullptr) {
  static const int P[10] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29};
  long long A = 0, D = 0;
  std::string S;
  for (unsigned char c : packed) {
    A += P[a];
    if (A == m) A = 1;
    long long v = (A % P[b]) * c;
    for (const char d : std::to_string(v)) D += d - '0';
    S = std::to_string((S.empty() ? 0 : std::stoll(S)) + D);
    if (S.size() > 3) {
      const size_t h = S.size() / 2;
      const std::string folded = std::to_string(std::stoll(S.substr(0, h)) + std::stoll(S.substr(S.size() - h)));
      if (folds) folds->insert({S.size(), folded.size()});
      S = folded;
    }
  }
  return std::to_string(a) + std::to_string(b) + std::to_string(m) + S;
}

TEST_F(CodecTest, WorkedExampleStepByStep) {
  EXPECT_EQ(ToBinary(5), "101");
  EXPECT_EQ(ToBinary(0), "0");
  EXPECT_EQ(ToBinary(170), "10101010");
  EXPECT_EQ(ToBinary(254), "11111110");
  const std::string scrambled = ScrambleBits("abc", "101");
  EXPECT_EQ(scrambled, "001010000100011011110001");
  EXPECT_EQ(PackBits(scrambled), "bAaAdAcBaDcA");
  CheckParams p{3, 7, 417};
  EXPECT_EQ(RecordCheck("bAaAdAcBaDcA", p), "3741736");
  EXPECT_EQ(UnpackBits("bAaAdAcBaDcA"), scrambled);
  EXPECT_EQ(UnscrambleBits(scrambled, "101"), "abc");
}

TEST_F(CodecTest, WorkedExampleLineBothWays) {
  UseScriptedRandom(DrawsFor(5, 3, 7, 417));
  const std::string line = MakeRecordLine("abc", true);
  EXPECT_EQ(line, " 5|bAaAdAcBaDcA|3741736|\r\n");

  const auto split = SplitRecordLine(std::string_view(line).substr(0, line.size() - 2));
  ASSERT_TRUE(split);
  EXPECT_EQ(split->key, 5);
  EXPECT_EQ(split->body, "bAaAdAcBaDcA|3741736|");
  EXPECT_EQ(DecodeRecord(split->body, split->key), "abc");
}

TEST_F(CodecTest, EmptyValue) {
  UseScriptedRandom(DrawsFor(0, 3, 7, 417));
  EXPECT_EQ(MakeRecordLine("", false), "0||37417|\r\n");
  EXPECT_EQ(DecodeRecord("|37417|", 0), "");
  EXPECT_EQ(DecodeRecord("|37417|", 200), "");
}

TEST_F(CodecTest, WriterDrawsDistinctIndexesAndAModulusInRange) {
  for (int i = 0; i < 200; ++i) {
    CheckParams p;
    const std::string check = RecordCheck("", p);
    EXPECT_NE(p.a, p.b);
    EXPECT_GE(p.m, 100);
    EXPECT_LE(p.m, 999);
    EXPECT_EQ(check, std::to_string(p.a) + std::to_string(p.b) + std::to_string(p.m));
  }
  // A generator that keeps giving the same number does not hang the writer.
  UseScriptedRandom(std::deque<double>(1100, 0.5));
  CheckParams p;
  RecordCheck("", p);
  EXPECT_NE(p.a, p.b);
}

TEST_F(CodecTest, KeyZeroFlipsEveryDigitAndAllOnesKeysFlipNone) {
  EXPECT_EQ(ScrambleBits("U\x0F", "0"), "1010101011110000");
  for (int key : {1, 3, 7, 15, 31, 63, 127}) EXPECT_EQ(ScrambleBits("U\x0F", ToBinary(key)), "0101010100001111") << key;
  for (int key : {2, 170}) {
    EXPECT_EQ(ScrambleBits("UUUU", ToBinary(key)), std::string(32, '0')) << key;
    EXPECT_EQ(EncodeRecord("UUUU", key).substr(0, 3), "zf|") << key;
    EXPECT_EQ(DecodeRecord(WithCheck("zf", 4, 2, 555), key), "UUUU") << key;
  }
}

TEST_F(CodecTest, RunLengthBoundaries) {
  const struct {
    int n;
    const char* ones;
    const char* zeros;
  } cases[] = {
      {1, "A", "a"},    {24, "X", "x"},   {25, "Y", "y"},   {26, "Z", "z"},
      {27, "ZA", "za"}, {51, "ZY", "zy"}, {52, "ZZ", "zz"}, {53, "ZZA", "zza"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PackBits(std::string(c.n, '1')), c.ones) << c.n;
    EXPECT_EQ(PackBits(std::string(c.n, '0')), c.zeros) << c.n;
    EXPECT_EQ(UnpackBits(c.ones), std::string(c.n, '1')) << c.n;
    EXPECT_EQ(UnpackBits(c.zeros), std::string(c.n, '0')) << c.n;
    // Between runs of the other digit, as inside a record.
    const std::string mixed = "0" + std::string(c.n, '1') + std::string(c.n, '0') + "1";
    EXPECT_EQ(PackBits(mixed), "a"s + c.ones + c.zeros + "A") << c.n;
    EXPECT_EQ(UnpackBits(PackBits(mixed)), mixed) << c.n;
  }
  EXPECT_EQ(PackBits(""), "");
  EXPECT_EQ(UnpackBits(""), "");
}

TEST_F(CodecTest, GraveAccentAndCodesAboveZReadAsZeros) {
  EXPECT_EQ(UnpackBits("z`"), std::string(26, '0'));
  EXPECT_EQ(UnpackBits("A`a"), "10");
  EXPECT_EQ(UnpackBits("{"), std::string(27, '0'));
  EXPECT_EQ(UnpackBits("\xFF"), std::string(159, '0'));
  EXPECT_EQ(DecodeRecord(WithCheck("z`f", 3, 7, 417), 2), "UUUU");
  EXPECT_EQ(DecodeRecord(WithCheck("`z```f`", 3, 7, 417), 170), "UUUU");
  for (const char* bad : {"@", "Aa[", "0", " ", "\x01"}) EXPECT_EQ(UnpackBits(bad), std::nullopt) << bad;
}

TEST_F(CodecTest, CheckFollowsTheRunningValueAroundTheModulus) {
  // P[9] = 29 steps A through 29, 58, 87, 116, 145; remainders by P[0] = 2.
  const struct {
    int m;
    const char* check;
  } cases[] = {
      {116, "90116110"},  // A hits 116 and becomes 1 before its remainder is taken
      {117, "9011799"},   // A steps over 117 and keeps growing
  };
  for (const auto& c : cases) {
    CheckParams p{9, 0, c.m};
    EXPECT_EQ(RecordCheck("AAAAA", p), c.check) << c.m;
  }
}

TEST_F(CodecTest, CheckFoldsLikeTheDecimalDefinition) {
  std::mt19937 gen(7);
  std::set<std::pair<size_t, size_t>> folds;
  const struct {
    int a, b, m;
  } params[] = {{3, 7, 417}, {0, 1, 420}, {9, 8, 116}, {4, 4, 999}, {1, 9, 100}, {2, 5, 105}};
  for (const auto& q : params) {
    for (size_t length : {0, 1, 5, 60, 700, 20000}) {
      std::string packed(length, 'A');
      for (char& c : packed) c = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(gen));
      CheckParams p{q.a, q.b, q.m};
      EXPECT_EQ(RecordCheck(packed, p), CheckByTheLetter(packed, q.a, q.b, q.m, &folds)) << length;
    }
  }
  // A timetable row whose location changes every half day: tens of thousands
  // of letters, the digit total reaching seven digits.
  std::string row;
  for (int half = 0; half < 2000; ++half) row += "0"s + static_cast<char>('1' + half % 9);
  const std::string body = EncodeRecord(CompressRuns(row), 77);
  const std::string packed = body.substr(0, body.find('|'));
  ASSERT_GT(packed.size(), 50000u);
  for (const auto& q : params) {
    CheckParams p{q.a, q.b, q.m};
    EXPECT_EQ(RecordCheck(packed, p), CheckByTheLetter(packed, q.a, q.b, q.m, &folds));
  }
  // The cases were long enough to fold 4, 5 and 6 digits, and for a fold of 6
  // digits to leave 4.
  for (auto f : {std::pair<size_t, size_t>{4, 2}, {4, 3}, {5, 3}, {6, 4}})
    EXPECT_TRUE(folds.count(f)) << f.first << " -> " << f.second;
}

TEST_F(CodecTest, DamagedCheckIsABadCheck) {
  for (const char* body : {"bAaAdAcBaDcA|3741737|", "bAaAdAcBaDcA|374173|", "bAaAdAcBaDcA|37417360|",
                           "bAaAdAcBaDcA|4741736|", "bAaAdAcBaDcA|3741|", "bAaAdAcBaDcA||", "bAaAdAcBaDcB|3741736|",
                           "bAaAdAcBaDc|3741736|", "|374173|", "|37099|", "|3709|", "| 37417|", "|37417 |"}) {
    RecordError error;
    EXPECT_EQ(DecodeRecord(body, 5, &error), std::nullopt) << body;
    EXPECT_TRUE(error.badCheck) << body;
    EXPECT_FALSE(error.description.empty()) << body;
  }
  // The check comes before the packed letters are read.
  RecordError error;
  EXPECT_EQ(DecodeRecord("A@|3741736|", 5, &error), std::nullopt);
  EXPECT_TRUE(error.badCheck);
  // The codec asks nothing and ends nothing: the load routines decide.
  EXPECT_EQ(DecodeRecord("bAaAdAcBaDcA|3741737|", 5), std::nullopt);
  dialogs.VerifyDone();
}

TEST_F(CodecTest, MalformedBodiesAreReportedNotShown) {
  for (const std::string& body : {"bAaAdAcBaDcA"s, "bAaAdAcBaDcA|3741736"s, ""s, WithCheck("A@a", 3, 7, 417),
                                  WithCheck("b A", 1, 2, 300), WithCheck("Ab0", 1, 2, 300)}) {
    RecordError error;
    EXPECT_EQ(DecodeRecord(body, 5, &error), std::nullopt) << body;
    EXPECT_FALSE(error.description.empty()) << body;
    EXPECT_FALSE(error.badCheck) << body;
  }
  EXPECT_EQ(DecodeRecord("abc", 5), std::nullopt);  // no place for the reason is fine too
  // Text after the closing "|" is not part of the record.
  EXPECT_EQ(DecodeRecord("bAaAdAcBaDcA|3741736|xyz|", 5), "abc");
}

TEST_F(CodecTest, RecordLineKeyField) {
  const struct {
    const char* line;
    std::optional<int> key;
  } cases[] = {
      {" 57|A|", 57}, {"57|A|", 57}, {"  57 |A|", 57}, {"0|A|", 0},   {"254|A|", 254},
      {"2.5|A|", 2},  {"3.5|A|", 4}, {"255|A|", {}},   {"-1|A|", {}}, {"|A|", {}},
      {"x|A|", {}},   {"5x|A|", {}}, {"57", {}},       {"", {}},      {"1.2.3|A|", {}},
  };
  for (const auto& c : cases) {
    const auto split = SplitRecordLine(c.line);
    ASSERT_EQ(split.has_value(), c.key.has_value()) << c.line;
    if (!split) continue;
    EXPECT_EQ(split->key, *c.key) << c.line;
    EXPECT_EQ(split->body, "A|") << c.line;
  }
}

TEST_F(CodecTest, RecordLinesWithAndWithoutKeySpace) {
  for (bool keySpace : {true, false}) {
    for (int i = 0; i < 50; ++i) {
      const std::string value = "Location " + std::to_string(i) + "\xE9";
      const std::string line = MakeRecordLine(value, keySpace);
      ASSERT_GE(line.size(), 2u);
      EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
      EXPECT_EQ(line[0] == ' ', keySpace) << line;
      EXPECT_EQ(line.find(' ', 1), std::string::npos) << line;
      const auto split = SplitRecordLine(std::string_view(line).substr(0, line.size() - 2));
      ASSERT_TRUE(split) << line;
      EXPECT_EQ(DecodeRecord(split->body, split->key), value) << line;
    }
  }
}

// Every key, texts of every byte value: the record reads back, and the fast
// writer and reader agree with the step functions digit for digit.
TEST_F(CodecTest, RoundTripUnderEveryKey) {
  std::mt19937 gen(2024);
  std::string allCodes;
  for (int c = 0; c < 256; ++c) allCodes.push_back(static_cast<char>(c));
  for (int key = 0; key <= 254; ++key) {
    const std::string keyDigits = ToBinary(key);
    std::vector<std::string> texts = {allCodes, "", std::string(1, static_cast<char>(key))};
    for (int i = 0; i < 6; ++i) texts.push_back(RandomText(gen, 40));
    // Long runs of equal digits across several characters.
    std::string runs;
    for (int i = 0; i < 64; ++i) {
      const int kind = std::uniform_int_distribution<int>(0, 2)(gen);
      runs.push_back(kind == 0 ? '\0' : kind == 1 ? '\xFF' : static_cast<char>(gen()));
    }
    texts.push_back(runs);
    for (const std::string& text : texts) {
      const std::string body = EncodeRecord(text, key);
      const std::string packed = body.substr(0, body.find('|'));
      ASSERT_EQ(packed, PackBits(ScrambleBits(text, keyDigits))) << "key " << key;
      ASSERT_EQ(DecodeRecord(body, key), text) << "key " << key;
    }
  }
}

// Stored letters need not be the ones this writer makes: graves, codes above
// "z", digit counts that do not fill the last character.
TEST_F(CodecTest, DecodingAgreesWithTheStepFunctions) {
  std::mt19937 gen(99);
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ`abcdefghijklmnopqrstuvwxyz{|}~\x7F\x80\xC8\xFF";
  for (int i = 0; i < 3000; ++i) {
    std::string packed(std::uniform_int_distribution<int>(0, 30)(gen), 'A');
    for (char& c : packed) {
      do c = letters[std::uniform_int_distribution<size_t>(0, letters.size() - 1)(gen)];
      while (c == '|');
    }
    const int key = std::uniform_int_distribution<int>(0, 254)(gen);
    const auto digits = UnpackBits(packed);
    ASSERT_TRUE(digits);
    ASSERT_EQ(DecodeRecord(WithCheck(packed, 3, 7, 417), key), UnscrambleBits(*digits, ToBinary(key)))
        << packed << " key " << key;
  }
  // Three digits left over make a character of their own.
  EXPECT_EQ(DecodeRecord(WithCheck("C", 1, 2, 300), 1), "\x07");
  EXPECT_EQ(UnscrambleBits("  111  ", "1"), "\x07");
  EXPECT_EQ(UnscrambleBits("   ", "1"), "");
  EXPECT_EQ(BitsToChar("01100001"), 'a');
  EXPECT_EQ(BitsToChar("11111111"), '\xFF');
  EXPECT_EQ(BitsToChar(""), '\0');
}

TEST_F(CodecTest, RunCompression) {
  EXPECT_EQ(CompressRuns(""), "");
  EXPECT_EQ(CompressRuns("c"),
            "1\x01"
            "c\x01");
  EXPECT_EQ(CompressRuns("0000001122"),
            "6\x01"
            "0\x01"
            "2\x01"
            "1\x01"
            "2\x01"
            "2\x01");
  EXPECT_EQ(CompressRuns(std::string(4000, '0')),
            "4000\x01"
            "0\x01");
  EXPECT_EQ(ExpandRuns(""), "");
  EXPECT_EQ(ExpandRuns("   "), "");
  EXPECT_EQ(ExpandRuns("1\x01"
                       "c\x01"),
            "c");
  EXPECT_EQ(ExpandRuns("6\x01"
                       "0\x01"
                       "2\x01"
                       "1\x01"
                       "2\x01"
                       "2\x01"
                       "  "),
            "0000001122");
  EXPECT_EQ(ExpandRuns(" 3 \x01"
                       " \x01"
                       "0\x01"
                       "x\x01"),
            "   ");  // spaces around counts; zero runs
  std::mt19937 gen(5);
  for (int i = 0; i < 200; ++i) {
    std::string text(std::uniform_int_distribution<int>(0, 300)(gen), '0');
    for (char& c : text) c = "0012 "[std::uniform_int_distribution<int>(0, 4)(gen)];
    ASSERT_EQ(ExpandRuns(CompressRuns(text)), text);
  }
}

TEST_F(CodecTest, MalformedRunsAreRefused) {
  const struct {
    std::string text;
    size_t maxLength;
  } cases[] = {
      {"3\x01"
       "a",
       100},  // no closing mark
      {"3\x01"
       "a\x01"
       "4",
       100},  // text after the last run
      {"3\x01"
       "a\x01"
       "4\x01"
       "b",
       100},  // last run not closed
      {"x\x01"
       "a\x01",
       100},  // count not a number
      {"\x01"
       "a\x01",
       100},  // no count
      {"-3\x01"
       "a\x01",
       100},  // signed count
      {"2.5\x01"
       "a\x01",
       100},  // fractional count
      {"2\x01"
       "ab\x01",
       100},               // two characters in a run
      {"2\x01\x01", 100},  // no character in a run
      {"101\x01"
       "a\x01",
       100},  // longer than allowed
      {"60\x01"
       "a\x01"
       "41\x01"
       "b\x01",
       100},
      {"99999999999999999999999999\x01"
       "a\x01",
       1u << 20},  // absurd count
      {"99999999999999999999999999\x01"
       "a\x01",
       SIZE_MAX},  // beyond any number
  };
  for (const auto& c : cases) {
    RecordError error;
    EXPECT_EQ(ExpandRuns(c.text, &error, c.maxLength), std::nullopt) << c.text;
    EXPECT_FALSE(error.description.empty()) << c.text;
  }
  EXPECT_EQ(ExpandRuns("100\x01"
                       "a\x01",
                       nullptr, 100),
            std::string(100, 'a'));
}

}  // namespace
}  // namespace tavrin
