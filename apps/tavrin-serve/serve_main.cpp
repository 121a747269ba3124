// tavrin-serve: the board, the week and the calendar feeds of a Tavrin data
// folder in a browser. It reads the folder without the lock and writes
// nothing into it. This file is the glue to cpp-httplib: the answers come
// from WebApp (serve_app.h), which needs no socket.

#include <httplib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "access/password_hash.h"
#include "base/exit_codes.h"
#include "base/person_key.h"
#include "base/text.h"
#include "folder/whole_set.h"
#include "model/office.h"
#include "model/person_keys.h"
#include "platform/settings.h"
#include "tavrin-serve/serve_app.h"
#include "tavrin-serve/serve_feeds.h"

namespace tavrin::serve {
namespace {

// Event streams in all, and the workers: every stream and every open
// connection holds a worker, so there are enough for the streams and as many
// other connections besides.
constexpr int kMaxStreams = 300;
// Each worker is a thread of the httplib pool made in SetUp.
constexpr size_t kWorkers = kMaxStreams + 300;
// A POST body larger than this is refused by the payload limit before Answer runs.
constexpr size_t kMaxBodyBytes = 8192;
constexpr int kListenBacklog = 1024;
// The watch thread sleeps this long between passes. Its 240th pass, about a minute, also calls
// app.Tidy.
constexpr auto kCheckEvery = std::chrono::milliseconds(250);
// The longest wait for a data change in an event stream. After it, a comment line is sent so the
// connection shows it is still alive.
constexpr double kStreamBeat = 15;

// Printed to standard output for -h or --help, with exit status 0.
constexpr std::string_view kHelp =
    "Usage: tavrin-serve [--data-folder DIR] [--listen ADDR:PORT]\n"
    "                    [--tls-cert FILE --tls-key FILE] [--insecure-http] [--state-dir DIR]\n"
    "       tavrin-serve [--data-folder DIR] [--state-dir DIR] --revoke NAME\n"
    "\n"
    "Serves the day's board, the working week and calendar feeds of a Tavrin\n"
    "data folder to browsers and calendar programs. Users log in with their\n"
    "Tavrin name and password. The data files are read without the lock and\n"
    "read again within a second of a save; nothing is written into the data\n"
    "folder.\n"
    "\n"
    "Options:\n"
    "  --data-folder DIR  the data folder (default: the folder Tavrin uses,\n"
    "                     TAVRIN_DATA_FOLDER, else ~/.local/share/Tavrin)\n"
    "  --listen ADDR:PORT where to listen (default 127.0.0.1:8080; [::1]:8080 for IPv6).\n"
    "                     An address beyond this machine needs --tls-cert and --tls-key,\n"
    "                     or --insecure-http: passwords would cross the network in clear\n"
    "  --tls-cert FILE    the certificate chain (PEM) for HTTPS\n"
    "  --tls-key FILE     its private key (PEM)\n"
    "  --insecure-http    serve plain HTTP beyond this machine all the same\n"
    "  --state-dir DIR    the server's own files: the secret of the feed addresses\n"
    "                     (default ~/.local/state/tavrin-serve; never inside the data folder)\n"
    "  --revoke NAME      give NAME's calendar feed a new address (the old one answers\n"
    "                     404) and end; a running server takes it up within a second.\n"
    "                     Deleting the file \"secret\" of the state folder renews every address.\n"
    "\n"
    "Pages: / (who is where today), /week, /calendar (your feed addresses),\n"
    "/api/today?date=YYYY-MM-DD (JSON, as tavrin-cli today --json),\n"
    "/feeds/TOKEN/NAME.ics and /feeds/TOKEN/team.ics (no log-in).\n"
    "One line per request goes to standard error.\n"
    "\n"
    "Exit status: 0 stopped by a signal or revoked, 1 cannot serve, 64 wrong usage.\n";

// Say and Log both write under this mutex, so lines from different threads do not mix.
std::mutex gLogMutex;

void Say(std::string_view text) {
  // The text is passed through Utf8Printable before it reaches the terminal, because it may carry
  // user input such as a name or an argument.
  const std::string safe = Utf8Printable(text);
  std::lock_guard lock(gLogMutex);
  std::fprintf(stderr, "tavrin-serve: %s\n", safe.c_str());
}

struct Options {
  std::string dataFolder, listen = "127.0.0.1:8080", tlsCert, tlsKey, stateDir, revoke;
  bool insecure = false, revoking = false, help = false;
};

// The options, as a table: flags are named whole ("--insecure-http=1" is
// no flag); an option of a value is "--name VALUE" or "--name=VALUE", the
// last one given counts.
struct FlagOption {
  std::string_view name;
  // A pointer to a bool member of Options; ParseArgs sets it with o.*set.
  bool Options::*set;
};
constexpr FlagOption kFlags[] = {
    {"-h", &Options::help},
    {"--help", &Options::help},
    {"--insecure-http", &Options::insecure},
};
struct ValueOption {
  std::string_view name;
  std::string Options::*value;
};
constexpr ValueOption kValues[] = {
    {"--data-folder", &Options::dataFolder}, {"--listen", &Options::listen},      {"--tls-cert", &Options::tlsCert},
    {"--tls-key", &Options::tlsKey},         {"--state-dir", &Options::stateDir}, {"--revoke", &Options::revoke},
};

// Walks argv once. An exact flag match is taken first. Otherwise the argument must name a value
// option, and anything else ends parsing with nullopt after a message.
std::optional<Options> ParseArgs(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i], value;
    const FlagOption* flag = nullptr;
    for (const FlagOption& f : kFlags)
      if (arg == f.name) flag = &f;
    if (flag) {
      o.*flag->set = true;
      continue;
    }
    bool inlineValue = false;
    if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      inlineValue = true;
    }
    const ValueOption* option = nullptr;
    for (const ValueOption& v : kValues)
      if (arg == v.name) option = &v;
    if (!option) {
      Say("unknown argument " + arg + " (see tavrin-serve --help)");
      return std::nullopt;
    }
    if (!inlineValue) {
      if (i + 1 >= argc) {
        Say(arg + " needs a value");
        return std::nullopt;
      }
      // The next argument is taken whatever it looks like: "--revoke --help" revokes a user named
      // "--help".
      value = argv[++i];
    }
    // An empty value, as in "--state-dir=", is refused rather than falling back to the default.
    if (value.empty()) {
      Say(arg + " needs a value");
      return std::nullopt;
    }
    o.*option->value = value;
  }
  o.revoking = !o.revoke.empty();
  // Exactly one of the two given is a usage error; both or neither pass.
  if (o.tlsCert.empty() != o.tlsKey.empty()) {
    Say("--tls-cert and --tls-key go together");
    return std::nullopt;
  }
  return o;
}

