// Users.Dat, Pass.Dat, Where.Dat and Start.Dat: loading into an office with
// the failure policy (filework/file_load.h, folder/file_policy.h), creating a missing file on
// request, and saving an office. Every routine either completes or ends the
// program on a failure path, offering recovery copies of the office it was
// given.
#pragma once

#include "model/office.h"
#include "model/session.h"

namespace tavrin {

void LoadPasswords(Office& office, Session& session);
void LoadUsers(Office& office, Session& session);
void LoadLocations(Office& office, Session& session);
void LoadStartDate(Office& office, Session& session);

void SaveUsers(Office& office, Session& session);
// Seals the office's clear passwords first: none leaves memory in the clear.
void SavePasswords(Office& office, Session& session);
void SaveLocations(Office& office, Session& session);
void SaveStartDate(Office& office, Session& session);

}  // namespace tavrin
