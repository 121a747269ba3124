#include "model/merge.h"

#include <map>
#include <span>
#include <tuple>

#include "base/calendar.h"
#include "model/person_keys.h"

namespace tavrin {
namespace {

std::span<const std::string> UsersOf(const Office& m) {
  const int count = m.UserCount < 0 ? 0 : (m.UserCount > kMaxIndex ? kMaxIndex : m.UserCount);
  return std::span<const std::string>(m.UserNames.data(), static_cast<size_t>(count) + 1);
}

int LocationCountOf(const Office& m) {
  return m.LocationCount < 0 ? 0 : (m.LocationCount > kMaxIndex ? kMaxIndex : m.LocationCount);
}

// The name a value stands for: the location's name, "" for nothing recorded,
// and for a number that names no location the number itself (kept as it is).
struct ValueName {
  bool location = false;
  std::string name;
  int raw = 0;
  bool operator==(const ValueName&) const = default;
};
ValueName NameOfValue(const Office& m, int v) {
  if (v >= 1 && v <= LocationCountOf(m)) return {true, m.Locations[v], 0};
  return {false, {}, v};
}

// The index in `to` of a location name: the same index when its name still
// matches, else the first location of that name; -1 when none has it.
int FindLocation(const Office& to, const std::string& name, int sameIndex) {
  const int count = LocationCountOf(to);
  if (sameIndex >= 1 && sameIndex <= count && to.Locations[sameIndex] == name) return sameIndex;
  for (int k = 1; k <= count; ++k)
    if (to.Locations[k] == name) return k;
  return -1;
}

// Why a change of a user was left out (the reasons of a user, not a place).
const char* WhyUserLeftOut(LostReason reason) {
  switch (reason) {
    case LostReason::UserChanged: return "the user was deleted, renamed or given a new password meanwhile";
    case LostReason::UserUncertain: return "the user can no longer be told apart from another user of that name";
    default: return "the user was deleted or renamed meanwhile";
  }
}

std::string Plural(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// A half-day's value as the merge message names it.
std::string ShownValue(const ValueName& v, int half) {
  if (v.location) return v.name;
  if (v.raw == 0) return half == kPM ? "(as AM)" : "(nothing)";
  return "(unknown place " + std::to_string(v.raw) + ")";
}

}  // namespace

bool MergeReport::Changes(DataFile file) const { return (changedFiles & DataFileBit(file)) != 0; }

std::string MergeReport::Message() const {
  std::string text;
  if (!lost.empty()) {
    text += Plural(static_cast<int>(lost.size()), "of your changes was", "of your changes were");
    text += " not saved:";
    // Grouped by reason and by whom or where, in a steady order.
    std::map<std::tuple<int, std::string, bool>, std::pair<int, std::pair<int64_t, int64_t>>> groups;
    for (const LostChange& c : lost) {
      const bool password = c.date < 0;
      const std::string& what = c.reason == LostReason::LocationGone ? c.location : c.user;
      auto [it, fresh] =
          groups.try_emplace({static_cast<int>(c.reason), what, password}, std::pair{0, std::pair{c.date, c.date}});
      ++it->second.first;
      if (!fresh && !password) {
        it->second.second.first = std::min(it->second.second.first, c.date);
        it->second.second.second = std::max(it->second.second.second, c.date);
      }
    }
    for (const auto& [key, value] : groups) {
      const auto& [reason, what, password] = key;
      const int n = value.first;
      const auto [first, last] = value.second;
      text += "\r\n";
      if (password) {
        text += "the password of " + what + ": " + WhyUserLeftOut(static_cast<LostReason>(reason));
        continue;
      }
      text += Plural(n, "half-day", "half-days");
      switch (static_cast<LostReason>(reason)) {
        case LostReason::UserGone:
        case LostReason::UserChanged:
        case LostReason::UserUncertain: text += " of " + what; break;
        case LostReason::LocationGone: text += " at " + what; break;
        case LostReason::DateGone: break;
      }
      text += first == last ? " on " + ShortDate(first) : " from " + ShortDate(first) + " to " + ShortDate(last);
      switch (static_cast<LostReason>(reason)) {
        case LostReason::UserGone:
        case LostReason::UserChanged:
        case LostReason::UserUncertain:
          text += std::string(": ") + WhyUserLeftOut(static_cast<LostReason>(reason));
          break;
        case LostReason::LocationGone: text += ": the location was deleted meanwhile"; break;
        case LostReason::DateGone: text += ": the date is no longer in the timetable (the start date moved)"; break;
      }
    }
  }
  if (overwritten > 0) {
    if (!text.empty()) text += "\r\n\r\n";
    text += Plural(overwritten, "half-day was", "half-days were");
    text += " changed at another desk since you read ";
    text += overwritten == 1 ? "it; it now holds your value." : "them; they now hold your values.";
    // Which, and what was there: "17/12/2024 AM: Home -> Office".
    bool severalUsers = false;
    for (const ReplacedValue& r : replaced) severalUsers = severalUsers || r.user != replaced.front().user;
    size_t shown = 0;
    for (; shown < replaced.size(); ++shown) {
      const ReplacedValue& r = replaced[shown];
      text += "\r\n";
      if (severalUsers) text += r.user + ", ";
      text += ShortDate(r.date) + (r.half == kAM ? " AM: " : " PM: ") + r.was + " -> " + r.now;
    }
    if (shown > 0 && overwritten > static_cast<int>(shown))
      text += "\r\nand " + std::to_string(overwritten - static_cast<int>(shown)) + " more";
  }
  return text;
}

void ChosenHalfDays::Add(const std::string& personKey, int64_t date, int half) {
  chosen_[personKey].insert({date, half});
}

void ChosenHalfDays::Add(const ChosenHalfDays& more) {
  for (const auto& [key, halves] : more.chosen_) chosen_[key].insert(halves.begin(), halves.end());
}

bool ChosenHalfDays::Has(const std::string& personKey, int64_t date, int half) const {
  const auto it = chosen_.find(personKey);
  return it != chosen_.end() && it->second.contains({date, half});
}

bool HasPendingChanges(const Office& base, const Office& mine, const ChosenHalfDays& chosen) {
  if (!chosen.empty()) return true;
  const int users = static_cast<int>(UsersOf(mine).size());
  for (int u = 0; u < users; ++u) {
    if (mine.Passwords[u] != base.Passwords[u]) return true;
    if (mine.TimeTable[u] != base.TimeTable[u]) return true;
  }
  return false;
}

MergeReport MergeOffice(const Office& base, const Office& mine, const Office& disk, Office& out,
                        const SealCheck& sealOnly, const ChosenHalfDays& chosen) {
  MergeReport report;
  if (&out != &disk) out = disk;
  // `out` may be `disk`: what disk held is read from these copies only where
  // it matters, before anything is written over it.
  // Each user by the one rule of the same person, from what this desk read
  // to what is on disk, before anything of disk is overwritten.
  report.people = FindSamePeople(base, out, sealOnly);
  const int users = static_cast<int>(std::min(report.people.size(), UsersOf(mine).size()));
  std::vector<int> rows(static_cast<size_t>(users), -1);
  std::vector<LostReason> gone(static_cast<size_t>(users), LostReason::UserGone);
  for (int u = 0; u < users; ++u) {
    const PersonPlace& p = report.people[static_cast<size_t>(u)];
    rows[static_cast<size_t>(u)] = p.row;
    if (p.fate == PersonFate::Changed) gone[static_cast<size_t>(u)] = LostReason::UserChanged;
    if (p.fate == PersonFate::Uncertain) gone[static_cast<size_t>(u)] = LostReason::UserUncertain;
  }
  const std::vector<std::string> keys = chosen.empty() ? std::vector<std::string>() : PersonKeysOf(mine);

  // Passwords: only those this desk changed.
  for (int u = 0; u < users; ++u) {
    if (mine.Passwords[u] == base.Passwords[u]) continue;
    const int to = rows[u];
    if (to < 0) {
      // Only the seal of a clear password: nothing of the user's to tell.
      if (sealOnly && sealOnly(base.Passwords[u], mine.Passwords[u])) continue;
      report.lost.push_back({gone[u], mine.UserNames[u], {}, -1});
      continue;
    }
    // A sealing of the old clear password never replaces a password that was
    // changed elsewhere meanwhile: the seal is of a password no longer in use.
    if (out.Passwords[to] != base.Passwords[u] && sealOnly && sealOnly(base.Passwords[u], mine.Passwords[u])) continue;
    if (out.Passwords[to] != mine.Passwords[u]) {
      out.Passwords[to] = mine.Passwords[u];
      report.changedFiles |= DataFileBit(DataFile::Pass);
    }
    ++report.applied;
  }

  // The timetable: the half-days this desk changed, by person, date and
  // location name.
  const bool sameDays = base.StartDate == out.StartDate;
  for (int u = 0; u < users; ++u) {
    const bool anyChosen = !keys.empty() && chosen.HasAny(keys[u]);
    if (mine.TimeTable[u] == base.TimeTable[u] && !anyChosen) continue;
    const int to = rows[u];
    WorkingDayWalk walk(mine.StartDate);
    for (int d = 0; d < kDays; ++d) {
      const int64_t date = walk.Next();
      for (int h = 0; h < 2; ++h) {
        const int was = base.TimeTable[u][d][h];
        const int now = mine.TimeTable[u][d][h];
        if (now == was && !(anyChosen && chosen.Has(keys[u], date, h))) continue;
        const ValueName value = NameOfValue(mine, now);
        if (to < 0) {
          report.lost.push_back({gone[u], mine.UserNames[u], value.name, date});
          continue;
        }
        const int day = sameDays ? d : WorkingDayIndexOf(out.StartDate, date);
        if (day < 0) {
          report.lost.push_back({LostReason::DateGone, mine.UserNames[u], value.name, date});
          continue;
        }
        int v = now;
        if (value.location) {
          v = FindLocation(out, value.name, now);
          if (v < 0) {
            report.lost.push_back({LostReason::LocationGone, mine.UserNames[u], value.name, date});
            continue;
          }
        }
        int16_t& cell = out.TimeTable[to][day][h];
        // Changed on disk too: what disk holds no longer stands for what this
        // desk read there.
        if (cell != v && NameOfValue(out, cell) != NameOfValue(base, was)) {
          ++report.overwritten;
          if (report.replaced.size() < MergeReport::kReplacedListed)
            report.replaced.push_back(
                {mine.UserNames[u], date, h, ShownValue(NameOfValue(out, cell), h), ShownValue(value, h)});
        }
        if (cell != v) {
          cell = static_cast<int16_t>(v);
          report.changedFiles |= DataFileBit(DataFile::TimeTable);
        }
        ++report.applied;
      }
    }
  }
  return report;
}

}  // namespace tavrin
