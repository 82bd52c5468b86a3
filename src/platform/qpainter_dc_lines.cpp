// Lines, figures and fills of the device context. On whole-pixel raster devices
// one-pixel lines are set with Bresenham's steps and GDI's rules; everything is
// cut to what the device shows before it is drawn, so a figure of any size costs
// no more than the screen it covers.
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/qpainter_dc.h"

namespace {

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Figures larger than this many device pixels are not drawn as paths.
constexpr double kHugeFigure = 1 << 20;

// Dash patterns of one-pixel styled pens, in pixels: on, off, on, off...
const std::vector<int>& DashPattern(int style)
{
    static const std::vector<int> solid;
    static const std::vector<int> dash{18, 6};
    static const std::vector<int> dot{3, 3};
    static const std::vector<int> dashDot{9, 6, 3, 6};
    static const std::vector<int> dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    default: return solid;
    }
}

bool IsStyled(int style) { return style >= PS_DASH && style <= PS_DASHDOTDOT; }

// Whether step i of a pattern is drawn.
bool PatternLit(const std::vector<int>& pattern, int period, std::int64_t i)
{
    if (period <= 0)
        return true;
    int pos = int(i % period);
    std::size_t k = 0;
    while (pos >= pattern[k]) {
        pos -= pattern[k];
        ++k;
    }
    return k % 2 == 0;
}

// Cuts a line to a rectangle (Liang-Barsky); *start gets the part cut off at
// its beginning, as a fraction of its length.
bool ClipLine(QLineF* line, const QRectF& box, double* start)
{
    double t0 = 0, t1 = 1;
    const double dx = line->dx(), dy = line->dy();
    auto edge = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        double r = q / p;
        if (p < 0) {
            if (r > t1)
                return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0)
                return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    const QPointF a = line->p1();
    if (!edge(-dx, a.x() - box.left()) || !edge(dx, box.right() - a.x()) || !edge(-dy, a.y() - box.top()) ||
        !edge(dy, box.bottom() - a.y()))
        return false;
    *line = QLineF(a + QPointF(dx, dy) * t0, a + QPointF(dx, dy) * t1);
    *start = t0;
    return true;
}

}  // namespace

POINT CQPainterDC::MoveTo(int x, int y) { return std::exchange(m_pos, POINT{x, y}); }

BOOL CQPainterDC::LineTo(int x, int y)
{
    POINT to{x, y};
    DrawSegment(m_pos, to);
    m_pos = to;
    return TRUE;
}

BOOL CQPainterDC::Polyline(const POINT* points, int count)
{
    if (!points || count < 2)
        return FALSE;
    for (int i = 1; i < count; ++i)
        DrawSegment(points[i - 1], points[i]);
    return TRUE;
}

void CQPainterDC::DrawSegment(POINT a, POINT b)
{
    const PenState& pen = m_penState;
    if (pen.style == PS_NULL)
        return;
    double start = 0;
    if (Exact()) {
        DevicePoint da = ToDevice(a.x, a.y), db = ToDevice(b.x, b.y);
        if (pen.width <= 1) {
            ThinLine(da, db);
            return;
        }
        // Wide pens are solid with round ends, centred on the pixel centres.
        QLineF line(QPointF(double(da.x) + 0.5, double(da.y) + 0.5), QPointF(double(db.x) + 0.5, double(db.y) + 0.5));
        const double w = pen.width;
        if (!ClipLine(&line, DeviceArea().adjusted(-w, -w, w, w), &start))
            return;
        UseSpace(Space::device);
        m_painter->setPen(WidePen(true));
        m_painter->setBrush(Qt::NoBrush);
        m_painter->drawLine(line);
        return;
    }
    UseSpace(Space::logical);
    m_painter->setBrush(Qt::NoBrush);
    QPointF pa(a.x, a.y), pb(b.x, b.y);
    // One unit wide, a level or upright line covers the cells from its first point
    // up to its last.
    if (pen.width <= 1 && a.y == b.y) {
        pa += QPointF(0, 0.5);
        pb += QPointF(0, 0.5);
    } else if (pen.width <= 1 && a.x == b.x) {
        pa += QPointF(0.5, 0);
        pb += QPointF(0.5, 0);
    } else {
        pa += QPointF(0.5, 0.5);
        pb += QPointF(0.5, 0.5);
    }
    QLineF line(pa, pb);
    const double full = line.length();
    const double w = std::max(1, pen.width) + 2;
    if (!ClipLine(&line, LogicalArea().adjusted(-w, -w, w, w), &start))
        return;
    QPen p = LogicalPen();
    if (IsStyled(pen.style) && pen.width <= 1) {
        // The pattern goes on from where the line was cut; a cosmetic pen's pattern
        // is in device pixels.
        double cut = start * full;
        if (pen.width <= 0)
            cut = QLineF(Map().full.map(pa), Map().full.map(line.p1())).length();
        p.setDashOffset(cut);
        if (m_bkMode == OPAQUE) {
            QPen gap = p;
            gap.setStyle(Qt::SolidLine);
            gap.setColor(ToQColor(m_bkColor));
            m_painter->setPen(gap);
            m_painter->drawLine(line);
        }
    }
    m_painter->setPen(p);
    m_painter->drawLine(line);
}

