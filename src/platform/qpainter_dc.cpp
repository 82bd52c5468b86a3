#include "platform/qpainter_dc.h"

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/byte_order.h"
#include "platform/dib_decoder.h"
#include "platform/font_face.h"

namespace {

constexpr int SIMPLEREGION = 2;
constexpr int NULLREGION = 1;

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

LONG ClampLong(std::int64_t v)
{
    return LONG(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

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

QRect NormalisedDeviceRect(QPoint a, QPoint b)
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QSize(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())));
}

// The base transform and the device size in that space.
bool IsRasterDevice(const QPaintDevice* device)
{
    int t = device->devType();
    return t == QInternal::Image || t == QInternal::Pixmap || t == QInternal::Widget;
}

bool DibIsTopDown(std::span<const std::uint8_t> dib)
{
    if (dib.size() < 16)
        return false;
    std::uint32_t headerSize = le::u32(dib.data());
    if (headerSize < 16)
        return false;
    return le::i32(dib.data() + 8) < 0;
}

QPainter::CompositionMode ModeFor(DWORD rop, bool* ok)
{
    *ok = true;
    switch (rop) {
    case SRCCOPY: return QPainter::CompositionMode_Source;
    case SRCERASE: return QPainter::RasterOp_SourceAndNotDestination;
    case SRCINVERT: return QPainter::RasterOp_SourceXorDestination;
    case SRCAND: return QPainter::RasterOp_SourceAndDestination;
    case SRCPAINT: return QPainter::RasterOp_SourceOrDestination;
    case NOTSRCCOPY: return QPainter::RasterOp_NotSource;
    default: *ok = false; return QPainter::CompositionMode_Source;
    }
}

}  // namespace

CQPainterDC::CQPainterDC(QPainter* painter) : m_painter(painter)
{
    m_painter->save();
    m_base = m_painter->worldTransform();
    QPaintDevice* device = m_painter->device();
    m_deviceSize = device ? QSize(device->width(), device->height()) : QSize();
    m_raster = device && IsRasterDevice(device);
    QPaintEngine* engine = m_painter->paintEngine();
    m_printing = (device && device->devType() == QInternal::Printer) || (engine && engine->type() == QPaintEngine::Pdf);
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_painter->setRenderHint(QPainter::TextAntialiasing, false);
    // PDF output would otherwise store pictures as JPEG.
    m_painter->setRenderHint(QPainter::LosslessImageRendering, true);
}

CQPainterDC::~CQPainterDC() { m_painter->restore(); }

// ---- objects ----

CPen* CQPainterDC::SelectObject(CPen* pen)
{
    if (!pen || !pen->HasHandle())
        return nullptr;
    CPen* old = m_pen;
    m_pen = pen;
    m_penState = PenState{pen->Style(), pen->Width(), pen->Color()};
    return old;
}

CBrush* CQPainterDC::SelectObject(CBrush* brush)
{
    if (!brush || !brush->HasHandle())
        return nullptr;
    CBrush* old = m_brush;
    m_brush = brush;
    m_brushColor = brush->Color();
    return old;
}

CFont* CQPainterDC::SelectObject(CFont* font)
{
    if (!font || !font->HasHandle())
        return nullptr;
    CFont* old = m_font;
    m_font = font;
    m_face = font->Face();
    m_underline = font->GetLogFont().lfUnderline != 0;
    m_strikeOut = font->GetLogFont().lfStrikeOut != 0;
    return old;
}

const CPalette* CQPainterDC::SelectPalette(const CPalette* palette, BOOL)
{
    const CPalette* old = m_palette;
    m_palette = palette;
    return old;
}

UINT CQPainterDC::RealizePalette() { return 0; }

COLORREF CQPainterDC::SetTextColor(COLORREF color)
{
    return std::exchange(m_textColor, color & 0x00FFFFFF);
}

COLORREF CQPainterDC::SetBkColor(COLORREF color) { return std::exchange(m_bkColor, color & 0x00FFFFFF); }

int CQPainterDC::SetBkMode(int mode)
{
    if (mode != OPAQUE && mode != TRANSPARENT)
        return 0;
    return std::exchange(m_bkMode, mode);
}

int CQPainterDC::SetStretchBltMode(int mode) { return std::exchange(m_stretchMode, mode); }

