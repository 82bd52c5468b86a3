#pragma once
// RECT and POINT with GDI's conventions: left and top edges are inside a
// rectangle, right and bottom edges are outside.

#include <algorithm>
#include <cstdint>

#include "platform/win_types.h"

// Coordinates are worked out in 64 bits and brought back into LONG's range.
inline LONG ClampLong(std::int64_t v) { return LONG(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

struct POINT {
    LONG x = 0;
    LONG y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
    friend bool operator==(const SIZE&, const SIZE&) = default;
};

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
    friend bool operator==(const RECT&, const RECT&) = default;
};
static_assert(sizeof(RECT) == 16);

inline RECT MakeRect(LONG l, LONG t, LONG r, LONG b) { return RECT{l, t, r, b}; }
inline LONG RectWidth(const RECT& r) { return r.right - r.left; }
inline LONG RectHeight(const RECT& r) { return r.bottom - r.top; }

inline void SetRect(RECT* r, LONG l, LONG t, LONG rt, LONG b) { *r = RECT{l, t, rt, b}; }
inline void SetRectEmpty(RECT* r) { *r = RECT{}; }
inline bool IsRectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline void OffsetRect(RECT* r, LONG dx, LONG dy)
{
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
}
inline void InflateRect(RECT* r, LONG dx, LONG dy)
{
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
}
inline bool PtInRect(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
// Both empty results come back as (0, 0, 0, 0), as GDI does.
bool IntersectRect(RECT* dst, const RECT& a, const RECT& b);
bool UnionRect(RECT* dst, const RECT& a, const RECT& b);
