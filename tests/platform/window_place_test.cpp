#include "platform/window_place.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace {

bool Inside(const ScreenRect& screen, const ScreenRect& r) {
  return r.x >= screen.x && r.y >= screen.y && r.Right() <= screen.Right() && r.Bottom() <= screen.Bottom();
}

// A board of 570 x 400 beside a menu of 380 x 190 on screens of several sizes
// and with the menu in several places.
TEST(PlaceBeside, BesideTheAnchorNeverOverIt) {
  const struct {
    const char* name;
    ScreenRect screen, anchor;
    ScreenRect window;       // where the board goes
    ScreenRect movedAnchor;  // where the menu then stands
  } cases[] = {
      {"to the right, level", {0, 0, 1920, 1080}, {770, 445, 380, 190}, {1150, 445, 570, 400}, {770, 445, 380, 190}},
      {"level, held on the screen",
       {0, 0, 1920, 1080},
       {770, 880, 380, 190},
       {1150, 680, 570, 400},
       {770, 880, 380, 190}},
      {"to the left", {0, 0, 1920, 1080}, {1400, 100, 380, 190}, {830, 100, 570, 400}, {1400, 100, 380, 190}},
      {"below", {0, 0, 800, 700}, {210, 100, 380, 190}, {210, 290, 570, 400}, {210, 100, 380, 190}},
      {"above", {0, 0, 800, 700}, {210, 500, 380, 190}, {210, 100, 570, 400}, {210, 500, 380, 190}},
      {"the menu moves up", {0, 0, 800, 600}, {210, 205, 380, 190}, {210, 200, 570, 400}, {210, 10, 380, 190}},
      {"the menu moves left", {0, 0, 1000, 300}, {310, 55, 380, 190}, {430, 0, 570, 400}, {50, 55, 380, 190}},
      {"a screen with an offset",
       {100, 50, 1920, 1080},
       {870, 495, 380, 190},
       {1250, 495, 570, 400},
       {870, 495, 380, 190}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SideBySide p = PlaceBeside(c.screen, c.anchor, 570, 400);
    EXPECT_EQ(p.window, c.window);
    EXPECT_EQ(p.anchor, c.movedAnchor);
    EXPECT_FALSE(Overlap(p.window, p.anchor));
    EXPECT_TRUE(Inside(c.screen, p.anchor));
  }
  // A screen too small for both: the board stays on it, overlapping.
  const ScreenRect tiny{0, 0, 640, 480};
  const SideBySide p = PlaceBeside(tiny, {130, 145, 380, 190}, 570, 400);
  EXPECT_TRUE(Inside(tiny, p.window));
  EXPECT_EQ(p.anchor, (ScreenRect{130, 145, 380, 190}));
}

TEST(PlaceBeside, OverlapIsSharingAPixel) {
  EXPECT_FALSE(Overlap({0, 0, 10, 10}, {10, 0, 10, 10}));  // edge to edge
  EXPECT_TRUE(Overlap({0, 0, 10, 10}, {9, 9, 10, 10}));
  EXPECT_FALSE(Overlap({0, 0, 10, 10}, {0, 10, 10, 10}));
}

}  // namespace
}  // namespace tavrin