// ---- mapping ----

int CQPainterDC::SetMapMode(int mode)
{
    if (mode != MM_TEXT && mode != MM_ANISOTROPIC && mode != MM_ISOTROPIC)
        return 0;
    int old = m_mapMode;
    m_mapMode = mode;
    if (mode == MM_TEXT) {
        m_windowExt = SIZE{1, 1};
        m_viewportExt = SIZE{1, 1};
    }
    m_space = Space::none;
    return old;
}

SIZE CQPainterDC::SetWindowExt(int cx, int cy)
{
    SIZE old = m_windowExt;
    if (m_mapMode != MM_TEXT && cx != 0 && cy != 0) {
        m_windowExt = SIZE{cx, cy};
        m_space = Space::none;
    }
    return old;
}

SIZE CQPainterDC::SetViewportExt(int cx, int cy)
{
    SIZE old = m_viewportExt;
    if (m_mapMode != MM_TEXT && cx != 0 && cy != 0) {
        m_viewportExt = SIZE{cx, cy};
        m_space = Space::none;
    }
    return old;
}

POINT CQPainterDC::SetWindowOrg(int x, int y)
{
    POINT old = m_windowOrg;
    m_windowOrg = POINT{x, y};
    m_space = Space::none;
    return old;
}

POINT CQPainterDC::SetViewportOrg(int x, int y)
{
    POINT old = m_viewportOrg;
    m_viewportOrg = POINT{x, y};
    m_space = Space::none;
    return old;
}

QTransform CQPainterDC::Mapping() const
{
    double sx = 1, sy = 1;
    if (m_mapMode != MM_TEXT) {
        sx = double(m_viewportExt.cx) / m_windowExt.cx;
        sy = double(m_viewportExt.cy) / m_windowExt.cy;
        if (m_mapMode == MM_ISOTROPIC) {
            double s = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(s, sx);
            sy = std::copysign(s, sy);
        }
    }
    return QTransform(sx, 0, 0, sy, m_viewportOrg.x - m_windowOrg.x * sx, m_viewportOrg.y - m_windowOrg.y * sy);
}

void CQPainterDC::LPtoDP(POINT* points, int count) const
{
    QTransform t = Mapping();
    for (int i = 0; i < count; ++i) {
        QPointF p = t.map(QPointF(points[i].x, points[i].y));
        points[i] = POINT{ClampLong(std::llround(p.x())), ClampLong(std::llround(p.y()))};
    }
}

void CQPainterDC::DPtoLP(POINT* points, int count) const
{
    QTransform t = Mapping().inverted();
    for (int i = 0; i < count; ++i) {
        QPointF p = t.map(QPointF(points[i].x, points[i].y));
        points[i] = POINT{ClampLong(std::llround(p.x())), ClampLong(std::llround(p.y()))};
    }
}

bool CQPainterDC::Exact() const
{
    if (!m_raster)
        return false;
    QTransform t = Mapping() * m_base;
    if (t.type() > QTransform::TxTranslate)
        return false;
    return t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
}

QPoint CQPainterDC::ToDevice(int x, int y) const
{
    QPointF p = (Mapping() * m_base).map(QPointF(x, y));
    return QPoint(int(std::llround(p.x())), int(std::llround(p.y())));
}

void CQPainterDC::UseSpace(Space space)
{
    if (m_space == space)
        return;
    m_space = space;
    m_painter->setWorldTransform(space == Space::device ? QTransform() : Mapping() * m_base);
}

int CQPainterDC::GetClipBox(RECT* rect) const
{
    QRectF device(QPointF(0, 0), QSizeF(m_deviceSize));
    // The device area in the base space, cut by the painter's clip.
    QRectF area = m_base.inverted().mapRect(device);
    if (m_painter->hasClipping()) {
        QTransform saved = m_painter->worldTransform();
        m_painter->setWorldTransform(m_base);
        area = area.intersected(m_painter->clipBoundingRect());
        m_painter->setWorldTransform(saved);
    }
    QRectF logical = Mapping().inverted().mapRect(area);
    if (logical.isEmpty()) {
        *rect = RECT{};
        return NULLREGION;
    }
    *rect = RECT{ClampLong(std::int64_t(std::floor(logical.left() + 1e-9))),
                 ClampLong(std::int64_t(std::floor(logical.top() + 1e-9))),
                 ClampLong(std::int64_t(std::ceil(logical.right() - 1e-9))),
                 ClampLong(std::int64_t(std::ceil(logical.bottom() - 1e-9)))};
    return SIMPLEREGION;
}

