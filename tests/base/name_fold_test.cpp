#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/name_fold.h"

namespace tavrin {
namespace {

using Names = std::vector<std::string>;

// Typed text against a name (both Windows-1252): whether the name holds it.
TEST(NameFold, TypedTextFoundInNames) {
  const struct {
    const char* name;
    const char* typed;
    bool holds;
  } cases[] = {
      {"Ann Carter", "ann carter", true},
      {"Ann Carter", "CART", true},
      {"M\xdcLLER", "mu", true},         // MÜLLER
      {"M\xfcller", "M\xdcLLER", true},  // Müller, MÜLLER
      {"M\xfcller", "mueller", false},   // no transliteration
      {"Chlo\xe9", "chloe", true},       // Chloé
      {"Chlo\xeb", "CHLO\xc9", true},    // Chloë, CHLOÉ
      {"\xc9lise", "eli", true},         // Élise
      {"Stra\xdf"
       "e",
       "strasse", true},  // Straße
      {"Strasse", "stra\xdf", true},
      {"\xc6sa", "aesa", true},  // Æsa
      {"\xe6sa", "\xc6SA", true},
      {"S\xf8ren", "soren", true},  // Søren
      {"S\xd8REN", "s\xf8r", true},
      {"\x8c"
       "dipe",
       "oedipe", true},            // Œdipe
      {"c\x9cur", "COEUR", true},  // cœur
      {"\x8aime", "sime", true},   // Šime
      {"\x8e"
       "eljko",
       "\x9e"
       "el",
       true},                         // Željko
      {"\x9fves", "yves", true},      // Ÿves
      {"\xde\xf3ra", "thora", true},  // Þóra
      {"\xd0"
       "or",
       "dor", true},                      // Ðor
      {"Fran\xe7ois", "FRANCOIS", true},  // François
      {"Nu\xf1"
       "ez",
       "nunez", true},  // Nuñez
      {"O'Brien",
       "o\x92"
       "brien",
       true},                  // a phone's apostrophe
      {"Ann", "ann ", false},  // spaces are kept
      {"Ann", "", true},
      {"", "a", false},
      {"Bob", "bobby", false},
      {"Caf\xe9 <Main>", "<main>", true},
      {"10\xd7"
       "20",
       "10x20", false},  // the multiplication sign is no letter
  };
  for (const auto& c : cases) EXPECT_EQ(FoldedNameHolds(c.name, c.typed), c.holds) << c.name << " / " << c.typed;
}

// The name a typed text means: exact first, then the single folded match.
TEST(NameFold, MatchTypedNameTakesExactThenTheOnlyFoldedMatch) {
  const struct {
    Names names;
    const char* typed;
    int index;
  } cases[] = {
      {{"!Admin", "Ann Carter", "Bob"}, "Ann Carter", 1},
      {{"!Admin", "Ann Carter", "Bob"}, "ann carter", 1},
      {{"!Admin", "Ann Carter", "Bob"}, "ANN CARTER", 1},
      {{"!Admin", "Ann Carter", "Bob"}, "Ann", -1},  // no prefixes
      {{"!Admin", "Ann Carter", "Bob"}, "!admin", 0},
      // Two names that fold alike: each typed exactly is found, a third
      // spelling means neither.
      {{"Chlo\xe9", "CHLOE"}, "Chlo\xe9", 0},
      {{"Chlo\xe9", "CHLOE"}, "CHLOE", 1},
      {{"Chlo\xe9", "CHLOE"}, "chloe", -1},
      // One name listed twice is still one name: the first.
      {{"Lab", "Home", "Lab"}, "lab", 0},
      {{"Ann", "Ann (2)"}, "ann (2)", 1},
      {{}, "Ann", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchTypedName(c.names, c.typed), c.index) << c.typed;
}

}  // namespace
}  // namespace tavrin
