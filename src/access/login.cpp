#include "access/login.h"

#include <algorithm>
#include <span>

#include "store/desk_save.h"
#include "access/password_hash.h"
#include "access/session_log.h"
#include "store/list_files.h"
#include "store/timetable_file.h"
#include "base/name_order.h"
#include "base/person_key.h"
#include "base/text.h"
#include "platform/settings.h"

namespace tavrin {
bool NameEntryLess(const NameEntry& a, const NameEntry& b) {
  return NameOrderLess(a.name, a.index, b.name, b.index);
}

std::vector<NameEntry> SortedUserList(const Model& m) {
  std::vector<NameEntry> list;
  const int last = std::clamp<int>(m.UserCount, 0, kMaxIndex);
  list.reserve(static_cast<size_t>(last) + 1);
  for (int i = 0; i <= last; ++i) list.push_back({m.UserNames[static_cast<size_t>(i)], i});
  std::sort(list.begin(), list.end(), NameEntryLess);
  return list;
}

bool AttemptLogin(int index, std::string_view typed) {
  Model& m = M();
  if (index < 0 || index > m.UserCount || index > kMaxIndex) return false;  // not a user of the list
  m.CurrentUser = static_cast<int16_t>(index);
  WriteLoginAttemptStart();
  const bool ok = PasswordMatches(typed, m.Passwords[static_cast<size_t>(index)]);
  WriteLoginResult(ok);
  if (ok) m.IsAdmin = index == 0 ? 1 : 0;
  return ok;
}

bool CheckPasswordOnly(int index, std::string_view typed) {
  Model& m = M();
  if (index < 0 || index > m.UserCount || index > kMaxIndex) return false;
  std::string stored = m.Passwords[static_cast<size_t>(index)];  // a match may re-hash its copy only
  if (!PasswordMatches(typed, stored)) return false;
  m.CurrentUser = static_cast<int16_t>(index);
  m.IsAdmin = index == 0 ? 1 : 0;
  return true;
}

namespace {

std::span<const std::string> ListedNames(const Model& m) {
  const int last = std::clamp<int>(m.UserCount, 0, kMaxIndex);
  return std::span<const std::string>(m.UserNames.data(), static_cast<size_t>(last) + 1);
}

}  // namespace

std::string PersonKeyOf(const Model& m, int index) {
  const std::span<const std::string> names = ListedNames(m);
  if (index < 0 || static_cast<size_t>(index) >= names.size()) return {};
  return PersonKeys(names)[static_cast<size_t>(index)];
}

int PositionOfPerson(const std::vector<NameEntry>& sorted, const Model& m, std::string_view key) {
  if (key.empty()) return 0;
  const int index = FindPersonByKey(ListedNames(m), key);
  if (index < 0) return 0;
  const auto it = std::find_if(sorted.begin(), sorted.end(), [index](const NameEntry& e) { return e.index == index; });
  return it == sorted.end() ? 0 : static_cast<int>(it - sorted.begin());
}

bool IsInitialAdminLogin(int index, std::string_view typed) {
  return index == 0 && typed == Utf8ToCp1252(InitialAdminPassword());
}

void LoadDataAfterLogin() {
  LoadTimeTable();
  LoadStartDate();
  LoadLocations();
  // What this desk read: its saves lay only its own changes over the folder.
  NoteDeskRead(M());
}

}  // namespace tavrin
