// The team drop-down of the viewer and the board: "(Everyone)", then the
// office's teams in the order they were made.
#pragma once

#include <optional>
#include <vector>

#include "model/office.h"

class QComboBox;

namespace tavrin {

// Fills the drop-down from the office's calendar again; the team chosen stays
// chosen while the calendar still has it, else "(Everyone)" is.
void FillTeamChoice(QComboBox* box, const OfficeCalendar& calendar);

// The users of the team chosen (TeamFilter), or nullopt for "(Everyone)" or
// a team the office no longer has.
std::optional<std::vector<bool>> ChosenTeam(const QComboBox* box, const Office& office);

}  // namespace tavrin
