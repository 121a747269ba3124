/*
 * Holds the shared-state guards of the server: session ids and stream counts, per-key back-off
 * after failed password checks, a pool of job threads and a counting gate. Every table and counter
 * is changed only under its own mutex, so any request thread may call in. Callers pass the time
 * in, and the code only compares and subtracts those values. JobThreads::Run blocks until its job
 * has run, so a job may borrow the caller's locals.
 */
#include "tavrin-serve/serve_guard.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace tavrin::serve {

std::string HexOf(std::string_view raw) {
  // sodium_bin2hex writes a closing NUL, so the buffer gets one byte more than the digits and
  // pop_back drops it afterwards.
  std::string hex(raw.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
  hex.pop_back();
  return hex;
}

std::string RandomHex(size_t bytes) {
  // A failed libsodium start throws rather than handing out predictable ids.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  return HexOf(raw);
}

bool SameSecret(std::string_view a, std::string_view b) {
  // A length mismatch returns at once; only the bytes of equal-length texts are compared in
  // constant time. Two empty texts count as equal without a call.
  if (a.size() != b.size()) return false;
  return a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string SessionTable::Open(std::string userKey, std::string passwordSeal, double now) {
  // The random id is made before the lock is taken, so other threads are not held up while it is
  // drawn.
  std::string id = RandomHex(32);
  std::lock_guard lock(mutex_);
  // A full table drops the session with the smallest lastUsed, found by a linear scan, before the
  // new one goes in.
  if (sessions_.size() >= kMaxSessions) {
    auto oldest = std::min_element(sessions_.begin(), sessions_.end(),
                                   [](const auto& a, const auto& b) { return a.second.lastUsed < b.second.lastUsed; });
    sessions_.erase(oldest);
  }
  sessions_[id] = Session{std::move(userKey), std::move(passwordSeal), now, 0};
  return id;
}

std::optional<Session> SessionTable::Use(std::string_view id, double now) {
  // The id is looked up by its hash; a wrong id takes the same path.
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(std::string(id));
  if (it == sessions_.end()) return std::nullopt;
  // The idle limit is strict: a session used exactly kSessionIdleSeconds ago is still alive.
  if (now - it->second.lastUsed > kSessionIdleSeconds) {
    sessions_.erase(it);
    return std::nullopt;
  }
  // max keeps lastUsed from moving back when a caller passes an earlier time than one seen before.
  it->second.lastUsed = std::max(it->second.lastUsed, now);
  return it->second;
}

void SessionTable::Close(std::string_view id) {
  std::lock_guard lock(mutex_);
  sessions_.erase(std::string(id));
}

bool SessionTable::AddStream(std::string_view id) {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(std::string(id));
  if (it == sessions_.end() || it->second.streams >= kMaxStreamsPerSession) return false;
  ++it->second.streams;
  return true;
}

void SessionTable::RemoveStream(std::string_view id) {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(std::string(id));
  // The count never drops below zero, so an extra RemoveStream or one for an ended session does
  // nothing.
  if (it != sessions_.end() && it->second.streams > 0) --it->second.streams;
}

size_t SessionTable::size() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

double BackOff::WaitOf(const Entry& e, double now) {
  if (e.failures < kFreeFailures) return 0;
  // Worked example: 5 failures give 2^0 = 1 s, 10 give 32 s, and 11 would give 64 s, which is cut
  // to 60. The exponent is capped at 10 so ldexp stays small.
  const double delay = std::min(kMaxBackOffSeconds, std::ldexp(1.0, std::min(e.failures - kFreeFailures, 10)));
  return std::max(0.0, e.last + delay - now);
}

double BackOff::WaitFor(const std::string& key, double now) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  return it == entries_.end() ? 0 : WaitOf(it->second, now);
}

void BackOff::Failed(const std::string& key, double now) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    // Room is made only for a new key. First, every key whose wait is over and whose last failure
    // is more than kMaxBackOffSeconds old is dropped.
    if (entries_.size() >= capacity_) {
      for (auto e = entries_.begin(); e != entries_.end();) {
        if (WaitOf(e->second, now) == 0 && now - e->second.last > kMaxBackOffSeconds)
          e = entries_.erase(e);
        else
          ++e;
      }
    }
    // If no key could be dropped that way, the key with the oldest last failure goes, so the table
    // never grows past capacity.
    if (entries_.size() >= capacity_) {
      auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                     [](const auto& a, const auto& b) { return a.second.last < b.second.last; });
      entries_.erase(oldest);
    }
    it = entries_.emplace(key, Entry{}).first;
  }
  // The failure count stops at 1000 so repeated calls cannot overflow the int.
  it->second.failures = std::min(it->second.failures + 1, 1000);
  it->second.last = now;
}

void BackOff::Succeeded(const std::string& key) {
  std::lock_guard lock(mutex_);
  entries_.erase(key);
}

size_t BackOff::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

JobThreads::JobThreads(int threads, std::function<void()> startHook) {
  for (int i = 0; i < threads; ++i)
    threads_.emplace_back([this, startHook] {
      // The hook runs once on each worker thread before that thread takes its first job.
      if (startHook) startHook();
      for (;;) {
        std::function<void()> job;
        {
          std::unique_lock lock(mutex_);
          cv_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
          // Workers leave only when the queue is empty, so jobs already queued before the
          // destructor still run.
          if (jobs_.empty()) return;
          job = std::move(jobs_.front());
          jobs_.pop_front();
        }
        // The job runs outside the lock, so other workers can take jobs while it runs.
        job();
      }
    });
}

JobThreads::~JobThreads() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_all();
  for (std::thread& t : threads_) t.join();
}

bool JobThreads::Run(std::function<bool()> job) {
  // These locals live on Run's stack and the queued lambda captures them by reference. The wait
  // below keeps them alive until the job has signalled.
  std::mutex doneMutex;
  std::condition_variable doneCv;
  bool done = false, answer = false;
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back([&] {
      const bool a = job();
      std::lock_guard l(doneMutex);
      answer = a;
      done = true;
      doneCv.notify_one();
    });
  }
  cv_.notify_one();
  std::unique_lock lock(doneMutex);
  doneCv.wait(lock, [&] { return done; });
  return answer;
}

bool Gate::Enter(double waitSeconds) {
  std::unique_lock lock(mutex_);
  // A free slot is taken at once. Otherwise the caller waits until Leave frees one or waitSeconds
  // pass (false). A wait of 0 means a single try.
  if (!cv_.wait_for(lock, std::chrono::duration<double>(waitSeconds), [&] { return free_ > 0; })) return false;
  --free_;
  return true;
}

void Gate::Leave() {
  {
    std::lock_guard lock(mutex_);
    ++free_;
  }
  // Notify is sent after the unlock, so the woken waiter can take the mutex at once.
  cv_.notify_one();
}

}  // namespace tavrin::serve
