/*
 * Answers the web server's HTTP requests: login with per-client and per-name back-off, session
 * cookies, the day's board, the week and calendar pages, a JSON board, iCalendar feeds addressed
 * by token, and a live-update event stream. Refresh rereads the data folder only when its stamp
 * changed and publishes an immutable DataSnapshot under dataMutex_. Each handler takes one
 * snapshot through Data() and works on it alone, so a refresh during a request never mixes two
 * data sets. Every new snapshot gets a higher generation, which resets the page cache, wakes
 * WaitForChange waiters and revalidates sessions against the passwords' seals. Handle routes each
 * request and adds "Cache-Control: no-store" unless the handler set its own.
 */
#include "tavrin-serve/serve_app.h"

#include <sodium.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <span>

#include "access/authenticate.h"
#include "access/password_hash.h"
#include "base/calendar.h"
#include "base/name_fold.h"
#include "base/text.h"
#include "desk/view_data.h"
#include "folder/whole_set.h"
#include "model/person_keys.h"
#include "platform/seams.h"
#include "platform/settings.h"
#include "publish/board.h"
#include "publish/publish.h"
#include "publish/publish_ics.h"
#include "tavrin-serve/serve_pages.h"

namespace tavrin::serve {
namespace {

// Cookie holding the 64-character session id that SessionOf looks for.
constexpr const char* kSessionCookie = "tavrin_session";
// Cookie holding "hex(key).mark" for a browser that once logged in under that key; Login uses it
// to skip the name's back-off.
constexpr const char* kKnownCookie = "tavrin_known";
// The typed login name is cut to this many bytes before any conversion or lookup.
constexpr size_t kMaxNameBytes = 256;
// Cap on the week page's filter text, which also bounds the cache key built from it.
constexpr size_t kMaxFilterBytes = 100;
// The window of the feeds, as tavrin-cli ics makes them by default.
constexpr int kFeedWeeksBack = 4;
// With kFeedWeeksBack, a feed covers 28 days before today and 182 days after it.
constexpr int kFeedWeeksAhead = 26;

// A 32-byte BLAKE2b digest (libsodium generichash) of the stored password, as 64 hex characters. A
// session keeps this seal, so a changed password changes the seal and the session stops being
// valid at the next check.
std::string Seal(std::string_view stored) {
  unsigned char out[32];
  crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(stored.data()), stored.size(), nullptr, 0);
  return HexOf(std::string_view(reinterpret_cast<const char*>(out), sizeof out));
}

WebResponse Page(int status, std::string body) {
  WebResponse r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

WebResponse Json(int status, std::string body) {
  WebResponse r;
  r.status = status;
  r.contentType = "application/json; charset=utf-8";
  r.body = std::move(body);
  return r;
}

// A 303 makes the browser follow with GET, so a POSTed login or logout form is not sent again on
// reload. The body link is HTML-escaped for clients that do not follow redirects.
WebResponse Redirect(std::string to) {
  WebResponse r;
  r.status = 303;
  r.headers.emplace_back("Location", std::move(to));
  r.body = "<!DOCTYPE html><title>See other</title><a href=\"" + HtmlEscape(r.headers.back().second) + "\">Go on</a>\n";
  return r;
}

// A missing parameter and an empty one both read as "".
std::string Param(const WebRequest& req, const std::string& name) {
  auto it = req.params.find(name);
  return it == req.params.end() ? std::string() : it->second;
}

// The time of day of the snapshot, from Now().seconds; for example 45296 seconds gives "as of
// 12:34:56".
std::string AsOf() {
  const DateTime t = Now();
  char text[32];
  std::snprintf(text, sizeof text, "as of %02d:%02d:%02d", t.seconds / 3600 % 24, t.seconds / 60 % 60, t.seconds % 60);
  return text;
}

WebResponse NotAvailable() {
  WebResponse no = Page(503, MessagePage("Not available", "The data files cannot be read just now."));
  no.headers.emplace_back("Retry-After", "5");
  return no;
}

WebResponse TooMany(double wait, std::string_view message, std::string_view name) {
  WebResponse r = Page(429, LoginPage(message, name));
  // Retry-After is whole seconds and at least 1; a wait of 2.3 gives "3".
  r.headers.emplace_back("Retry-After", std::to_string(static_cast<long long>(std::ceil(std::max(wait, 1.0)))));
  return r;
}

}  // namespace

// Returns the value of the first "name=value" item in a Cookie header. Items are split on ';' and
// leading spaces are dropped, so "a=1; tavrin_session=xyz" gives "xyz". The '=' check stops
// "tavrin_sessionX=1" from matching. An absent cookie gives "".
std::string CookieValue(std::string_view header, std::string_view name) {
  size_t at = 0;
  while (at < header.size()) {
    size_t end = header.find(';', at);
    if (end == std::string_view::npos) end = header.size();
    std::string_view item = header.substr(at, end - at);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    if (item.size() > name.size() && item.substr(0, name.size()) == name && item[name.size()] == '=')
      return std::string(item.substr(name.size() + 1));
    at = end + 1;
  }
  return {};
}

// Any save that changes the set's state or one of its data stamp parts changes this string, and
// Refresh compares it to decide whether to reread.
std::string FolderStamp(const std::string& folder) {
  std::string s = LocateSet(folder).state;
  for (int64_t part : ReadDataStamp(folder).parts) s += ":" + std::to_string(part);
  return s;
}

// A path made fit for a log line. A feed's token is replaced by "-", so "/feeds/<token>/Ann.ics"
// logs as "/feeds/-/Ann.ics". At most 200 bytes are kept, and every control byte, space, non-ASCII
// byte and '%' is percent-encoded, so the line stays single and can be read back without
// ambiguity.
std::string LoggedPath(std::string_view path) {
  std::string shown(path);
  if (shown.starts_with("/feeds/")) {
    const size_t slash = shown.find('/', 7);
    shown = "/feeds/-" + (slash == std::string::npos ? std::string() : shown.substr(slash));
  }
  std::string out;
  for (unsigned char c : shown.substr(0, 200)) {
    if (c <= 0x20 || c >= 0x7F || c == '%') {
      char b[4];
      std::snprintf(b, sizeof b, "%%%02X", c);
      out += b;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The back-off tables hold up to backOffCapacity entries each. passwordGate_ limits how many
// logins wait for a check, and passwordChecks_ runs the hashing on passwordSlots threads.
WebApp::WebApp(Settings settings, FeedKeys& feeds, std::function<double()> steadyNow)
    : settings_(std::move(settings)),
      feeds_(feeds),
      now_(std::move(steadyNow)),
      byClient_(settings_.backOffCapacity),
      byName_(settings_.backOffCapacity),
      passwordGate_(settings_.passwordSlots),
      passwordChecks_(settings_.passwordSlots, settings_.checkThreadStart),
      // A wrong name is checked against this, as long as a right name's hash takes.
      dummyHash_(HashPassword(RandomHex(16))),
      // Generations differ between runs, so a page of an earlier run refreshes.
      generation_(static_cast<uint64_t>(std::time(nullptr)) << 16) {}

// Returns true only when a new snapshot was published. An unchanged stamp, or a failed read,
// returns false; a failed read keeps the previous snapshot and records the error for DataError.
bool WebApp::Refresh() {
  // The stamp is taken before the read, so a save that lands during the read leaves an old stamp
  // stored, and the next Refresh reads again instead of missing that save.
  const std::string stamp = FolderStamp(settings_.dataFolder);  // before the read: a save meanwhile reads again
  {
    std::lock_guard lock(dataMutex_);
    if (data_ && stamp == stamp_) return false;
  }
  auto model = std::make_shared<Office>();
  const WholeSetResult r = ReadWholeSet(settings_.dataFolder, *model);
  if (!r.ok) {
    std::lock_guard lock(dataMutex_);
    dataError_ = r.error;
    return false;
  }
  auto snap = std::make_shared<DataSnapshot>();
  // Clamped so a bad UserCount cannot index past the key and password arrays; slots 0 to count,
  // inclusive, are entered into `people`.
  const int count = std::clamp<int>(model->UserCount, 0, kMaxIndex);
  snap->keys = PersonKeysOf(*model);
  for (int i = 0; i <= count; ++i)
    snap->people[snap->keys[static_cast<size_t>(i)]] = {i, Seal(model->Passwords[static_cast<size_t>(i)])};
  snap->model = std::move(model);
  snap->asOf = AsOf();
  {
    std::lock_guard lock(dataMutex_);
    // Generations only grow within a run. The constructor starts them from the clock, shifted left
    // by 16 bits, so a page from an earlier run sees a different number.
    snap->generation = ++generation_;
    data_ = snap;
    stamp_ = stamp;
    dataError_.clear();
  }
  // Waiters in WaitForChange are woken only after data_ and its generation are both set under the
  // lock.
  changed_.notify_all();
  // Sessions whose person was removed, or whose password changed, are dropped as soon as the new
  // data is in.
  sessions_.Sweep(now_(), [&](const Session& s) { return StillValid(s, *snap); });
  return true;
}

// Periodic sweep of expired or invalid sessions against the current snapshot; nothing happens
// before the first successful read.
void WebApp::Tidy() {
  const auto data = Data();
  if (data) sessions_.Sweep(now_(), [&](const Session& s) { return StillValid(s, *data); });
}

std::shared_ptr<const DataSnapshot> WebApp::Data() const {
  std::lock_guard lock(dataMutex_);
  return data_;
}

std::string WebApp::DataError() const {
  std::lock_guard lock(dataMutex_);
  return dataError_;
}

// 0 before any data has been read; real generations are never 0.
uint64_t WebApp::Generation() const {
  std::lock_guard lock(dataMutex_);
  return data_ ? data_->generation : 0;
}

// Returns when the generation differs from `seen`, when Stop was called, or when `seconds` pass,
// whichever comes first. The caller gets the current generation (0 without data) and compares it
// with `seen` itself to tell a change from a timeout.
uint64_t WebApp::WaitForChange(uint64_t seen, double seconds) {
  std::unique_lock lock(dataMutex_);
  changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                    [&] { return (data_ && data_->generation != seen) || stopping_; });
  return data_ ? data_->generation : 0;
}

// stopping_ is set under the lock so no waiter can test the predicate between the set and the
// notify and then sleep through it.
void WebApp::Stop() {
  {
    std::lock_guard lock(dataMutex_);
    stopping_ = true;
  }
  changed_.notify_all();
}

bool WebApp::StillValid(const Session& s, const DataSnapshot& data) const {
  auto it = data.people.find(s.userKey);
  return it != data.people.end() && SameSecret(it->second.seal, s.passwordSeal);
}

// Use refreshes the session's last use, and the seal check drops a stream whose password changed.
bool WebApp::SessionAlive(const std::string& id) {
  const std::optional<Session> s = sessions_.Use(id, now_());
  const auto data = Data();
  return s && data && StillValid(*s, *data);
}

// Paired with a successful Events call, which counted the stream both globally and in the session.
void WebApp::EndStream(const std::string& id) {
  sessions_.RemoveStream(id);
  --streams_;
}

// Secure is added only when serving over TLS; otherwise the browser would never send the cookie
// back over plain HTTP.
std::string WebApp::CookieFlags() const {
  return std::string("; Path=/; HttpOnly; SameSite=Strict") + (settings_.tls ? "; Secure" : "");
}

// Serves a body made once per key and generation. A new generation empties the whole cache. `make`
// runs outside the lock, so two requests may build the same body at once; the result is stored
// only if no refresh happened meanwhile. At 512 entries the cache is emptied, not trimmed.
template <typename F>
std::string WebApp::Cached(const DataSnapshot& data, const std::string& key, F make) {
  constexpr size_t kMaxCached = 512;
  {
    std::lock_guard lock(cacheMutex_);
    if (cacheGeneration_ != data.generation) {
      cache_.clear();
      cacheGeneration_ = data.generation;
    }
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
  }
  std::string body = make();
  std::lock_guard lock(cacheMutex_);
  if (cacheGeneration_ == data.generation) {
    if (cache_.size() >= kMaxCached) cache_.clear();
    cache_.emplace(key, body);
  }
  return body;
}

// Returns the session id when the cookie names a live session. With `data`, a session whose person
// or password seal no longer matches is closed here. `out` receives a copy of the session when it
// is given.
std::optional<std::string> WebApp::SessionOf(const WebRequest& req, const DataSnapshot* data, Session* out) {
  const std::string id = CookieValue(req.cookies, kSessionCookie);
  // Ids are 64 characters, so anything else is refused without a lookup.
  if (id.size() != 64) return std::nullopt;
  const std::optional<Session> s = sessions_.Use(id, now_());
  if (!s) return std::nullopt;
  if (data && !StillValid(*s, *data)) {
    sessions_.Close(id);
    return std::nullopt;
  }
  if (out) *out = *s;
  return id;
}

WebResponse WebApp::Login(const WebRequest& req) {
  const std::string name = Param(req, "name").substr(0, kMaxNameBytes);
  const std::string typed = Param(req, "password");
  // The name as typed goes back into the form after a refusal.
  const std::string shownName = Cp1252ToUtf8(Utf8ToCp1252(name));
  const double now = now_();
  const auto data = Data();

  // The person meant: the key typed exactly, else the one key it matches
  // folded ("zoe" for "Zoé"). Spaces around it (a phone's keyboard adds one)
  // are no part of it. The back-off of a name is the person's, however it is
  // spelled; a name that means nobody has one per folded spelling.
  const std::string typedName = TrimSpaces(Utf8ToCp1252(name));
  // MatchTypedName returns -1 when there is no data, or when the folded name fits no key or more
  // than one.
  const int index = data ? MatchTypedName(data->keys, typedName) : -1;
  const std::string key = index >= 0 ? data->keys[static_cast<size_t>(index)] : typedName;
  // The "=" and "~" prefixes keep a real key and a folded unknown spelling apart in byName_, so
  // "~ann" never shares the back-off of the key "ann".
  const std::string backOffKey = index >= 0 ? "=" + key : "~" + FoldName(typedName);

  // The name's back-off does not hold back a browser that has logged in
  // under that name before, so a flood of guesses never locks its owner out.
  const std::string known = CookieValue(req.cookies, kKnownCookie);
  const std::string mark = feeds_.KnownMark(key);
  // SameSecret compares the cookie with "hex(key).mark". Without a mark for this key the browser
  // is never counted as known.
  const bool knownBrowser = !mark.empty() && SameSecret(known, HexOf(key) + "." + mark);
  // The client's back-off always applies; the name's back-off is skipped only for a known browser.
  const double wait =
      std::max(byClient_.WaitFor(req.client, now), knownBrowser ? 0.0 : byName_.WaitFor(backOffKey, now));
  if (wait > 0) {
    const long long seconds = static_cast<long long>(std::ceil(wait));
    return TooMany(
        wait,
        "Too many failed attempts. Try again in " + std::to_string(seconds) + (seconds == 1 ? " second." : " seconds."),
        shownName);
  }
  // Refused before the data, gate or hashing are touched; nothing is counted as a failure.
  if (typed.empty())
    return Page(401, LoginPage("An empty password is not accepted here. Set a password in Tavrin first.", shownName));
  if (typed == Cp1252ToUtf8(InitialAdminPassword()))
    return Page(401, LoginPage("The first password of a new data folder is not accepted here. "
                               "Change it in Tavrin first.",
                               shownName));
  // Checked after the cheap refusals so that they still answer while the data cannot be read.
  if (!data) return Page(503, MessagePage("Not available", "The data files cannot be read just now."));
  // When the gate stays full for passwordWaitSeconds, the client is told to retry after 2 seconds.
  if (!passwordGate_.Enter(settings_.passwordWaitSeconds))
    return TooMany(2, "Too many log-ins at once. Try again in a moment.", shownName);

  const std::string password = Utf8ToCp1252(typed);
  std::string seal;
  auto person = index >= 0 ? data->people.find(key) : data->people.end();
  if (person != data->people.end()) seal = person->second.seal;
  const bool ok = passwordChecks_.Run([&] {
    auto dummyCheck = [&] {
      std::string dummy = dummyHash_;
      PasswordMatches(password, dummy);
    };
    // An unknown name still costs one hash check, so the time of the answer does not reveal
    // whether the name exists.
    if (person == data->people.end()) {
      dummyCheck();
      return false;
    }
    // The same decision as the program's login and tavrin-cli set; a seal of
    // a clear password it makes is dropped (the server never writes).
    const Authentication a = Authenticate(*data->model, key, password);
    // A password kept in the clear (an older file) compares at once: the
    // dummy hash keeps the answer as slow as any other.
    if (a.storedInClear) dummyCheck();
    return a.accepted();
  });
  // Left in every case where Enter succeeded, since Run returns before this line whatever the
  // outcome.
  passwordGate_.Leave();

  // A failure counts against both the client and the name's back-off key.
  if (!ok) {
    byClient_.Failed(req.client, now);
    byName_.Failed(backOffKey, now);
    return Page(401, LoginPage("Wrong name or password.", shownName));
  }
  byClient_.Succeeded(req.client);
  byName_.Succeeded(backOffKey);
  // The session keeps the seal taken from this snapshot; StillValid later compares it with the
  // seal of newer data.
  const std::string id = sessions_.Open(key, seal, now);
  WebResponse r = Redirect("/");
  r.headers.emplace_back("Set-Cookie", std::string(kSessionCookie) + "=" + id + CookieFlags());
  // Max-Age 31536000 is 365 days of seconds; the known-browser cookie is set only when the key has
  // a mark.
  if (!mark.empty())
    r.headers.emplace_back(
        "Set-Cookie", std::string(kKnownCookie) + "=" + HexOf(key) + "." + mark + "; Max-Age=31536000" + CookieFlags());
  return r;
}

// Serves /feeds/<token>/<name>.ics. The team calendar needs the team token; a person's feed needs
// that person's token. Every other miss answers the same 404, so a probe cannot tell a wrong token
// from an unknown name.
WebResponse WebApp::Feed(const WebRequest& req, const DataSnapshot& data) {
  // /feeds/<token>/<name>.ics
  const std::string rest = req.path.substr(7);
  const size_t slash = rest.find('/');
  WebResponse notFound = Page(404, MessagePage("Not found", "There is no such calendar."));
  if (slash == std::string::npos || !rest.ends_with(".ics")) return notFound;
  const std::string token = rest.substr(0, slash);
  // Drops the token, the slash and the 4 bytes of ".ics": "<token>/Ann.ics" gives "Ann". An empty
  // name (from "<token>/.ics") is refused below.
  const std::string name = rest.substr(slash + 1, rest.size() - slash - 1 - 4);
  if (token.size() != 64 || name.empty() || name.find('/') != std::string::npos) return notFound;

  const Office& m = *data.model;
  const int64_t today = Now().day;
  // Window in days around today: 28 back and 182 ahead, from the two constants above.
  const int64_t from = today - 7 * kFeedWeeksBack, to = today + 7 * kFeedWeeksAhead;
  WebResponse r;
  r.contentType = "text/calendar; charset=utf-8";
  r.headers.emplace_back("Content-Disposition", "inline; filename=\"" + UrlEncode(name) + ".ics\"");
  if (name == kTeamCalendar && feeds_.TeamMatches(token)) {
    r.body = BuildCalendar(m, UsersInNameOrder(m), true, from, to, std::time(nullptr), "Tavrin: team");
    return r;
  }
  const std::string key = Utf8ToCp1252(name);
  auto person = data.people.find(key);
  const bool matches = feeds_.PersonMatches(key, token);  // compared whether or not the name is known
  // Slots below 1 are in `people` but have no feed of their own.
  if (!matches || person == data.people.end() || person->second.index < 1) return notFound;
  const int16_t u = static_cast<int16_t>(person->second.index);
  r.body = BuildCalendar(m, {u}, false, from, to, std::time(nullptr),
                         "Tavrin: " + Cp1252ToUtf8(m.UserNames[static_cast<size_t>(u)]));
  return r;
}

WebResponse WebApp::Asset(const WebRequest& req) {
  WebResponse a;
  // Only /style.css and /live.js reach here, so anything that is not the stylesheet is the script.
  const bool css = req.path == "/style.css";
  a.contentType = css ? "text/css; charset=utf-8" : "text/javascript; charset=utf-8";
  a.body = css ? StyleSheet() : LiveScript();
  // Cacheable for five minutes; Handle sees this header and does not add no-store.
  a.headers.emplace_back("Cache-Control", "max-age=300");
  return a;
}

WebResponse WebApp::LoginForm(const WebRequest& req) {
  const auto data = Data();
  // A browser that is already signed in skips the form.
  if (SessionOf(req, data.get(), nullptr)) return Redirect("/");
  return Page(200, LoginPage({}));
}

WebResponse WebApp::Logout(const WebRequest& req) {
  const std::string id = CookieValue(req.cookies, kSessionCookie);
  // The session is closed on the server; the cookie is also expired below, even when no session
  // was found.
  if (!id.empty()) sessions_.Close(id);
  WebResponse out = Redirect("/login");
  out.headers.emplace_back("Set-Cookie", std::string(kSessionCookie) + "=; Max-Age=0" + CookieFlags());
  return out;
}

WebResponse WebApp::FeedFile(const WebRequest& req) {
  const auto data = Data();
  if (!data) return NotAvailable();
  return Feed(req, *data);
}

// Returns a refusal response, or nullopt with `out` filled: snapshot, session, id, today, an
// optional date, and for pages and the API the team. Refusals take the form of the asker, JSON for
// the API, plain text for the event stream and a page otherwise.
std::optional<WebResponse> WebApp::SignIn(const WebRequest& req, Asker asker, SignedIn& out) {
  const bool api = asker == Asker::Api;
  out.data = Data();
  if (!out.data) return NotAvailable();
  const std::optional<std::string> id = SessionOf(req, out.data.get(), &out.session);
  if (!id) {
    if (api) return Json(401, "{\"error\":\"log in first\"}\n");
    if (asker == Asker::Events) {
      WebResponse no;
      no.status = 401;
      no.contentType = "text/plain; charset=utf-8";
      no.body = "log in first\n";
      return no;
    }
    return Page(401, LoginPage({}));
  }
  out.id = *id;
  out.today = Now().day;
  // An empty or missing date leaves out.date empty, which means the default day.
  if (const std::string d = Param(req, "date"); !d.empty() && !(out.date = ParseIsoDate(d))) {
    if (api) return Json(400, "{\"error\":\"date is not of the form YYYY-MM-DD\"}\n");
    return Page(400, MessagePage("Not a date", "The date must be of the form YYYY-MM-DD."));
  }
  // The event stream needs no team filter, so its team parameter is ignored.
  if (asker == Asker::Events) return std::nullopt;
  // ?team=NAME narrows the board and its counts to one team of Office.Dat.
  out.teamName = Param(req, "team");
  out.team = out.teamName.empty() ? std::nullopt : TeamFilter(*out.data->model, Utf8ToCp1252(out.teamName));
  if (!out.teamName.empty() && !out.team) {
    if (api) return Json(404, "{\"error\":\"there is no such team\"}\n");
    return Page(404, MessagePage("No such team", "There is no team of that name."));
  }
  return std::nullopt;
}

WebResponse WebApp::Events(const WebRequest& req) {
  SignedIn in;
  if (auto refused = SignIn(req, Asker::Events, in)) return *refused;
  // The counter is raised first and lowered again on refusal, so concurrent requests cannot
  // together pass maxStreams.
  if (streams_.fetch_add(1) >= settings_.maxStreams) {
    --streams_;
    WebResponse no = Page(429, MessagePage("Too many", "Too many live pages are open."));
    no.headers.emplace_back("Retry-After", "30");
    return no;
  }
  // The session's own stream limit; the global count taken above is given back when it refuses.
  if (!sessions_.AddStream(in.id)) {
    --streams_;
    WebResponse no = Page(429, MessagePage("Too many", "Too many live pages are open in this session."));
    no.headers.emplace_back("Retry-After", "30");
    return no;
  }
  WebResponse s;
  s.contentType = "text/event-stream";
  s.stream = true;
  s.streamSession = in.id;
  return s;
}

// Pages and JSON are made once per data, day and user, then served again.

WebResponse WebApp::ApiToday(const WebRequest& req) {
  SignedIn in;
  if (auto refused = SignIn(req, Asker::Api, in)) return *refused;
  const Office& m = *in.data->model;
  const int64_t day = in.date ? *in.date : DefaultBoardDate(m.StartDate, in.today);
  // Checked before the cache, so a day outside the range never builds or stores a board.
  if (WorkingDayIndexOf(m.StartDate, day) < 0)
    return Json(404, "{\"error\":\"" + ShortDate(day) + " is not one of the 1000 working days\"}\n");
  // The key has no user in it: the JSON board is the same for everyone with the same data, day and
  // team.
  return Json(200, Cached(*in.data, "json\n" + std::to_string(day) + "\n" + in.teamName,
                          [&] { return BoardJson(m, MakeDayBoard(m, day, in.team ? &*in.team : nullptr)); }));
}

WebResponse WebApp::Board(const WebRequest& req) {
  SignedIn in;
  if (auto refused = SignIn(req, Asker::Page, in)) return *refused;
  const Office& m = *in.data->model;
  const PageFrame frame{in.session.userKey, in.data->generation, in.data->asOf};
  // The page shows the viewer's key and today's date, so both are part of the cache key.
  const std::string who = "\n" + std::to_string(in.today) + "\n" + in.session.userKey;
  const int64_t day = in.date ? *in.date : DefaultBoardDate(m.StartDate, in.today);
  return Page(200, Cached(*in.data, "board\n" + std::to_string(day) + "\n" + in.teamName + who,
                          [&] { return BoardPage(m, day, in.today, frame, in.teamName); }));
}

WebResponse WebApp::Week(const WebRequest& req) {
  SignedIn in;
  if (auto refused = SignIn(req, Asker::Page, in)) return *refused;
  const Office& m = *in.data->model;
  const PageFrame frame{in.session.userKey, in.data->generation, in.data->asOf};
  const std::string who = "\n" + std::to_string(in.today) + "\n" + in.session.userKey;
  std::string filter = Param(req, "q");
  if (filter.size() > kMaxFilterBytes) filter.resize(kMaxFilterBytes);
  // Round-tripped through CP1252 so the filter in the key and on the page is the one the server
  // matches with.
  filter = Cp1252ToUtf8(Utf8ToCp1252(filter));
  // Unlike the board, the week does not skip to a working day; it defaults to today.
  const int64_t day = in.date ? *in.date : in.today;
  return Page(200, Cached(*in.data, "week\n" + std::to_string(day) + who + "\n" + filter,
                          [&] { return WeekPage(m, day, in.today, filter, frame); }));
}

WebResponse WebApp::Calendar(const WebRequest& req) {
  SignedIn in;
  if (auto refused = SignIn(req, Asker::Page, in)) return *refused;
  const PageFrame frame{in.session.userKey, in.data->generation, in.data->asOf};
  // Feed URLs are built from the request's Host header and the server's scheme.
  const std::string base = std::string(settings_.tls ? "https://" : "http://") + req.host;
  const std::string team = base + "/feeds/" + feeds_.TeamToken() + "/team.ics";
  std::string own;
  auto person = in.data->people.find(in.session.userKey);
  // A personal feed link is offered only for slots from 1 up with a token; otherwise `own` stays
  // empty.
  if (person != in.data->people.end() && person->second.index >= 1) {
    const std::string token = feeds_.PersonToken(in.session.userKey);
    if (!token.empty()) own = base + "/feeds/" + token + "/" + UrlEncode(Cp1252ToUtf8(in.session.userKey)) + ".ics";
  }
  return Page(200, CalendarPage(own, team, frame));
}

WebResponse WebApp::Handle(const WebRequest& req) {
  // Every path answered, walked in order: the first route of the path and
  // method answers. A path with routes for other methods only is refused
  // with 405 and the methods it has; a path with none is 404.
  struct Route {
    std::string_view method;
    std::string_view path;
    bool prefix;  // every path that begins with `path`
    WebResponse (WebApp::*answer)(const WebRequest&);
    std::string_view otherMethods;  // what a 405 of the path says
  };
  static constexpr std::string_view kUseGet = "Use GET here.";
  static const Route kRoutes[] = {
      {"GET", "/style.css", false, &WebApp::Asset, kUseGet},
      {"GET", "/live.js", false, &WebApp::Asset, kUseGet},
      {"GET", "/login", false, &WebApp::LoginForm, {}},
      {"POST", "/login", false, &WebApp::Login, {}},
      {"POST", "/logout", false, &WebApp::Logout, "Log out with the button of the page."},
      {"GET", "/feeds/", true, &WebApp::FeedFile, kUseGet},
      {"GET", "/", false, &WebApp::Board, kUseGet},
      {"GET", "/week", false, &WebApp::Week, kUseGet},
      {"GET", "/calendar", false, &WebApp::Calendar, kUseGet},
      {"GET", "/api/today", false, &WebApp::ApiToday, kUseGet},
      {"GET", "/events", false, &WebApp::Events, kUseGet},
  };

  WebResponse r = [&]() -> WebResponse {
    if (req.method != "GET" && req.method != "POST") {
      WebResponse no = Page(405, MessagePage("Not allowed", "Only GET and POST are answered here."));
      no.headers.emplace_back("Allow", "GET, POST");
      return no;
    }
    std::string allow;
    std::string_view refusal;
    for (const Route& route : kRoutes) {
      if (route.prefix ? !req.path.starts_with(route.path) : req.path != route.path) continue;
      // The first route that matches both path and method answers; the order of kRoutes matters
      // for prefix routes.
      if (req.method == route.method) return (this->*route.answer)(req);
      allow += (allow.empty() ? "" : ", ") + std::string(route.method);
      // With several routes on the path, the 405 text comes from the last one that matched the
      // path.
      refusal = route.otherMethods;
    }
    // No route matched the path at all; a path that matched only under other methods gets the 405
    // below with its Allow list.
    if (allow.empty()) return Page(404, MessagePage("Not found", "There is no such page."));
    WebResponse no = Page(405, MessagePage("Not allowed", std::string(refusal)));
    no.headers.emplace_back("Allow", allow);
    return no;
  }();
  bool cached = false;
  // A handler that set Cache-Control keeps it; every other response gets no-store, so pages with
  // personal or live data are never cached.
  for (const auto& h : r.headers) cached = cached || h.first == "Cache-Control";
  if (!cached) r.headers.emplace_back("Cache-Control", "no-store");
  return r;
}

}  // namespace tavrin::serve