struct ListenAddress {
  std::string host;
  int port = 0;
  bool loopback = false;
};

// "[::1]:8080" gives host "::1" and port 8080. Without brackets exactly one colon is allowed, so a
// bare IPv6 address fails, and "[]:80" fails for its empty host.
std::optional<ListenAddress> ParseListen(const std::string& text) {
  ListenAddress a;
  size_t colon;
  if (text.starts_with("[")) {
    const size_t close = text.find(']');
    if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') return std::nullopt;
    a.host = text.substr(1, close - 1);
    colon = close + 1;
  } else {
    colon = text.rfind(':');
    if (colon == std::string::npos || text.find(':') != colon) return std::nullopt;
    a.host = text.substr(0, colon);
  }
  const std::string port = text.substr(colon + 1);
  // At most five digits keep stoi inside an int; values up to 99999 are then checked against
  // 65535.
  if (a.host.empty() || port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  a.port = std::stoi(port);
  if (a.port > 65535) return std::nullopt;  // 0: any free port (the line "serving ..." names it)
  a.loopback = a.host == "localhost" || a.host == "::1" || a.host.starts_with("127.");
  return a;
}

std::string WithSlash(std::string dir) {
  // An empty text becomes "/".
  if (dir.empty() || dir.back() != '/') dir.push_back('/');
  return dir;
}

std::string DefaultStateDir() {
  // XDG_STATE_HOME is used only when it is absolute. An unset or empty HOME falls back to "/",
  // giving "/.local/state/tavrin-serve/".
  if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x == '/') return WithSlash(x) + "tavrin-serve/";
  const char* home = std::getenv("HOME");
  return WithSlash(home && *home ? home : "/") + ".local/state/tavrin-serve/";
}

