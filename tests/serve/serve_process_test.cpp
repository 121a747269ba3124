// tavrin-serve started as a process and spoken to over HTTP (cpp-httplib's
// client) on a data folder written by the office helper.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "serve/serve_child.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::RunOffice;
using test::ServeChild;
using Clock = std::chrono::steady_clock;

// Only whether the piece occurs anywhere is checked, so a match may fall inside a longer word or
// tag.
bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// Everything about every file of a folder that a write would change.
std::map<std::string, std::string> FolderState(const std::string& folder) {
  // Keyed by file name, so a file added, removed or renamed also changes the map.
  std::map<std::string, std::string> state;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // lstat describes a link itself rather than its target, so a link swapped for another target
    // also shows; the zero-initialised struct leaves a failed call as all zeros.
    struct stat st {};
    ::lstat(entry.path().c_str(), &st);
    // Inode, size, modification time to the nanosecond, the nanosecond part of the change time and
    // a hash of the contents: a file replaced by rename gets a new inode, and one rewritten in
    // place changes its times or hash.
    state[entry.path().filename().string()] =
        std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
        std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_ctim.tv_nsec) + " " +
        std::to_string(std::hash<std::string>{}(test::ReadText(entry.path())));
  }
  return state;
}

// Used both as the HTTP read timeout in seconds and, times ten steps of 100 ms, as the bound on
// polling after a revoke.
constexpr int kAnswerSeconds = 300;

class ServeProcessTest : public ::testing::Test {
 protected:
  // The data folder must exist before the office helper writes into it.
  void SetUp() override { fs::create_directory(data_); }

  // The office, and a server on it.
  void Start(bool fastHash = true) {
    // The helper and the server are given the same fastHash, so the stored hashes and the server's
    // checking use the same cost.
    ASSERT_EQ(RunOffice(data_, {}, scratch_, fastHash), 0) << test::ReadText(scratch_ + "office.err");
    // The state folder lies beside the data folder in the scratch folder, never inside it; the
    // last test shows the server refusing one inside.
    server_ = std::make_unique<ServeChild>(std::vector<std::string>{"--data-folder", data_, "--state-dir", state_},
                                           scratch_, fastHash);
    // A port of 0 means the server never started listening, as in the refused starts of the last
    // test.
    ASSERT_GT(server_->port(), 0) << server_->Err();
  }
  // Waits for an answer far past the slowest (a password hashed by a
  // sanitized build on a busy machine).
  httplib::Client Client() {
    // A fresh client per call, so each request opens its own connection.
    httplib::Client c("127.0.0.1", server_->port());
    c.set_read_timeout(kAnswerSeconds);
    return c;
  }
  // Logs in; the Cookie header of the session.
  std::string LogIn(const std::string& name, const std::string& password) {
    auto r = Client().Post("/login", httplib::Params{{"name", name}, {"password", password}});
    EXPECT_TRUE(r);
    if (!r) return {};
    EXPECT_EQ(r->status, 303) << r->body;
    const std::string set = r->get_header_value("Set-Cookie", 0);
    // Keeps only "name=value" before the first ';', which is the form a Cookie request header
    // takes.
    return set.substr(0, set.find(';'));
  }
  httplib::Result Get(const std::string& path, const std::string& cookie = {}) {
    httplib::Headers h;
    // An empty cookie sends no Cookie header at all, which is how the tests ask without a session.
    if (!cookie.empty()) h.emplace("Cookie", cookie);
    return Client().Get(path.c_str(), h);
  }

  // Declared before the strings below, so it is initialised first and they can read its path.
  const test::ScratchFolder scratchFolder_{"tavrin-serve-proc"};
  // data_ and state_ end in '/' so file names can be appended directly.
  const std::string scratch_ = scratchFolder_.path(), data_ = scratch_ + "data/", state_ = scratch_ + "state/";
  std::unique_ptr<ServeChild> server_;
};

