// The single-instance lock: Lock.Dat in the data folder, held under an
// exclusive open-file-description lock from the moment it is taken until the
// process ends, through every logout.
#pragma once

namespace tavrin {

// Takes the lock unless it is held already; the outcome is HaveLock (-1 held,
// 0 not). Another process holding the lock leaves HaveLock at 0 and says
// nothing; any other failure is a fatal file error on Lock.Dat.
void TryTakeLock();

// Interval of the lock window's automatic retries in milliseconds: 60000. Tests
// of the running program may shorten it with TAVRIN_TEST_LOCK_RETRY_MS.
int LockRetryIntervalMs();

// Test-only: with TAVRIN_TEST_LOCK_AUTO=1 the lock window ticks its automatic
// retry at once when it has to wait, so that a test can run a waiting second
// instance without clicking.
bool LockAutoRetryAtStart();

}  // namespace tavrin
