// The office of the password tests: the administrator and two users, their
// passwords hashed in the model and saved to Pass.Dat.
#pragma once

#include "access/password_hash.h"
#include "store/desk_save.h"
#include "store/list_files.h"
#include "store/model.h"

namespace tavrin::test {

inline void SeedPasswordOffice() {
  Model& m = M();
  m.UserCount = 2;
  m.UserNames = {kAdminName, "Ann", "Bob"};
  const char* clear[] = {"Rubek", "ann-pw", "bob-pw"};
  for (int i = 0; i <= 2; ++i) m.Passwords[i] = HashPassword(clear[i]);
  SavePasswords();
  NoteDeskRead(m);  // as a login does: this desk's saves start from here
}

}  // namespace tavrin::test
