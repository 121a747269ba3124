/*
 * Checks text helpers. NumberValue reads a leading number after whitespace and ignores the rest,
 * giving 0 when there are no digits. WholeNumber rounds and refuses values outside the given
 * bounds. Windows-1252 and UTF-8 conversion round-trips, and TrimSpaces removes spaces only.
 */
#include <gtest/gtest.h>

#include <limits>

#include "base/text.h"

namespace tavrin {
namespace {

TEST(Text, NumberValueTable) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"3", 3}, {"  42", 42}, {"\t7", 7},   {"-5", -5},  {"+8", 8},      {"12abc", 12},  {"abc", 0},   {"", 0},
      {" ", 0}, {"-", 0},     {"2.5", 2.5}, {".5", 0.5}, {"1.2.3", 1.2}, {"9116", 9116}, {"0099", 99}, {"3 4", 3},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(NumberValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(Text, WholeNumberRoundsAndRefusesWhatDoesNotFit) {
  // Halves round to even: 2.5 gives 2 but 3.5 gives 4.
  EXPECT_EQ(WholeNumber("2.5", 0, 99), 2);  // halves to even
  EXPECT_EQ(WholeNumber("3.5", 0, 99), 4);
  EXPECT_EQ(WholeNumber("98.6", 0, 99), 99);
  EXPECT_EQ(WholeNumber("x", 0, 99), 0);
  EXPECT_EQ(WholeNumber("100", 0, 99), std::nullopt);
  EXPECT_EQ(WholeNumber("-1", 0, 99), std::nullopt);
  // An overlong number is refused rather than wrapped.
  EXPECT_EQ(WholeNumber("99999999999999999999999", INT32_MIN, INT32_MAX), std::nullopt);
  // The bounds are inclusive: INT32_MIN is accepted, and 2147483648, one past INT32_MAX, is
  // refused.
  EXPECT_EQ(WholeNumber("-2147483648", INT32_MIN, INT32_MAX), INT32_MIN);
  EXPECT_EQ(WholeNumber("2147483648", INT32_MIN, INT32_MAX), std::nullopt);
}

TEST(Text, CodePageRoundTrip) {
  std::string all;
  // Every one of the 256 byte values must survive the trip to UTF-8 and back.
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
  EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");    // euro sign
  EXPECT_EQ(Cp1252ToUtf8("caf\xE9"), "caf\xC3\xA9");  // é
  EXPECT_EQ(Utf8ToCp1252("\xE2\x98\x83"), "?");       // snowman is outside the code page
  EXPECT_EQ(Utf8ToCp1252("a\xFF"
                         "b"),
            "a?b");                                    // malformed byte
  EXPECT_EQ(Utf8ToCp1252("\xF0\x9F\x98\x80x"), "?x");  // outside the BMP
}

TEST(Text, TrimSpacesTouchesOnlySpaces) {
  EXPECT_EQ(TrimSpaces("  a b  "), "a b");
  // Tabs are not spaces, so they are kept.
  EXPECT_EQ(TrimSpaces("\ta\t"), "\ta\t");
  EXPECT_EQ(TrimSpaces("   "), "");
}

}  // namespace
}  // namespace tavrin