int CQPainterDC::GetDeviceCaps(int index) const
{
    QPaintDevice* d = m_painter->device();
    if (!d)
        return 0;
    switch (index) {
    case HORZRES: return d->width();
    case VERTRES: return d->height();
    case HORZSIZE: return d->widthMM();
    case VERTSIZE: return d->heightMM();
    case LOGPIXELSX: return d->logicalDpiX();
    case LOGPIXELSY: return d->logicalDpiY();
    default: return 0;
    }
}

bool CQPainterDC::IsPrinting() const { return m_printing; }

bool CQPainterDC::HasRasterOps() const
{
    // The PDF engine claims raster operations but draws plain copies.
    QPaintEngine* e = m_painter->paintEngine();
    return m_raster && !m_printing && e && e->hasFeature(QPaintEngine::RasterOpModes);
}

// ---- lines ----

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
    if (Exact()) {
        QPoint da = ToDevice(a.x, a.y);
        QPoint db = ToDevice(b.x, b.y);
        if (pen.width <= 1) {
            ThinLine(da, db);
        } else {
            // Wide pens are solid with round ends, centred on the pixel centres.
            UseSpace(Space::device);
            m_painter->setPen(WidePen(true));
            m_painter->setBrush(Qt::NoBrush);
            m_painter->drawLine(QPointF(da) + QPointF(0.5, 0.5), QPointF(db) + QPointF(0.5, 0.5));
        }
        return;
    }
    UseSpace(Space::logical);
    m_painter->setBrush(Qt::NoBrush);
    QPointF pa(a.x, a.y), pb(b.x, b.y);
    if (pen.width <= 1) {
        // One unit wide, covering the cells from the first point up to the last.
        if (a.y == b.y) {
            pa += QPointF(0, 0.5);
            pb += QPointF(0, 0.5);
        } else if (a.x == b.x) {
            pa += QPointF(0.5, 0);
            pb += QPointF(0.5, 0);
        } else {
            pa += QPointF(0.5, 0.5);
            pb += QPointF(0.5, 0.5);
        }
    } else {
        pa += QPointF(0.5, 0.5);
        pb += QPointF(0.5, 0.5);
    }
    if (IsStyled(pen.style) && pen.width <= 1 && m_bkMode == OPAQUE) {
        QPen gap = LogicalPen();
        gap.setStyle(Qt::SolidLine);
        gap.setColor(ToQColor(m_bkColor));
        m_painter->setPen(gap);
        m_painter->drawLine(pa, pb);
    }
    m_painter->setPen(LogicalPen());
    m_painter->drawLine(pa, pb);
}

