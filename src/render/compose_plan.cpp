/*
 * Sorts the bitmaps to be composed into regions and lists the objects each region has to draw.
 * PlanComposition lays a coarse cell grid over the drawn rectangles and joins, by union-find,
 * bitmaps that mark the same cell. It then gathers each joined set into a region with its box,
 * rectangles and last bitmap. Finally a Grid built over the placed rectangles answers, for each
 * region, which objects lie near its box. Object indices are the drawing order throughout, which
 * is what makes "last" and "below" meaningful.
 */
#include "render/compose_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace {

// Held in 64 bits so that differences of 32-bit edges, and the one unit added around an object,
// cannot overflow.
struct Box {
    std::int64_t left, top, right, bottom;  // inclusive
};

// Orders the edges, so a rectangle with left and right or top and bottom exchanged gives the same
// box.
Box Bounds(const RECT& r)
{
    return Box{std::min<std::int64_t>(r.left, r.right), std::min<std::int64_t>(r.top, r.bottom),
               std::max<std::int64_t>(r.left, r.right), std::max<std::int64_t>(r.top, r.bottom)};
}

// Follows parents up to the root, which is its own parent. On the way each visited entry is
// pointed at its grandparent, which keeps later searches short.
int Find(std::vector<int>& parent, int i)
{
    while (parent[std::size_t(i)] != i) {
        parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
        i = parent[std::size_t(i)];
    }
    return i;
}

// A grid of buckets over an area: each object is listed in the buckets its
// rectangle covers, or among the wide ones when it covers many.
class Grid {
public:
    Grid(const Box& area, const std::vector<RECT>& placed) : m_area(area), m_stamp(placed.size(), 0)
    {
        // About as many buckets as objects, within 1 to 64 a side: 100 objects give 10 by 10.
        m_cells = int(std::clamp(std::sqrt(double(placed.size())), 1.0, 64.0));
        // The added 1 keeps the last coordinate in the last bucket: a span of 100 in 10 cells
        // gives a width of 11, and 100 / 11 is 9.
        m_cw = std::max<std::int64_t>(1, (area.right - area.left) / m_cells + 1);
        m_ch = std::max<std::int64_t>(1, (area.bottom - area.top) / m_cells + 1);
        m_buckets.resize(std::size_t(m_cells) * std::size_t(m_cells));
        for (std::size_t i = 0; i < placed.size(); ++i) {
            Box b = Bounds(placed[i]);
            // The overlap test counts touching edges in places: one unit more.
            b = Box{b.left - 1, b.top - 1, b.right + 1, b.bottom + 1};
            int x0, y0, x1, y1;
            // An object wholly outside the area is not listed at all. Queries must therefore stay
            // inside the area given here.
            if (!Cells(b, &x0, &y0, &x1, &y1))
                continue;
            // An object over more than 64 buckets is kept once in a separate list, which each
            // query reads through, instead of being copied into all of them.
            if (std::int64_t(x1 - x0 + 1) * (y1 - y0 + 1) > 64) {
                m_wide.push_back(i);
                continue;
            }
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    m_buckets[std::size_t(y) * std::size_t(m_cells) + std::size_t(x)].push_back(i);
        }
    }

    // Every object up to `last` listed where box lies, in order.
    std::vector<std::size_t> Near(const RECT& box, std::size_t last)
    {
        // A new query number makes the stamps of earlier queries stale without clearing them.
        // Counting starts at 1, so the initial stamps of 0 do not match the first query.
        ++m_query;
        std::vector<std::size_t> found;
        auto take = [&](std::size_t i) {
            if (i <= last && m_stamp[i] != m_query) {
                m_stamp[i] = m_query;
                found.push_back(i);
            }
        };
        int x0, y0, x1, y1;
        if (Cells(Bounds(box), &x0, &y0, &x1, &y1))
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    for (std::size_t i : m_buckets[std::size_t(y) * std::size_t(m_cells) + std::size_t(x)])
                        take(i);
        for (std::size_t i : m_wide)
            take(i);
        // Buckets yield objects by place, and the wide ones come last; sorting restores the
        // drawing order.
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    // Clips the box to the area before dividing, which keeps the indices within 0 to m_cells - 1.
    // Returns false, with the outputs unset, when nothing is left.
    bool Cells(const Box& b, int* x0, int* y0, int* x1, int* y1) const
    {
        const std::int64_t l = std::max(b.left, m_area.left), t = std::max(b.top, m_area.top);
        const std::int64_t r = std::min(b.right, m_area.right), bo = std::min(b.bottom, m_area.bottom);
        if (l > r || t > bo)
            return false;
        *x0 = int((l - m_area.left) / m_cw);
        *x1 = int((r - m_area.left) / m_cw);
        *y0 = int((t - m_area.top) / m_ch);
        *y1 = int((bo - m_area.top) / m_ch);
        return true;
    }

    Box m_area;
    int m_cells = 1;
    std::int64_t m_cw = 1, m_ch = 1;
    std::vector<std::vector<std::size_t>> m_buckets;
    std::vector<std::size_t> m_wide;
    std::vector<unsigned> m_stamp;
    unsigned m_query = 0;
};

}  // namespace