// Makes the state folder (mode 0700 for what it makes) unless it lies in the
// data folder. False after a message.
bool PrepareStateDir(const std::string& stateDir, const std::string& dataFolder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Both paths are made absolute and normalised with their existing symlinks resolved, so the
  // inside test compares real locations.
  const fs::path state = fs::weakly_canonical(fs::absolute(stateDir, ec), ec);
  const fs::path data = fs::weakly_canonical(fs::absolute(dataFolder, ec), ec);
  if (ec) {
    Say("cannot resolve " + stateDir + ": " + ec.message());
    return false;
  }
  // Element-by-element prefix test; an equal path also counts as inside. Empty elements of the
  // parent, from a trailing slash, are skipped: "/data/" holds "/data/x".
  auto inside = [](const fs::path& child, const fs::path& parent) {
    auto c = child.begin();
    for (auto p = parent.begin(); p != parent.end(); ++p, ++c) {
      if (p->empty()) continue;
      if (c == child.end() || *c != *p) return false;
    }
    return true;
  };
  if (inside(state, data)) {
    Say("the state folder " + stateDir + " is inside the data folder " + dataFolder +
        "; tavrin-serve writes nothing there (use --state-dir)");
    return false;
  }
  fs::path built;
  // Each prefix is made in turn. EEXIST is accepted, so existing folders keep their mode, and a
  // file in the way is caught by the stat below.
  for (const fs::path& part : state) {
    built /= part;
    if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) {
      Say("cannot make the state folder " + built.string() + ": " + std::strerror(errno));
      return false;
    }
  }
  struct stat st {};
  if (::stat(state.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    Say("the state folder " + stateDir + " is not a folder");
    return false;
  }
  return true;
}

int Revoke(const Options& o, const std::string& dataFolder, FeedKeys& feeds) {
  // The name is converted with Utf8ToCp1252 before it is looked up and stored as a feed key.
  const std::string key = Utf8ToCp1252(o.revoke);
  auto m = std::make_unique<Office>();
  const WholeSetResult r = ReadWholeSet(dataFolder, *m);
  if (r.ok) {
    // A row below 1 counts as no such user. The name is only checked when the data could be read;
    // otherwise the value is renewed anyway.
    if (RowOfPersonKey(*m, key) < 1) {
      Say("there is no user named \"" + o.revoke + "\" (a second user of a name is \"Name (2)\")");
      return kExitUsage;
    }
  } else {
    Say("cannot read the data files (" + r.error + "); renewing the address of \"" + o.revoke + "\" all the same");
  }
  std::string error;
  if (!feeds.Revoke(key, error)) {
    Say(error);
    return kExitFailed;
  }
  Say("the calendar feed of \"" + o.revoke + "\" has a new address; the old one answers 404");
  return kExitOk;
}

template <typename Base>
class Listener : public Base {
 public:
  using Base::Base;
  // cpp-httplib listens with a short backlog; a burst of connections waits
  // in a longer one instead of being refused.
  void WidenBacklog() { ::listen(this->svr_sock_, kListenBacklog); }
};

