#include "access/own_days.h"

#include "desk/desk.h"

#include <memory>
#include <span>

#include "access/authenticate.h"
#include "access/lock.h"
#include "access/password_hash.h"
#include "access/session_log.h"
#include "base/calendar.h"
#include "base/name_fold.h"
#include "base/text.h"
#include "folder/file_paths.h"
#include "folder/merge_save.h"
#include "folder/whole_set.h"
#include "format/file_contents.h"
#include "model/merge.h"
#include "model/office_calendar.h"
#include "model/person_keys.h"
#include "platform/seams.h"
#include "platform/settings.h"

namespace tavrin {
namespace {

using Result = OwnDaysOutcome::Result;
using RefusalLog = OwnDaysOutcome::RefusalLog;

// The row of the user whose person key, in UTF-8, is `key`; -1 when none.
int RowOfTypedKey(const Office& m, std::string_view key) {
  const std::vector<std::string> keys = PersonKeysOf(m);
  for (size_t i = 0; i < keys.size(); ++i)
    if (Cp1252ToUtf8(keys[i]) == key) return static_cast<int>(i);
  return -1;
}

// The location `utf8Name` names: the first of exactly that name, else the one
// it matches as typed names do (base/name_fold.h: "cafe" for "Café"); -1 when
// none, or when it could be either of two.
int FindLocationByName(const Office& m, std::string_view utf8Name) {
  const int count = m.LocationCount < 0 ? 0 : (m.LocationCount > kMaxIndex ? kMaxIndex : m.LocationCount);
  const std::string typed = Utf8ToCp1252(utf8Name);
  if (Cp1252ToUtf8(typed) != utf8Name) return -1;  // no name of the files
  const int k = MatchTypedName(std::span<const std::string>(m.Locations.data() + 1, static_cast<size_t>(count)), typed);
  return k < 0 ? -1 : k + 1;
}

// The user whose password was typed: `user` or the administrator (0); -1 for neither.
int WhosePassword(const Office& m, int user, std::string_view typed) {
  for (int who : {user, 0})
    if (Authenticate(m, PersonKeyOf(m, who), typed).accepted()) return who;
  return -1;
}

// Writes a refused attempt to Login.Dat as a desk writes one (the whole entry
// in one append, under the lock), for a user who exists.
void LogRejected(const Folder& folder, OwnDaysOutcome& out, const std::string& userName, double wait, bool haveLock) {
  LockHandle moment;  // taken here unless the lock is held already
  if (!haveLock) {
    moment = LockHandle::TakeWaiting(folder.LockPath(), wait);
    if (!moment.held()) {
      out.refusalLog = RefusalLog::LockNotTaken;
      return;
    }
  }
  const int sessionId = static_cast<int>(Rnd() * 9999);
  const FileStatus s =
      Files().Append(folder.LoginLogPath(), LoginAttemptText(Now(), sessionId, userName) + LoginResultText(false));
  moment.Release();
  out.refusalLog = s.ok() ? RefusalLog::Written : RefusalLog::NotWritten;
  if (!s.ok()) out.status = s;
}

OwnDaysOutcome Refused(OwnDaysOutcome out = {}) {
  out.result = Result::Refused;
  return out;
}

OwnDaysOutcome Failed(Result result) {
  OwnDaysOutcome out;
  out.result = result;
  return out;
}

OwnDaysOutcome Failed(Result result, const FileStatus& status) {
  OwnDaysOutcome out = Failed(result);
  out.status = status;
  return out;
}

// The lock from the login entry to the logout entry: let go, with the note
// naming this desk, however the save ends.
struct LockHold {
  LockHandle lock;
  const Folder& folder;
  ~LockHold() {
    RemoveLockHolderNote(folder);
    lock.Release();
  }
};

}  // namespace

OwnDaysOutcome SetOwnDays(Desk& deskOfThis, const OwnDaysRequest& o) {
  const std::string& typed = o.password;
  const Folder& folder = deskOfThis.folder();
  if (!Files().FolderExists(folder.path())) return Failed(Result::NoFolder);
  DeskCopy& desk = deskOfThis.read;
  if (const WholeSetResult r = ReadDeskCopy(folder.path(), desk); !r.ok) {
    OwnDaysOutcome out = Failed(Result::Unreadable);
    out.error = r.error;
    return out;
  }
  const Office& base = *desk.base;

  // The slow hash before the lock, so that no desk waits for it.
  const int user = RowOfTypedKey(base, o.user);
  if (user < 0) {
    (void)HashPassword(typed);  // as long as a wrong password takes
    return Refused();
  }
  const int signer = WhosePassword(base, user, typed);
  if (signer < 0) {
    // Every attempt is logged, as at a desk: this user's name, REJECTED.
    OwnDaysOutcome out;
    LogRejected(folder, out, base.UserNames[static_cast<size_t>(user)], o.wait, false);
    return Refused(std::move(out));
  }
  const std::string checkedEntry = base.Passwords[static_cast<size_t>(signer)];

  {
    OwnDaysOutcome out = Failed(Result::UnknownLocation);
    auto known = [&](const std::optional<std::string>& name, std::optional<std::string>& unknown) {
      if (name && !name->empty() && FindLocationByName(base, *name) < 0) unknown = *name;
    };
    known(o.am, out.unknownAm);
    known(o.pm, out.unknownPm);
    if (out.unknownAm || out.unknownPm) return out;
  }
  auto location = [&](const std::optional<std::string>& name) {
    return !name ? -1 : name->empty() ? 0 : FindLocationByName(base, *name);
  };
  const int am = location(o.am), pm = location(o.pm);

  const int first = WorkingDayIndexOf(base.StartDate, o.from);
  const int last = WorkingDayIndexOf(base.StartDate, o.to);
  for (auto [d, date] : {std::pair{first, o.from}, std::pair{last, o.to}}) {
    if (d < 0) {
      OwnDaysOutcome out = Failed(Result::NotAWorkingDay);
      out.date = date;
      out.timetableFrom = WorkingDayDate(base.StartDate, 0);
      out.timetableTo = WorkingDayDate(base.StartDate, kDays - 1);
      return out;
    }
  }

  // Every half-day named here is this desk's change, even where it holds
  // the value read: it wins over a change saved meanwhile at another desk.
  auto mine = std::make_unique<Office>(base);
  ChosenHalfDays& chosen = deskOfThis.chosen;
  const std::string key = PersonKeyOf(base, user);
  const bool anyWeekday = o.weekdays == std::array<bool, 8>{};
  int days = 0;
  std::vector<OwnDaysOutcome::ClosedDay> closed;
  for (int d = first; d <= last; ++d) {
    const int64_t date = WorkingDayDate(base.StartDate, d);
    if (!anyWeekday && !o.weekdays[static_cast<size_t>(Weekday(date))]) continue;
    if (const Closure* c = ClosureOn(base.Calendar, date)) {  // the office is closed: the day takes nothing
      closed.push_back({date, c->name});
      continue;
    }
    auto& day = mine->TimeTable[static_cast<size_t>(user)][static_cast<size_t>(d)];
    if (am >= 0) {
      day[kAM] = static_cast<int16_t>(am);
      chosen.Add(key, date, kAM);
    }
    if (pm >= 0) {
      day[kPM] = static_cast<int16_t>(pm);
      chosen.Add(key, date, kPM);
    }
    ++days;
  }
  if (days == 0) {
    OwnDaysOutcome out = Failed(Result::NoDays);
    out.closed = std::move(closed);
    return out;
  }

  // The lock, for the moment of the save.
  LockHold hold{LockHandle::TakeWaiting(folder.LockPath(), o.wait), folder};
  const FileStatus lock = hold.lock.status();
  if (lock.fault == FileFault::InUse) {
    OwnDaysOutcome out = Failed(Result::Locked);
    out.holderLine = CurrentLockHolderLine(folder);
    return out;
  }
  if (!lock.ok()) return Failed(Result::LockFailed, lock);
  // Named as the holder while the lock is held (a note left by a desk that
  // was killed is replaced): killed between its log entries, this desk is
  // then known to have ended, though its login stays open in Login.Dat.
  WriteLockHolderNote(folder, base.UserNames[static_cast<size_t>(signer)], Now());

  // The check confirmed against the stored entry as it is now.
  {
    std::string passText, usersText;
    auto now = std::make_unique<Office>();
    const bool read =
        Files().ReadFile(folder.Path(DataFile::Pass), passText, MaxDataFileBytes(DataFile::Pass)).ok() &&
        Files().ReadFile(folder.Path(DataFile::Users), usersText, MaxDataFileBytes(DataFile::Users)).ok() &&
        ParsePasswords(passText, now->UserCount, now->Passwords).ok() &&
        ParseUsers(usersText, now->UserCount, now->UserNames).ok();
    if (!read) return Failed(Result::NamesUnreadable);
    const int userNow = RowOfTypedKey(*now, o.user);
    const int signerNow = signer == 0 ? 0 : userNow;
    if (userNow < 0) return Refused();
    if (now->Passwords[static_cast<size_t>(signerNow)] != checkedEntry &&
        !Authenticate(*now, PersonKeyOf(*now, signerNow), typed).accepted()) {
      OwnDaysOutcome out;
      LogRejected(folder, out, now->UserNames[static_cast<size_t>(userNow)], o.wait, true);
      return Refused(std::move(out));
    }
  }

  const int sessionId = static_cast<int>(Rnd() * 9999);
  const std::string signerName = base.UserNames[static_cast<size_t>(signer)];
  const DateTime loginAt = Now();
  if (const FileStatus s = Files().Append(folder.LoginLogPath(),
                                          LoginAttemptText(loginAt, sessionId, signerName) + LoginResultText(true));
      !s.ok())
    return Failed(Result::LoginNotLogged, s);

  const MergeSaveResult saved = MergeSaveLocked(hold.lock, folder.path(), desk, *mine, {}, {}, chosen);
  // A file of this set gone at its rename while the data file is there was
  // removed by the clean-up of a desk that took the folder over.
  const bool takenOver = !saved.ok && (!hold.lock.CheckKept().ok() || (saved.status.fault == FileFault::NotFound &&
                                                                       FileIdentity(saved.failedPath) != "-"));
  // Lock.Dat was removed or replaced under this set, and the desk that took
  // it over has the folder (its clean-up may have removed the file this set
  // was writing): the data files are as that desk has them.
  if (takenOver) return Failed(Result::TakenOver);
  const FileStatus logout = Files().Append(folder.LoginLogPath(), LogoutText(Now(), sessionId, signerName));
  if (!saved.ok) {
    OwnDaysOutcome out = Failed(Result::SaveFailed, saved.status);
    out.failedPath = saved.failedPath;
    return out;
  }
  OwnDaysOutcome out;
  out.days = days;
  out.mergeMessage = saved.report.Message();
  out.lostChanges = !saved.report.lost.empty();
  out.logout = logout;
  return out;
}

}  // namespace tavrin
