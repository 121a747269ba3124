// The addresses of the calendar feeds of tavrin-serve. A person's token is
// an HMAC-SHA-256 of the person key and a random value of that person under
// a secret; the team has a random value of its own. The secret ("secret")
// and the values ("feeds") live in the state folder, both mode 0600, made on
// first use. Renewing a person's value (--revoke) changes that token alone;
// deleting the secret changes every token. A person who leaves the data
// loses the value, so a user deleted and added again gets a new token.
// Several processes may share the state folder (the server and --revoke):
// every change of the values is made under a lock on "feeds.lock", on the
// values as they are on disk.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::serve {

class FeedKeys {
 public:
  // stateDir ends in "/" and exists.
  explicit FeedKeys(std::string stateDir);

  // Reads the secret and the values, making the secret when it is missing
  // (or was deleted since), and reads the values again when their file
  // changed. False (and error) when the state folder cannot be used.
  bool Refresh(std::string& error);

  // Gives every key of `keys` (model text) a value and forgets the values of
  // keys that are gone. Writes only when something changed.
  bool Sync(const std::vector<std::string>& keys, std::string& error);
  // A new value for key (whether or not it had one).
  bool Revoke(const std::string& key, std::string& error);

  // 64 hex digits; empty when key has no value.
  std::string PersonToken(const std::string& key) const;
  std::string TeamToken() const;
  // Compared in constant time; a key without a value matches nothing.
  bool PersonMatches(const std::string& key, std::string_view token) const;
  bool TeamMatches(std::string_view token) const;

  // A mark that the browser once logged in as key (it lets the name's
  // back-off pass that browser); an HMAC under the same secret.
  std::string KnownMark(const std::string& key) const;

 private:
  struct Values {
    std::string team;
    std::map<std::string, std::string> people;  // key -> value (hex)
  };
  std::string Mac(std::string_view message) const;
  bool LoadSecret(std::string& error);
  bool LoadValues(Values& into, std::string& error) const;
  bool WriteValues(const Values& v, std::string& error) const;
  template <typename F>
  bool Change(F change, std::string& error);

  std::string dir_;
  mutable std::mutex mutex_;
  std::string secret_;  // raw bytes
  std::string secretStamp_, valuesStamp_;
  Values values_;
};

}  // namespace tavrin::serve
