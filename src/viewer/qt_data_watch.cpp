#include "viewer/qt_data_watch.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>
#include <chrono>

#include "desk/desk.h"
#include "desk/desk_save.h"
#include "model/data_files.h"
#include "model/office.h"
#include "model/session.h"
#include "platform/settings.h"

namespace tavrin {
namespace {

// A change notice is followed by a look this much later: a save renames its
// files one after the other, and one look after the last is enough.
constexpr int kSettleMs = 200;
// A set caught in the middle of a save is read again this soon, this often.
constexpr int kRetryMs = 250;
constexpr int kRetries = 4;

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

DataWatch::DataWatch(QObject* parent)
    : QObject(parent),
      watcher_(new QFileSystemWatcher(this)),
      check_(new QTimer(this)),
      soon_(new QTimer(this)),
      retry_(new QTimer(this)) {
  check_->setInterval(kCheckIntervalMs);
  soon_->setSingleShot(true);
  soon_->setInterval(kSettleMs);
  retry_->setSingleShot(true);
  retry_->setInterval(kRetryMs);
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
    if (notices_) Soon();
  });
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] {
    if (notices_) Soon();
  });
  connect(check_, &QTimer::timeout, this, [this] { CheckNow(); });
  connect(soon_, &QTimer::timeout, this, [this] { CheckNow(); });
  connect(retry_, &QTimer::timeout, this, [this] { CheckNow(); });
}

void DataWatch::Start(Office& office, Session& session) {
  if (started_ && office_ == &office && session_ == &session) {
    WatchPaths();
    return;
  }
  office_ = &office;
  session_ = &session;
  // A working desk has not seen any stamp yet: its first look reads.
  seen_ = session.ViewOnly ? ReadDataStamp(DeskOf(session).folder().path()) : DataStamp{};
  failures_ = 0;
  failed_ = {};
  WatchPaths();
  check_->start();
  started_ = true;
  // What was saved since the login's read is read soon.
  Soon();
}

void DataWatch::UseChangeNotices(bool use) { notices_ = use; }

void DataWatch::SetRefreshAllowed(std::function<bool()> allowed) { allowed_ = std::move(allowed); }

void DataWatch::Stop() {
  check_->stop();
  soon_->stop();
  retry_->stop();
  started_ = false;
  office_ = nullptr;
  session_ = nullptr;
}

void DataWatch::Soon() {
  if (!soon_->isActive()) soon_->start();
}

void DataWatch::WatchPaths() {
  // A save puts a new file in place of the old one, which ends the watch on
  // that file; the folder's own watch sees the rename, and the files are
  // watched afresh after every look.
  const QString folder = QString::fromStdString(DeskOf(*session_).folder().path());
  QStringList paths{folder};
  for (DataFile file : {DataFile::Pass, DataFile::Users, DataFile::Where, DataFile::Start, DataFile::TimeTable}) {
    const QString path = folder + QString::fromLatin1(DataFileName(file));
    if (QFileInfo(path).isFile()) paths << path;
  }
  const QStringList watched = watcher_->files() + watcher_->directories();
  QStringList add;
  for (const QString& p : paths) {
    if (!watched.contains(p)) add << p;
  }
  if (!add.isEmpty()) watcher_->addPaths(add);
}

bool DataWatch::EndSessionOfGoneUser() {
  if (session_->ViewOnly || session_->UserGoneMessage.empty()) return false;
  // A window that works on users closes first; the session ends after it.
  if (allowed_ && !allowed_()) return false;
  if (!notice_) return false;
  // The handler stops the watch, which forgets the session.
  Session* session = session_;
  std::string message = std::move(session->UserGoneMessage);
  session->UserGoneMessage.clear();
  if (notice_(message, true)) return true;
  session->UserGoneMessage = std::move(message);
  return false;
}

void DataWatch::SetNoticeHandler(std::function<bool(const std::string&, bool)> handler) {
  notice_ = std::move(handler);
}

void DataWatch::CheckNow() {
  if (!started_) return;
  // A save of this desk may have found its user gone.
  if (EndSessionOfGoneUser()) return;
  WatchPaths();
  Desk& desk = DeskOf(*session_);
  const DataStamp now = ReadDataStamp(desk.folder().path());
  const bool viewOnly = session_->ViewOnly;
  // The files against the ones last read.
  if (now == (viewOnly ? desk.readStamp : seen_)) return;
  // Holding the lock (Setup), nobody else changes the files: the office
  // holds what this desk saved.
  if (!session_->HaveLock) {
    // A window that names users by their place keeps the office as it is
    // until it closes.
    if (allowed_ && !allowed_()) return;
    // A save under way (perhaps waiting for the lock) works on the office
    // and what this desk read: the read comes once it is over.
    if (DeskBusy(desk)) {
      retry_->start();
      return;
    }
    // Files that could not be read and have not changed since are tried
    // again only now and then: the regular look comes every second.
    if (failures_ > kRetries && now == failed_ && SteadyMs() - failedAt_ < kUnreadableRetryMs) return;
    std::string error;
    MergeReport pending;
    const bool read =
        viewOnly ? LoadViewData(desk, *office_, error) : RefreshDesk(*office_, *session_, error, &pending);
    if (!read) {
      // Most likely a save in progress: keep what is shown, and look again
      // shortly a few times before leaving it to the regular look.
      if (now != failed_) {
        failed_ = now;
        failures_ = 0;
      }
      failedAt_ = SteadyMs();
      if (++failures_ <= kRetries) retry_->start();
      return;
    }
    failures_ = 0;
    failed_ = {};
    seen_ = now;
    if (EndSessionOfGoneUser()) return;
    // Changes of this desk not saved yet that found no place in the fresh set.
    if (!pending.lost.empty() && notice_) notice_(pending.Message(), false);
  }
  seen_ = now;
  emit refreshed();
}

}  // namespace tavrin
