// The person keys of an office (base/person_key.h), always counted over the
// same rows: 0..UserCount, the administrator first and every user after. A
// user named like the administrator is then that name's second person
// ("!Admin (2)") wherever a key is made: the login, the editor, the merge,
// teams, calendars, tavrin-cli and tavrin-serve.
//
// Keys are in the files' code page.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/office.h"

namespace tavrin {

// Names 0..userCount (clamped to 0..kMaxIndex): the rows that carry keys.
std::span<const std::string> UserRows(const std::array<std::string, kSlots>& names, int userCount);
std::span<const std::string> UserRows(const Office& m);

// The key of every row 0..UserCount, indexed by row.
std::vector<std::string> PersonKeysOf(const Office& m);
// The key of `row`; empty for a row that is no user's.
std::string PersonKeyOf(const Office& m, int row);
// The row whose key is `key`; -1 when none.
int RowOfPersonKey(const Office& m, std::string_view key);

}  // namespace tavrin