void Log(const httplib::Request& req, const httplib::Response& res) {
  char when[32];
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  // The UTC stamp is 20 characters plus NUL, so 32 bytes is enough.
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
  // Address, method and path come from the client, so each passes through LoggedPath. The whole
  // line goes out in one fwrite.
  std::string line = std::string(when) + " " + LoggedPath(req.remote_addr) + " " + LoggedPath(req.method) + " " +
                     LoggedPath(req.path) + " " + std::to_string(res.status) + "\n";
  std::lock_guard lock(gLogMutex);
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void Answer(WebApp& app, const httplib::Request& req, httplib::Response& res) {
  WebRequest w;
  w.method = req.method;
  w.path = req.path;
  for (const auto& [k, v] : req.params) w.params.emplace(k, v);
  w.cookies = req.get_header_value("Cookie");
  w.client = req.remote_addr;
  w.host = req.get_header_value("Host");
  // A Host that is empty, longer than 255 bytes, or holds a quote, angle bracket, slash, backslash
  // or space is replaced by "localhost" before WebApp sees it.
  if (w.host.empty() || w.host.size() > 255 || w.host.find_first_of("\"<>/\\ ") != std::string::npos)
    w.host = "localhost";
  WebResponse r = app.Handle(w);
  res.status = r.status;
  for (auto& [k, v] : r.headers) res.headers.emplace(k, v);
  if (!r.stream) {
    res.set_content(r.body, r.contentType.c_str());
    return;
  }
  const std::string id = r.streamSession;
  res.set_header("Cache-Control", "no-store");
  res.set_chunked_content_provider(
      "text/event-stream",
      [&app, id, seen = uint64_t{0}, first = true](size_t, httplib::DataSink& sink) mutable {
        std::string message;
        if (first) {
          first = false;
          seen = app.Generation();
          message = "retry: 1000\nevent: state\ndata: " + std::to_string(seen) + "\n\n";
        } else {
          const uint64_t now = app.WaitForChange(seen, kStreamBeat);
          // The stream ends cleanly when the server stops or the session has ended, for example by
          // logout or by a Sweep.
          if (app.Stopping() || !app.SessionAlive(id)) {
            sink.done();
            return true;
          }
          if (now != seen) {
            seen = now;
            message = "id: " + std::to_string(now) + "\ndata: changed\n\n";
          } else {
            message = ": still here\n\n";
          }
        }
        // A false return from a failed write ends the stream.
        return sink.write(message.data(), message.size());
      },
      [&app, id](bool) { app.EndStream(id); });
}

template <typename Server>
void SetUp(Server& srv, WebApp& app, bool tls) {
  // Each server gets a pool of kWorkers threads, enough for kMaxStreams held streams plus other
  // connections.
  srv.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  srv.set_tcp_nodelay(true);
  srv.set_keep_alive_max_count(10000);
  srv.set_keep_alive_timeout(5);
  srv.set_read_timeout(10);
  srv.set_write_timeout(10);
  srv.set_payload_max_length(kMaxBodyBytes);
  httplib::Headers headers{
      {"Content-Security-Policy", "default-src 'self'; frame-ancestors 'none'; form-action 'self'; base-uri 'none'"},
      {"X-Content-Type-Options", "nosniff"},
      {"Referrer-Policy", "no-referrer"},
      {"X-Frame-Options", "DENY"},
  };
  // HSTS is sent only over TLS, since a plain-HTTP answer would not be honoured; max-age is one
  // year in seconds.
  if (tls) headers.emplace("Strict-Transport-Security", "max-age=31536000");
  srv.set_default_headers(headers);
  srv.set_logger(Log);
  // Everything but POST is answered before a body would be read; a POST's
  // form (bounded by the payload limit: 413) is read first.
  srv.set_pre_routing_handler([&app](const httplib::Request& req, httplib::Response& res) {
    if (req.method == "POST") return httplib::Server::HandlerResponse::Unhandled;
    Answer(app, req, res);
    return httplib::Server::HandlerResponse::Handled;
  });
  // ".*" matches every path, so all POSTs reach Answer once their body has been read.
  srv.Post(".*", [&app](const httplib::Request& req, httplib::Response& res) { Answer(app, req, res); });
  srv.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // Only answers with no body get one, the status number alone, such as "404\n".
    if (res.body.empty()) {
      res.set_content(std::to_string(res.status) + "\n", "text/plain; charset=utf-8");
    }
  });
  srv.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    // Exception details stay out of the answer; the client sees a plain 500.
    res.status = 500;
    res.set_content("internal error\n", "text/plain; charset=utf-8");
  });
}

template <typename Server>
int Serve(Server& srv, WebApp& app, FeedKeys& feeds, ListenAddress at, bool tls, const std::string& folder) {
  SetUp(srv, app, tls);
  // For port 0, bind_to_any_port answers the chosen port. It is stored in at.port so the "serving"
  // line below names it.
  const bool bound = at.port == 0 ? (at.port = srv.bind_to_any_port(at.host)) > 0 : srv.bind_to_port(at.host, at.port);
  if (!bound) {
    Say("cannot listen on " + at.host + ":" + std::to_string(at.port));
    return kExitFailed;
  }
  srv.WidenBacklog();

  // Signals are taken by one thread, which stops the server.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  std::atomic<bool> stopping{false}, signalled{false};
  std::thread signals([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    signalled = true;
    stopping = true;
    app.Stop();
    srv.stop();
  });

  // The data folder, the feed values and the sessions are looked at four
  // times a second; every feed value follows the users of the data.
  std::thread watch([&] {
    std::string lastError;
    for (int tick = 1; !stopping; ++tick) {
      std::string error;
      app.Refresh();
      if (const auto data = app.Data()) {
        // The first entry of keys, when there is one, is left out; min keeps an empty list from
        // being passed over its end.
        std::vector<std::string> keys(data->keys.begin() + std::min<size_t>(1, data->keys.size()), data->keys.end());
        // Sync runs only after a successful Refresh, so values are never written against an unread
        // secret. error holds whichever one failed.
        if (feeds.Refresh(error)) feeds.Sync(keys, error);
      }
      if (tick % 240 == 0) app.Tidy();
      // A data error wins over a feed error. A problem is logged only when it differs from the
      // last pass, so a lasting error appears once and a recovery allows the next one to be logged
      // again.
      std::string problem = app.DataError().empty() ? error : "cannot read the data files: " + folder + app.DataError();
      if (!problem.empty() && problem != lastError) Say(problem);
      lastError = problem;
      std::this_thread::sleep_for(kCheckEvery);
    }
  });

  Say("serving " + folder + " on " + std::string(tls ? "https" : "http") + "://" +
      (at.host.find(':') != std::string::npos ? "[" + at.host + "]" : at.host) + ":" + std::to_string(at.port) + "/");
  // Blocks until srv.stop, called from the signal thread, or until listening fails.
  srv.listen_after_bind();
  // stopping ends the watch loop at its next pass, and app.Stop ends waiting event streams.
  stopping = true;
  app.Stop();
  // When listening ended without a signal, the signal thread is still in sigwait, so it is woken
  // with SIGTERM to allow the join.
  if (!signalled) pthread_kill(signals.native_handle(), SIGTERM);
  signals.join();
  watch.join();
  return kExitOk;
}

