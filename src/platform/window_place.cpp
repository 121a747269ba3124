#include "platform/window_place.h"

#include <algorithm>

namespace tavrin {
namespace {

// The start of a span of `size` held inside [low, high); the low edge wins
// when it does not fit.
int Clamp(int start, int size, int low, int high) { return std::max(low, std::min(start, high - size)); }

}  // namespace

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
}

SideBySide PlaceBeside(const ScreenRect& screen, const ScreenRect& anchor, int width, int height) {
  SideBySide r{anchor, ScreenRect{0, 0, width, height}};
  const int levelY = Clamp(anchor.y, height, screen.y, screen.Bottom());
  const int levelX = Clamp(anchor.x, width, screen.x, screen.Right());
  if (anchor.Right() + width <= screen.Right()) {
    r.window.x = anchor.Right();
    r.window.y = levelY;
  } else if (anchor.x - width >= screen.x) {
    r.window.x = anchor.x - width;
    r.window.y = levelY;
  } else if (anchor.Bottom() + height <= screen.Bottom()) {
    r.window.x = levelX;
    r.window.y = anchor.Bottom();
  } else if (anchor.y - height >= screen.y) {
    r.window.x = levelX;
    r.window.y = anchor.y - height;
  } else if (anchor.width + width <= screen.width) {
    // Side by side once the anchor moves left.
    r.anchor.x = screen.Right() - width - anchor.width;
    r.window.x = r.anchor.Right();
    r.window.y = levelY;
  } else if (anchor.height + height <= screen.height) {
    // One above the other once the anchor moves up.
    r.anchor.y = screen.Bottom() - height - anchor.height;
    r.window.x = levelX;
    r.window.y = r.anchor.Bottom();
  } else {
    r.window.x = Clamp(anchor.Right(), width, screen.x, screen.Right());
    r.window.y = levelY;
  }
  return r;
}

}  // namespace tavrin
