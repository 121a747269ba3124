/*
 * Resolves the data folder and the initial administrator password. Each is resolved in the same
 * order: an in-process override first, then an environment variable, then a built-in default.
 */
#include "platform/settings.h"

#include <cstdlib>
#include <filesystem>

namespace tavrin {
namespace {

std::string gFolderOverride;
std::string gPasswordOverride;
bool gPasswordOverridden = false;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string DefaultFolder() {
  std::string base = Env("XDG_DATA_HOME");
  if (base.empty()) {
    std::string home = Env("HOME");
    // With neither variable set, the folder becomes /tmp/.local/share/Tavrin/.
    if (home.empty()) home = "/tmp";
    base = home + "/.local/share";
  }
  return base + "/Tavrin/";
}

std::string WithSlash(std::string s) {
  // An empty string becomes "/".
  if (s.empty() || s.back() != '/') s.push_back('/');
  return s;
}

}  // namespace

std::string DataFolder() {
  if (!gFolderOverride.empty()) return WithSlash(gFolderOverride);
  std::string env = Env("TAVRIN_DATA_FOLDER");
  if (!env.empty()) return WithSlash(env);
  return DefaultFolder();
}

// Must test the same two sources, in the same order, as DataFolder.
bool DataFolderIsDefault() { return gFolderOverride.empty() && Env("TAVRIN_DATA_FOLDER").empty(); }

std::string InitialAdminPassword() {
  if (gPasswordOverridden) return gPasswordOverride;
  const char* v = std::getenv("TAVRIN_INITIAL_ADMIN_PASSWORD");
  // A variable that is set but empty is returned as an empty password. An empty
  // TAVRIN_DATA_FOLDER, by contrast, falls through to the default.
  if (v) return v;
  return "Rubek";
}

void OverrideDataFolder(const std::string& folder) { gFolderOverride = folder; }

void OverrideInitialAdminPassword(const std::string& password) {
  gPasswordOverride = password;
  // Passing an empty string clears the override rather than setting an empty password.
  gPasswordOverridden = !password.empty();
}

}  // namespace tavrin
