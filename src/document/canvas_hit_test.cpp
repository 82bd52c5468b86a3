// What lies under a page point, which objects a click or a band selects, and how
// far a drag may move or resize the selection.
#include <algorithm>
#include <cmath>

#include "document/canvas_tool.h"
#include "document/canvas_view.h"
#include "document/document_edit.h"
#include "document/page_canvas.h"
#include "document/page_geometry.h"

namespace {

// Both are screen distances or scroll steps, not page limits: kWiden goes through ScreenUnits
// before use.
constexpr LONG kWiden = 2;
constexpr LONG kAutoScrollStep = 10;

// The eight handle squares of a rectangle, in handle order, each s units wide.
std::array<RECT, 8> HandleSquares(const RECT& r, LONG s)
{
    auto at = [](std::int64_t base, std::int64_t delta) { return ClampLong(base + delta); };
    // Computed in 64 bits, since right - left could overflow a LONG for far-apart edges.
    const std::int64_t mx = std::int64_t(r.left) + (std::int64_t(r.right) - r.left) / 2;
    const std::int64_t my = std::int64_t(r.top) + (std::int64_t(r.bottom) - r.top) / 2;
    // At least 1, or the middle squares would be empty at s = 1 and could not be hit.
    const LONG h = std::max<LONG>(1, s / 2);
    // Handles 1 to 8 in turn: top left, bottom left, top right, bottom right, then the middles of
    // top, bottom, left and right. ClampResize, ResizeByHandle and ProportionalResize test these
    // numbers, so the order must not change.
    return {RECT{r.left, r.top, at(r.left, s), at(r.top, s)},
            RECT{r.left, at(r.bottom, -s), at(r.left, s), r.bottom},
            RECT{at(r.right, -s), r.top, r.right, at(r.top, s)},
            RECT{at(r.right, -s), at(r.bottom, -s), r.right, r.bottom},
            RECT{at(mx, -h), r.top, at(mx, h), at(r.top, s)},
            RECT{at(mx, -h), at(r.bottom, -s), at(mx, h), r.bottom},
            RECT{r.left, at(my, -h), at(r.left, s), at(my, h)},
            RECT{at(r.right, -s), at(my, -h), r.right, at(my, h)}};
}

}  // namespace

// The rectangle a click is tested against. With grid placement on it is the snapped one, which may
// differ from the stored one.
RECT CPageCanvas::HitRect(const CPageObject& obj, BOOL widened) const
{
    RECT r = GetGridPut() ? SnapRectToGrid(obj.GetRect()) : obj.GetRect();
    if (widened) {
        const LONG widen = ScreenUnits(kWiden, m_nZoom);
        // A level or upright line has a rectangle without height or width, which PtInRect cannot
        // hit. If ScreenUnits gives 2, an upright line at x = 100 is hit from 98 up to 102. Other
        // rectangles keep their size.
        if (r.right == r.left) {
            r.left = ClampLong(std::int64_t(r.left) - widen);
            r.right = ClampLong(std::int64_t(r.right) + widen);
        }
        if (r.bottom == r.top) {
            r.top = ClampLong(std::int64_t(r.top) - widen);
            r.bottom = ClampLong(std::int64_t(r.bottom) + widen);
        }
    }
    return r;
}

// Returns the handle number under p, or 0, and records the object it belongs to in m_pGrabObject,
// which ClampResize reads later. A miss clears that object.
int CPageCanvas::HitTestHandle(POINT p, BOOL selectedOnly)
{
    const std::vector<int>& list = PageList();
    // Backwards through the page list, so of two overlapping objects the later one gets the click.
    // On an object smaller than its handles the squares overlap, and the lowest handle number
    // wins.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const CPageObject* obj = GetObject(*it);
        if (selectedOnly && !obj->IsSelected())
            continue;
        const std::array<RECT, 8> squares = HandleSquares(HitRect(*obj, FALSE), ScreenUnits(kHandleSize, m_nZoom));
        for (int n = 0; n < 8; ++n)
            if (PtInRect(squares[std::size_t(n)], p)) {
                Tools().m_cursor.m_pGrabObject = obj;
                return n + 1;
            }
    }
    Tools().m_cursor.m_pGrabObject = nullptr;
    return 0;
}

