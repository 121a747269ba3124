/*
 * Gives each user a key that is unique within the list. The first user of a name keeps the plain
 * name, and later ones get "Name (k)". FindPersonByKey rebuilds every key and looks for the
 * matching one, so a key is only meaningful against the same list in the same order.
 */
#include "base/person_key.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace tavrin {

std::vector<std::string> PersonKeys(std::span<const std::string> names) {
  std::unordered_set<std::string_view> plain(names.begin(), names.end());
  std::unordered_set<std::string> taken;
  std::unordered_map<std::string_view, int> seen;  // name -> next ordinal to try
  std::vector<std::string> keys;
  keys.reserve(names.size());
  for (const std::string& name : names) {
    int& next = seen[name];
    // On the first meeting of a name, the plain name becomes the key if no earlier user took it.
    // `seen` then starts that name's ordinals at 2.
    if (next == 0 && taken.insert(name).second) {
      next = 2;
      keys.push_back(name);
      continue;
    }
    if (next == 0) next = 2;
    std::string key;
    // Ordinals that would clash with any user's plain name or with a key already given are
    // skipped. For example, the names Ann, "Ann (2)", Ann give the keys Ann, "Ann (2)", "Ann (3)",
    // and the next Ann would try 4 first.
    for (;; ++next) {
      key = name + " (" + std::to_string(next) + ")";
      if (!plain.contains(key) && !taken.contains(key)) break;
    }
    ++next;
    taken.insert(key);
    keys.push_back(std::move(key));
  }
  return keys;
}

// This is a linear search over freshly built keys, so the first match wins; no match gives -1.
int FindPersonByKey(std::span<const std::string> names, std::string_view key) {
  const std::vector<std::string> keys = PersonKeys(names);
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == key) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace tavrin
