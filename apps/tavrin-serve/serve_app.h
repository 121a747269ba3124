// tavrin-serve without its sockets: the data it serves, read again when the
// files change, and the answer to every request as a plain function of the
// request. The HTTP glue (serve_main.cpp) only turns cpp-httplib's requests
// into WebRequest and WebResponse back, and runs the event streams.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/office.h"
#include "tavrin-serve/serve_feeds.h"
#include "tavrin-serve/serve_guard.h"

namespace tavrin::serve {

struct WebRequest {
  std::string method;                         // "GET", "POST", ...
  std::string path;                           // decoded, without the query
  std::map<std::string, std::string> params;  // query, and the form fields of a POST
  std::string cookies;                        // the Cookie header
  std::string client;                         // the peer's address
  std::string host;                           // the Host header
};

struct WebResponse {
  int status = 200;
  std::string contentType = "text/html; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // GET /events with a session that may open one more stream: the glue
  // streams, and calls EndStream(streamSession) when the stream ends.
  bool stream = false;
  std::string streamSession;
};

// One whole reading of the data folder, with what every request needs.
struct DataSnapshot {
  std::shared_ptr<const Office> model;
  std::vector<std::string> keys;  // person key of users 0..UserCount
  struct Person {
    int index = 0;
    std::string seal;  // digest of the stored password
  };
  std::unordered_map<std::string, Person> people;  // by key
  uint64_t generation = 0;
  std::string asOf;  // "as of 09:41:07"
};

class WebApp {
 public:
  struct Settings {
    std::string dataFolder;  // ends in "/"
    bool tls = false;
    int passwordSlots = 2;                   // password checks at once
    double passwordWaitSeconds = 3;          // for a free slot, then 429
    size_t backOffCapacity = 4096;           // keys of each back-off table
    int maxStreams = 300;                    // event streams in all
    std::function<void()> checkThreadStart;  // run first by each password-check thread
  };
  WebApp(Settings settings, FeedKeys& feeds, std::function<double()> steadyNow);

  // Reads the data folder again when its files changed (or never read);
  // true when new data is in place. Safe beside Handle on other threads.
  bool Refresh();
  // The last reading, or nullptr before the first whole one.
  std::shared_ptr<const DataSnapshot> Data() const;
  // Ends the sessions that have been idle too long or whose user changed.
  void Tidy();
  // Why the last reading failed; empty when it read.
  std::string DataError() const;

  WebResponse Handle(const WebRequest& req);

  // Event streams: the generation of the data, and a wait for it to change
  // (or the timeout, or Stop).
  uint64_t Generation() const;
  uint64_t WaitForChange(uint64_t seen, double seconds);
  bool SessionAlive(const std::string& id);
  void EndStream(const std::string& id);
  void Stop();
  bool Stopping() const { return stopping_; }

  SessionTable& Sessions() { return sessions_; }

 private:
  WebResponse Login(const WebRequest& req);
  WebResponse Feed(const WebRequest& req, const DataSnapshot& data);
  // The answers of the routes (Handle's table names them).
  WebResponse Asset(const WebRequest& req);
  WebResponse LoginForm(const WebRequest& req);
  WebResponse Logout(const WebRequest& req);
  WebResponse FeedFile(const WebRequest& req);
  WebResponse Board(const WebRequest& req);
  WebResponse Week(const WebRequest& req);
  WebResponse Calendar(const WebRequest& req);
  WebResponse ApiToday(const WebRequest& req);
  WebResponse Events(const WebRequest& req);
  // What a request of a page, the API or the event stream needs first.
  enum class Asker { Page, Api, Events };
  struct SignedIn {
    std::shared_ptr<const DataSnapshot> data;
    Session session;
    std::string id;
    int64_t today = 0;
    std::optional<int64_t> date;  // ?date=YYYY-MM-DD
    std::string teamName;         // ?team=NAME
    std::optional<std::vector<bool>> team;
  };
  // The data, the session, ?date and ?team (not for the event stream), in
  // that order; the refusal of the first that fails, else nullopt.
  std::optional<WebResponse> SignIn(const WebRequest& req, Asker asker, SignedIn& out);
  std::optional<std::string> SessionOf(const WebRequest& req, const DataSnapshot* data, Session* out);
  bool StillValid(const Session& s, const DataSnapshot& data) const;
  std::string CookieFlags() const;
  // The body made by make for key, made once per generation of the data.
  template <typename F>
  std::string Cached(const DataSnapshot& data, const std::string& key, F make);

  Settings settings_;
  FeedKeys& feeds_;
  std::function<double()> now_;
  SessionTable sessions_;
  BackOff byClient_, byName_;
  Gate passwordGate_;
  JobThreads passwordChecks_;
  std::string dummyHash_;
  std::atomic<int> streams_{0};

  mutable std::mutex dataMutex_;
  std::shared_ptr<const DataSnapshot> data_;
  std::string dataError_;
  std::string stamp_;
  uint64_t generation_;
  std::condition_variable changed_;
  std::atomic<bool> stopping_{false};

  std::mutex cacheMutex_;
  uint64_t cacheGeneration_ = 0;
  std::unordered_map<std::string, std::string> cache_;
};

// The cookie value of name in a Cookie header ("a=1; b=2"), or empty.
std::string CookieValue(std::string_view header, std::string_view name);

// The fingerprint of the data folder's set that changes with every save:
// the note and the files it names, and the five data files.
std::string FolderStamp(const std::string& folder);

// A path as the access log shows it: a feed's token hidden.
std::string LoggedPath(std::string_view path);

}  // namespace tavrin::serve
