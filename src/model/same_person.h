// One rule for "the same person" between two readings of the users and their
// stored password entries: what a desk read before, and what the data folder
// holds now. Rows move (deleting a user moves the last user into the freed
// row), users share names, and their order among namesakes changes, so a
// row number read once names nobody later. Every place that carries a person
// from one reading to the next (the desk's logged-in and target user, the
// merge of a save, the login, a tool acting for a user) asks this one rule.
//
// The rule:
//  - the person key (base/person_key.h: the name, and the order among users
//    of that name) finds the row, and the stored password entry confirms it:
//    the same entry, or the seal (hash) of the very clear password an older
//    file kept (as `sealOnly` tells);
//  - when namesakes were deleted, added or moved, the key may now name
//    another row: a sealed entry (a salted hash, which no two users share by
//    chance) that exactly one user of the name holds finds that user, and a
//    key confirmed by an entry that is not such a unique hash cannot be
//    trusted: the person is Uncertain;
//  - otherwise the person is gone: Gone when no user carries the key any
//    more (deleted or renamed), Changed when one does with another entry
//    (given a new password, or another person of that name).
// A change is never carried from one person to another: whoever is not the
// Same is left out, and the caller says so.
//
// Pure functions over values; Qt-free.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/office.h"

namespace tavrin {

// For a stored entry that differs from what was read: true when `after` is
// only `before`, a clear password, sealed as its hash. Empty: no such
// sealing is known. (The access layer installs the real check, which hashes.)
using SealCheck = std::function<bool(const std::string& before, const std::string& after)>;

enum class PersonFate {
  Same,       // found: `row` is the person's row now
  Gone,       // no user carries the person key any more (deleted or renamed)
  Changed,    // a user carries the key with another password entry
  Uncertain,  // namesakes changed, and equal or clear entries cannot tell them apart
};

struct PersonPlace {
  PersonFate fate = PersonFate::Gone;
  int row = -1;  // Same: the row in `now`
  bool operator==(const PersonPlace&) const = default;
};

// For every user row 0 .. UserCount of `before`, where that person is in
// `now`. Only the names, the passwords and the counts of both are read.
std::vector<PersonPlace> FindSamePeople(const Office& before, const Office& now, const SealCheck& sealOnly = {});

// The place of the one user `row` of `before` (Gone for a row that is no user).
PersonPlace FindSamePerson(const Office& before, int row, const Office& now, const SealCheck& sealOnly = {});

// What the desk tells a user who is no longer the same person (fate not
// Same), `name` as the desk knew it (files' code page).
std::string PersonGoneText(PersonFate fate, const std::string& name);

// True for an entry as the program stores a password: a salted hash. Anything
// else is a password an older version kept in the clear.
bool IsSealedEntry(std::string_view entry);

}  // namespace tavrin