// Bresenham without the last point, as GDI draws a one-pixel line; styled pens run
// their pattern from the first point, and OPAQUE mode fills the gaps. Step i of the
// line is at major + i and minor + k(i), k(i) = ceil((i * B - A / 2) / A), so only
// the steps inside the device are visited.
void CQPainterDC::ThinLine(DevicePoint a, DevicePoint b)
{
    const PenState& pen = m_penState;
    const std::int64_t dx = b.x - a.x, dy = b.y - a.y;
    const std::int64_t n = std::max(std::abs(dx), std::abs(dy));
    const std::int64_t w = m_deviceSize.width(), h = m_deviceSize.height();
    if (n == 0 || w <= 0 || h <= 0)
        return;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const std::int64_t major0 = xMajor ? a.x : a.y, minor0 = xMajor ? a.y : a.x;
    const int sMajor = (xMajor ? dx : dy) > 0 ? 1 : -1;
    const int sMinor = (xMajor ? dy : dx) > 0 ? 1 : -1;
    const std::int64_t A = n, B = std::abs(xMajor ? dy : dx), e0 = A / 2;
    const std::int64_t majorMax = (xMajor ? w : h) - 1, minorMax = (xMajor ? h : w) - 1;
    auto k = [&](std::int64_t i) -> std::int64_t {
        __int128 t = __int128(i) * B - e0;
        return t > 0 ? std::int64_t((t + A - 1) / A) : 0;
    };
    // Steps whose major coordinate lies on the device...
    std::int64_t lo = sMajor > 0 ? -major0 : major0 - majorMax;
    std::int64_t hi = sMajor > 0 ? majorMax - major0 : major0;
    lo = std::max<std::int64_t>(lo, 0);
    hi = std::min<std::int64_t>(hi, n - 1);
    if (lo > hi)
        return;
    // ...and, k being monotonic, those whose minor coordinate does too.
    const std::int64_t kLo = sMinor > 0 ? -minor0 : minor0 - minorMax;
    const std::int64_t kHi = sMinor > 0 ? minorMax - minor0 : minor0;
    auto firstAtLeast = [&](std::int64_t target) {
        std::int64_t l = lo, r = hi + 1;
        while (l < r) {
            std::int64_t m = l + (r - l) / 2;
            if (k(m) >= target)
                r = m;
            else
                l = m + 1;
        }
        return l;
    };
    const std::int64_t first = firstAtLeast(kLo);
    const std::int64_t last = firstAtLeast(kHi + 1) - 1;
    if (first > last)
        return;

    UseSpace(Space::device);
    const std::vector<int>& pattern = DashPattern(pen.style);
    int period = 0;
    for (int v : pattern)
        period += v;
    const QColor ink = ToQColor(pen.color);
    auto at = [&](std::int64_t i) {
        std::int64_t major = major0 + sMajor * i, minor = minor0 + sMinor * k(i);
        return xMajor ? QPoint(int(major), int(minor)) : QPoint(int(minor), int(major));
    };
    const int count = int(last - first + 1);
    if (B == 0) {
        // Level and upright lines: one run, or one strip of the pattern.
        QPoint p0 = at(first), p1 = at(last);
        QRect run(QPoint(std::min(p0.x(), p1.x()), std::min(p0.y(), p1.y())),
                  QPoint(std::max(p0.x(), p1.x()), std::max(p0.y(), p1.y())));
        if (period == 0) {
            m_painter->fillRect(run, ink);
            return;
        }
        QImage strip(run.size(), QImage::Format_ARGB32_Premultiplied);
        const QRgb on = ink.rgba(), off = m_bkMode == OPAQUE ? ToQColor(m_bkColor).rgba() : 0;
        uchar* bits = strip.bits();
        const qsizetype step = xMajor ? 4 : strip.bytesPerLine();
        for (int j = 0; j < count; ++j) {
            int pos = sMajor > 0 ? j : count - 1 - j;
            *reinterpret_cast<QRgb*>(bits + pos * step) = PatternLit(pattern, period, first + j) ? on : off;
        }
        QPainter::CompositionMode old = m_painter->compositionMode();
        m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_painter->drawImage(run.topLeft(), strip);
        m_painter->setCompositionMode(old);
        return;
    }
    QPolygon lit, gaps;
    lit.reserve(count);
    for (std::int64_t i = first; i <= last; ++i)
        (PatternLit(pattern, period, i) ? lit : gaps).append(at(i));
    QPen p(ink, 1);
    p.setCosmetic(true);
    p.setCapStyle(Qt::SquareCap);
    if (!gaps.isEmpty() && m_bkMode == OPAQUE) {
        QPen gap = p;
        gap.setColor(ToQColor(m_bkColor));
        m_painter->setPen(gap);
        m_painter->drawPoints(gaps);
    }
    m_painter->setPen(p);
    m_painter->drawPoints(lit);
}

