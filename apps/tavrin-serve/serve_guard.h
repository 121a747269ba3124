// What guards tavrin-serve, without a socket: the sessions of logged-in
// users, the back-off of failed password checks (per client address and per
// name), and the gate that lets a fixed number of password checks run at
// once. Every table is bounded. Times are steady-clock seconds passed in, so
// that the tests need no waiting.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tavrin::serve {

// Bytes as lower-case hex digits, two a byte.
std::string HexOf(std::string_view raw);
// 32 random bytes as 64 hex digits (libsodium's generator).
std::string RandomHex(size_t bytes = 32);

// Equal texts, compared in a time that does not depend on where they differ.
bool SameSecret(std::string_view a, std::string_view b);

inline constexpr double kSessionIdleSeconds = 8 * 3600;
inline constexpr size_t kMaxSessions = 10000;
inline constexpr int kMaxStreamsPerSession = 8;

struct Session {
  std::string userKey;       // the person key (model text)
  std::string passwordSeal;  // a digest of the stored password at login
  double lastUsed = 0;
  int streams = 0;
};

// Sessions by their id, a random 256-bit value made at each login. A session
// ends after kSessionIdleSeconds without use, at logout, and when its user's
// stored password changes or the user is gone (the caller's check). When the
// table is full, the session unused for longest makes room.
class SessionTable {
 public:
  // A new session; answers its id.
  std::string Open(std::string userKey, std::string passwordSeal, double now);
  // The session of id, marked used at now; nullopt when there is none or it
  // has ended (it is removed then).
  std::optional<Session> Use(std::string_view id, double now);
  void Close(std::string_view id);
  // Ends every session for which stillValid(session) answers false, and
  // every idle one.
  template <typename F>
  void Sweep(double now, F stillValid) {
    std::lock_guard lock(mutex_);
    for (auto it = sessions_.begin(); it != sessions_.end();) {
      if (now - it->second.lastUsed > kSessionIdleSeconds || !stillValid(it->second))
        it = sessions_.erase(it);
      else
        ++it;
    }
  }
  // Streams of a session: false when it has reached its cap or is gone.
  bool AddStream(std::string_view id);
  void RemoveStream(std::string_view id);
  size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Session> sessions_;
};

// The back-off after failed password checks, per key (a client address or a
// name). The first kFreeFailures failures cost nothing; after that each new
// attempt must wait 2^(failures - kFreeFailures) seconds after the last
// failure, at most kMaxBackOffSeconds: a key is slowed down, never locked
// out. A success clears the key. The table holds at most `capacity` keys; a
// full table first forgets keys whose wait is over, then the oldest.
class BackOff {
 public:
  static constexpr int kFreeFailures = 5;
  static constexpr double kMaxBackOffSeconds = 60;
  explicit BackOff(size_t capacity) : capacity_(capacity) {}
  // 0 when key may try now, else the seconds to wait.
  double WaitFor(const std::string& key, double now) const;
  void Failed(const std::string& key, double now);
  void Succeeded(const std::string& key);
  size_t size() const;

 private:
  struct Entry {
    int failures = 0;
    double last = 0;
  };
  static double WaitOf(const Entry& e, double now);
  mutable std::mutex mutex_;
  size_t capacity_;
  std::unordered_map<std::string, Entry> entries_;
};

// Runs jobs on threads of its own, one at a time each; a caller waits for
// its job. The threads run startHook first (tavrin-serve lowers their
// priority there, so that password checks never take the CPU from pages).
class JobThreads {
 public:
  JobThreads(int threads, std::function<void()> startHook);
  ~JobThreads();
  JobThreads(const JobThreads&) = delete;
  JobThreads& operator=(const JobThreads&) = delete;
  // Runs job on one of the threads and returns its answer.
  bool Run(std::function<bool()> job);

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// At most `slots` holders at once; a caller waits up to a limit for a slot.
class Gate {
 public:
  explicit Gate(int slots) : free_(slots) {}
  bool Enter(double waitSeconds);
  void Leave();

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int free_;
};

}  // namespace tavrin::serve
