/*
 * Intersects and joins rectangles, treating one without area as nothing.
 */
#include "platform/geometry.h"

#include <algorithm>

bool IntersectRect(RECT* dst, const RECT& a, const RECT& b)
{
    // Built apart from *dst, so dst may point at a or b.
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (IsRectEmpty(r)) {
        *dst = RECT{};
        return false;
    }
    *dst = r;
    return true;
}

bool UnionRect(RECT* dst, const RECT& a, const RECT& b)
{
    // An empty side must not stretch the result: (0,0,0,9) joined with (5,5,8,8) gives (5,5,8,8).
    if (IsRectEmpty(a)) {
        *dst = IsRectEmpty(b) ? RECT{} : b;
    } else if (IsRectEmpty(b)) {
        *dst = a;
    } else {
        *dst = RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom)};
    }
    return !IsRectEmpty(*dst);
}
