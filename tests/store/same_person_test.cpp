// The one rule of "the same person" between two readings of the users: the
// person key confirmed by the stored password entry, a unique hash followed
// when namesakes move, and nobody carried over when it cannot be told.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/office.h"
#include "model/same_person.h"

namespace tavrin {
namespace {

// A stored entry shaped as the program's hashes are.
std::string H(const std::string& tag) { return "$argon2id$v=19$m=8,t=1,p=1$" + tag; }

using Users = std::vector<std::pair<std::string, std::string>>;  // name, entry; row 0 the administrator

// Row 0 is always the administrator with a hashed entry, and users fill rows 1 to n; UserCount
// counts only the users, so two users give rows 1 and 2 and a count of 2.
std::unique_ptr<Office> Reading(const Users& users) {
  auto m = std::make_unique<Office>();
  m->UserNames[0] = kAdminName;
  m->Passwords[0] = H("admin");
  for (size_t i = 0; i < users.size(); ++i) {
    m->UserNames[i + 1] = users[i].first;
    m->Passwords[i + 1] = users[i].second;
  }
  m->UserCount = static_cast<int16_t>(users.size());
  return m;
}

// Only Same carries a row; the other fates use -1, which the comparisons below also check.
constexpr PersonPlace Same(int row) { return {PersonFate::Same, row}; }
constexpr PersonPlace kGone{PersonFate::Gone, -1};
constexpr PersonPlace kChanged{PersonFate::Changed, -1};
constexpr PersonPlace kUncertain{PersonFate::Uncertain, -1};

// Renders a place as text so a failing case prints readably; the names array is indexed by the
// enum value, so its order has to follow PersonFate's.
std::string Show(const PersonPlace& p) {
  const char* fates[] = {"Same", "Gone", "Changed", "Uncertain"};
  return std::string(fates[static_cast<int>(p.fate)]) + " " + std::to_string(p.row);
}

TEST(SamePersonTest, FollowsEachUserFromOneReadingToTheNext) {
  struct Case {
    const char* what;
    Users before, now;
    std::vector<PersonPlace> places;  // for rows 1.. of before
  };
  // A trace of the first case: before is Ann 1, Bob 2, Cara 3 and now is Cara 1, Bob 2. Ann is
  // Gone, Bob stays at 2 and Cara follows her hash to 1.
  const std::vector<Case> cases = {
      {"a deletion moves the last user into the freed row",
       {{"Ann", H("a")}, {"Bob", H("b")}, {"Cara", H("c")}},
       {{"Cara", H("c")}, {"Bob", H("b")}},
       {kGone, Same(2), Same(1)}},
      {"a rename is another person", {{"Bob", H("b")}}, {{"Rob", H("b")}}, {kGone}},
      {"a password changed at another desk: the key no longer confirmed",
       {{"Bob", H("b")}},
       {{"Bob", H("b2")}},
       {kChanged}},
      {"a clear password of an older file replaced by another", {{"Bob", "b"}}, {{"Bob", "c"}}, {kChanged}},
      {"the first of two namesakes deleted: the second follows her hash, the first is nobody",
       {{"Ann", H("a1")}, {"Bob", H("b")}, {"Ann", H("a2")}},
       {{"Ann", H("a2")}, {"Bob", H("b")}},
       {kChanged, Same(2), Same(1)}},
      {"a deletion reorders three namesakes: each follows her own hash",
       {{"Ann", H("a1")}, {"Bob", H("b")}, {"Ann", H("a2")}, {"Dan", H("d")}, {"Ann", H("a3")}},
       {{"Ann", H("a1")}, {"Ann", H("a3")}, {"Ann", H("a2")}, {"Dan", H("d")}},
       {Same(1), kGone, Same(3), Same(4), Same(2)}},
      {"namesakes kept in the clear, the first deleted: neither can be told",
       {{"Ann", "x"}, {"Bob", "b"}, {"Ann", "y"}},
       {{"Ann", "y"}, {"Bob", "b"}},
       {kUncertain, Same(2), kUncertain}},
      {"namesakes with equal entries, one deleted: neither can be told",
       {{"Ann", H("same")}, {"Ann", H("same")}},
       {{"Ann", H("same")}},
       {kUncertain, kUncertain}},
      {"namesakes unchanged, clear or equal: the key still names its row",
       {{"Ann", "x"}, {"Bob", "b"}, {"Ann", "x"}, {"Cy", "c"}},
       {{"Ann", "x"}, {"Cy", "c"}, {"Ann", "x"}},
       {Same(1), kGone, Same(3), Same(2)}},
      {"a user named like a key never takes a namesake's place",
       {{"Ann", H("a1")}, {"Ann", H("a2")}},
       {{"Ann", H("a1")}, {"Ann (2)", H("a2")}, {"Ann", H("a2")}},
       {Same(1), Same(3)}},
      {"a namesake added after them changes nothing",
       {{"Ann", "x"}, {"Ann", "y"}},
       {{"Ann", "x"}, {"Ann", "y"}, {"Ann", "z"}},
       {Same(1), Same(2)}},
      {"a namesake added, hashes: each keeps her row",
       {{"Ann", H("a1")}, {"Ann", H("a2")}},
       {{"Ann", H("a1")}, {"Ann", H("a2")}, {"Ann", H("a3")}},
       {Same(1), Same(2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = Reading(c.before), now = Reading(c.now);
    const std::vector<PersonPlace> places = FindSamePeople(*before, *now);
    // There is one place per row of before, the administrator included, hence the count of users
    // plus one.
    ASSERT_EQ(places.size(), c.before.size() + 1);
    EXPECT_EQ(Show(places[0]), Show(Same(0))) << "the administrator";
    for (size_t u = 1; u < places.size(); ++u) {
      EXPECT_EQ(Show(places[u]), Show(c.places[u - 1])) << "row " << u << " " << c.before[u - 1].first;
      // The single-row lookup must agree with the whole-table result for every row.
      EXPECT_EQ(FindSamePerson(*before, static_cast<int>(u), *now), places[u]);
    }
  }
}

TEST(SamePersonTest, AClearPasswordSealedElsewhereIsStillThePerson) {
  // Stands for sealing at another desk: the new entry counts as this password's seal only if it
  // equals H of the old clear text.
  const SealCheck seal = [](const std::string& before, const std::string& after) { return after == H(before); };
  const auto before = Reading({{"Bob", "b"}, {"Ann", "x"}, {"Ann", "y"}});
  // Bob's and the first Ann's clear passwords are sealed, while the second Ann stays in the clear,
  // so each namesake keeps her row.
  const auto now = Reading({{"Bob", H("b")}, {"Ann", H("x")}, {"Ann", "y"}});
  EXPECT_EQ(FindSamePerson(*before, 1, *now, seal), Same(1));
  EXPECT_EQ(FindSamePerson(*before, 2, *now, seal), Same(2)) << "the namesakes are the same people in the same order";
  EXPECT_EQ(FindSamePerson(*before, 3, *now, seal), Same(3));
  // Without the check, a changed entry is a changed entry.
  EXPECT_EQ(FindSamePerson(*before, 1, *now), kChanged);
  // Another password sealed is not this one's seal.
  const auto other = Reading({{"Bob", H("c")}, {"Ann", "x"}, {"Ann", "y"}});
  // H("c") is not H("b"), so the seal check fails and Bob counts as changed.
  EXPECT_EQ(FindSamePerson(*before, 1, *other, seal), kChanged);
}

TEST(SamePersonTest, ARowThatIsNoUserIsNobody) {
  const auto m = Reading({{"Ann", H("a")}});
  // With one user, row 2 lies past UserCount and -1 lies before the table; both are nobody, while
  // row 1 matches itself.
  EXPECT_EQ(FindSamePerson(*m, 2, *m), kGone);
  EXPECT_EQ(FindSamePerson(*m, -1, *m), kGone);
  EXPECT_EQ(FindSamePerson(*m, 1, *m), Same(1));
}

}  // namespace
}  // namespace tavrin
