// What the buttons of the Setup window do, with their questions and messages,
// on the window's working state and the office and session it was given. The window only forwards its clicks here and
// shows the lists again afterwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <cstdint>
#include <string>

#include "model/office.h"
#include "model/session.h"
#include "setup/setup_work.h"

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

// ---- the Office page: closures and teams -------------------------------------
// Add Closure: asks for the date ("dd/mm/yyyy") and the name. True when added
// (a closure of that date is renamed).
bool AddClosure(SetupWork& w);
// Remove Closure: position in the closure list, -1 for none.
bool RemoveSelectedClosure(SetupWork& w, int position);
// Import Holidays: an .ics file picked in the open dialog; its whole days that
// are working days of a timetable starting at `startDate` join the closures
// (dates already closed keep their names), and what was added and what was
// left out, and why, is told.
bool ImportHolidays(SetupWork& w, int32_t startDate);
// New Team: asks for the name. True when added.
bool AddNewTeam(SetupWork& w);
// Delete Team: position in the team list, -1 for none; asks first.
bool DeleteSelectedTeam(SetupWork& w, int position);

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
