// The one decision on a typed password, for every program that takes one:
// the program's login, tavrin-cli set and tavrin-serve's log-in.
//
// The stored entry is a hash, or a password an older file kept in the clear,
// which matches by exact comparison (access/password_hash.h). What each
// program does around the decision (its log, its back-off, sealing a clear
// password in the files) stays its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/office.h"

namespace tavrin {

struct Authentication {
  enum class Result { Accepted, Rejected, UnknownPerson };
  Result result = Result::UnknownPerson;
  int row = -1;                // the person's row; -1 for UnknownPerson
  bool isAdmin = false;        // the row is the administrator's
  bool storedInClear = false;  // the stored entry is no hash (an older file's)
  // Accepted only: the entry to store in place of the one compared, when it
  // should change (a clear password sealed, a hash of a lower cost renewed).
  std::optional<std::string> renewedEntry;

  bool accepted() const { return result == Result::Accepted; }
};

// `typed` (office text) against the stored entry of the person whose key
// (model/person_keys.h) is `personKey`. The office is not changed.
Authentication Authenticate(const Office& office, std::string_view personKey, std::string_view typed);

}  // namespace tavrin
