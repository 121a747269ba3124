#include "access/lock.h"

#include <cstdlib>
#include <cstring>

#include "platform/file_system.h"
#include "platform/settings.h"
#include "store/files.h"
#include "store/model.h"
#include "store/text.h"
#include "store/whole_set.h"

namespace tavrin {

void TryTakeLock() {
  Model& m = M();
  if (m.HaveLock != 0) return;
  const std::string path = LockPath();
  const FileStatus s = Files().TakeLock(path);
  if (s.ok()) {
    m.HaveLock = -1;
    // A save cut short is finished before anything is read or written.
    std::string failed;
    const FileStatus settled = SettleDataFolder(DataFolder(), failed);
    if (!settled.ok()) FatalFileError(failed, settled);
    return;
  }
  if (s.fault == FileFault::InUse) {
    m.HaveLock = 0;  // another instance works on the data: wait quietly
    return;
  }
  FatalFileError(path, s);
}

int LockRetryIntervalMs() {
  constexpr int kMinute = 60000;
  const char* v = std::getenv("TAVRIN_TEST_LOCK_RETRY_MS");
  if (!v || !*v) return kMinute;
  const auto ms = WholeNumber(v, 1, kMinute);
  return ms ? static_cast<int>(*ms) : kMinute;
}

bool LockAutoRetryAtStart() {
  const char* v = std::getenv("TAVRIN_TEST_LOCK_AUTO");
  return v && std::strcmp(v, "1") == 0;
}

}  // namespace tavrin
