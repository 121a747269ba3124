/*
 * Maps an office's user rows to person keys and back, each call going through the same UserRows
 * span, so a key's count among namesakes never depends on which lookup made it.
 */
#include "model/person_keys.h"

#include <algorithm>

#include "base/person_key.h"

namespace tavrin {

std::span<const std::string> UserRows(const std::array<std::string, kSlots>& names, int userCount) {
  // Rows run 0..last inclusive, hence the +1: UserCount 3 gives 4 rows (the administrator and
  // three users), and a negative count gives row 0 alone.
  const int last = std::clamp(userCount, 0, kMaxIndex);
  return std::span<const std::string>(names.data(), static_cast<size_t>(last) + 1);
}

std::span<const std::string> UserRows(const Office& m) { return UserRows(m.UserNames, m.UserCount); }

std::vector<std::string> PersonKeysOf(const Office& m) { return PersonKeys(UserRows(m)); }

std::string PersonKeyOf(const Office& m, int row) {
  const std::span<const std::string> rows = UserRows(m);
  if (row < 0 || static_cast<size_t>(row) >= rows.size()) return {};
  // Keys are computed over all rows, since a row's key depends on the namesakes above it.
  return PersonKeys(rows)[static_cast<size_t>(row)];
}

int RowOfPersonKey(const Office& m, std::string_view key) { return FindPersonByKey(UserRows(m), key); }

}  // namespace tavrin
