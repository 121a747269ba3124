#include "base/name_order.h"

#include <algorithm>

namespace tavrin {
namespace {

// Windows-1252 letters folded to lower case: A-Z, the accented capitals
// (0xC0..0xDE but the multiplication sign) and the three capitals of the
// 0x80..0x9F block.
unsigned char FoldCase(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
  switch (c) {
    case 0x8A: return 0x9A;  // S caron
    case 0x8C: return 0x9C;  // OE
    case 0x8E: return 0x9E;  // Z caron
    case 0x9F: return 0xFF;  // Y diaeresis
    default: return c;
  }
}

int CompareFolded(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = FoldCase(static_cast<unsigned char>(a[i]));
    const unsigned char y = FoldCase(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

}  // namespace

bool NameOrderLess(std::string_view a, int indexA, std::string_view b, int indexB) {
  if (const int c = CompareFolded(a, b); c != 0) return c < 0;
  if (a != b) return a < b;
  return std::to_string(indexA) < std::to_string(indexB);
}

std::vector<int16_t> SortIndexesByName(std::span<const std::string> names, int first, int last) {
  std::vector<int16_t> order;
  first = std::max(first, 0);
  last = std::min(last, static_cast<int>(names.size()) - 1);
  for (int i = first; i <= last; ++i) order.push_back(static_cast<int16_t>(i));
  std::sort(order.begin(), order.end(),
            [&names](int16_t x, int16_t y) { return NameOrderLess(names[x], x, names[y], y); });
  return order;
}

}  // namespace tavrin
