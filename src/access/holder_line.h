// Who is working on the data, told from the end of the session log: the line
// the lock window shows while another desk holds the lock.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "folder/folder.h"
#include "platform/seams.h"

namespace tavrin {

// The log is read from its end only, at most this many bytes.
inline constexpr size_t kHolderLogTail = 64 * 1024;

struct LogHolder {
  std::string user;  // as stored (Windows-1252)
  DateTime since;    // the moment of the login
  std::string work;  // what the holder does, when Lock.Who says it ("Setup"); else empty
};

// "dd/mm/yyyy hh:nn:ss", the whole text, as the log's entries stamp a moment
// (Lock.Who reads its moment with it too).
std::optional<DateTime> ParseLogStamp(std::string_view stamp);

// The newest successful login whose session has no later logout or exit
// entry, from the text of the log's end. `partial` says the text begins in the
// middle of the log, so that its first (cut) entry is skipped. Damaged entries
// are passed over; a newest open login that cannot be read answers nothing.
std::optional<LogHolder> FindLogHolder(std::string_view tail, bool partial);

// "In use by Ann since 09:12 on Tue 17/12/2026", or "In use by another desk"
// when the log tells nothing. Windows-1252 like the names it holds.
std::string HolderLineText(const std::optional<LogHolder>& holder);

// The line for the Login.Dat of `folder`.
std::string CurrentHolderLine(const Folder& folder);

}  // namespace tavrin
