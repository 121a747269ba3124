// The single-instance lock: Lock.Dat in the data folder, held under an
// exclusive open-file-description lock from the moment it is taken until the
// process ends, through every logout.
#pragma once

#include "store/office.h"
#include "store/session.h"

namespace tavrin {

// Takes the lock for the session unless it is held already; the outcome is HaveLock. Another
// process holding the lock leaves HaveLock false and says
// nothing; any other failure is a fatal file error on Lock.Dat.
void TryTakeLock(Office& office, Session& session);

// Interval of the lock window's automatic retries in milliseconds: 60000. The
// program never changes it; the test build of the program shortens it when
// TAVRIN_TEST_LOCK_RETRY_MS says so (tests/support/test_build_switches.cpp).
int LockRetryIntervalMs();
void SetLockRetryIntervalMs(int ms);
// The interval a switch text asks for: 1..60000 milliseconds as a whole
// number; anything else (none, empty, not a number, out of range) is 60000.
int LockRetryIntervalFrom(const char* text);

// Test builds only (TAVRIN_TEST_LOCK_AUTO=1): the lock window ticks its
// automatic retry at once when it has to wait, so that a test can run a
// waiting second instance without clicking. Off in the program.
bool LockAutoRetryAtStart();
void SetLockAutoRetryAtStart(bool on);

}  // namespace tavrin
