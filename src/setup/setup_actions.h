// What the buttons of the Setup window do, with their questions and messages,
// on the window's working state and the office and session it was given. The window only forwards its clicks here and
// shows the lists again afterwards.
#pragma once

#include <cstdint>
#include <string>

#include "setup/setup_work.h"
#include "store/office.h"
#include "store/session.h"

namespace tavrin {

// Add New User: the limit, the prompt, the new entry. True when a user was
// added; NewUserMode is then set and TargetUser the new index, and the caller
// hides the window and opens the password window.
bool AddNewUser(Office& office, Session& session, SetupWork& w);
// Add New Location. True when a location was added.
bool AddNewLocation(SetupWork& w);

// Renames: position is the selected list position (0-based), -1 for none.
// True when the name changed.
bool EditSelectedUser(SetupWork& w, int position);
bool EditSelectedLocation(SetupWork& w, int position);

// Delete Selected User: the export question, the export file (a failure to
// write it is reported and the user is then not deleted), the deletion.
bool DeleteSelectedUser(Office& office, const Session& session, SetupWork& w, int position);
// Delete Selected Location: the reference question, the clearing, the deletion.
bool DeleteSelectedLocation(SetupWork& w, int position);

// The start-date picker's calendar closed on `picked`: offers the nearest
// Monday. Returns the date the picker is to show.
int64_t OfferMonday(int64_t picked, int32_t currentStart);

// Ok. Committed: the start date moved (or not, as answered), the working state
// is in the office and every data file is saved; the caller closes the window.
// Stayed: the lost-records file could not be written; it has been reported,
// nothing has changed and the window stays open.
enum class CommitOutcome { Committed, Stayed };
CommitOutcome CommitSetup(Office& office, Session& session, SetupWork& w, int32_t picked);

// Cancel: the working state is dropped by the caller; this only puts back the
// passwords of existing users that the visit's new users overwrote.
void CancelSetup(Office& office, const SetupWork& w);

}  // namespace tavrin
