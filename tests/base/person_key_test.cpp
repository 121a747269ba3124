#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/person_key.h"

namespace tavrin {
namespace {

using Names = std::vector<std::string>;

TEST(PersonKey, KeysTable) {
  const struct {
    Names names;
    Names keys;
  } cases[] = {
      {{}, {}},
      {{"!Admin", "Ann", "Bob"}, {"!Admin", "Ann", "Bob"}},
      {{"Ann", "Bob", "Ann", "Ann"}, {"Ann", "Bob", "Ann (2)", "Ann (3)"}},
      // A plain name that looks like a key keeps it; the shared name skips it.
      {{"Ann", "Ann", "Ann (2)"}, {"Ann", "Ann (3)", "Ann (2)"}},
      {{"Ann (2)", "Ann", "Ann"}, {"Ann (2)", "Ann", "Ann (3)"}},
      // Two users named "Ann (2)" and two named "Ann": every key differs.
      {{"Ann", "Ann (2)", "Ann", "Ann (2)"}, {"Ann", "Ann (2)", "Ann (3)", "Ann (2) (2)"}},
      // Bytes compare exactly: letter case and the empty name are names too.
      {{"ann", "Ann", "", ""}, {"ann", "Ann", "", " (2)"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PersonKeys(c.names), c.keys);
    for (size_t i = 0; i < c.keys.size(); ++i) {
      EXPECT_EQ(FindPersonByKey(c.names, c.keys[i]), static_cast<int>(i)) << c.keys[i];
    }
  }
  EXPECT_EQ(FindPersonByKey(Names{"Ann", "Bob"}, "Ann (2)"), -1);
  EXPECT_EQ(FindPersonByKey(Names{"Ann", "Bob"}, "Carl"), -1);
}

}  // namespace
}  // namespace tavrin