// Both drawn and composed must have an entry for each one in placed, as all three are read by the
// same index.
CComposePlan PlanComposition(const std::vector<RECT>& placed, const std::vector<RECT>& drawn,
                             const std::vector<bool>& composed)
{
    CComposePlan plan;
    const std::size_t n = placed.size();
    plan.regionOf.assign(n, -1);
    std::vector<int> bitmaps;
    for (std::size_t i = 0; i < n; ++i)
        if (composed[i])
            bitmaps.push_back(int(i));
    // Without bitmaps the plan has no regions and -1 for each object; the code below relies on
    // there being a first bitmap.
    if (bitmaps.empty())
        return plan;

    // Rectangles join when they share a cell of a coarse grid laid over them: those
    // that overlap or touch, and some that come close. Any grouping composes
    // alike; this one costs about the area covered. Large rectangles mark the
    // cells along their edges only.
    Box all = Bounds(drawn[std::size_t(bitmaps.front())]);
    for (int i : bitmaps) {
        const Box b = Bounds(drawn[std::size_t(i)]);
        all = Box{std::min(all.left, b.left), std::min(all.top, b.top), std::max(all.right, b.right),
                  std::max(all.bottom, b.bottom)};
    }
    constexpr std::int64_t kCells = 256;
    // At most 256 cells a side: a span of 1000 gives cells of 4 and 251 columns.
    const std::int64_t cw = std::max<std::int64_t>(1, (all.right - all.left) / kCells + 1);
    const std::int64_t ch = std::max<std::int64_t>(1, (all.bottom - all.top) / kCells + 1);
    const std::int64_t columns = (all.right - all.left) / cw + 1, rows = (all.bottom - all.top) / ch + 1;
    std::vector<int> parent(n), owner(std::size_t(columns * rows), -1);
    std::iota(parent.begin(), parent.end(), 0);
    for (int i : bitmaps) {
        const Box b = Bounds(drawn[std::size_t(i)]);
        const std::int64_t x0 = (b.left - all.left) / cw, x1 = (b.right - all.left) / cw;
        const std::int64_t y0 = (b.top - all.top) / ch, y1 = (b.bottom - all.top) / ch;
        // Up to 64 cells are all marked, more only along the border: 10 by 10 cells mark 36
        // instead of 100.
        const bool whole = (x1 - x0 + 1) * (y1 - y0 + 1) <= 64;
        auto mark = [&](std::int64_t x, std::int64_t y) {
            // The first bitmap to reach a cell keeps it; each later one joins that bitmap's set.
            // The owner need not be updated, since Find leads from it to the current root.
            int& cell = owner[std::size_t(y * columns + x)];
            if (cell < 0)
                cell = i;
            else
                parent[std::size_t(Find(parent, cell))] = Find(parent, i);
        };
        for (std::int64_t y = y0; y <= y1; ++y) {
            if (whole || y == y0 || y == y1) {
                for (std::int64_t x = x0; x <= x1; ++x)
                    mark(x, y);
            } else {
                mark(x0, y);
                mark(x1, y);
            }
        }
    }

    std::vector<int> regionOfRoot(n, -1);
    for (int i : bitmaps) {
        int& region = regionOfRoot[std::size_t(Find(parent, i))];
        // The first bitmap met of a set opens its region, so regions are numbered by their first
        // bitmaps.
        if (region < 0) {
            region = int(plan.regions.size());
            plan.regions.push_back(CComposeRegion{drawn[std::size_t(i)], {}, std::size_t(i), {}});
        }
        // Taken after the push_back above, which may move the regions in memory.
        CComposeRegion& g = plan.regions[std::size_t(region)];
        const RECT& r = drawn[std::size_t(i)];
        g.box = RECT{std::min(g.box.left, r.left), std::min(g.box.top, r.top), std::max(g.box.right, r.right),
                     std::max(g.box.bottom, r.bottom)};
        g.rects.push_back(r);
        // Bitmaps come in rising order, so the final assignment leaves the greatest index.
        g.last = std::size_t(i);
        plan.regionOf[std::size_t(i)] = region;
    }

    // The union of the region boxes, so that each query below lies inside the grid's area.
    Box area = Bounds(plan.regions.front().box);
    for (const CComposeRegion& g : plan.regions) {
        const Box b = Bounds(g.box);
        area = Box{std::min(area.left, b.left), std::min(area.top, b.top), std::max(area.right, b.right),
                   std::max(area.bottom, b.bottom)};
    }
    Grid grid(area, placed);
    // The region's own bitmaps can be in this list too, as the limit includes the last one.
    for (CComposeRegion& g : plan.regions)
        g.below = grid.Near(g.box, g.last);
    return plan;
}
