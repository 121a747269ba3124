// A person saves their own days without a window (tavrin-cli set): the
// password checked, logged in Login.Dat as a login and a logout, the lock
// taken for the moment of the save, and only the half-days set merged over
// the folder. Nothing is printed or asked here; the outcome says what
// happened and carries what each message needs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace tavrin {

class Desk;

struct OwnDaysRequest {
  std::string user;      // the person key, UTF-8, as typed
  std::string password;  // office text
  int64_t from = 0, to = 0;
  std::array<bool, 8> weekdays{};     // 1..7, Sunday = 1; all false: every day
  std::optional<std::string> am, pm;  // location names, UTF-8; "" empties the half, none leaves it
  double wait = 30;                   // seconds, for the lock
};

struct OwnDaysOutcome {
  enum class Result {
    Saved,
    NoFolder,         // the data folder does not exist
    Unreadable,       // the set could not be read: `error`
    Refused,          // unknown user or wrong password; `refusalLog` says how the attempt was logged
    UnknownLocation,  // `unknownAm` and/or `unknownPm`
    NotAWorkingDay,   // `date`, outside `timetableFrom`..`timetableTo` or no working day
    NoDays,           // nothing to set; `closed` are the closed days passed by
    Locked,           // the lock stayed held by `holderLine` (office text)
    LockFailed,       // the lock could not be taken: `status`
    NamesUnreadable,  // Pass.Dat and Users.Dat could not be read again under the lock
    LoginNotLogged,   // the login could not be written to Login.Dat: `status`
    TakenOver,        // another desk took the folder over during the save
    SaveFailed,       // `failedPath`, `status`
  };
  enum class RefusalLog { None, Written, LockNotTaken, NotWritten };
  struct ClosedDay {
    int64_t date = 0;
    std::string name;  // office text
  };

  Result result = Result::Saved;
  std::string error;
  FileStatus status;
  RefusalLog refusalLog = RefusalLog::None;  // NotWritten: `status` says why
  std::optional<std::string> unknownAm, unknownPm;
  int64_t date = 0, timetableFrom = 0, timetableTo = 0;
  std::vector<ClosedDay> closed;
  std::string holderLine;
  std::string failedPath;
  // Saved: the days set, the merge's message (office text, lines ending
  // "\r\n"), whether changes of this set were lost, and the logout's write.
  int days = 0;
  std::string mergeMessage;
  bool lostChanges = false;
  FileStatus logout;
};

// Sets the half-days of the request in the desk's data folder, as that desk
// (what it read and the half-days it sets are the desk's), with the password of the user or of the
// administrator (access/authenticate.h). Every refused attempt for a user who
// exists is logged as REJECTED, as at a desk. The lock is let go before it
// answers.
OwnDaysOutcome SetOwnDays(Desk& desk, const OwnDaysRequest& request);

}  // namespace tavrin