// Selects by a click and returns whether an object was hit. An object already selected is looked
// for first, so pressing on one of several keeps them all selected; with Shift that one is
// deselected, still returning TRUE. Otherwise the last object in the list under p is selected,
// added to the others if Control is held.
BOOL CPageCanvas::SelectAt(UINT flags, POINT p)
{
    const std::vector<int>& list = PageList();
    if (list.empty())
        return FALSE;
    // Opened before the first change, and committed on each way out below, so deselecting and
    // selecting belong to the same edit.
    CDocumentEdit edit(*this, QString());
    if (GetSelCount() > 0) {
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            const CPageObject* obj = GetObject(*it);
            if (!obj->IsSelected() || !PtInRect(HitRect(*obj, TRUE), p))
                continue;
            if (flags & MK_SHIFT)
                m_book.Select(obj, false);
            edit.Commit();
            return TRUE;
        }
    }
    // Reached when no selected object was hit, so a click on empty paper clears the selection
    // unless Control is held.
    if (!(flags & MK_CONTROL))
        DeselectAll();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const CPageObject* obj = GetObject(*it);
        if (PtInRect(HitRect(*obj, TRUE), p)) {
            m_book.Select(obj, true);
            edit.Commit();
            return TRUE;
        }
    }
    edit.Commit();
    return FALSE;
}

// Replaces the selection with the objects lying wholly in the band, and returns whether there were
// any. The band needs its smaller coordinates at left and top, as PtInRect finds nothing in a
// reversed rectangle.
BOOL CPageCanvas::SelectInRect(const RECT& r)
{
    if (PageList().empty())
        return FALSE;
    CDocumentEdit edit(*this, QString());
    DeselectAll();
    BOOL any = FALSE;
    for (int index : PageList()) {
        const CPageObject* obj = GetObject(index);
        const RECT h = HitRect(*obj, FALSE);
        // Two opposite corners inside are enough for the whole rectangle. PtInRect leaves out the
        // right and bottom edges, so an object ending exactly on the band's right edge is not
        // taken.
        if (PtInRect(r, POINT{h.left, h.top}) && PtInRect(r, POINT{h.right, h.bottom})) {
            m_book.Select(obj, true);
            any = TRUE;
        }
    }
    edit.Commit();
    return any;
}

// Ors one bit per type found, so a text and two bitmaps give SELTYPE_TEXT | SELTYPE_BITMAP, and an
// empty selection gives 0.
int CPageCanvas::GetSelectedTypes() const
{
    int bits = 0;
    for (int index : PageList()) {
        const CPageObject* obj = GetObject(index);
        if (!obj->IsSelected())
            continue;
        switch (obj->GetType()) {
        case OBJTYPE_TEXT: bits |= SELTYPE_TEXT; break;
        case OBJTYPE_BITMAP: bits |= SELTYPE_BITMAP; break;
        case OBJTYPE_OLE: bits |= SELTYPE_OLE; break;
        case OBJTYPE_LINE: bits |= SELTYPE_LINE; break;
        default: break;
        }
    }
    return bits;
}

RECT CPageCanvas::SelectionBounds() const
{
    // Returned as it is when nothing is selected. The flag any, not the -1, tells whether a
    // rectangle was taken, since objects could have such coordinates themselves.
    RECT bounds{-1, -1, -1, -1};
    bool any = false;
    for (int index : PageList()) {
        const CPageObject* obj = GetObject(index);
        if (!obj->IsSelected())
            continue;
        const RECT& r = obj->GetRect();
        if (!any) {
            bounds = r;
            any = true;
            continue;
        }
        bounds.left = std::min(bounds.left, r.left);
        bounds.top = std::min(bounds.top, r.top);
        bounds.right = std::max(bounds.right, r.right);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
    }
    return bounds;
}

