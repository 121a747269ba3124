// Keeps the open windows in step with the data files on disk. A file watcher
// on the data folder (inotify) tells of a save at once, and the files are
// looked at a moment later, once the save's burst of changes has passed; a
// look every second catches what it misses (a network share often tells
// nothing of another machine's saves). A look costs a few stat calls; a set
// that cannot be read is tried again a few times shortly, then while it stays
// as it is only every half a minute. When the files changed, the desk reads the whole set again: one that only looks
// takes it as it is, one that works lays its own pending changes over it
// (desk/desk_save.h RefreshDesk). Then the windows hear `refreshed` and
// redraw from the office. While a window that works on users by their
// place in the office is open (an editor, Setup, a password window) a working
// desk keeps what it has: the read waits until that window has closed.
//
// The desktop's run makes one watch beside its desk (shell) and hands it to
// the windows that follow the data; it watches the folder of the desk whose
// session it is started for.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>

#include "desk/view_data.h"
#include "model/office.h"
#include "model/session.h"

class QFileSystemWatcher;
class QTimer;

namespace tavrin {

class DataWatch final : public QObject {
  Q_OBJECT
 public:
  explicit DataWatch(QObject* parent = nullptr);

  // Starts watching (again) from the files as they are now, for the office
  // shown and its session.
  // A working desk reads the files once soon in any case: they may have
  // changed since it last read them. Starting again for the same office
  // keeps what was seen.
  void Start(Office& office, Session& session);
  // Whether a working desk may take new data into its office now; always,
  // unless the shell says otherwise.
  void SetRefreshAllowed(std::function<bool()> allowed);
  // What tells the session's user of what a read found: pending changes left
  // out, or (endsSession) that the user is no longer that person in the
  // folder (Session::UserGoneMessage), which ends the session. True when
  // told; false when no session is open to tell. Installed by the shell.
  void SetNoticeHandler(std::function<bool(const std::string& notice, bool endsSession)> handler);
  // Stops watching and forgets the office and session (before they go).
  void Stop();
  // Looks at the files now; for tests and after the program's own saves.
  void CheckNow();
  // Whether the folder's change notices are heeded (they are unless told
  // otherwise): off, the watch follows the folder as it follows a share that
  // sends none, by its regular look alone. For tests.
  void UseChangeNotices(bool use);

  // The regular look, and how often files that could not be read are tried
  // again while they stay as they are.
  static constexpr int kCheckIntervalMs = 1000;
  static constexpr int kUnreadableRetryMs = 30000;

 signals:
  void refreshed();

 private:
  void WatchPaths();
  void Soon();
  // When the logged-in user is no longer that person in the folder: the
  // handler says so and ends the session. True when it did.
  bool EndSessionOfGoneUser();

  QFileSystemWatcher* watcher_;
  QTimer* check_;  // the regular look
  QTimer* soon_;   // gathers the burst of changes a save makes
  QTimer* retry_;  // a set caught in the middle of a save is read again shortly
  Office* office_ = nullptr;
  Session* session_ = nullptr;
  std::function<bool()> allowed_;
  std::function<bool(const std::string&, bool)> notice_;
  DataStamp seen_;
  DataStamp failed_;      // the files as they were at the last read that failed
  int64_t failedAt_ = 0;  // and when, on a steady clock (ms)
  int failures_ = 0;      // reads of failed_ that failed
  bool started_ = false;
  bool notices_ = true;
};

}  // namespace tavrin