int Run(int argc, char** argv) {
  const std::optional<Options> o = ParseArgs(argc, argv);
  if (!o) return kExitUsage;
  if (o->help) {
    std::fwrite(kHelp.data(), 1, kHelp.size(), stdout);
    return kExitOk;
  }
  const std::string folder = WithSlash(o->dataFolder.empty() ? DataFolder() : o->dataFolder);
  const std::string stateDir = WithSlash(o->stateDir.empty() ? DefaultStateDir() : o->stateDir);
  // A default state folder that cannot be used is a failure; one given by --state-dir is a usage
  // error.
  if (!PrepareStateDir(stateDir, folder)) return o->stateDir.empty() ? kExitFailed : kExitUsage;
  FeedKeys feeds(stateDir);
  std::string error;
  // The secret is read or made before --revoke, so a revoke on a new state folder also makes the
  // secret.
  if (!feeds.Refresh(error)) {
    Say(error);
    return kExitFailed;
  }
  // --revoke ends here, before --listen and TLS options are checked.
  if (o->revoking) return Revoke(*o, folder, feeds);

  const std::optional<ListenAddress> at = ParseListen(o->listen);
  if (!at) {
    Say("--listen " + o->listen + " is not ADDR:PORT (127.0.0.1:8080, [::1]:8080)");
    return kExitUsage;
  }
  const bool tls = !o->tlsCert.empty();
  if (!at->loopback && !tls && !o->insecure) {
    Say("listening on " + at->host +
        " would send passwords across the network in clear: give --tls-cert and "
        "--tls-key, or --insecure-http");
    return kExitUsage;
  }

  sigset_t block;
  sigemptyset(&block);
  sigaddset(&block, SIGINT);
  sigaddset(&block, SIGTERM);
  // Blocked before any thread is started (WebApp's workers, the server pool, the watch thread), so
  // every thread inherits the mask and only sigwait takes these signals.
  pthread_sigmask(SIG_BLOCK, &block, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  WebApp::Settings settings;
  settings.dataFolder = folder;
  settings.tls = tls;
  settings.maxStreams = kMaxStreams;
  // Password checks run at a lower priority than the pages: a flood of wrong
  // passwords waits for the CPU, the pages do not.
  settings.checkThreadStart = [] { ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10); };
  WebApp app(settings, feeds,
             [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); });
  // The first read and Sync happen before listening, so tokens exist for the first requests. A
  // failure here is only reported; the watch thread keeps trying.
  if (!app.Refresh())
    Say("cannot read the data files yet: " + folder + app.DataError());
  else if (const auto data = app.Data()) {
    std::vector<std::string> keys(data->keys.begin() + std::min<size_t>(1, data->keys.size()), data->keys.end());
    if (!feeds.Sync(keys, error)) Say(error);
  }

  if (tls) {
    Listener<httplib::SSLServer> srv(o->tlsCert.c_str(), o->tlsKey.c_str());
    // is_valid is false when the certificate or key cannot be loaded.
    if (!srv.is_valid()) {
      Say("cannot use the certificate " + o->tlsCert + " with the key " + o->tlsKey);
      return kExitFailed;
    }
    return Serve(srv, app, feeds, *at, true, folder);
  }
  Listener<httplib::Server> srv;
  return Serve(srv, app, feeds, *at, false, folder);
}

}  // namespace
}  // namespace tavrin::serve

int main(int argc, char** argv) {
  // Password hashing is installed before anything reads the data or checks a password.
  tavrin::InstallPasswordHashing();
  // It only looks: it never takes the lock, also not to read a steady set.
  tavrin::AllowReadersToTakeTheLock(false);
  try {
    return tavrin::serve::Run(argc, argv);
  } catch (const std::exception& e) {
    tavrin::serve::Say(e.what());
    return tavrin::kExitFailed;
  }
}
