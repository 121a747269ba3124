#include "access/lock.h"

#include "platform/file_system.h"
#include "platform/seams.h"
#include "platform/settings.h"
#include "store/file_paths.h"
#include "store/file_errors.h"
#include "store/office.h"
#include "store/session.h"
#include "base/text.h"
#include "store/whole_set.h"

namespace tavrin {

void TryTakeLock(Office& office, Session& session) {
  if (session.HaveLock) return;
  const std::string path = LockPath();
  const FileStatus s = Files().TakeLock(path);
  if (s.ok()) {
    session.HaveLock = true;
    // A save cut short is finished before anything is read or written.
    std::string failed, said;
    const FileStatus settled = SettleDataFolder(DataFolder(), failed, &said);
    if (!settled.ok()) FatalFileError(office, session, failed, settled);
    // What was done about a save cut short is told: a dropped one is a save
    // that somebody will miss.
    if (!said.empty()) MsgBox("Tavrin " + said + ".", Buttons::Ok, Icon::Information);
    return;
  }
  if (s.fault == FileFault::InUse) {
    session.HaveLock = false;  // another instance works on the data: wait quietly
    return;
  }
  FatalFileError(office, session, path, s);
}

namespace {
constexpr int kMinute = 60000;
int gRetryMs = kMinute;
bool gAutoRetryAtStart = false;
}  // namespace

int LockRetryIntervalFrom(const char* text) {
  if (!text || !*text) return kMinute;
  const auto ms = WholeNumber(text, 1, kMinute);
  return ms ? static_cast<int>(*ms) : kMinute;
}

int LockRetryIntervalMs() { return gRetryMs; }
void SetLockRetryIntervalMs(int ms) { gRetryMs = ms >= 1 && ms <= kMinute ? ms : kMinute; }

bool LockAutoRetryAtStart() { return gAutoRetryAtStart; }
void SetLockAutoRetryAtStart(bool on) { gAutoRetryAtStart = on; }

}  // namespace tavrin
