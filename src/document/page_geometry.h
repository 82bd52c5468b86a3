#pragma once
// The fixed geometry of a page, in page units, and the rectangle rules that
// drawing and the mouse share.

#include "platform/geometry.h"

// The logical window of the view's mapping, on screen and on paper.
constexpr int kPageExtentWidth = 860;
constexpr int kPageExtentHeight = 1160;
// The area objects live in, from (0, 0); framed on screen and covered by the grid.
constexpr int kPageAreaWidth = 760;
constexpr int kPageAreaHeight = 1060;
constexpr int kGridSize = 20;
// On paper every object moves by this much, so the area has a margin in the extent.
constexpr int kPrintOffset = 50;
// Resize handles are squares of this size.
constexpr int kHandleSize = 6;
// The screen shows the page at a zoom, in percent of one unit per pixel.
constexpr int kMinZoom = 25;
constexpr int kMaxZoom = 400;
constexpr int kActualZoom = 100;

// Each coordinate to the nearest multiple of the grid, a remainder of exactly
// half rounding down; negative values go toward zero.
RECT SnapRectToGrid(RECT r);
// The overlap test that skips objects outside the area being drawn (a is that area).
BOOL RectsMeet(const RECT& a, const RECT& b);
// Orders left/right and top/bottom of a rectangle spanned by two points.
void NormalizeRect(RECT& r);
// A length of the screen in page units at a zoom, at least one unit: handles
// and the reach of a click keep their size on the screen.
LONG ScreenUnits(int pixels, int zoom);
