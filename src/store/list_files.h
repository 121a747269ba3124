// Users.Dat, Pass.Dat, Where.Dat and Start.Dat: loading with the failure
// policy (store/file_policy.h), creating a missing file on request, and
// saving. Every routine either completes or ends the program on a failure
// path.
#pragma once


namespace tavrin {

void LoadPasswords();
void LoadUsers();
void LoadLocations();
void LoadStartDate();

void SaveUsers();
void SavePasswords();
void SaveLocations();
void SaveStartDate();

}  // namespace tavrin