QPen CQPainterDC::WidePen(bool roundJoin) const
{
    QPen p(ToQColor(m_penState.color));
    p.setWidthF(std::max(1, m_penState.width));
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(roundJoin ? Qt::RoundJoin : Qt::MiterJoin);
    return p;
}

// A pen in logical units: width 0 is one device pixel, styles apply to one-unit
// pens only (wider GDI pens made with CreatePen draw solid).
QPen CQPainterDC::LogicalPen() const
{
    const PenState& pen = m_penState;
    QPen p(ToQColor(pen.color));
    if (pen.width <= 0) {
        p.setWidth(0);
        p.setCosmetic(true);
    } else {
        p.setWidthF(pen.width);
    }
    if (pen.width <= 1) {
        p.setCapStyle(Qt::FlatCap);
        const std::vector<int>& pattern = DashPattern(pen.style);
        if (!pattern.empty()) {
            QList<qreal> dashes;
            for (int v : pattern)
                dashes << v;
            p.setDashPattern(dashes);
        }
    } else {
        p.setCapStyle(Qt::RoundCap);
        p.setJoinStyle(Qt::RoundJoin);
    }
    return p;
}

// The outline of a figure runs through the centres of its outermost pixels: a
// rectangle of (10, 10, 20, 20) is outlined on pixels 10 to 19.
bool CQPainterDC::FigureBox(int left, int top, int right, int bottom, QRectF* box)
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    QRectF device = Map().full.mapRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
    const double w = std::max(1, m_penState.width) * std::max(1.0, std::abs(Map().full.m11()));
    if (!device.adjusted(-w, -w, w, w).intersects(DeviceArea()))
        return false;
    if (device.width() > kHugeFigure || device.height() > kHugeFigure)
        return false;
    if (Exact()) {
        UseSpace(Space::device);
        DevicePoint a = ToDevice(left, top), b = ToDevice(right, bottom);
        *box = QRectF(double(a.x) + 0.5, double(a.y) + 0.5, double(b.x - a.x - 1), double(b.y - a.y - 1));
    } else {
        UseSpace(Space::logical);
        *box = QRectF(left + 0.5, top + 0.5, double(right) - left - 1, double(bottom) - top - 1);
    }
    return true;
}

void CQPainterDC::StrokeAndFill(const QPainterPath& path, bool fill)
{
    if (fill)
        m_painter->fillPath(path, ToQColor(m_brushColor));
    if (m_penState.style == PS_NULL)
        return;
    m_painter->setBrush(Qt::NoBrush);
    if (Exact()) {
        if (m_penState.width <= 1) {
            QPen p(ToQColor(m_penState.color), 1);
            p.setCosmetic(true);
            m_painter->setPen(p);
        } else {
            m_painter->setPen(WidePen(true));
        }
    } else {
        m_painter->setPen(LogicalPen());
    }
    m_painter->drawPath(path);
}

