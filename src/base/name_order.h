// The one order of every sorted name list (users in the login window, the
// choosers and the viewer; locations in the editor's drop-downs): names
// compared without regard to letter case (Windows-1252 letters), then byte by
// byte, then, for equal names, by the decimal texts of their indexes ("10"
// before "3"). Every pair (name, index) has its own place, so equal or
// prefix-sharing names ("A", "A1"; "Lab", "Lab2") never get mixed up.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

bool NameOrderLess(std::string_view a, int indexA, std::string_view b, int indexB);

// The indexes first..last of `names` in the order of NameOrderLess. An empty
// range (last < first) gives an empty list; indexes outside `names` (0..99 for
// the office's lists) are skipped.
std::vector<int16_t> SortIndexesByName(std::span<const std::string> names, int first, int last);

}  // namespace tavrin
