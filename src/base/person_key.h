// The person key: how a user is named outside the data files (calendar UIDs
// and file names, --user, feeds, merges, teams). Users may share a name, so
// the key is the name itself for the first user of that name (lowest row) and
// "Name (k)" for the k-th one. A key that another user already carries as a
// plain name is skipped ("Ann (2)" taken by a user of that name gives the
// second "Ann" the key "Ann (3)"), so every key of a list is unique.
//
// Names and keys are bytes in the files' code page, compared byte for byte.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// The key of every name of `names`, in the same order.
std::vector<std::string> PersonKeys(std::span<const std::string> names);

// The index in `names` of the user whose key is `key`, or -1.
int FindPersonByKey(std::span<const std::string> names, std::string_view key);

}  // namespace tavrin
