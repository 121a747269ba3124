// The login: the sorted list of user names with each entry's own user index,
// and the checked attempt that writes the session log.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/office.h"
#include "model/person_keys.h"
#include "model/session.h"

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

enum class LoginResult {
  Accepted,
  Rejected,
  Cancelled,  // the wait for the lock to write the entry was cancelled: nothing logged
  Gone,       // the user listed is no longer that person in the folder (logged as REJECTED)
};

// One login attempt as user `index` of the office (as the login window listed
// it) with the typed password (office text). The password is compared first,
// outside the lock (the hash is slow). Then, under the lock, the names and
// passwords are read again (LoadForLogin) and the user listed is found by the
// rule of the same person (model/same_person.h); one whose key now holds
// another stored entry (a password changed at another desk) is compared
// again, with that entry. Nobody found is Gone, and `goneMessage` says why.
// The whole entry, ending "Successful" or "REJECTED", is written in one
// append under the lock (so that no other desk's entry lands inside it).
// CurrentUser is the row of the user now. On success sets IsAdmin (for the
// administrator) and runs `onSuccess` while the lock is still held; a clear
// stored password that matches is replaced by its hash in the office. The
// office holds the names read again whatever the result but Cancelled.
LoginResult AttemptLogin(Office& office, Session& session, int index, std::string_view typed,
                         const std::function<void()>& onSuccess = {}, std::string* goneMessage = nullptr);

// The login of a desk that only looks: the typed password against the stored
// one (a hash, or a clear password of an older file; access/authenticate.h),
// and nothing else: no
// log entry, no hash put in place of a clear password. On success sets
// CurrentUser and IsAdmin and answers true.
bool CheckPasswordOnly(const Office& office, Session& session, int index, std::string_view typed);

// The position in `sorted` of the user whose person key (model/person_keys.h,
// what the desk remembers of its last login) is `key`; 0 (the
// first entry) when nobody has it.
int PositionOfPerson(const std::vector<NameEntry>& sorted, const Office& m, std::string_view key);

// True when the administrator logged in with the configured initial password
// (`typed` in the files' code page), which everyone who read the guide knows.
bool IsInitialAdminLogin(int index, std::string_view typed);

// The names and passwords for the login window: read as one set with the
// rest of the data, without the lock; when the set cannot be read, under the
// lock for a moment through the loaders, which offer to retry or create a
// file. A desk that holds the lock (at start-up) reads through the loaders.
// The changes the last session left unsaved are dropped first: a new login
// starts from what is on disk.
// False when the wait for the lock was cancelled: the office stays as it was.
bool LoadForLogin(Office& office, Session& session);

// After a successful login, with the lock held for the moment of the login:
// the data read afresh as one set; when it cannot be, the timetable, then the
// start date, then the locations and the office's calendar through the
// loaders.
void LoadDataAfterLogin(Office& office, Session& session);

}  // namespace tavrin
