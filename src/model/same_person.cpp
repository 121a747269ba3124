#include "model/same_person.h"

#include <algorithm>
#include <map>

namespace tavrin {
namespace {

int LastRow(const Office& m) { return std::clamp<int>(m.UserCount, 0, kMaxIndex); }

// The rows of each name, in row order: the k-th of a name is the user whose
// person key is the name's k-th (base/person_key.h), and looking the row up
// this way never lands on a user of another name whose plain name happens to
// read like a key.
std::map<std::string_view, std::vector<int>> RowsByName(const Office& m) {
  std::map<std::string_view, std::vector<int>> rows;
  for (int u = 0; u <= LastRow(m); ++u) rows[m.UserNames[static_cast<size_t>(u)]].push_back(u);
  return rows;
}

int CountHolding(const std::vector<int>& rows, const Office& m, const std::string& entry) {
  return static_cast<int>(
      std::count_if(rows.begin(), rows.end(), [&](int r) { return m.Passwords[static_cast<size_t>(r)] == entry; }));
}

// The stored entry `now` stands for `before`: the same, or the seal of the
// very clear password an older file kept.
bool StandsFor(const std::string& before, const std::string& now, const SealCheck& sealOnly) {
  return now == before || (sealOnly && !IsSealedEntry(before) && IsSealedEntry(now) && sealOnly(before, now));
}

// The entries of `a` in order stand for the first entries of `b`: the same
// namesakes in the same order, perhaps with more added after them.
bool EntriesLeadOn(const std::vector<int>& a, const Office& ma, const std::vector<int>& b, const Office& mb,
                   const SealCheck& sealOnly) {
  if (a.size() > b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!StandsFor(ma.Passwords[static_cast<size_t>(a[i])], mb.Passwords[static_cast<size_t>(b[i])], sealOnly))
      return false;
  return true;
}

const std::vector<int> kNobody;

const std::vector<int>& RowsOf(const std::map<std::string_view, std::vector<int>>& byName, std::string_view name) {
  const auto it = byName.find(name);
  return it == byName.end() ? kNobody : it->second;
}

PersonPlace Place(const Office& before, const std::map<std::string_view, std::vector<int>>& namesBefore, int u,
                  const Office& now, const std::map<std::string_view, std::vector<int>>& namesNow,
                  const SealCheck& sealOnly) {
  const std::string& name = before.UserNames[static_cast<size_t>(u)];
  const std::string& entry = before.Passwords[static_cast<size_t>(u)];
  const std::vector<int>& was = RowsOf(namesBefore, name);
  const std::vector<int>& is = RowsOf(namesNow, name);
  const size_t ordinal = static_cast<size_t>(std::find(was.begin(), was.end(), u) - was.begin());
  const int keyRow = ordinal < is.size() ? is[ordinal] : -1;
  const bool namesakes = was.size() > 1 || is.size() > 1;
  // A salted hash no other user of the name held: it tells this person apart.
  const bool distinctive = IsSealedEntry(entry) && CountHolding(was, before, entry) == 1;

  if (keyRow >= 0) {
    const std::string& held = now.Passwords[static_cast<size_t>(keyRow)];
    if (StandsFor(entry, held, sealOnly)) {
      // No namesake at all, or the same namesakes with the same entries in
      // the same order (new ones only added after them): the key still names
      // the row it named.
      if (!namesakes || EntriesLeadOn(was, before, is, now, sealOnly)) return {PersonFate::Same, keyRow};
      if (distinctive && CountHolding(is, now, held) == 1) return {PersonFate::Same, keyRow};
      return {PersonFate::Uncertain, -1};
    }
  }
  if (distinctive) {
    // Namesakes deleted or moved: the entry follows the person.
    int found = -1, holders = 0;
    for (int r : is)
      if (now.Passwords[static_cast<size_t>(r)] == entry) found = r, ++holders;
    if (holders == 1) return {PersonFate::Same, found};
  }
  if (namesakes && !distinctive) return {PersonFate::Uncertain, -1};
  return {keyRow >= 0 ? PersonFate::Changed : PersonFate::Gone, -1};
}

}  // namespace

bool IsSealedEntry(std::string_view entry) {
  // The program's hashes (access/password_hash.h): "$argon2id$v=19$m=...".
  constexpr std::string_view prefix = "$argon2id$v=";
  return entry.size() > prefix.size() && entry.substr(0, prefix.size()) == prefix;
}

std::string PersonGoneText(PersonFate fate, const std::string& name) {
  switch (fate) {
    case PersonFate::Changed:
      return "The user " + name + " was deleted, renamed or given a new password at another desk.";
    case PersonFate::Uncertain:
      return name +
             " can no longer be told apart from another user of that name: their stored passwords are equal, "
             "or kept in the clear by an older version.";
    case PersonFate::Same:
    case PersonFate::Gone: break;
  }
  return "The user " + name + " was deleted or renamed at another desk.";
}

std::vector<PersonPlace> FindSamePeople(const Office& before, const Office& now, const SealCheck& sealOnly) {
  const auto namesBefore = RowsByName(before);
  const auto namesNow = RowsByName(now);
  std::vector<PersonPlace> places;
  places.reserve(static_cast<size_t>(LastRow(before)) + 1);
  for (int u = 0; u <= LastRow(before); ++u) places.push_back(Place(before, namesBefore, u, now, namesNow, sealOnly));
  return places;
}

PersonPlace FindSamePerson(const Office& before, int row, const Office& now, const SealCheck& sealOnly) {
  if (row < 0 || row > LastRow(before)) return {};
  return Place(before, RowsByName(before), row, now, RowsByName(now), sealOnly);
}

}  // namespace tavrin