TEST_F(ServeProcessTest, LogInLogOutAndNothingWithoutASession) {
  Start();
  // Each page, the JSON and the event stream all refuse a request without a session.
  for (const char* path : {"/", "/week", "/calendar", "/api/today", "/events"}) {
    auto r = Get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 401) << path;
  }
  // The name goes as UTF-8 bytes for é, while the helper stores user 4 as the one-byte "Zo\xe9",
  // so the server has to match across the two encodings.
  auto login = Client().Post("/login", httplib::Params{{"name", "Zo\xc3\xa9"}, {"password", "pass-4"}});
  ASSERT_TRUE(login);
  EXPECT_EQ(login->status, 303);
  EXPECT_EQ(login->get_header_value("Location"), "/");
  const std::string set = login->get_header_value("Set-Cookie", 0);
  // The session id is 64 hex digits, 32 random bytes written out.
  EXPECT_TRUE(std::regex_match(set, std::regex("tavrin_session=[0-9a-f]{64}; Path=/; HttpOnly; SameSite=Strict")))
      << set;
  const std::string cookie = set.substr(0, set.find(';'));

  auto board = Get("/", cookie);
  ASSERT_TRUE(board);
  EXPECT_EQ(board->status, 200);
  // User 1's name must come out HTML-escaped, never as a live tag.
  EXPECT_TRUE(Has(board->body, "&lt;b&gt;Bold&lt;/b&gt;"));
  // Only the first 23 characters, "default-src 'self'; fra", are pinned, so the rest of the policy
  // may change.
  EXPECT_EQ(board->get_header_value("Content-Security-Policy").substr(0, 23), "default-src 'self'; fra");
  EXPECT_EQ(board->get_header_value("X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(board->get_header_value("Referrer-Policy"), "no-referrer");
  EXPECT_EQ(board->get_header_value("X-Frame-Options"), "DENY");
  auto json = Get("/api/today", cookie);
  ASSERT_TRUE(json);
  EXPECT_EQ(json->status, 200);
  EXPECT_TRUE(json->body.starts_with("{\"date\":")) << json->body;

  httplib::Headers h{{"Cookie", cookie}};
  auto out = Client().Post("/logout", h, "", "application/x-www-form-urlencoded");
  ASSERT_TRUE(out);
  EXPECT_EQ(out->status, 303);
  // The old cookie no longer opens anything once logged out.
  EXPECT_EQ(Get("/", cookie)->status, 401);

  // One access line per request, without the password or the session id.
  server_->Stop();
  const std::string log = server_->Err();
  EXPECT_TRUE(Has(log, "127.0.0.1 POST /login 303"));
  EXPECT_TRUE(Has(log, "127.0.0.1 GET / 200"));
  EXPECT_FALSE(Has(log, "pass-4"));
  // "tavrin_session=" is 15 characters, so substr(15) is the bare session id, which must not
  // appear in the log.
  EXPECT_FALSE(Has(log, cookie.substr(15)));
}

// The real hash cost: a wrong name costs a hash as a wrong password does.
// At the program's hash cost. That both check one hash is tested in
// serve_core_test (ServeAppTest), how long each takes in bench/bench_serve.cpp.
TEST_F(ServeProcessTest, AWrongNameAndAWrongPasswordGetTheSameAnswer) {
  // Start(false) keeps the program's real hash cost, so a quick answer for an unknown name would
  // show.
  Start(false);
  auto attempt = [&](const std::string& name) {
    auto r = Client().Post("/login", httplib::Params{{"name", name}, {"password", "not it"}});
    EXPECT_TRUE(r) << httplib::to_string(r.error());
    // The form keeps the name typed; the rest of the answer is the same.
    std::string body = r ? r->body : std::string();
    // "value=\"" is 7 characters; erasing the typed name after it leaves both answers comparable
    // byte for byte.
    if (const size_t at = body.find("value=\"" + name + "\""); at != std::string::npos) body.erase(at + 7, name.size());
    return r ? std::to_string(r->status) + "\n" + body : std::string();
  };
  // Two rounds of two attempts give the four failures.
  for (int i = 0; i < 2; ++i) {  // four failures: under the back-off's free ones
    const std::string byName = attempt("Nobody " + std::to_string(i));
    // Alternates between two names the helper created, so only the password is wrong.
    const std::string byPassword = attempt(i % 2 ? "Ann" : "Zo\xc3\xa9");
    EXPECT_EQ(byName, byPassword);
    EXPECT_TRUE(byName.starts_with("401\n"));
  }
}

TEST_F(ServeProcessTest, LimitsAnswer429And413) {
  Start();
  for (int i = 0; i < 5; ++i) {
    // Five wrong passwords for Ann use up the free attempts.
    auto r = Client().Post("/login", httplib::Params{{"name", "Ann"}, {"password", "guess"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 401);
  }
  // Even the right password, pass-5, is then refused with 429 until the back-off ends.
  auto slowed = Client().Post("/login", httplib::Params{{"name", "Ann"}, {"password", "pass-5"}});
  ASSERT_TRUE(slowed);
  EXPECT_EQ(slowed->status, 429);
  EXPECT_FALSE(slowed->get_header_value("Retry-After").empty());

  // A body of about 100,000 bytes must be refused as too large before any login is tried.
  const std::string big = "name=Ann&password=" + std::string(100000, 'x');
  auto large = Client().Post("/login", big, "application/x-www-form-urlencoded");
  ASSERT_TRUE(large);
  EXPECT_EQ(large->status, 413);
  auto method = Client().Put("/", "", "text/plain");
  ASSERT_TRUE(method);
  EXPECT_EQ(method->status, 405);
}

TEST_F(ServeProcessTest, FeedTokensRightWrongAndRevoked) {
  Start();
  const std::string cookie = LogIn("Zo\xc3\xa9", "pass-4");
  auto page = Get("/calendar", cookie);
  ASSERT_TRUE(page);
  std::smatch own;
  const std::string body = page->body;
  // The feed path carries Zoé percent-encoded as UTF-8, %C3%A9.
  ASSERT_TRUE(std::regex_search(body, own, std::regex("/feeds/[0-9a-f]{64}/Zo%C3%A9\\.ics"))) << body;
  const std::string feed = own[0];

  auto right = Get(feed);
  ASSERT_TRUE(right);
  EXPECT_EQ(right->status, 200);
  EXPECT_TRUE(Has(right->body, "BEGIN:VCALENDAR"));
  std::string wrong = feed;
  // "/feeds/" is 7 characters, so index 8 is the token's second hex digit; flipping it between 'a'
  // and 'b' keeps a well-formed but unknown token.
  wrong[8] = wrong[8] == 'a' ? 'b' : 'a';
  EXPECT_EQ(Get(wrong)->status, 404);

  auto revoke = test::WaitExit(test::Spawn(TAVRIN_SERVE_PATH,
                                           {"--data-folder", data_, "--state-dir", state_, "--revoke", "Zo\xc3\xa9"},
                                           scratch_ + "revoke.out", scratch_ + "revoke.err", true));
  EXPECT_EQ(revoke, 0) << test::ReadText(scratch_ + "revoke.err");
  // The running server takes the new value up within a second or so; a
  // busy machine is given far longer.
  int status = 0;
  // At most 3000 tries 100 ms apart, 300 seconds in all, stopping as soon as the old feed answers
  // 404.
  for (int i = 0; i < 10 * kAnswerSeconds && (status = Get(feed)->status) != 404; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(status, 404);
  const std::string again = Get("/calendar", cookie)->body;
  std::smatch renewed;
  ASSERT_TRUE(std::regex_search(again, renewed, std::regex("/feeds/[0-9a-f]{64}/Zo%C3%A9\\.ics")));
  // A revoke hands out a new token rather than none, and the new one works.
  EXPECT_NE(renewed[0], feed);
  EXPECT_EQ(Get(renewed[0])->status, 200);

  // An unknown name is not revoked.
  EXPECT_EQ(test::WaitExit(test::Spawn(TAVRIN_SERVE_PATH,
                                       {"--data-folder", data_, "--state-dir", state_, "--revoke", "Nobody"},
                                       scratch_ + "revoke.out", scratch_ + "revoke.err", true)),
            64);
}

TEST_F(ServeProcessTest, PagesGoLiveAndNothingIsWrittenIntoTheDataFolder) {
  Start();
  // The sixth user shares the name Ann with the fifth and logs in as "Ann (2)" with pass-6.
  const std::string cookie = LogIn("Ann (2)", "pass-6");
  std::atomic<bool> changed{false};
  std::string stream;
  std::thread listener([&] {
    httplib::Client c("127.0.0.1", server_->port());
    c.set_read_timeout(kAnswerSeconds);
    c.Get("/events", httplib::Headers{{"Cookie", cookie}}, [&](const char* data, size_t n) {
      stream.append(data, n);
      if (Has(stream, "data: changed")) changed = true;
      // Returning false once the change is seen ends the receive, so the join below returns.
      return !changed;
    });
  });
  // Gives the stream time to be open before the change is written, so the notice is not missed.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  // Another desk saves a change while pages, feeds and the JSON are asked for.
  std::atomic<bool> asking{true};
  // Keeps the server reading pages, feeds and a failing login while the helper writes.
  std::thread pages([&] {
    while (asking) {
      for (const char* path : {"/", "/week", "/calendar", "/api/today"}) Get(path, cookie);
      Client().Post("/login", httplib::Params{{"name", "Ann"}, {"password", "wrong"}});
    }
  });
  // How soon the pages hear of it is measured by bench/serve_live.sh.
  ASSERT_EQ(RunOffice(data_, {"--office", "Head Office"}, scratch_), 0);
  listener.join();
  EXPECT_TRUE(changed) << stream;
  // The new location name reaches the page, not only the event.
  EXPECT_TRUE(Has(Get("/", cookie)->body, "Head Office"));

  // From here on the folder holds still, however much is asked.
  const auto before = FolderState(data_);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  asking = false;
  pages.join();
  EXPECT_EQ(FolderState(data_), before);
  EXPECT_EQ(server_->Stop(), 0);
  // Checked again after the stop, so shutting down writes nothing either.
  EXPECT_EQ(FolderState(data_), before);
}

// Without the stamp of the moment each was made.
std::string WithoutStamps(const std::string& ics) {
  // Each DTSTAMP line, its CRLF included, is dropped, as it records the moment of generation and
  // differs between runs.
  return std::regex_replace(ics, std::regex("DTSTAMP:[0-9TZ]+\r\n"), "");
}

TEST_F(ServeProcessTest, TheJsonAndTheCalendarsAreThoseOfTavrinCli) {
  Start();
  const std::string cookie = LogIn("Zo\xc3\xa9", "pass-4");
  auto cli = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"--data-folder", data_});
    const test::CliRun run = test::RunCli(std::move(args), scratch_ + "cli");
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  };
  const std::string today = cli({"today", "--json"});
  auto json = Get("/api/today", cookie);
  ASSERT_TRUE(json);
  // The JSON must equal the CLI's output byte for byte.
  EXPECT_EQ(json->body, today);
  // Another day, named in each one's own form.
  const std::string day = cli({"today", "--json", "--date", "04/01/2027"});
  EXPECT_EQ(Get("/api/today?date=2027-01-04", cookie)->body, day);

  fs::create_directory(scratch_ + "ics");
  // The CLI writes one file per user, named by the UTF-8 name, plus team.ics.
  cli({"ics", "--to", scratch_ + "ics"});
  const std::string page = Get("/calendar", cookie)->body;
  std::smatch own, team;
  ASSERT_TRUE(std::regex_search(page, own, std::regex("/feeds/[0-9a-f]{64}/Zo%C3%A9\\.ics")));
  ASSERT_TRUE(std::regex_search(page, team, std::regex("/feeds/[0-9a-f]{64}/team\\.ics")));
  // The feed served over HTTP must match the file the CLI wrote, stamps aside.
  EXPECT_EQ(WithoutStamps(Get(own[0])->body), WithoutStamps(test::ReadText(scratch_ + "ics/Zo\xc3\xa9.ics")));
  EXPECT_EQ(WithoutStamps(Get(team[0])->body), WithoutStamps(test::ReadText(scratch_ + "ics/team.ics")));
}

// 200 open pages (25 sessions with 8 live streams each) hold 200
// connections; the pages, the JSON and a log-in are still answered, and a
// ninth stream of a session is refused.
TEST_F(ServeProcessTest, TwoHundredOpenPagesDoNotStarveTheRest) {
  Start();
  std::vector<std::string> cookies;
  // Odd sessions are Ann (pass-5), even ones Zoé (pass-4), alternating over 25 logins.
  for (int i = 0; i < 25; ++i) cookies.push_back(LogIn(i % 2 ? "Ann" : "Zo\xc3\xa9", i % 2 ? "pass-5" : "pass-4"));
  std::atomic<int> open{0};
  std::vector<std::thread> streams;
  for (int i = 0; i < 200; ++i)
    streams.emplace_back([&, i] {
      httplib::Client c("127.0.0.1", server_->port());
      c.set_read_timeout(60);
      bool counted = false;
      // i / 8 gives each of the 25 cookies exactly 8 streams: streams 0 to 7 share cookie 0.
      c.Get("/events", httplib::Headers{{"Cookie", cookies[static_cast<size_t>(i / 8)]}}, [&](const char*, size_t) {
        if (!counted) ++open;
        counted = true;
        return true;
      });
    });
  // Waits at most 200 × 50 ms, 10 seconds, for every stream to deliver its first bytes.
  for (int i = 0; i < 200 && open < 200; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(open, 200);

  httplib::Client c("127.0.0.1", server_->port());
  // A short timeout, so a server starved by the open streams fails the test rather than hanging
  // it.
  c.set_read_timeout(5);
  httplib::Headers h{{"Cookie", cookies[0]}};
  for (const char* path : {"/", "/week", "/api/today"}) {
    auto r = c.Get(path, h);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 200) << path;
  }
  // Cookie 0 already holds 8 open streams, so a ninth is refused.
  auto ninth = c.Get("/events", h);
  ASSERT_TRUE(ninth);
  EXPECT_EQ(ninth->status, 429);
  EXPECT_FALSE(LogIn("Zo\xc3\xa9", "pass-4").empty());

  // Stopping the server ends every stream.
  EXPECT_EQ(server_->Stop(), 0);
  // The callbacks never stop a stream themselves, so these joins return only because the server
  // closed them.
  for (std::thread& t : streams) t.join();
}

TEST_F(ServeProcessTest, HttpsMarksTheCookieSecure) {
  // Skipped, not failed, where no openssl can make the certificate.
  if (std::system("command -v openssl >/dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl to make a certificate";
  ASSERT_EQ(RunOffice(data_, {}, scratch_), 0);
  const std::string cert = scratch_ + "cert.pem", key = scratch_ + "key.pem";
  ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" + key +
                         "' -out '" + cert + "' >/dev/null 2>&1")
                            .c_str()),
            0);
  ServeChild tls({"--data-folder", data_, "--state-dir", state_, "--tls-cert", cert, "--tls-key", key}, scratch_);
  ASSERT_GT(tls.port(), 0) << tls.Err();
  httplib::SSLClient c("127.0.0.1", tls.port());
  // Verification is off because the certificate is self-signed.
  c.enable_server_certificate_verification(false);
  auto r = c.Post("/login", httplib::Params{{"name", "Zo\xc3\xa9"}, {"password", "pass-4"}});
  ASSERT_TRUE(r) << httplib::to_string(r.error());
  EXPECT_EQ(r->status, 303);
  EXPECT_TRUE(r->get_header_value("Set-Cookie").ends_with("; HttpOnly; SameSite=Strict; Secure"))
      << r->get_header_value("Set-Cookie");
  // 31536000 seconds is 365 days of 86400 seconds.
  EXPECT_EQ(r->get_header_value("Strict-Transport-Security"), "max-age=31536000");
  // Plain HTTP gets no answer from it.
  httplib::Client plain("127.0.0.1", tls.port());
  auto p = plain.Get("/login");
  // On the TLS port a plain request either fails outright or gets something other than 200.
  EXPECT_TRUE(!p || p->status != 200);
}

TEST_F(ServeProcessTest, RefusesClearPasswordsAcrossTheNetworkAndAStateFolderInTheData) {
  ASSERT_EQ(RunOffice(data_, {}, scratch_), 0);
  // Listening on every interface without a certificate is refused with 64 before any port is
  // opened.
  ServeChild open({"--data-folder", data_, "--state-dir", state_, "--listen", "0.0.0.0:0"}, scratch_);
  EXPECT_EQ(open.port(), 0);
  EXPECT_EQ(open.Stop(), 64);
  EXPECT_TRUE(Has(open.Err(), "--tls-cert")) << open.Err();
  ServeChild inside({"--data-folder", data_, "--state-dir", data_ + "sub/state"}, scratch_);
  EXPECT_EQ(inside.Stop(), 64);
  EXPECT_TRUE(Has(inside.Err(), "inside the data folder")) << inside.Err();
  // The refused start must not have created the state folder inside the data folder.
  EXPECT_FALSE(fs::exists(data_ + "sub"));
}

}  // namespace
}  // namespace tavrin
