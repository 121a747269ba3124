#include "access/login.h"

#include <algorithm>

#include "access/password_hash.h"
#include "access/session_log.h"
#include "store/files.h"

namespace tavrin {
namespace {

// Windows-1252 letters to lower case: A-Z and the accented capitals
// (0xC0..0xDE except the multiplication sign), plus the three capitals that
// live in the 0x80..0x9F block.
unsigned char FoldCase(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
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
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

bool NameEntryLess(const NameEntry& a, const NameEntry& b) {
  if (const int c = CompareFolded(a.name, b.name); c != 0) return c < 0;
  return std::to_string(a.index) < std::to_string(b.index);
}

std::vector<NameEntry> SortedUserList(const Model& m) {
  std::vector<NameEntry> list;
  const int last = std::clamp<int>(m.UserCount, 0, kMaxIndex);
  list.reserve(static_cast<size_t>(last) + 1);
  for (int i = 0; i <= last; ++i) list.push_back({m.UserNames[static_cast<size_t>(i)], i});
  std::sort(list.begin(), list.end(), NameEntryLess);
  return list;
}

bool AttemptLogin(int index, std::string_view typed) {
  Model& m = M();
  if (index < 0 || index > m.UserCount || index > kMaxIndex) return false;  // not a user of the list
  m.CurrentUser = static_cast<int16_t>(index);
  WriteLoginAttemptStart();
  const bool ok = PasswordMatches(typed, m.Passwords[static_cast<size_t>(index)]);
  WriteLoginResult(ok);
  if (ok) m.IsAdmin = index == 0 ? 1 : 0;
  return ok;
}

void LoadDataAfterLogin() {
  LoadTimeTable();
  LoadStartDate();
  LoadLocations();
}

}  // namespace tavrin
