/*
 * Builds the text of each session log entry and appends it to Login.Dat. Each Write*Entry call
 * looks up the session's user with CurrentUserName, formats the entry and passes it to
 * AppendToSessionLog. That function takes the folder lock for the moment of the append, checks the
 * lock, and then appends, asking whether to retry while another process has the file in use.
 */
#include "access/session_log.h"

#include "base/calendar.h"
#include "base/text.h"
#include "desk/desk_save.h"
#include "filework/session_saves.h"
#include "folder/file_errors.h"
#include "folder/file_paths.h"
#include "folder/file_policy.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"

namespace tavrin {
namespace {

// The exit code of a run ended by a declined retry prompt, as for the data files.
constexpr int kExitOnFileFailure = 1;

std::string CurrentUserName(const Office& office, const Session& session) {
  // A user who is no longer the same person in the folder: as the desk knew him.
  if (session.CurrentUser < 0) return session.GoneUserName;
  // An index past kMaxIndex gives an empty name instead of being used as an index into UserNames.
  if (session.CurrentUser > kMaxIndex) return {};
  return office.UserNames[static_cast<size_t>(session.CurrentUser)];
}

}  // namespace

// This half ends in two spaces and has no line end, so the word from LoginResultText follows it on
// the same line.
std::string LoginAttemptText(const DateTime& when, int sessionId, std::string_view user) {
  std::string s = GeneralDateTime(when);
  s += "  SessionID : ";
  s += std::to_string(sessionId);
  s += "  Login attempt as ";
  s += Cp1252Printable(user);  // a name never starts a line of its own
  s += "  ";
  return s;
}

std::string LoginResultText(bool successful) { return successful ? "Successful\r\n" : "REJECTED\r\n"; }

// Unlike the attempt and exit texts, this text has no two-space gap after the date and no line
// end.
std::string LogoutText(const DateTime& when, int sessionId, std::string_view user) {
  std::string s = GeneralDateTime(when);
  s += "SessionID : ";
  s += std::to_string(sessionId);
  s += "  User logout : ";
  s += Cp1252Printable(user);
  return s;
}

std::string ExitText(const DateTime& when, int sessionId, std::string_view user) {
  std::string s = GeneralDateTime(when);
  s += "  SessionID : ";
  s += std::to_string(sessionId);
  s += "  User exit : ";
  s += Cp1252Printable(user);
  s += "\r\n";
  return s;
}

bool AppendToSessionLog(Office& office, Session& session, std::string_view text) {
  const std::string path = FolderOf(session).LoginLogPath();
  // The lock is held until this object goes out of scope when the function returns, so the retries
  // below all happen under it; a cancelled wait returns before anything is written.
  const SessionLockMoment lock(office, session);
  if (lock.cancelled()) return false;
  CheckLockBeforeWriting(office, session);
  for (;;) {
    const FileStatus s = Files().Append(path, text);
    if (s.ok()) return true;
    // Only an in-use file leads to the retry question below; every other fault goes to
    // FatalFileError, and declining the retry ends the program with exit code 1.
    if (s.fault != FileFault::InUse) FatalFileError(office, session, path, s);
    if (!AskRetryPermissionDenied(path)) EndProgram(kExitOnFileFailure);
  }
}

// The attempt time comes from the caller rather than from Now(), so the entry is stamped when the
// attempt began, not when the comparison ended.
bool WriteLoginEntry(Office& office, Session& session, const DateTime& attemptAt, bool successful) {
  return AppendToSessionLog(
      office, session,
      LoginAttemptText(attemptAt, session.SessionId, CurrentUserName(office, session)) + LoginResultText(successful));
}

bool WriteLogoutEntry(Office& office, Session& session) {
  return AppendToSessionLog(office, session, LogoutText(Now(), session.SessionId, CurrentUserName(office, session)));
}

bool WriteExitEntry(Office& office, Session& session) {
  return AppendToSessionLog(office, session, ExitText(Now(), session.SessionId, CurrentUserName(office, session)));
}

}  // namespace tavrin
