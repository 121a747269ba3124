/*
 * Folds Windows-1252 names for matching by mapping each byte through kFolded, a 256-entry table
 * built at compile time. In it, ASCII capitals map to lower case, the high bytes listed in
 * kHighFolds map to one or two plain letters, and every other byte maps to itself. FoldName
 * applies the table byte by byte. FoldedNameHolds and MatchTypedName compare folded forms, and
 * MatchTypedName tries an exact byte match before folded equality.
 */
#include "base/name_fold.h"

#include <array>

namespace tavrin {
namespace {

// What each byte 0x80..0xFF folds to where it changes; the rest is itself.
struct Fold {
  unsigned char code;
  std::string_view to;
};
constexpr Fold kHighFolds[] = {
    {0x8A, "s"},  {0x9A, "s"},                               // S caron
    {0x8C, "oe"}, {0x9C, "oe"},                              // OE
    {0x8E, "z"},  {0x9E, "z"},                               // Z caron
    {0x9F, "y"},  {0xFF, "y"},                               // Y diaeresis
    {0x91, "'"},  {0x92, "'"},  {0x93, "\""}, {0x94, "\""},  // curly quotes
    {0xC0, "a"},  {0xC1, "a"},  {0xC2, "a"},  {0xC3, "a"},  {0xC4, "a"},  {0xC5, "a"},  {0xE0, "a"},
    {0xE1, "a"},  {0xE2, "a"},  {0xE3, "a"},  {0xE4, "a"},  {0xE5, "a"},  {0xC6, "ae"}, {0xE6, "ae"},
    {0xC7, "c"},  {0xE7, "c"},  {0xC8, "e"},  {0xC9, "e"},  {0xCA, "e"},  {0xCB, "e"},  {0xE8, "e"},
    {0xE9, "e"},  {0xEA, "e"},  {0xEB, "e"},  {0xCC, "i"},  {0xCD, "i"},  {0xCE, "i"},  {0xCF, "i"},
    {0xEC, "i"},  {0xED, "i"},  {0xEE, "i"},  {0xEF, "i"},  {0xD0, "d"},  {0xF0, "d"},  // eth
    {0xD1, "n"},  {0xF1, "n"},  {0xD2, "o"},  {0xD3, "o"},  {0xD4, "o"},  {0xD5, "o"},  {0xD6, "o"},
    {0xD8, "o"},  {0xF2, "o"},  {0xF3, "o"},  {0xF4, "o"},  {0xF5, "o"},  {0xF6, "o"},  {0xF8, "o"},
    {0xD9, "u"},  {0xDA, "u"},  {0xDB, "u"},  {0xDC, "u"},  {0xF9, "u"},  {0xFA, "u"},  {0xFB, "u"},
    {0xFC, "u"},  {0xDD, "y"},  {0xFD, "y"},  {0xDE, "th"}, {0xFE, "th"},  // thorn
    {0xDF, "ss"},                                                          // sharp s
};

// Every byte as a text of its own, for the bytes that fold to a single one.
constexpr std::array<char, 256> kBytes = [] {
  // The one-byte views in kFolded point into this table, which has static storage, so they stay
  // valid for the whole run.
  std::array<char, 256> a{};
  for (size_t c = 0; c < a.size(); ++c) a[c] = static_cast<char>(c);
  return a;
}();

constexpr std::array<std::string_view, 256> kFolded = [] {
  std::array<std::string_view, 256> to{};
  for (size_t c = 0; c < to.size(); ++c) to[c] = std::string_view(&kBytes[c], 1);
  // The capitals and then the high folds are written after the identity pass, so for any byte the
  // last of these passes to set it wins.
  for (size_t c = 'A'; c <= 'Z'; ++c) to[c] = std::string_view(&kBytes[c - 'A' + 'a'], 1);
  for (const Fold& f : kHighFolds) to[f.code] = f.to;
  return to;
}();

}  // namespace

std::string FoldName(std::string_view cp1252) {
  std::string out;
  out.reserve(cp1252.size());
  // The output can be longer than the input, because bytes such as 0xDF ("ß") give two characters:
  // "Straße" folds to "strasse".
  for (char c : cp1252) out += kFolded[static_cast<unsigned char>(c)];
  return out;
}

bool FoldedNameHolds(std::string_view name, std::string_view typed) {
  if (typed.empty()) return true;
  return FoldName(name).find(FoldName(typed)) != std::string::npos;
}

int MatchTypedName(std::span<const std::string> names, std::string_view typed) {
  // An exact byte match wins even when other names fold to the same text, so a name typed exactly
  // as listed is never ambiguous.
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == typed) return static_cast<int>(i);
  const std::string want = FoldName(typed);
  int found = -1;
  for (size_t i = 0; i < names.size(); ++i) {
    if (FoldName(names[i]) != want) continue;
    // A repeat of the same name keeps the first index; a different name with the same folded form
    // returns -1 at once.
    if (found >= 0 && names[i] != names[static_cast<size_t>(found)]) return -1;
    if (found >= 0) continue;
    found = static_cast<int>(i);
  }
  return found;
}

}  // namespace tavrin