// Bresenham without the last point, as GDI draws a one-pixel line; styled pens run
// their pattern from the first point, and OPAQUE mode fills the gaps.
void CQPainterDC::ThinLine(QPoint a, QPoint b)
{
    const PenState& pen = m_penState;
    int dx = b.x() - a.x(), dy = b.y() - a.y();
    int n = std::max(std::abs(dx), std::abs(dy));
    if (n == 0)
        return;
    UseSpace(Space::device);
    const std::vector<int>& pattern = DashPattern(pen.style);
    if (pattern.empty() && (dx == 0 || dy == 0)) {
        QRect run = dx == 0 ? QRect(a.x(), dy > 0 ? a.y() : b.y() + 1, 1, n)
                            : QRect(dx > 0 ? a.x() : b.x() + 1, a.y(), n, 1);
        m_painter->fillRect(run, ToQColor(pen.color));
        return;
    }
    QPolygon on, off;
    on.reserve(n);
    int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    int ax = std::abs(dx), ay = std::abs(dy);
    int x = a.x(), y = a.y();
    int period = 0;
    for (int v : pattern)
        period += v;
    int err = (ax >= ay ? ax : ay) / 2;
    for (int i = 0; i < n; ++i) {
        bool lit = true;
        if (period > 0) {
            int pos = i % period;
            std::size_t k = 0;
            while (pos >= pattern[k]) {
                pos -= pattern[k];
                ++k;
            }
            lit = k % 2 == 0;
        }
        (lit ? on : off).append(QPoint(x, y));
        if (ax >= ay) {
            x += sx;
            err -= ay;
            if (err < 0) {
                y += sy;
                err += ax;
            }
        } else {
            y += sy;
            err -= ax;
            if (err < 0) {
                x += sx;
                err += ay;
            }
        }
    }
    QPen p(ToQColor(pen.color), 1);
    p.setCosmetic(true);
    p.setCapStyle(Qt::SquareCap);
    if (!off.isEmpty() && m_bkMode == OPAQUE) {
        QPen gap = p;
        gap.setColor(ToQColor(m_bkColor));
        m_painter->setPen(gap);
        m_painter->drawPoints(off);
    }
    m_painter->setPen(p);
    m_painter->drawPoints(on);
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

// ---- figures ----

// The outline of a figure runs through the centres of its outermost pixels: a
// rectangle of (10, 10, 20, 20) is outlined on pixels 10 to 19.
QRectF CQPainterDC::FigureRect(int left, int top, int right, int bottom)
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    if (Exact()) {
        UseSpace(Space::device);
        QPoint a = ToDevice(left, top), b = ToDevice(right, bottom);
        return QRectF(a.x() + 0.5, a.y() + 0.5, b.x() - a.x() - 1, b.y() - a.y() - 1);
    }
    UseSpace(Space::logical);
    return QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1);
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
    if (m_penState.style == PS_NULL) {
        // Without a pen the fill leaves out the right and bottom edges a second time.
        RECT r{left, top, right - 1, bottom - 1};
        CBrush b(m_brushColor);
        FillRect(r, &b);
        return TRUE;
    }
    if (Exact() && m_penState.width <= 1) {
        if (right - left > 2 && bottom - top > 2) {
            CBrush b(m_brushColor);
            FillRect(RECT{left + 1, top + 1, right - 1, bottom - 1}, &b);
        }
        POINT pts[5] = {{left, top}, {left, bottom - 1}, {right - 1, bottom - 1}, {right - 1, top}, {left, top}};
        Polyline(pts, 5);
        return TRUE;
    }
    QRectF box = FigureRect(left, top, right, bottom);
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
    QRectF box = FigureRect(left, top, right, bottom);
    QPainterPath path;
    path.addEllipse(box);
    StrokeAndFill(path, true);
    return TRUE;
}

QPainterPath CQPainterDC::ArcPath(const QRectF& box, int x1, int y1, int x2, int y2, bool chord) const
{
    QPainterPath path;
    // The radials are given in logical units; the box may be in device units.
    QTransform toBox = Exact() ? Mapping() * m_base : QTransform();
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
    QRectF box = FigureRect(left, top, right, bottom);
    StrokeAndFill(ArcPath(box, x1, y1, x2, y2, false), false);
    return TRUE;
}

BOOL CQPainterDC::Chord(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    QRectF box = FigureRect(left, top, right, bottom);
    StrokeAndFill(ArcPath(box, x1, y1, x2, y2, true), true);
    return TRUE;
}

void CQPainterDC::FillRect(const RECT& rect, CBrush* brush)
{
    if (!brush || !brush->HasHandle())
        return;
    LONG l = std::min(rect.left, rect.right), r = std::max(rect.left, rect.right);
    LONG t = std::min(rect.top, rect.bottom), b = std::max(rect.top, rect.bottom);
    if (l == r || t == b)
        return;
    QColor color = ToQColor(brush->Color());
    if (Exact()) {
        UseSpace(Space::device);
        m_painter->fillRect(NormalisedDeviceRect(ToDevice(l, t), ToDevice(r, b)), color);
        return;
    }
    UseSpace(Space::logical);
    m_painter->fillRect(QRectF(l, t, double(r) - l, double(b) - t), color);
}

// ---- text ----

const FontFace* CQPainterDC::CurrentFace() const
{
    if (m_face)
        return m_face.get();
    if (!m_defaultFont) {
        // GDI's default is the system font; here the Gothic face at 12 units.
        m_defaultFont = std::make_unique<CFont>();
        LOGFONT lf;
        lf.lfHeight = -12;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = SHIFTJIS_CHARSET;
        lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        m_defaultFont->CreateFontIndirect(&lf);
    }
    return m_defaultFont->Face().get();
}

