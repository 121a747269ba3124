/*
 * Helpers shared by the read-only publishing commands: parsing their date and week options,
 * narrowing users by name or team, reading the data folder as one set, and flushing standard
 * output at the end. Each helper that can fail prints its own message through cli::Err and returns
 * nullopt, nullptr or kExitFailed, so the caller only maps that to an exit status. A command
 * usually calls them in this order: options that need no data, then ReadData, then ChosenUsers or
 * TeamOption against the Office read, and Finish after its output.
 */
#include "publish_common.h"

#include <cstdio>

#include "base/calendar.h"
#include "base/exit_codes.h"
#include "base/text.h"
#include "cli_output.h"
#include "folder/whole_set.h"
#include "platform/file_system.h"
#include "platform/settings.h"
#include "publish/publish.h"

namespace tavrin {
namespace {

// Upper bound accepted by WeeksOption; four digits are enough to write it.
constexpr int kMaxWeeks = 1000;

}  // namespace

using cli::Err;
using cli::Shown;

// A missing option gives nullopt with no message, and a malformed one gives nullopt after a
// message; the caller tells the two apart by whether it had a value.
std::optional<int64_t> DateOption(std::string_view option, const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  const std::optional<int64_t> d = ParseShortDate(*value);
  if (!d) Err(std::string(option) + " " + Shown(*value) + " is not a date of the form DD/MM/YYYY");
  return d;
}

std::optional<int> WeeksOption(std::string_view option, const std::optional<std::string>& value, int fallback) {
  if (!value) return fallback;
  // At most four digits keeps std::stoi far from overflow. "12345" fails on length and "-3" on its
  // sign, and both become -1 so they are refused by the range check below.
  const bool digits = value->size() <= 4 && value->find_first_not_of("0123456789") == std::string::npos;
  const int n = digits ? std::stoi(*value) : -1;
  if (n < 0 || n > kMaxWeeks) {
    Err(std::string(option) + " " + Shown(*value) + " is not a number of weeks from 0 to " + std::to_string(kMaxWeeks));
    return std::nullopt;
  }
  return n;
}

// The result always follows UsersInNameOrder, not the order the names were typed. Naming "Bob Ann
// Bob" gives Ann then Bob, each once, because the names only mark slots in `chosen`.
std::optional<std::vector<int16_t>> ChosenUsers(const Office& m, const std::vector<std::string>& names) {
  std::vector<int16_t> all = UsersInNameOrder(m);
  if (names.empty()) return all;
  std::vector<bool> chosen(kSlots, false);
  for (const std::string& name : names) {
    const std::optional<int16_t> u = FindUser(m, name);
    if (!u) {
      Err("there is no user named \"" + name + "\"");
      return std::nullopt;
    }
    // A user index is a slot below kSlots, so it can index `chosen` directly.
    chosen[static_cast<size_t>(*u)] = true;
  }
  std::vector<int16_t> users;
  for (int16_t u : all)
    if (chosen[static_cast<size_t>(u)]) users.push_back(u);
  return users;
}

// The result is indexed by user slot; without --team every slot is true, so later filtering keeps
// everyone.
std::optional<std::vector<bool>> TeamOption(const Office& m, const std::optional<std::string>& team) {
  if (!team) return std::vector<bool>(kSlots, true);
  // Team names are kept in CP1252, so the UTF-8 name from the command line is converted before the
  // lookup.
  auto in = TeamFilter(m, Utf8ToCp1252(*team));
  if (!in) {
    // The teams there are, so that the name can be put right.
    std::string teams;
    for (const Team& t : m.Calendar.teams)
      teams += (teams.empty() ? "" : ", ") + std::string("\"") + ShownText(t.name) + "\"";
    Err("there is no team named \"" + *team + "\"; " +
        (teams.empty() ? std::string("the office has no teams") : "the teams are " + teams));
  }
  // Still nullopt here when the team was not found; the message above has already been printed.
  return in;
}

// Keeps the order of `users`; `in` must have an entry for every slot that appears in it.
std::vector<int16_t> OnlyIn(const std::vector<int16_t>& users, const std::vector<bool>& in) {
  std::vector<int16_t> kept;
  for (int16_t u : users)
    if (in[static_cast<size_t>(u)]) kept.push_back(u);
  return kept;
}

std::unique_ptr<Office> ReadData(const Folder& folder) {
  // Checked first so that a missing folder gets its own message instead of a read error from
  // ReadWholeSet.
  if (!Files().FolderExists(folder.path())) {
    Err("the data folder " + folder.path() + " does not exist");
    return nullptr;
  }
  auto m = std::make_unique<Office>();
  const WholeSetResult r = ReadWholeSet(folder.path(), *m);
  if (!r.ok) {
    // The error text from ReadWholeSet is appended directly to the folder path.
    Err("cannot read the data files: " + folder.path() + r.error);
    return nullptr;
  }
  return m;
}

int Finish() {
  // ferror catches a write that failed earlier, such as a closed pipe or a full disk, even when
  // the final flush itself succeeds.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    Err("cannot write to standard output");
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace tavrin