BOOL CQPainterDC::Rectangle(int left, int top, int right, int bottom)
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    CBrush fill(m_brushColor);
    if (m_penState.style == PS_NULL) {
        // Without a pen the fill leaves out the right and bottom edges a second time.
        FillRect(RECT{left, top, LONG(std::int64_t(right) - 1), LONG(std::int64_t(bottom) - 1)}, &fill);
        return TRUE;
    }
    const LONG r1 = LONG(std::int64_t(right) - 1), b1 = LONG(std::int64_t(bottom) - 1);
    QRectF box;
    if ((Exact() && m_penState.width <= 1) || !FigureBox(left, top, right, bottom, &box)) {
        // The interior and the four sides, each cut to the device.
        if (std::int64_t(right) - left > 2 && std::int64_t(bottom) - top > 2)
            FillRect(RECT{LONG(std::int64_t(left) + 1), LONG(std::int64_t(top) + 1), r1, b1}, &fill);
        POINT pts[5] = {{left, top}, {left, b1}, {r1, b1}, {r1, top}, {left, top}};
        Polyline(pts, 5);
        return TRUE;
    }
    QPainterPath path;
    path.addRect(box);
    m_painter->fillPath(path, ToQColor(m_brushColor));
    m_painter->setBrush(Qt::NoBrush);
    QPen p = Exact() ? WidePen(false) : LogicalPen();
    p.setJoinStyle(Qt::MiterJoin);
    m_painter->setPen(p);
    m_painter->drawPath(path);
    return TRUE;
}

BOOL CQPainterDC::Ellipse(int left, int top, int right, int bottom)
{
    QRectF box;
    if (!FigureBox(left, top, right, bottom, &box))
        return TRUE;
    QPainterPath path;
    path.addEllipse(box);
    StrokeAndFill(path, true);
    return TRUE;
}

QPainterPath CQPainterDC::ArcPath(const QRectF& box, int x1, int y1, int x2, int y2, bool chord) const
{
    QPainterPath path;
    // The radials are given in logical units; the box may be in device units.
    QTransform toBox = Exact() ? Map().full : QTransform();
    QPointF p1 = toBox.map(QPointF(x1, y1)), p2 = toBox.map(QPointF(x2, y2));
    if (p1 == p2) {
        path.addEllipse(box);
        return path;
    }
    QPointF c = box.center();
    double rx = std::max(box.width() / 2, 1e-9), ry = std::max(box.height() / 2, 1e-9);
    auto angle = [&](QPointF p) {
        return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180.0 / std::numbers::pi;
    };
    double a1 = angle(p1), a2 = angle(p2);
    double sweep = a2 - a1;
    while (sweep <= 0)
        sweep += 360;
    path.arcMoveTo(box, a1);
    path.arcTo(box, a1, sweep);
    if (chord)
        path.closeSubpath();
    return path;
}

BOOL CQPainterDC::Arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    QRectF box;
    if (FigureBox(left, top, right, bottom, &box))
        StrokeAndFill(ArcPath(box, x1, y1, x2, y2, false), false);
    return TRUE;
}

BOOL CQPainterDC::Chord(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    QRectF box;
    if (FigureBox(left, top, right, bottom, &box))
        StrokeAndFill(ArcPath(box, x1, y1, x2, y2, true), true);
    return TRUE;
}

void CQPainterDC::FillRect(const RECT& rect, CBrush* brush)
{
    if (!brush || !brush->HasHandle())
        return;
    const QColor color = ToQColor(brush->Color());
    const LONG l = std::min(rect.left, rect.right), r = std::max(rect.left, rect.right);
    const LONG t = std::min(rect.top, rect.bottom), b = std::max(rect.top, rect.bottom);
    if (l == r || t == b)
        return;
    if (Exact()) {
        DevicePoint a = ToDevice(l, t), z = ToDevice(r, b);
        const std::int64_t x0 = std::max<std::int64_t>(a.x, 0), y0 = std::max<std::int64_t>(a.y, 0);
        const std::int64_t x1 = std::min<std::int64_t>(z.x, m_deviceSize.width());
        const std::int64_t y1 = std::min<std::int64_t>(z.y, m_deviceSize.height());
        if (x0 >= x1 || y0 >= y1)
            return;
        UseSpace(Space::device);
        m_painter->fillRect(QRect(int(x0), int(y0), int(x1 - x0), int(y1 - y0)), color);
        return;
    }
    QRectF area = QRectF(QPointF(l, t), QPointF(r, b)).intersected(LogicalArea().adjusted(-1, -1, 1, 1));
    if (area.isEmpty())
        return;
    UseSpace(Space::logical);
    m_painter->fillRect(area, color);
}
