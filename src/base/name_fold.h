// Names as people type them: the one way typed names are matched against the
// office's names (the web login and week filter, the viewer's Find, the
// locations of tavrin-cli set). Both sides are folded, byte by byte of the
// office's code page (Windows-1252): letter case ignored, accents dropped
// ("É" and "é" are "e"), and the letters that stand for two ("ß" "ss", "Æ"
// "ae", "Œ" "oe", "Þ" "th"); "Ø" is "o", "Ð" is "d". The curly quotes that
// phones put in for ' and " are those plain quotes. Nothing else changes:
// spaces, digits and other signs stay as they are.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tavrin {

// The folded form of a model text (Windows-1252 in, Windows-1252 out; in
// practice plain ASCII for names).
std::string FoldName(std::string_view cp1252);

// Whether `name` holds `typed` once both are folded; an empty `typed` is held
// by every name.
bool FoldedNameHolds(std::string_view name, std::string_view typed);

// The index in `names` of the name `typed` means: the first name equal to it
// byte for byte; else the one name equal to it once both are folded (the
// first, when that name is listed more than once). -1 when no name matches,
// or when different names match it folded ("chloe" with both "Chloé" and
// "CHLOE" listed): a typed name that could mean either means neither.
int MatchTypedName(std::span<const std::string> names, std::string_view typed);

}  // namespace tavrin
