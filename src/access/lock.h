// The single-instance lock: Lock.Dat in the data folder, held under an
// exclusive open-file-description lock from the moment it is taken until the
// process ends, through every logout.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "access/holder_line.h"
#include "folder/folder.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/seams.h"

namespace tavrin {

// Takes the lock for the session unless it is held already; the outcome is
// HaveLock, and the handle kept in session.heldLock until LetGoOfLock. Another
// process holding the lock leaves HaveLock false and says
// nothing; any other failure is a fatal file error on Lock.Dat. With
// waitSeconds, a lock held by another process is waited for that long first
// (a desk saving lets go within milliseconds).
void TryTakeLock(Office& office, Session& session, double waitSeconds = 0);

// Lets go of the lock this session holds (the start-up's, Setup's), and of
// the note naming this desk when it wrote one. Nothing when it holds none.
void LetGoOfLock(Session& session);

// Setup holds the lock from its opening to its closing, as a desk of an older
// release holds it for a session: taken (waiting visibly, as a save waits),
// the holder named in Lock.Who, a save cut short finished, and the data read
// afresh under it, which SaveAll then commits against. False when the wait
// was cancelled: nothing is held, nothing changed.
bool HoldLockForSetup(Office& office, Session& session);

// How long start-up waits for a lock held by another desk before it shows
// the lock window.
inline constexpr double kStartUpLockWait = 2.0;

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

// ---- who holds the lock ----------------------------------------------------------
// A desk that holds Lock.Dat for longer than a save (Setup, from opening to
// closing; tavrin-cli set from its login entry to its logout entry) names
// itself in a small file beside it, Lock.Who: the user's name and the moment
// the hold began, one line each. Lock.Dat itself stays empty. The writer
// holds a lock on Lock.Who for as long as it holds Lock.Dat, and removes the
// file when it lets go. A note is believed only while its writer holds it
// and someone holds Lock.Dat; one left behind by a killed holder names
// nobody, and neither does the newest open login of Login.Dat then (most
// likely the killed holder's own): the holder is "another desk".

inline constexpr const char* kLockHolderNoteName = "Lock.Who";

// What the holder does, named after its name on the note's first line, in
// brackets: "Ann (Setup)". A reader that does not know it takes the whole
// line as the name and still shows something true.
inline constexpr const char* kSetupWork = "Setup";

// The text of the note: the name (as stored) and, when given, " (" work ")",
// CR LF, "dd/mm/yyyy hh:nn:ss", CR LF.
std::string LockHolderNoteText(std::string_view user, const DateTime& since, std::string_view work = {});
// nullopt for anything but a whole note. A first line ending in " (Setup)"
// is the name and the work; any other is the name.
std::optional<LogHolder> ParseLockHolderNote(std::string_view text);

// Written by the holder and held (failures are let pass: the note only
// informs); removed, when it is still this desk's, as it lets go.
void WriteLockHolderNote(const Folder& folder, std::string_view user, const DateTime& since,
                         std::string_view work = {});
void RemoveLockHolderNote(const Folder& folder);

// Who holds the lock of `folder`, for a desk that waits: the note while its writer holds
// it, the lock is really held and the note is whole; nobody known (nullopt)
// when a note is there that its writer no longer holds; else the holder line
// of Login.Dat.
std::optional<LogHolder> CurrentLockHolder(const Folder& folder);
// "In use by Ann since 09:12 on Tue 17/12/2026" for CurrentLockHolder().
std::string CurrentLockHolderLine(const Folder& folder);
// The name alone, or "another desk", for "Waiting for <holder> to finish…".
std::string CurrentLockHolderName(const Folder& folder);
// "Waiting for Ann to finish…" (the name as stored, Windows-1252; the
// ellipsis is the code page's own character); with the work known, what it
// is: "Waiting for Ann to close Setup…".
std::string WaitingText(const std::string& holder, std::string_view work = {});
// The waiting text for CurrentLockHolder().
std::string CurrentWaitingText(const Folder& folder);

}  // namespace tavrin