void CQPainterDC::GetCharAdvances(std::string_view text, std::vector<LONG>* advances) const
{
    advances->clear();
    auto* face = const_cast<FontFace*>(CurrentFace());
    if (!face)
        return;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = Cp932CharLength(text, i);
        unsigned code = n == 2 ? (unsigned(std::uint8_t(text[i])) << 8) | std::uint8_t(text[i + 1])
                               : std::uint8_t(text[i]);
        advances->push_back(face->Glyph(code).advance);
        i += n;
    }
}

SIZE CQPainterDC::GetTabbedTextExtent(std::string_view text) const
{
    if (text.empty())
        return SIZE{0, 0};
    auto* face = const_cast<FontFace*>(CurrentFace());
    if (!face)
        return SIZE{0, 0};
    std::int64_t x = 0;
    LONG ave = face->Metrics().tmAveCharWidth;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = Cp932CharLength(text, i);
        if (n == 1 && text[i] == '\t') {
            x = NextTabStop(x, ave);
        } else {
            unsigned code = n == 2 ? (unsigned(std::uint8_t(text[i])) << 8) | std::uint8_t(text[i + 1])
                                   : std::uint8_t(text[i]);
            x += face->Glyph(code).advance;
        }
        i += n;
    }
    return SIZE{ClampLong(x), face->Metrics().tmHeight};
}

SIZE CQPainterDC::GetTextExtent(std::string_view text) const
{
    if (text.empty())
        return SIZE{0, 0};
    std::vector<LONG> advances;
    GetCharAdvances(text, &advances);
    std::int64_t x = 0;
    for (LONG a : advances)
        x += a;
    const FontFace* face = CurrentFace();
    return SIZE{ClampLong(x), face ? face->Metrics().tmHeight : 0};
}

BOOL CQPainterDC::GetTextMetrics(TEXTMETRIC* tm) const
{
    const FontFace* face = CurrentFace();
    if (!face || !tm)
        return FALSE;
    *tm = face->Metrics();
    return TRUE;
}

BOOL CQPainterDC::ExtTextOut(int x, int y, UINT options, const RECT* rect, std::string_view text)
{
    auto* face = const_cast<FontFace*>(CurrentFace());
    if ((options & ETO_OPAQUE) && rect) {
        CBrush bk(m_bkColor);
        FillRect(*rect, &bk);
    }
    if (!face || text.empty())
        return face ? TRUE : FALSE;
    const TEXTMETRIC& tm = face->Metrics();

    // One run of glyphs per font that draws them, at the integer advances.
    struct Run {
        int slot;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    std::vector<Run> runs;
    std::int64_t pen = x;
    const double baseline = double(y) + tm.tmAscent;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = Cp932CharLength(text, i);
        unsigned code = n == 2 ? (unsigned(std::uint8_t(text[i])) << 8) | std::uint8_t(text[i + 1])
                               : std::uint8_t(text[i]);
        const GlyphInfo& g = face->Glyph(code);
        if (runs.empty() || runs.back().slot != g.slot)
            runs.push_back(Run{g.slot, {}, {}});
        runs.back().glyphs << g.glyph;
        runs.back().positions << QPointF(double(pen), baseline);
        pen += g.advance;
        i += n;
    }
    const LONG width = ClampLong(pen - x);

    bool clipped = (options & ETO_CLIPPED) && rect;
    if (clipped) {
        m_painter->save();
        m_space = Space::none;
        UseSpace(Space::logical);
        LONG l = std::min(rect->left, rect->right), r = std::max(rect->left, rect->right);
        LONG t = std::min(rect->top, rect->bottom), b = std::max(rect->top, rect->bottom);
        m_painter->setClipRect(QRectF(l, t, double(r) - l, double(b) - t), Qt::IntersectClip);
    }
    if (m_bkMode == OPAQUE) {
        CBrush bk(m_bkColor);
        FillRect(RECT{x, y, ClampLong(std::int64_t(x) + width), ClampLong(std::int64_t(y) + tm.tmHeight)}, &bk);
    }
    UseSpace(Space::logical);
    m_painter->setRenderHint(QPainter::TextAntialiasing, face->Antialiased());
    m_painter->setPen(ToQColor(m_textColor));
    for (Run& run : runs) {
        const QRawFont& raw = face->RawFont(run.slot);
        if (!raw.isValid())
            continue;
        QGlyphRun glyphRun;
        glyphRun.setRawFont(raw);
        glyphRun.setGlyphIndexes(run.glyphs);
        glyphRun.setPositions(run.positions);
        m_painter->drawGlyphRun(QPointF(0, 0), glyphRun);
    }
    m_painter->setRenderHint(QPainter::TextAntialiasing, false);
    CBrush ink(m_textColor);
    if (m_underline) {
        LONG top = y + tm.tmAscent + face->UnderlinePosition() - face->LineThickness() / 2;
        FillRect(RECT{x, top, ClampLong(std::int64_t(x) + width), top + face->LineThickness()}, &ink);
    }
    if (m_strikeOut) {
        LONG top = y + tm.tmAscent - face->StrikeOutPosition() - face->LineThickness() / 2;
        FillRect(RECT{x, top, ClampLong(std::int64_t(x) + width), top + face->LineThickness()}, &ink);
    }
    if (clipped) {
        m_painter->restore();
        m_space = Space::none;
    }
    return TRUE;
}

