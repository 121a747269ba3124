// The office of the password tests: the administrator and two users, their
// passwords hashed in the office and saved to Pass.Dat.
#pragma once

#include "access/password_hash.h"
#include "desk/desk_save.h"
#include "filework/list_storage.h"
#include "support/office_builder.h"

namespace tavrin::test {

inline void SeedPasswordOffice(Office& office, Session& session) {
  OfficeBuilder()
      .Admin()
      .Users({"Ann", "Bob"})
      .Passwords({HashPassword("Rubek"), HashPassword("ann-pw"), HashPassword("bob-pw")})
      .Into(office);
  SavePasswords(office, session);
  NoteDeskRead(DeskOf(session), office);  // as a login does: this desk's saves start from here
}

}  // namespace tavrin::test
