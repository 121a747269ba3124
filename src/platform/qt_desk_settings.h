// This desk's own settings: what the program remembers for the person at this
// computer, kept in the user's configuration folder ($XDG_CONFIG_HOME/Tavrin/,
// ~/.config/Tavrin/desk.conf), never in the shared data folder.
#pragma once

#include <string>
#include <string_view>

class QString;

namespace tavrin {

// The file that holds them.
QString DeskSettingsPath();

// The person key (base/person_key.h) of the last successful login at this
// desk in the data folder `folder`, in the files' code page; empty when there
// is none, or when it was made in another data folder.
std::string LastLoginKey(const std::string& folder);
// Remembers `personKey` as the last successful login in the data folder
// `folder`. A settings file that cannot be written is no error: the login then
// starts on the first name next time.
void RememberLastLogin(const std::string& folder, std::string_view personKey);

}  // namespace tavrin
