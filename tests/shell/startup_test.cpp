/*
 * Checks start-up: StartRun sets the session's id from the installed Random generator, staying
 * within 0 to 9998 at both extremes and over many draws, and ResetOffice leaves the office empty
 * with no lock held.
 */
#include <gtest/gtest.h>

#include "model/office.h"
#include "model/session.h"
#include "shell/startup.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

using StartupTest = test::TavrinTest;

TEST_F(StartupTest, SessionIdStaysInRange) {
  // The extremes of the generator, and many ordinary draws.
  struct Edge : Random {
    double v;
    explicit Edge(double x) : v(x) {}
    void Seed(uint64_t) override {}
    // Returns the same value on every draw, so the id that value produces can be checked exactly.
    double Next() override { return v; }
  };
  // The upper edge is the largest double below 1.
  Edge low(0.0), high(0.9999999999999999);
  InstallRandom(&low);
  StartRun(session());
  EXPECT_EQ(session().SessionId, 0);
  InstallRandom(&high);
  StartRun(session());
  EXPECT_EQ(session().SessionId, 9998);
  InstallRandom(&random);
  for (int i = 0; i < 2000; ++i) {
    clock.timer = i * 0.37;
    StartRun(session());
    ASSERT_GE(session().SessionId, 0);
    ASSERT_LE(session().SessionId, 9998);
  }
}

TEST_F(StartupTest, ModelStartsEmpty) {
  ResetOffice();
  const Office& m = office();
  EXPECT_EQ(m.UserCount, 0);
  EXPECT_EQ(m.LocationCount, 0);
  EXPECT_EQ(m.StartDate, 0);
  EXPECT_FALSE(session().HaveLock);
  EXPECT_FALSE(session().NewUserMode);
  EXPECT_EQ(m.UserNames[0], "");
  EXPECT_EQ(m.TimeTable[99][999][1], 0);
}

}  // namespace
}  // namespace tavrin