// ---- bitmaps ----

int CQPainterDC::StretchDIBits(int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
                               std::span<const std::uint8_t> packedDib, UINT, DWORD rop)
{
    QImage image = DecodeDib(packedDib);
    if (image.isNull())
        return 0;
    // Source rows count from the bottom of a bottom-up DIB.
    int top = DibIsTopDown(packedDib) ? ySrc : image.height() - (ySrc + hSrc);
    QRect source(xSrc, top, wSrc, hSrc);
    if (!StretchImage(xDest, yDest, wDest, hDest, image, source, rop))
        return 0;
    return std::abs(hSrc);
}

BOOL CQPainterDC::StretchImage(int xDest, int yDest, int wDest, int hDest, const QImage& image, const QRect& source,
                               DWORD rop)
{
    bool ok = false;
    QPainter::CompositionMode mode = ModeFor(rop, &ok);
    if (!ok || image.isNull() || wDest == 0 || hDest == 0 || source.width() == 0 || source.height() == 0)
        return FALSE;
    // A negative extent on one side only mirrors the picture.
    QImage picture = image;
    QRect src = source.normalized();
    bool mirrorX = (wDest < 0) != (source.width() < 0);
    bool mirrorY = (hDest < 0) != (source.height() < 0);
    if (wDest < 0) {
        xDest += wDest;
        wDest = -wDest;
    }
    if (hDest < 0) {
        yDest += hDest;
        hDest = -hDest;
    }
    src = src.intersected(picture.rect());
    if (src.isEmpty())
        return FALSE;
    if (mirrorX || mirrorY) {
        picture = picture.copy(src).mirrored(mirrorX, mirrorY);
        src = picture.rect();
    }
    if (!HasRasterOps() && rop != SRCCOPY) {
        // Printers only copy; a negated copy can still be made here.
        if (rop == NOTSRCCOPY) {
            picture = picture.copy(src);
            picture.invertPixels();
            src = picture.rect();
        }
        mode = QPainter::CompositionMode_SourceOver;
    } else if (!HasRasterOps()) {
        mode = QPainter::CompositionMode_SourceOver;
    }
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, m_stretchMode == HALFTONE);
    QPainter::CompositionMode oldMode = m_painter->compositionMode();
    m_painter->setCompositionMode(mode);
    if (Exact()) {
        UseSpace(Space::device);
        QPoint a = ToDevice(xDest, yDest);
        m_painter->drawImage(QRect(a, QSize(wDest, hDest)), picture, src);
    } else {
        UseSpace(Space::logical);
        m_painter->drawImage(QRectF(xDest, yDest, wDest, hDest), picture, src);
    }
    m_painter->setCompositionMode(oldMode);
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    return TRUE;
}

// ---- measuring ----

namespace {
struct MeasuringSurface {
    QImage image{1, 1, QImage::Format_RGB32};
    QPainter painter{&image};
};

class MeasuringDC : private MeasuringSurface, public CQPainterDC {
public:
    MeasuringDC() : CQPainterDC(&painter) {}
};
}  // namespace

std::unique_ptr<CDC> CreateMeasuringDC() { return std::make_unique<MeasuringDC>(); }
