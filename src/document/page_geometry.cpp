/*
 * Rectangle arithmetic on page coordinates: snapping to the grid, testing for overlap, ordering
 * edges and converting screen lengths by the zoom. The functions keep no state and work only on
 * their arguments.
 */
#include "document/page_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

RECT SnapRectToGrid(RECT r)
{
    auto snap = [](LONG v) {
        // So 30 becomes 20 and 31 becomes 40, while -39 becomes -20: a negative remainder takes
        // the first branch below.
        LONG m = v % kGridSize;  // truncates toward zero
        // No overflow: with m > 10, v - m is a multiple of 20 at least 20 below INT32_MAX.
        return m <= kGridSize / 2 ? v - m : v - m + kGridSize;
    };
    return RECT{snap(r.left), snap(r.top), snap(r.right), snap(r.bottom)};
}

BOOL RectsMeet(const RECT& a, const RECT& b)
{
    auto in = [](const RECT& r, LONG x, LONG y) { return PtInRect(r, POINT{x, y}); };
    if (in(a, b.left, b.top) || in(a, b.right, b.bottom) || in(a, b.right, b.top) || in(a, b.left, b.bottom))
        return TRUE;
    if (in(b, a.left, a.top) || in(b, a.right, a.bottom) || in(b, a.right, a.top) || in(b, a.left, a.bottom))
        return TRUE;
    // The corner tests miss a cross: a = (40, 0, 60, 100) and b = (0, 40, 100, 60) overlap with no
    // corner inside the other, and the width branch finds them. The sizes are 64-bit because the
    // difference of two LONGs can overflow.
    const std::int64_t wA = std::int64_t(a.right) - a.left, hA = std::int64_t(a.bottom) - a.top;
    const std::int64_t wB = std::int64_t(b.right) - b.left, hB = std::int64_t(b.bottom) - b.top;
    if (wA < wB) {
        if (b.left <= a.left && a.left <= b.right && hB <= hA && a.top <= b.top && b.top < a.bottom)
            return TRUE;
    } else if (a.left <= b.left && b.left <= a.right && hA <= hB && b.top <= a.top && a.top < b.bottom) {
        return TRUE;
    }
    if (hA < hB) {
        if (b.top <= a.top && a.top <= b.bottom && wA >= wB && a.left <= b.left && b.left < a.right)
            return TRUE;
    } else if (a.top <= b.top && b.top <= a.bottom && wB >= wA && b.left <= a.left && a.left < b.right) {
        return TRUE;
    }
    return FALSE;
}

void NormalizeRect(RECT& r)
{
    // The round trip through the view's default mapping leaves the values as they are.
    if (r.right < r.left)
        std::swap(r.left, r.right);
    // The axes are independent: a drag up and to the right swaps only this pair.
    if (r.bottom < r.top)
        std::swap(r.top, r.bottom);
}

LONG ScreenUnits(int pixels, int zoom)
{
    // The clamp also rules out a division by zero. Six pixels give 3 units at 200 percent and 24
    // at 25; one pixel at 400 rounds to 0 and is raised to 1.
    const int z = std::clamp(zoom, kMinZoom, kMaxZoom);
    return std::max<LONG>(1, LONG(std::lround(pixels * double(kActualZoom) / z)));
}
