#pragma once
// The fixed geometry of a page, in page units.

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
