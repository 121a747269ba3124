// tavrin_serve_office: writes a test office into a data folder the way the
// program saves it (under the lock, the five files as one set), for the
// process and browser tests of tavrin-serve. Run again on a folder that
// holds data, it is "another desk saving a change": it keeps what is there
// (the password hashes too) and changes only what the options say.
//
//   tavrin_serve_office DIR [--users N] [--office NAME] [--password INDEX=PW]
//                       [--name INDEX=NAME]...
//
// Users 1..6 have names that need escaping; further users up to N (at most
// 99) are "User 07" ... unless --name names them (UTF-8; a later run keeps
// the names there are). The administrator's password is "admin-pass", user
// i's is "pass-i" unless --password sets it. Location 1 is "Office" unless
// --office names it. The timetable starts 100 working days before today,
// every day filled.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "access/password_hash.h"
#include "base/calendar.h"
#include "base/text.h"
#include "folder/file_paths.h"
#include "folder/folder.h"
#include "folder/save_all.h"
#include "folder/timetable_file.h"
#include "folder/whole_set.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/file_system.h"
#include "platform/seams.h"
#include "platform/settings.h"

int main(int argc, char** argv) {
  using namespace tavrin;
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: tavrin_serve_office DIR [--users N] [--office NAME] [--password INDEX=PW] "
                 "[--name INDEX=NAME]...\n");
    return 64;
  }
  std::string dir = argv[1];
  if (dir.back() != '/') dir += '/';
  // The office and session of this run of the tool.
  auto data = std::make_unique<Office>();
  const Folder folder(dir);
  Session session;
  session.folder = &folder;
  Office& m = *data;
  const bool existing = ReadWholeSet(dir, m).ok;
  const int oldCount = existing ? m.UserCount : 0;
  int users = existing ? m.UserCount : 6;
  std::string office = existing ? m.Locations[1] : "Office";
  std::vector<std::pair<int, std::string>> named;
  for (int i = existing ? m.UserCount + 1 : 1; i <= 99; ++i)
    m.Passwords[static_cast<size_t>(i)] = "pass-" + std::to_string(i);
  if (!existing) m.Passwords[0] = "admin-pass";
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string opt = argv[i], value = argv[i + 1];
    if (opt == "--users") {
      users = std::max(6, std::min(99, std::atoi(value.c_str())));
    } else if (opt == "--office") {
      office = value;
    } else if (opt == "--password" || opt == "--name") {
      const size_t eq = value.find('=');
      const int index = std::atoi(value.substr(0, eq).c_str());
      if (eq == std::string::npos || index < 0 || index > 99) return 64;
      if (opt == "--password")
        m.Passwords[static_cast<size_t>(index)] = value.substr(eq + 1);
      else if (index < 7)
        return 64;
      else
        named.emplace_back(index, Utf8ToCp1252(value.substr(eq + 1)));
    } else {
      std::fprintf(stderr, "unknown option %s\n", opt.c_str());
      return 64;
    }
  }
  OverrideDataFolder(dir);
  InstallPasswordHashing();

  for (int i = users + 1; i <= 99; ++i) {
    m.UserNames[static_cast<size_t>(i)].clear();
    m.Passwords[static_cast<size_t>(i)].clear();
  }
  m.UserNames[0] = kAdminName;
  const char* names[] = {"<b>Bold</b>", "O'Brien \"Ob\"", "Fish & Chips", "Zo\xe9", "Ann", "Ann"};
  for (int i = 1; i <= 6; ++i) m.UserNames[static_cast<size_t>(i)] = names[i - 1];
  for (int i = std::max(7, oldCount + 1); i <= users; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "User %02d", i);
    m.UserNames[static_cast<size_t>(i)] = name;
  }
  for (const auto& [index, name] : named) m.UserNames[static_cast<size_t>(index)] = name;
  m.UserCount = static_cast<int16_t>(users);
  m.LocationCount = 4;
  m.Locations[1] = office;
  m.Locations[2] = "Home";
  m.Locations[3] = "Caf\xe9 <Main>";
  m.Locations[4] = "Site & Yard";

  const int64_t today = Now().day;
  if (!existing) m.StartDate = static_cast<int32_t>(today - 140);
  for (int u = oldCount + 1; u <= users; ++u)
    for (int d = 0; d < kDays; ++d)
      m.TimeTable[static_cast<size_t>(u)][static_cast<size_t>(d)] = {static_cast<int16_t>(1 + (u + d) % 4),
                                                                     static_cast<int16_t>((u * 3 + d) % 5)};

  session.heldLock = std::make_shared<LockHandle>(LockHandle::Take(folder.LockPath()));
  if (const FileStatus lock = session.heldLock->status(); !lock.ok()) {
    std::fprintf(stderr, "cannot take the lock: %s\n", lock.description.c_str());
    return 1;
  }
  session.HaveLock = true;
  std::string failed;
  if (!SettleDataFolder(dir, failed).ok()) return 1;
  SaveAll(m, session);
  return 0;
}
