// Keeps the open windows in step with the data files on disk. A file watcher
// on the data folder tells of most saves at once; a check every 30 seconds
// catches the ones it misses (network shares often tell nothing). When the
// files changed, a desk that only looks reads the whole set again; the desk
// that holds the lock already has in memory what it saved. Either way the
// windows hear `refreshed` and redraw from the office.
#pragma once

#include <QObject>

#include "store/office.h"
#include "store/session.h"
#include "store/view_data.h"

class QFileSystemWatcher;
class QTimer;

namespace tavrin {

class DataWatch final : public QObject {
  Q_OBJECT
 public:
  // The one watch of the program, made on first use.
  static DataWatch& Instance();

  // Starts watching (again) from the files as they are now, for the office
  // shown and its session.
  void Start(Office& office, const Session& session);
  // Stops watching and forgets the office and session (before they go).
  void Stop();
  // Looks at the files now; for tests and after the program's own saves.
  void CheckNow();

  static constexpr int kCheckIntervalMs = 30000;

 signals:
  void refreshed();

 private:
  DataWatch();
  void WatchPaths();
  void Soon();

  QFileSystemWatcher* watcher_;
  QTimer* check_;  // the 30-second check
  QTimer* soon_;   // gathers the burst of changes a save makes
  QTimer* retry_;  // a set caught in the middle of a save is read again shortly
  Office* office_ = nullptr;
  const Session* session_ = nullptr;
  DataStamp seen_;
  int failures_ = 0;
  bool started_ = false;
};

}  // namespace tavrin
