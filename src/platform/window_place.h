// Where a window opens beside another on the screen, without Qt: the board
// of the main menu opens next to the menu rather than over it.
#pragma once

namespace tavrin {

// A rectangle in screen pixels: the left and top edges, the width and height.
struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int Right() const { return x + width; }    // one past the last column
  int Bottom() const { return y + height; }  // one past the last row
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// True when the two rectangles share a pixel.
bool Overlap(const ScreenRect& a, const ScreenRect& b);

struct SideBySide {
  ScreenRect anchor;  // where the other window now stands (moved only when it must)
  ScreenRect window;  // where the new one goes
};

// Places a window of width x height beside `anchor` (both by their outer
// frames) inside `screen`: to its right, else to its left, else below, else
// above, level with it as far as the screen allows. When none of these fits
// but the two fit side by side (or one above the other) on the screen, the
// anchor moves just enough to make room. Only a screen too small for both
// leaves them overlapping, the window then kept on the screen.
SideBySide PlaceBeside(const ScreenRect& screen, const ScreenRect& anchor, int width, int height);

}  // namespace tavrin
