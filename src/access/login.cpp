#include "access/login.h"

#include <algorithm>
#include <memory>
#include <span>

#include "access/authenticate.h"
#include "access/password_hash.h"
#include "access/session_log.h"
#include "base/name_order.h"
#include "base/text.h"
#include "desk/desk_save.h"
#include "filework/data_loads.h"
#include "filework/list_storage.h"
#include "filework/session_saves.h"
#include "folder/file_errors.h"
#include "folder/file_paths.h"
#include "folder/merge_save.h"
#include "folder/office_file.h"
#include "folder/timetable_file.h"
#include "model/same_person.h"
#include "platform/settings.h"

namespace tavrin {
bool NameEntryLess(const NameEntry& a, const NameEntry& b) { return NameOrderLess(a.name, a.index, b.name, b.index); }

std::vector<NameEntry> SortedUserList(const Office& m) {
  std::vector<NameEntry> list;
  const int last = std::clamp<int>(m.UserCount, 0, kMaxIndex);
  list.reserve(static_cast<size_t>(last) + 1);
  for (int i = 0; i <= last; ++i) list.push_back({m.UserNames[static_cast<size_t>(i)], i});
  std::sort(list.begin(), list.end(), NameEntryLess);
  return list;
}

namespace {

// With the lock held: the names and passwords through the loaders, which
// offer to retry or create a file.
void LoadNamesThroughTheLoaders(Office& office, Session& session) {
  LoadPasswords(office, session);
  LoadUsers(office, session);
  // What this desk read: a login's sealing of a clear password is its own
  // change. The rest is read after the login.
  NoteDeskRead(DeskOf(session), office, DataFileBit(DataFile::Pass) | DataFileBit(DataFile::Users));
}

// With the lock held: the set read again whole, else the names through the loaders.
void ReadNamesHoldingTheLock(Office& office, Session& session) {
  std::string error;
  if (!RefreshDesk(office, session, error)) LoadNamesThroughTheLoaders(office, session);
}

}  // namespace

LoginResult AttemptLogin(Office& m, Session& session, int index, std::string_view typed,
                         const std::function<void()>& onSuccess, std::string* goneMessage) {
  if (index < 0 || index > m.UserCount || index > kMaxIndex) return LoginResult::Rejected;  // not a user of the list
  session.CurrentUser = static_cast<int16_t>(index);
  const DateTime attemptAt = Now();
  // The users as the window listed them, with the entries it holds.
  auto listed = std::make_unique<Office>();
  listed->UserCount = m.UserCount;
  listed->UserNames = m.UserNames;
  listed->Passwords = m.Passwords;
  const std::string& listedEntry = listed->Passwords[static_cast<size_t>(index)];
  // Compared before the lock is taken: the hash is slow. A clear entry that
  // matches comes back sealed.
  const Authentication listedCheck = Authenticate(*listed, PersonKeyOf(*listed, index), typed);
  bool ok = listedCheck.accepted();
  std::string entry = listedCheck.renewedEntry.value_or(listedEntry);
  // Names this desk read from the folder are read again; a list it was only
  // given (nothing read yet) is all there is.
  const bool readBefore = !DeskOf(session).read.base->UserNames[0].empty();
  const SessionLockMoment lock(m, session);
  if (lock.cancelled()) return LoginResult::Cancelled;
  // The names and passwords as they are now: the row listed may be another
  // person's by now, and the password may have changed.
  if (readBefore) ReadNamesHoldingTheLock(m, session);
  const PersonPlace place =
      readBefore ? FindSamePerson(*listed, index, m, InstalledSealCheck()) : PersonPlace{PersonFate::Same, index};
  int row = place.row;
  if (place.fate != PersonFate::Same && place.fate != PersonFate::Gone) {
    // The key names a user whose entry is not the one compared: only that
    // user's password, as stored now, lets anyone in as that user.
    row = RowOfPersonKey(m, PersonKeyOf(*listed, index));
  }
  if (row < 0) {
    const std::string& name = listed->UserNames[static_cast<size_t>(index)];
    session.CurrentUser = -1;
    session.GoneUserName = name;
    if (!WriteLoginEntry(m, session, attemptAt, false)) return LoginResult::Cancelled;
    if (goneMessage) *goneMessage = PersonGoneText(place.fate, name);
    return LoginResult::Gone;
  }
  session.CurrentUser = static_cast<int16_t>(row);
  if (m.Passwords[static_cast<size_t>(row)] != listedEntry) {
    const Authentication now = Authenticate(m, PersonKeyOf(m, row), typed);
    ok = now.accepted();
    entry = now.renewedEntry.value_or(m.Passwords[static_cast<size_t>(row)]);
  }
  if (!WriteLoginEntry(m, session, attemptAt, ok)) return LoginResult::Cancelled;
  if (!ok) return LoginResult::Rejected;
  m.Passwords[static_cast<size_t>(row)] = entry;  // sealed, when it was kept in the clear
  session.IsAdmin = row == 0;
  session.UserGoneMessage.clear();
  session.GoneUserName.clear();
  if (onSuccess) onSuccess();
  return LoginResult::Accepted;
}

bool CheckPasswordOnly(const Office& m, Session& session, int index, std::string_view typed) {
  if (index < 0 || index > m.UserCount || index > kMaxIndex) return false;
  const Authentication a = Authenticate(m, PersonKeyOf(m, index), typed);
  if (!a.accepted()) return false;
  session.CurrentUser = static_cast<int16_t>(a.row);
  session.IsAdmin = a.isAdmin;
  return true;
}

int PositionOfPerson(const std::vector<NameEntry>& sorted, const Office& m, std::string_view key) {
  if (key.empty()) return 0;
  const int index = RowOfPersonKey(m, key);
  if (index < 0) return 0;
  const auto it = std::find_if(sorted.begin(), sorted.end(), [index](const NameEntry& e) { return e.index == index; });
  return it == sorted.end() ? 0 : static_cast<int>(it - sorted.begin());
}

bool IsInitialAdminLogin(int index, std::string_view typed) {
  return index == 0 && typed == Utf8ToCp1252(InitialAdminPassword());
}

bool LoadForLogin(Office& office, Session& session) {
  // Whatever the last session left unsaved (a password window left with a
  // wrong old password) is gone: only what this desk read stays.
  if (const Office& read = *DeskOf(session).read.base; !read.UserNames[0].empty()) CopyOfficeData(read, office);
  if (!session.HaveLock) {
    std::string error;
    if (RefreshDesk(office, session, error)) return true;
  }
  const SessionLockMoment lock(office, session);
  if (lock.cancelled()) return false;
  LoadNamesThroughTheLoaders(office, session);
  return true;
}

void LoadDataAfterLogin(Office& office, Session& session) {
  std::string error;
  if (RefreshDesk(office, session, error)) return;
  LoadTimeTable(office, session);
  LoadStartDate(office, session);
  LoadLocations(office, session);
  LoadOfficeCalendar(office, session);
  // What this desk read: its saves lay only its own changes over the folder.
  NoteDeskRead(DeskOf(session), office);
}

}  // namespace tavrin