// Returns the part of a drag step that may be applied. The axes are judged apart, so a selection
// stopped at the right edge can still slide up and down.
POINT CPageCanvas::ClampMove(const RECT& bounds, POINT last, LONG dx, LONG dy)
{
    if (!PtInRect(bounds, last))
        return POINT{0, 0};
    auto axis = [](LONG lo, LONG hi, LONG d, LONG limit) -> LONG {
        // A step that would cross the page edge is dropped whole, not shortened: with lo = 3, a d
        // of -3 passes and reaches 0, while -5 gives 0.
        if (d > 0 && std::int64_t(hi) + d > limit)
            return 0;
        if (d <= 0 && std::int64_t(lo) + d < 0)
            return 0;
        return d;
    };
    return POINT{axis(bounds.left, bounds.right, dx, kPageAreaWidth),
                 axis(bounds.top, bounds.bottom, dy, kPageAreaHeight)};
}

// Filters a resize step like ClampMove does a move, for the sides the handle drags. The grabbed
// object decides where the pointer must be, while the bounds of the whole selection decide whether
// the page has room.
POINT CPageCanvas::ClampResize(int handle, const RECT& bounds, POINT last, LONG dx, LONG dy) const
{
    const CPageObject* grab = Tools().m_cursor.m_pGrabObject;
    if (!grab)
        return POINT{0, 0};
    const RECT g = grab->GetRect();
    // A corner handle sets one flag in each direction, a middle handle a single one; the other
    // axis then stays 0.
    const bool left = handle == 1 || handle == 2 || handle == 7;
    const bool right = handle == 3 || handle == 4 || handle == 8;
    const bool top = handle == 1 || handle == 3 || handle == 5;
    const bool bottom = handle == 2 || handle == 4 || handle == 6;
    POINT d{0, 0};
    // The last pointer position has to be inside the object from the moving edge, or the axis
    // stands still. With bounds.left = 4, a dx of -4 passes and -5 does not.
    if (left && last.x > g.left && g.left >= 0 && std::int64_t(bounds.left) + dx >= 0)
        d.x = dx;
    // Shrinking is allowed even when the object reaches past the page, so it can be brought back;
    // growing needs room.
    if (right && last.x < g.right && (dx < 0 || (g.right <= kPageAreaWidth && std::int64_t(bounds.right) + dx <= kPageAreaWidth)))
        d.x = dx;
    if (top && last.y > g.top && g.top >= 0 && std::int64_t(bounds.top) + dy >= 0)
        d.y = dy;
    if (bottom && last.y < g.bottom &&
        (dy < 0 || (g.bottom <= kPageAreaHeight && std::int64_t(bounds.bottom) + dy <= kPageAreaHeight)))
        d.y = dy;
    return d;
}

// Moves the edges of one rectangle. A move that would bring an edge onto or past the opposite one
// is left out for that edge, so the rectangle does not turn over or lose its last unit.
void CPageCanvas::ResizeByHandle(int handle, RECT& r, LONG dx, LONG dy)
{
    const std::int64_t l = std::int64_t(r.left) + dx, rt = std::int64_t(r.right) + dx;
    const std::int64_t t = std::int64_t(r.top) + dy, b = std::int64_t(r.bottom) + dy;
    auto moveLeft = [&](bool abovePositive) {
        // For handle 1 the new edge also has to stay above 0: from left = 5, a dx of -5 is refused
        // there but accepted for handles 2 and 7.
        if ((!abovePositive || l > 0) && l < r.right)
            r.left = LONG(l);
    };
    auto moveTop = [&](bool abovePositive) {
        if ((!abovePositive || t > 0) && t < r.bottom)
            r.top = LONG(t);
    };
    auto moveRight = [&] {
        if (rt > r.left)
            r.right = LONG(rt);
    };
    auto moveBottom = [&] {
        if (b > r.top)
            r.bottom = LONG(b);
    };
    switch (handle) {
    case 1: moveLeft(true); moveTop(true); break;
    case 2: moveLeft(false); moveBottom(); break;
    case 3: moveRight(); moveTop(false); break;
    case 4: moveRight(); moveBottom(); break;
    case 5: moveTop(false); break;
    case 6: moveBottom(); break;
    case 7: moveLeft(false); break;
    case 8: moveRight(); break;
    default: break;
    }
}

