// The login: the sorted list of user names with each entry's own user index,
// and the checked attempt that writes the session log.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/office.h"
#include "store/session.h"

namespace tavrin {

// One entry of the sorted name list: the name as stored and the index of the
// user it stands for.
struct NameEntry {
  std::string name;
  int index = 0;
};

// The order of sorted name lists (NameOrderLess of base/name_order.h).
bool NameEntryLess(const NameEntry& a, const NameEntry& b);

// UserNames(0 .. UserCount) in list order, each with its own index, whatever
// the names hold (equal names, a name that is another's followed by digits,
// spaces inside names).
std::vector<NameEntry> SortedUserList(const Office& m);

// One login attempt as user `index` of the office with the typed password
// (office text): sets the session's CurrentUser, writes the first half of the log entry, compares the
// password, writes "Successful" or "REJECTED". On success sets IsAdmin (for
// the administrator) and answers true. A clear stored password that
// matches is replaced by its hash in the office.
bool AttemptLogin(Office& office, Session& session, int index, std::string_view typed);

// The login of a desk that only looks: the typed password against the stored
// one (a hash, or a clear password of an older file), and nothing else: no
// log entry, no hash put in place of a clear password. On success sets
// CurrentUser and IsAdmin and answers true.
bool CheckPasswordOnly(const Office& office, Session& session, int index, std::string_view typed);

// The person key of user `index` among UserNames(0 .. UserCount): what the
// desk remembers of its last login, so that a renamed or deleted user is not
// taken for another.
std::string PersonKeyOf(const Office& m, int index);

// The position in `sorted` of the user whose person key is `key`; 0 (the
// first entry) when nobody has it.
int PositionOfPerson(const std::vector<NameEntry>& sorted, const Office& m, std::string_view key);

// True when the administrator logged in with the configured initial password
// (`typed` in the files' code page), which everyone who read the guide knows.
bool IsInitialAdminLogin(int index, std::string_view typed);

// After a successful login: the timetable, then the start date, then the
// locations.
void LoadDataAfterLogin(Office& office, Session& session);

}  // namespace tavrin
