/*
 * Finds the person's row by key, then compares the typed password against a copy of the stored
 * entry; an unknown key returns the default UnknownPerson result with row -1.
 */
#include "access/authenticate.h"

#include "access/password_hash.h"
#include "model/person_keys.h"

namespace tavrin {

Authentication Authenticate(const Office& office, std::string_view personKey, std::string_view typed) {
  Authentication a;
  a.row = RowOfPersonKey(office, personKey);
  if (a.row < 0) return a;
  a.isAdmin = a.row == 0;
  const std::string& stored = office.Passwords[static_cast<size_t>(a.row)];
  a.storedInClear = !IsPasswordHash(stored);
  std::string entry = stored;  // a match may seal or renew the copy only
  if (!PasswordMatches(typed, entry)) {
    a.result = Authentication::Result::Rejected;
    return a;
  }
  a.result = Authentication::Result::Accepted;
  // Only a rewritten copy is handed back.
  if (entry != stored) a.renewedEntry = std::move(entry);
  return a;
}

}  // namespace tavrin
