// tavrin-cli's read-only commands that publish the timetable: "today" (the
// day's board as text or JSON), "export" (long-form CSV) and "ics"
// (iCalendar files). They read the data files as one set without the lock
// and never write into the data folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

bool IsPublishCommand(std::string_view command);

// The help text of one of these commands.
std::string_view PublishHelp(std::string_view command);

// Runs the command with its own arguments (everything after the command but
// --data-folder); returns the exit status.
int RunPublish(std::string_view command, const std::vector<std::string>& args);

}  // namespace tavrin