// Works out the step that keeps the proportions the object had at the press, for corner handles
// alone. It measures from the press, not from the last mouse message, so rounding does not add up
// during a drag. The result is relative to the present rectangle, in the signs ResizeByHandle
// expects.
POINT CPageCanvas::ProportionalResize(int handle, const RECT& bounds, POINT press, POINT p) const
{
    // The object caught at the press: the mouse need not stay over its handle.
    const CCursorToolState& state = Tools().m_cursor;
    if (!state.m_pPressGrab || handle < 1 || handle > 4)
        return POINT{0, 0};
    const RECT& g0 = state.m_rcGrabAtPress;
    const RECT& now = state.m_pPressGrab->GetRect();
    const double w0 = double(g0.right) - g0.left, h0 = double(g0.bottom) - g0.top;
    if (w0 <= 0 || h0 <= 0)
        return POINT{0, 0};
    const bool leftEdge = handle == 1 || handle == 2, topEdge = handle == 1 || handle == 3;
    const double dx = double(p.x) - press.x, dy = double(p.y) - press.y;
    const double wantW = w0 + (leftEdge ? -dx : dx), wantH = h0 + (topEdge ? -dy : dy);
    // The side that changed more, in proportion, leads. For 100 x 50 at handle 4 with the pointer
    // moved by (20, 5), the ratios are 1.2 and 1.1, so the new size is 120 x 60 and the first step
    // (20, 10).
    double scale = std::abs(wantW / w0 - 1) >= std::abs(wantH / h0 - 1) ? wantW / w0 : wantH / h0;
    // Keeps the shorter side at 1 unit or more, and catches a scale gone negative when the pointer
    // passes the opposite corner: 100 x 50 stops at 0.02, which is 2 x 1.
    scale = std::max({scale, 1 / w0, 1 / h0});
    // As far as the page lets the moving edges go; handle 1 keeps both above 0.
    const double curW = double(now.right) - now.left, curH = double(now.bottom) - now.top;
    // Matches the handle 1 rule in ResizeByHandle, which would otherwise refuse one edge and spoil
    // the proportions.
    const double edge = handle == 1 ? 1 : 0;
    const double roomW = leftEdge ? double(bounds.left) - edge : double(kPageAreaWidth) - bounds.right;
    const double roomH = topEdge ? double(bounds.top) - edge : double(kPageAreaHeight) - bounds.bottom;
    // Room is added to the present size, then divided by the size at the press: 100 wide with 10
    // free allows 1.1. Negative room counts as 0, so a selection already past the edge may keep
    // its size.
    scale = std::min({scale, (curW + std::max(roomW, 0.0)) / w0, (curH + std::max(roomH, 0.0)) / h0});
    const double newW = std::max(1.0, std::round(w0 * scale)), newH = std::max(1.0, std::round(h0 * scale));
    // A left or top edge moves against the growth: widening from 100 to 120 gives -20 there and 20
    // at the right.
    return POINT{ClampLong(std::int64_t(leftEdge ? curW - newW : newW - curW)),
                 ClampLong(std::int64_t(topEdge ? curH - newH : newH - curH))};
}

void CPageCanvas::AutoScroll(POINT p)
{
    if (!m_pView)
        return;
    const QRect& shown = m_rcVisible;
    // Taken relative to the visible area. If that starts at 100 and is 300 wide, a pointer at 95
    // gives -5 and scrolls left, one at 400 gives 300 and scrolls right.
    const std::int64_t x = std::int64_t(p.x) - shown.x(), y = std::int64_t(p.y) - shown.y();
    if (x >= 0 && x < shown.width() && y >= 0 && y < shown.height())
        return;
    QPoint step;
    // Scrolling right or down also needs a visible area smaller than the page in that direction.
    // Both axes may step at once when the pointer is off a corner.
    if (x < 0)
        step.rx() = -kAutoScrollStep;
    else if (x >= shown.width() && shown.width() < kPageAreaWidth)
        step.rx() = kAutoScrollStep;
    if (y < 0)
        step.ry() = -kAutoScrollStep;
    else if (y >= shown.height() && shown.height() < kPageAreaHeight)
        step.ry() = kAutoScrollStep;
    // The window scrolls, holding within its range, and says what it shows now.
    m_pView->ScrollBy(step);
}
