// The device context over a QPainter: objects, attributes, mapping, text and
// bitmaps. Lines, figures and fills are in qpainter_dc_lines.cpp.
#include "platform/qpainter_dc.h"

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <cmath>

#include "platform/byte_order.h"
#include "platform/dib_decoder.h"
#include "platform/dib_layout.h"
#include "platform/font_face.h"

namespace {

constexpr int SIMPLEREGION = 2;
constexpr int NULLREGION = 1;

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }



// Beyond this many device pixels a blit is cut to what the device shows first.
constexpr double kHugeBlit = 1 << 16;
// A picture smoothed for paper is enlarged to at most this many pixels; the
// reader enlarges it the rest of the way.
constexpr double kMaxSmoothPixels = 16.0 * 1024 * 1024;

// Only on these devices may Map() treat the mapping as exact, with logical units falling on whole
// pixels.
bool IsRasterDevice(const QPaintDevice* device)
{
    int t = device->devType();
    return t == QInternal::Image || t == QInternal::Pixmap || t == QInternal::Widget;
}

// The height is the signed 32-bit field at byte 8 of the header, negative when the rows are stored
// from the top. Headers shorter than 16 bytes, such as the 12-byte core header with its 16-bit
// sizes, count as bottom-up.
bool DibIsTopDown(std::span<const std::uint8_t> dib)
{
    if (dib.size() < 16)
        return false;
    std::uint32_t headerSize = le::u32(dib.data());
    if (headerSize < 16)
        return false;
    return le::i32(dib.data() + 8) < 0;
}

// An operation not listed clears *ok, and callers then give up without drawing; the mode returned
// with it is only a filler.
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

// The lead byte goes on top: 0x82 0xA0 gives 0x82A0. The casts through uint8_t keep bytes above
// 0x7F from being sign-extended. With n == 2 the byte at i + 1 must exist.
unsigned CharCode(std::string_view text, std::size_t i, std::size_t n)
{
    return n == 2 ? (unsigned(std::uint8_t(text[i])) << 8) | std::uint8_t(text[i + 1]) : std::uint8_t(text[i]);
}

// The positions are the glyphs' baseline origins in the painter's current space, so the run itself
// is drawn at (0, 0).
void DrawGlyphs(QPainter* painter, const QRawFont& raw, const QList<quint32>& glyphs, const QList<QPointF>& positions)
{
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter->drawGlyphRun(QPointF(0, 0), run);
}

// Synthetic bold: the glyphs drawn again and again, a device pixel or less
// apart, up to `width` further right. Every stroke widens sideways and the thin
// horizontal strokes stay thin, so a bold Mincho still looks Mincho. The glyphs
// stay glyphs: the font engine's rasteriser keeps the thinnest strokes, which
// filled outlines lose on images, and on paper they stay text, where outlines
// would make a page of bold text megabytes long.
void DrawOverstruck(QPainter* painter, const QRawFont& raw, const QList<quint32>& glyphs,
                    const QList<QPointF>& positions, double width, double pixelsPerUnit)
{
    // Huge characters take coarser steps rather than hundreds of copies.
    constexpr int kMaxSteps = 64;
    // One step for each device pixel of widening: 1.5 units at 2 pixels per unit give 3 steps. The
    // 1e-6 keeps a product of 3.0000000001 from costing a fourth.
    const int steps = std::clamp(int(std::ceil(width * pixelsPerUnit - 1e-6)), 1, kMaxSteps);
    QList<QPointF> shifted = positions;
    // Both ends are included, so 3 steps draw four copies: the first unshifted, the last exactly
    // `width` to the right.
    for (int i = 0; i <= steps; ++i) {
        const double dx = width * i / steps;
        // Shifted from the original positions each time, so that no rounding adds up from copy to
        // copy.
        for (qsizetype k = 0; k < positions.size(); ++k)
            shifted[k] = positions[k] + QPointF(dx, 0);
        DrawGlyphs(painter, raw, glyphs, shifted);
    }
}

// Synthetic italic on paper: the upright glyphs leaned about the baseline as the
// font engine leans them on images, so that they stay text there.
void DrawLeaned(QPainter* painter, const QRawFont& upright, const QList<quint32>& glyphs,
                const QList<QPointF>& positions, double baseline, bool bold, double width, double pixelsPerUnit)
{
    painter->save();
    // Comes to x + slant * (baseline - y): points on the baseline stay, those above it move right,
    // those below move left. Combined with the current transform, it acts before the mapping to
    // the device.
    painter->setWorldTransform(QTransform(1, 0, -kSyntheticSlant, 1, kSyntheticSlant * baseline, 0), true);
    if (bold)
        DrawOverstruck(painter, upright, glyphs, positions, width, pixelsPerUnit);
    else
        DrawGlyphs(painter, upright, glyphs, positions);
    // Brings the transform back to what it was, so the caller's record of the painter's space
    // still holds.
    painter->restore();
}

}  // namespace

// The painter must be active and outlive this object. Its state on entry is saved here and
// restored by the destructor, and the transform found on it becomes the base below which all
// mapping modes work.
CQPainterDC::CQPainterDC(QPainter* painter) : m_painter(painter)
{
    m_painter->save();
    m_base = m_painter->worldTransform();
    QPaintDevice* device = m_painter->device();
    m_deviceSize = device ? QSize(device->width(), device->height()) : QSize();
    m_raster = device && IsRasterDevice(device);
    QPaintEngine* engine = m_painter->paintEngine();
    // The engine is looked at too, since a PDF can be written through devices that are not
    // printers.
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
    // A null pen or one without a handle leaves the selection as it is, and nullptr tells the
    // caller so. Brushes and fonts are treated alike.
    if (!pen || !pen->HasHandle())
        return nullptr;
    CPen* old = m_pen;
    m_pen = pen;
    // The attributes are copied at selection; m_pen is kept to be handed back by the next one.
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
    // Dealt with before the handle check, because the stock font means having no face of its own:
    // with m_face empty, CurrentFace() falls back on the default font.
    if (font == &m_stockFont) {
        CFont* old = m_font;
        m_font = font;
        m_face.reset();
        m_underline = m_strikeOut = false;
        return old;
    }
    if (!font || !font->HasHandle())
        return nullptr;
    CFont* old = m_font;
    m_font = font;
    m_face = font->Face();
    m_underline = font->GetLogFont().lfUnderline != 0;
    m_strikeOut = font->GetLogFont().lfStrikeOut != 0;
    return old;
}

// Null is accepted, unlike for the other objects, and leaves no palette selected.
const CPalette* CQPainterDC::SelectPalette(const CPalette* palette, BOOL)
{
    const CPalette* old = m_palette;
    m_palette = palette;
    return old;
}

UINT CQPainterDC::RealizePalette() { return 0; }

// The mask drops the high byte, where GDI colours carry palette flags: 0x02112233 is kept, and
// later returned, as 0x00112233.
COLORREF CQPainterDC::SetTextColor(COLORREF color) { return std::exchange(m_textColor, color & 0x00FFFFFF); }

COLORREF CQPainterDC::SetBkColor(COLORREF color) { return std::exchange(m_bkColor, color & 0x00FFFFFF); }

int CQPainterDC::SetBkMode(int mode)
{
    // An unknown mode changes nothing; 0 is neither of the two modes, so callers can tell.
    if (mode != OPAQUE && mode != TRANSPARENT)
        return 0;
    return std::exchange(m_bkMode, mode);
}

int CQPainterDC::SetStretchBltMode(int mode) { return std::exchange(m_stretchMode, mode); }

// ---- mapping ----

void CQPainterDC::MappingChanged()
{
    // Two things go stale together: the cached transform and the one set on the painter.
    // Space::none makes the next UseSpace() set the transform again even when it asks for the same
    // space as before.
    m_map.valid = false;
    m_space = Space::none;
}

int CQPainterDC::SetMapMode(int mode)
{
    if (mode != MM_TEXT && mode != MM_ANISOTROPIC && mode != MM_ISOTROPIC)
        return 0;
    int old = m_mapMode;
    m_mapMode = mode;
    // The extents go back to 1:1, so a later switch to a scaling mode starts from there. The
    // origins stay, as they apply in MM_TEXT as well.
    if (mode == MM_TEXT) {
        m_windowExt = SIZE{1, 1};
        m_viewportExt = SIZE{1, 1};
    }
    MappingChanged();
    return old;
}

SIZE CQPainterDC::SetWindowExt(int cx, int cy)
{
    SIZE old = m_windowExt;
    // A zero extent is refused because Mapping() divides by the window's. In MM_TEXT the call
    // changes nothing, but the extents are returned all the same.
    if (m_mapMode != MM_TEXT && cx != 0 && cy != 0) {
        m_windowExt = SIZE{cx, cy};
        MappingChanged();
    }
    return old;
}

SIZE CQPainterDC::SetViewportExt(int cx, int cy)
{
    SIZE old = m_viewportExt;
    // A zero here would flatten the mapping, which DPtoLP() and LogicalArea() have to invert.
    if (m_mapMode != MM_TEXT && cx != 0 && cy != 0) {
        m_viewportExt = SIZE{cx, cy};
        MappingChanged();
    }
    return old;
}

POINT CQPainterDC::SetWindowOrg(int x, int y)
{
    POINT old = m_windowOrg;
    m_windowOrg = POINT{x, y};
    MappingChanged();
    return old;
}

POINT CQPainterDC::SetViewportOrg(int x, int y)
{
    POINT old = m_viewportOrg;
    m_viewportOrg = POINT{x, y};
    MappingChanged();
    return old;
}

// From logical units to the DC's device units, without the painter's base transform. MM_TEXT
// leaves the scale at 1 and only shifts by the origins.
QTransform CQPainterDC::Mapping() const
{
    double sx = 1, sy = 1;
    if (m_mapMode != MM_TEXT) {
        sx = double(m_viewportExt.cx) / m_windowExt.cx;
        sy = double(m_viewportExt.cy) / m_windowExt.cy;
        if (m_mapMode == MM_ISOTROPIC) {
            // The smaller scale serves both axes, each keeping its own direction: 0.5 and -0.25
            // become 0.25 and -0.25.
            double s = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(s, sx);
            sy = std::copysign(s, sy);
        }
    }
    // Sends the window origin to the viewport origin: at scale 0.5, with window origin 100 and
    // viewport origin 10, the shift is 10 - 50 = -40, and logical 100 lands on 50 - 40 = 10.
    return QTransform(sx, 0, 0, sy, m_viewportOrg.x - m_windowOrg.x * sx, m_viewportOrg.y - m_windowOrg.y * sy);
}

// Worked out on first use after MappingChanged() and kept, as drawing asks for it again and again.
const CQPainterDC::DeviceMap& CQPainterDC::Map() const
{
    if (!m_map.valid) {
        // In Qt's order the left transform acts first: logical units to the DC's device units,
        // then the base to the painter's pixels.
        m_map.full = Mapping() * m_base;
        const QTransform& t = m_map.full;
        // Exact means a shift by whole pixels on a raster device, so that coordinates can be added
        // as integers without rounding. The bound of 1e15 keeps the shifts well inside both int64
        // and the whole numbers a double can hold.
        m_map.exact = m_raster && t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) &&
                      t.dy() == std::floor(t.dy()) && std::abs(t.dx()) < 1e15 && std::abs(t.dy()) < 1e15;
        // Zero when the mapping is not exact; dx and dy mean something only together with `exact`.
        m_map.dx = m_map.exact ? std::int64_t(t.dx()) : 0;
        m_map.dy = m_map.exact ? std::int64_t(t.dy()) : 0;
        m_map.valid = true;
    }
    return m_map;
}

// Gives the painter's own pixels, base transform included, in 64 bits so that extreme logical
// coordinates do not wrap.
CQPainterDC::DevicePoint CQPainterDC::ToDevice(LONG x, LONG y) const
{
    const DeviceMap& m = Map();
    if (m.exact)
        return DevicePoint{x + m.dx, y + m.dy};
    // Clamped before rounding, because llround has no defined result for values beyond its type.
    // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    QPointF p = m.full.map(QPointF(x, y));
    return DevicePoint{std::llround(std::clamp(p.x(), -1e15, 1e15)), std::llround(std::clamp(p.y(), -1e15, 1e15))};
}

QRectF CQPainterDC::DeviceArea() const { return QRectF(QPointF(0, 0), QSizeF(m_deviceSize)); }

// mapRect() gives the bounding box, so under a rotated base this is larger than what the device
// shows. That suits its use here, which is leaving out what cannot be seen.
QRectF CQPainterDC::LogicalArea() const { return Map().full.inverted().mapRect(DeviceArea()); }

void CQPainterDC::LPtoDP(POINT* points, int count) const
{
    // Without the base transform, unlike ToDevice(): callers get the DC's own device units,
    // wherever the painter's base puts them on the real device.
    QTransform t = Mapping();
    for (int i = 0; i < count; ++i) {
        QPointF p = t.map(QPointF(points[i].x, points[i].y));
        points[i] = POINT{ClampLong(std::llround(std::clamp(p.x(), -1e15, 1e15))),
                          ClampLong(std::llround(std::clamp(p.y(), -1e15, 1e15)))};
    }
}

void CQPainterDC::DPtoLP(POINT* points, int count) const
{
    // The extent setters refuse zeros, which keeps this mapping invertible.
    QTransform t = Mapping().inverted();
    for (int i = 0; i < count; ++i) {
        QPointF p = t.map(QPointF(points[i].x, points[i].y));
        points[i] = POINT{ClampLong(std::llround(std::clamp(p.x(), -1e15, 1e15))),
                          ClampLong(std::llround(std::clamp(p.y(), -1e15, 1e15)))};
    }
}

void CQPainterDC::UseSpace(Space space)
{
    // Setting the transform is skipped when m_space says it is in place already. Whoever changes
    // the painter's transform for good in another way must set m_space to none, or later drawing
    // lands in the wrong place.
    if (m_space == space)
        return;
    m_space = space;
    // Device space is the identity, without even the base: coordinates are then the painter's raw
    // pixels.
    m_painter->setWorldTransform(space == Space::device ? QTransform() : Map().full);
}

int CQPainterDC::GetClipBox(RECT* rect) const
{
    // The device area in the base space, cut by the painter's clip.
    QRectF area = m_base.inverted().mapRect(DeviceArea());
    if (m_painter->hasClipping()) {
        // clipBoundingRect() answers in the units of the current transform, so the base is set for
        // the question. The old transform is put back afterwards, and m_space stays true.
        QTransform saved = m_painter->worldTransform();
        m_painter->setWorldTransform(m_base);
        area = area.intersected(m_painter->clipBoundingRect());
        m_painter->setWorldTransform(saved);
    }
    // The area is in base space already, so only the mapping is undone. The edges are rounded
    // outwards below, with 1e-9 of slack so that a right edge of 10.0000000001 does not become 11.
    QRectF logical = Mapping().inverted().mapRect(area);
    if (logical.isEmpty()) {
        *rect = RECT{};
        return NULLREGION;
    }
    *rect = RECT{ClampLong(std::int64_t(std::floor(logical.left() + 1e-9))),
                 ClampLong(std::int64_t(std::floor(logical.top() + 1e-9))),
                 ClampLong(std::int64_t(std::ceil(logical.right() - 1e-9))),
                 ClampLong(std::int64_t(std::ceil(logical.bottom() - 1e-9)))};
    // Returned for a clip of several pieces too; *rect is then its bounding box.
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

// When this is false PlanBlit() turns every operation into a plain copy.
bool CQPainterDC::HasRasterOps() const
{
    // The PDF engine claims raster operations but draws plain copies.
    QPaintEngine* e = m_painter->paintEngine();
    return m_raster && !m_printing && e && e->hasFeature(QPaintEngine::RasterOpModes);
}

// ---- text ----

const FontFace* CQPainterDC::CurrentFace() const
{
    // The pointer belongs to the DC's font and holds until another font is selected. It can be
    // null, and the callers check for that.
    if (m_face)
        return m_face.get();
    if (!m_defaultFont) {
        // GDI's default is the system font; here the Gothic face at 12 units.
        m_defaultFont = std::make_unique<CFont>();
        // Negative in LOGFONT means the height of the characters themselves, not of the cell with
        // its leading.
        LOGFONT lf;
        lf.lfHeight = -12;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = SHIFTJIS_CHARSET;
        lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        m_defaultFont->CreateFontIndirect(&lf);
    }
    return m_defaultFont->Face().get();
}

// One entry for each character, not each byte: a single-byte character followed by a double-byte
// one gives two advances from three bytes. ExtTextOut() counts its `dx` the same way. Without a
// face the list is left empty.
void CQPainterDC::GetCharAdvances(std::string_view text, std::vector<LONG>* advances) const
{
    advances->clear();
    auto* face = const_cast<FontFace*>(CurrentFace());
    if (!face)
        return;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = Cp932CharLength(text, i);
        advances->push_back(face->Glyph(CharCode(text, i, n)).advance);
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
    // Summed in 64 bits and clamped only at the end, so that a long text cannot wrap round to a
    // negative width.
    std::int64_t x = 0;
    LONG ave = face->Metrics().tmAveCharWidth;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = Cp932CharLength(text, i);
        // A tab's width depends on where it starts, so the text is walked in order here instead of
        // adding up GetCharAdvances().
        if (n == 1 && text[i] == '\t')
            x = NextTabStop(x, ave);
        else
            x += face->Glyph(CharCode(text, i, n)).advance;
        i += n;
    }
    return SIZE{ClampLong(x), face->Metrics().tmHeight};
}

// Tabs get no treatment of their own and count with their glyph's advance. Empty text has no
// height either.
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

// Works in layers, each painted over the one before: the opaque rectangle, the cells behind the
// text, the glyphs, then the underline and strike-out. The glyphs are first sorted into runs
// without drawing, which also finds where the text ends, as the cells and lines need that. FALSE
// comes back only when there is no face.
BOOL CQPainterDC::ExtTextOut(int x, int y, UINT options, const RECT* rect, std::string_view text,
                             std::span<const LONG> dx)
{
    auto* face = const_cast<FontFace*>(CurrentFace());
    // Comes before the checks on face and text, so that a call with empty text still fills its
    // rectangle, a common GDI way of clearing an area.
    if ((options & ETO_OPAQUE) && rect) {
        CBrush bk(m_bkColor);
        FillRect(*rect, &bk);
    }
    if (!face || text.empty())
        return face ? TRUE : FALSE;
    const TEXTMETRIC& tm = face->Metrics();
    const bool vertical = face->Vertical();

    // Glyphs go where the integer advances put them, one run per font that draws
    // them (and in a column, per upright or sideways stretch); glyphs far outside
    // the device are left out. A sideways run's positions are along its own
    // baseline, which runs down the column from `y`.
    const QRectF area = LogicalArea();
    // Generous, because glyphs may reach beyond their cells: at a height of 16, anything within 32
    // units of the edge is still drawn.
    const double margin = 2.0 * std::max<LONG>(face->PixelSize(), tm.tmHeight);
    const bool rowVisible = vertical ? double(x) + margin >= area.left() && x - tm.tmHeight - margin <= area.right()
                                     : double(y) + tm.tmHeight + margin >= area.top() && y - margin <= area.bottom();
    // Neighbouring glyphs that one font draws in one orientation; `slot` picks that font in the
    // face. All positions are baseline origins.
    struct Run {
        int slot;
        bool sideways;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    std::vector<Run> runs;
    // Runs down from y in a column and right from x otherwise, in 64 bits so that the sum of
    // advances cannot wrap.
    std::int64_t pen = vertical ? y : x;
    const double baseline = double(y) + tm.tmAscent;
    const double lineStart = vertical ? area.top() : area.left(), lineEnd = vertical ? area.bottom() : area.right();
    // Counts characters while i counts bytes; `dx` is indexed by k.
    std::size_t k = 0;
    for (std::size_t i = 0; i < text.size(); ++k) {
        std::size_t n = Cp932CharLength(text, i);
        const GlyphInfo& g = face->Glyph(CharCode(text, i, n));
        // A `dx` shorter than the text is allowed: the characters beyond it take the font's own
        // advances.
        const LONG advance = k < dx.size() ? dx[k] : g.advance;
        const bool sideways = vertical && !g.upright;
        // The larger advance counts, as the caller's may be narrower than the glyph that is drawn.
        if (rowVisible && pen + std::max<LONG>(advance, g.advance) + margin >= lineStart && pen - margin <= lineEnd) {
            // Only the last run is compared, so glyphs are drawn in text order and a font that
            // comes back later starts a new run.
            if (runs.empty() || runs.back().slot != g.slot || runs.back().sideways != sideways)
                runs.push_back(Run{g.slot, sideways, {}, {}});
            // Three cases: on the common baseline in a row; measured from y in a sideways run,
            // whose painter is turned about that point; centred in the column for an upright
            // glyph. With x = 100, tmHeight 16 and `across` 12 the last gives 100 - 14 = 86, in a
            // column from 84 to 100.
            QPointF at(double(pen), baseline);
            if (sideways)
                at = QPointF(double(pen - y), 0);
            else if (vertical)
                at = QPointF(double(std::int64_t(x) - (std::int64_t(tm.tmHeight) + g.across) / 2), double(pen + g.drop));
            runs.back().glyphs << g.glyph;
            runs.back().positions << at;
        }
        // Moves on for glyphs left out as well, so that later ones and `end` stay right.
        pen += advance;
        i += n;
    }
    const LONG end = ClampLong(pen);

    bool clipped = (options & ETO_CLIPPED) && rect;
    if (clipped) {
        m_painter->save();
        // The painter takes a clip in its current space, and the rectangle is in logical units.
        UseSpace(Space::logical);
        QRectF box = QRectF(QPointF(rect->left, rect->top), QPointF(rect->right, rect->bottom)).normalized();
        // Cutting the box to the visible area, with a unit to spare, changes nothing that shows
        // and keeps huge rectangles away from the clip.
        m_painter->setClipRect(box.intersected(area.adjusted(-1, -1, 1, 1)), Qt::IntersectClip);
    }
    // The cells of the text, and the lines along it, in logical units.
    auto along = [&](std::int64_t from, std::int64_t to) {
        // `from` and `to` are measured across the line from the side of the glyphs' tops: down
        // from y in a row, leftwards from x in a column. So along(0, 16) in a column at x = 100
        // covers 84 to 100.
        return vertical ? RECT{ClampLong(std::int64_t(x) - to), y, ClampLong(std::int64_t(x) - from), end}
                        : RECT{x, ClampLong(std::int64_t(y) + from), end, ClampLong(std::int64_t(y) + to)};
    };
    if (m_bkMode == OPAQUE) {
        CBrush bk(m_bkColor);
        FillRect(along(0, tm.tmHeight), &bk);
    }
    UseSpace(Space::logical);
    const QTransform& full = Map().full;
    // The device length of one logical unit along x; taking both parts keeps it right when the
    // base is rotated.
    const double pixelsPerUnit = std::hypot(full.m11(), full.m12());
    m_painter->setRenderHint(QPainter::TextAntialiasing, face->Antialiased());
    m_painter->setPen(ToQColor(m_textColor));
    for (Run& run : runs) {
        const QRawFont& raw = face->RawFont(run.slot);
        // A run whose font failed to load is left out; the others keep their places, as the
        // positions were settled before.
        if (!raw.isValid())
            continue;
        const SyntheticStyle& style = face->Synthetic(run.slot);
        if (run.sideways) {
            // Turned a quarter clockwise: the glyphs' tops face the column's right.
            m_painter->save();
            // Puts the origin on the column's baseline and turns x downwards. A point (p, 0) of
            // the run lands on (x - tmAscent, y + p), and one an ascent above it on (x, y + p),
            // the column's right edge.
            QTransform turn;
            turn.translate(double(x) - tm.tmAscent, y);
            turn.rotate(90);
            m_painter->setWorldTransform(turn, true);
        }
        // The font engine leans glyphs only where it draws them upright.
        const bool leaned = style.italic && (m_printing || run.sideways);
        // The positions of a sideways run have y = 0, so its lean must pivot there too, not on the
        // row's baseline.
        const double runBaseline = run.sideways ? 0.0 : baseline;
        // A single lean for the whole run would push glyphs further sideways the further down the
        // column they stand.
        if (leaned && vertical && !run.sideways) {
            // Each upright glyph leans about its own baseline.
            for (qsizetype j = 0; j < run.glyphs.size(); ++j)
                DrawLeaned(m_painter, face->UprightFont(run.slot), {run.glyphs[j]}, {run.positions[j]},
                           run.positions[j].y(), style.bold, face->EmboldenWidth(), pixelsPerUnit);
        } else if (leaned) {
            DrawLeaned(m_painter, face->UprightFont(run.slot), run.glyphs, run.positions, runBaseline, style.bold,
                       face->EmboldenWidth(), pixelsPerUnit);
        } else if (style.bold) {
            DrawOverstruck(m_painter, raw, run.glyphs, run.positions, face->EmboldenWidth(), pixelsPerUnit);
        } else {
            DrawGlyphs(m_painter, raw, run.glyphs, run.positions);
        }
        // Also undoes the turn, so the painter is in logical space again for the next run.
        if (run.sideways)
            m_painter->restore();
    }
    // Back to the constructor's setting, which the rest of the drawing expects.
    m_painter->setRenderHint(QPainter::TextAntialiasing, false);
    CBrush ink(m_textColor);
    const LONG thickness = face->LineThickness();
    // A column's underline runs down its right side, where Japanese sets side lines.
    if (m_underline) {
        const std::int64_t top = std::int64_t(tm.tmAscent) + face->UnderlinePosition() - thickness / 2;
        // Mirrored for a column: with tmHeight 16, top 14 and thickness 1 it starts 16 - 14 - 1 =
        // 1 unit from the right edge.
        const std::int64_t from = vertical ? tm.tmHeight - top - thickness : top;
        FillRect(along(from, from + thickness), &ink);
    }
    if (m_strikeOut) {
        // In a column the line runs down the middle: (16 - 1) / 2 = 7 units from the right edge.
        // In a row it lies above the baseline by the font's own measure.
        const std::int64_t top = vertical ? (std::int64_t(tm.tmHeight) - thickness) / 2
                                          : std::int64_t(tm.tmAscent) - face->StrikeOutPosition() - thickness / 2;
        FillRect(along(top, top + thickness), &ink);
    }
    if (clipped) {
        m_painter->restore();
        // restore() brought back the transform from before the save as well, and m_space may name
        // another one by now.
        m_space = Space::none;
    }
    return TRUE;
}

// ---- bitmaps ----

int CQPainterDC::StretchDIBits(int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
                               std::span<const std::uint8_t> packedDib, UINT, DWORD rop)
{
    // Source rows count from the bottom of a bottom-up DIB.
    auto sourceRect = [&](int height, bool topDown) {
        // With height 100, ySrc 10 and hSrc 20, a bottom-up DIB gives 100 - 10 - 20 = 70: the
        // wanted rows are 70 to 89 from the top.
        std::int64_t top = topDown ? ySrc : std::int64_t(height) - ySrc - hSrc;
        // Held to half the range of int so that QRect can add the height without overflowing.
        return QRect(xSrc, int(std::clamp<std::int64_t>(top, INT32_MIN / 2, INT32_MAX / 2)), wSrc, hSrc);
    };
    if (m_pictures) {
        // Handed over undecoded: the sink decodes each picture once.
        if (auto layout = ParseDibLayout(packedDib, nullptr)) {
            CPictureSource picture;
            picture.dib = packedDib;
            picture.size = QSize(layout->width, layout->AbsHeight());
            const QRect source = sourceRect(picture.size.height(), layout->TopDown());
            bool ok = false;
            const QPainter::CompositionMode mode = ModeFor(rop, &ok);
            Blit b;
            if (!ok || !PlanBlit(xDest, yDest, wDest, hDest, picture.size, source, rop, mode, &b))
                return 0;
            // A picture wholly off the device counts as drawn and is not decoded. When the sink
            // takes no part in this blit, the ordinary way below decodes and draws it.
            if (!b.visible || DrawStandIn(b, picture))
                return std::abs(hSrc);
        }
    }
    // The last decoded DIB is kept, so that one drawn piece by piece is decoded once. Empty data
    // never counts as a match.
    if (packedDib.data() != m_lastDib || packedDib.size() != m_lastDibSize || packedDib.empty()) {
        m_lastDibImage = DecodeDib(packedDib);
        m_lastDib = packedDib.data();
        m_lastDibSize = packedDib.size();
    }
    const QImage& image = m_lastDibImage;
    if (image.isNull())
        return 0;
    if (!StretchImage(xDest, yDest, wDest, hDest, image, sourceRect(image.height(), DibIsTopDown(packedDib)), rop))
        return 0;
    // As in GDI, success is reported as the number of source rows, and 0 means failure.
    return std::abs(hSrc);
}

// Settles everything about a blit that does not need the pixels, so that StretchDIBits() can plan
// before decoding. False means there is nothing to draw from or to; a blit that merely falls
// outside the device returns true with `visible` false.
bool CQPainterDC::PlanBlit(int xDest, int yDest, int wDest, int hDest, QSize size, const QRect& source, DWORD rop,
                           QPainter::CompositionMode mode, Blit* b) const
{
    if (size.isEmpty() || wDest == 0 || hDest == 0 || source.width() == 0 || source.height() == 0)
        return false;
    b->mode = mode;
    b->src = source.normalized().intersected(QRect(QPoint(0, 0), size));
    if (b->src.isEmpty())
        return false;
    // A negative extent on one side only mirrors the picture.
    b->mirrorX = (wDest < 0) != (source.width() < 0);
    b->mirrorY = (hDest < 0) != (source.height() < 0);
    // Added as doubles, since position plus extent can exceed int.
    b->dest = QRectF(QPointF(xDest, yDest), QPointF(double(xDest) + wDest, double(yDest) + hDest)).normalized();
    b->negate = false;
    if (!HasRasterOps()) {
        // Printers only copy; a negated copy can still be made here.
        b->negate = rop == NOTSRCCOPY;
        b->mode = QPainter::CompositionMode_SourceOver;
    }
    // Draw in the space where the picture's corners are whole pixels.
    b->exact = Exact();
    // From here on dest and visibleArea are in device pixels when the blit is exact and in logical
    // units otherwise; DrawPlanned() picks its space by the same flag.
    if (b->exact) {
        const DeviceMap& m = Map();
        b->dest.translate(double(m.dx), double(m.dy));
    }
    const QRectF area = b->exact ? DeviceArea() : LogicalArea();
    // One unit is added on each side so that rounding at the edge does not drop a picture that
    // just touches the device.
    b->visibleArea = b->dest.intersected(area.adjusted(-1, -1, 1, 1));
    b->visible = !b->visibleArea.isEmpty();
    b->huge = b->dest.width() > kHugeBlit || b->dest.height() > kHugeBlit;
    return true;
}

// Draws `src` of `picture` over `dest` and expects mirroring and negation to be done already; of
// the plan it uses only the mode, the space and the visible part.
void CQPainterDC::DrawPlanned(const Blit& b, QRectF dest, QImage picture, QRect src)
{
    QRectF from(src);
    // For a picture 100 pixels wide drawn 200000 wide, fx is 0.0005; if the device shows 1000 to
    // 3000 of it, source columns 0.5 to 1.5 are drawn over just that stretch.
    if (b.huge) {
        // Only the part the device shows, with the matching part of the picture.
        const double fx = src.width() / dest.width(), fy = src.height() / dest.height();
        from = QRectF(src.x() + (b.visibleArea.x() - dest.x()) * fx, src.y() + (b.visibleArea.y() - dest.y()) * fy,
                      b.visibleArea.width() * fx, b.visibleArea.height() * fy);
        dest = b.visibleArea;
    }
    // The size must be in device pixels: an exact dest is so already, any other goes through the
    // mapping first.
    if (m_stretchMode == HALFTONE)
        SmoothForDevice(&picture, &src, &from, b.exact ? dest.size() : Map().full.mapRect(dest).size());
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, m_stretchMode == HALFTONE);
    QPainter::CompositionMode oldMode = m_painter->compositionMode();
    m_painter->setCompositionMode(b.mode);
    UseSpace(b.exact ? Space::device : Space::logical);
    // Whole pixels on both sides take the integer overload; a fractional part of the picture or a
    // fractional destination needs the other.
    if (b.exact && from == QRectF(src) && dest == dest.toRect())
        m_painter->drawImage(dest.toRect(), picture, src);
    else
        m_painter->drawImage(dest, picture, from);
    // Put back at once, or a raster operation would also act on the text and lines drawn later.
    m_painter->setCompositionMode(oldMode);
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
}

bool CQPainterDC::DrawStandIn(const Blit& b, CPictureSource& picture)
{
    // The whole rectangle, as drawn: the sink's picture is exactly the part shown.
    // Smoothed pictures are scaled here for the device's pixels, not by the reader.
    if (!m_pictures || m_raster || b.huge || m_stretchMode == HALFTONE)
        return false;
    picture.source = b.src;
    picture.mirrorX = b.mirrorX;
    picture.mirrorY = b.mirrorY;
    picture.negate = b.negate;
    const QImage standIn = m_pictures->StandIn(picture);
    if (standIn.isNull())
        return false;
    DrawPlanned(b, b.dest, standIn, standIn.rect());
    return true;
}

BOOL CQPainterDC::StretchImage(int xDest, int yDest, int wDest, int hDest, const QImage& image, const QRect& source,
                               DWORD rop)
{
    bool ok = false;
    QPainter::CompositionMode mode = ModeFor(rop, &ok);
    if (!ok)
        return FALSE;
    return DrawImage(xDest, yDest, wDest, hDest, image, source, rop, mode);
}

// Source-over lets the picture's alpha count. SRCCOPY is passed only as an operation that does not
// ask PlanBlit() for a negated copy.
BOOL CQPainterDC::AlphaBlend(int xDest, int yDest, int wDest, int hDest, const QImage& image, const QRect& source)
{
    return DrawImage(xDest, yDest, wDest, hDest, image, source, SRCCOPY, QPainter::CompositionMode_SourceOver);
}

BOOL CQPainterDC::DrawImage(int xDest, int yDest, int wDest, int hDest, const QImage& image, const QRect& source,
                            DWORD rop, QPainter::CompositionMode mode)
{
    Blit b;
    if (image.isNull() || !PlanBlit(xDest, yDest, wDest, hDest, image.size(), source, rop, mode, &b))
        return FALSE;
    // Nothing to see is no failure, and the copying below is saved.
    if (!b.visible)
        return TRUE;
    // Opaque pictures only: the sink's pictures have no alpha of their own.
    if (m_pictures && image.format() == QImage::Format_RGB32) {
        CPictureSource picture;
        picture.image = image;
        picture.size = image.size();
        if (DrawStandIn(b, picture))
            return TRUE;
    }
    // QImage shares its pixels, so this costs nothing until one of the steps below makes a changed
    // copy.
    QImage picture = image;
    QRect src = b.src;
    if (b.mirrorX || b.mirrorY) {
        // Cropped first, so that only the part in use is mirrored and src can then be the whole of
        // the new picture.
        picture = picture.copy(src).mirrored(b.mirrorX, b.mirrorY);
        src = picture.rect();
    }
    if (b.negate) {
        // A copy, because invertPixels() changes the picture in place; after mirroring, src is
        // already the whole of it.
        picture = picture.copy(src);
        picture.invertPixels();
        src = picture.rect();
    }
    DrawPlanned(b, b.dest, picture, src);
    return TRUE;
}

// Replaces all three of picture, src and from by a copy scaled beforehand, with src and from
// covering it whole, or leaves them untouched when no scaling is needed.
void CQPainterDC::SmoothForDevice(QImage* picture, QRect* src, QRectF* from, QSizeF device)
{
    // The size the picture takes on the device: averaged down where it is
    // reduced; on paper interpolated up as well, since printers and PDF
    // readers enlarge as they please. The screen interpolates as it draws.
    const QSize part = from->toAlignedRect().size();
    // At least one pixel each way, so that a picture reduced to less than a pixel still leaves
    // something to draw.
    QSize size(int(std::max(1.0, std::round(std::abs(device.width())))),
               int(std::max(1.0, std::round(std::abs(device.height())))));
    if (m_raster) {
        // Each side is limited by itself: a 400 x 300 part drawn at 200 x 600 is averaged to 200 x
        // 300, and the painter stretches the height.
        size = size.boundedTo(part);
    } else if (const double pixels = double(size.width()) * size.height(); pixels > kMaxSmoothPixels) {
        // The square root shares the cut between both sides: 8192 x 8192 is four times the limit,
        // so f is 0.5 and the result 4096 x 4096.
        const double f = std::sqrt(kMaxSmoothPixels / pixels);
        size = QSize(std::max(1, int(size.width() * f)), std::max(1, int(size.height() * f)));
    }
    if (size == part || size.isEmpty())
        return;
    const QRect whole = from->toAlignedRect();
    const std::uint64_t key = picture->cacheKey();
    // The last scaled picture serves again while pixels, part and size are the same. Qt gives
    // changed pixels a new cache key, so an edited image is scaled anew.
    if (key != m_smoothKey || whole != m_smoothFrom || size != m_smoothImage.size()) {
        m_smoothImage = picture->copy(whole).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_smoothKey = key;
        m_smoothFrom = whole;
    }
    *picture = m_smoothImage;
    *src = picture->rect();
    *from = QRectF(*src);
}

BOOL CQPainterDC::StretchImageWithin(int xDest, int yDest, int wDest, int hDest, const QImage& image,
                                     const QRect& source, std::span<const RECT> within)
{
    // The union of the rectangles, cut to the picture: thousands of overlapping
    // rectangles come to a few hundred, and the clip path stays small.
    auto box = [](std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
        // Half the range of int leaves QRect room to work out widths without overflowing.
        auto in = [](std::int64_t v) { return int(std::clamp<std::int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
        // QRect's second corner lies inside the rectangle, hence the -1: edges 10 and 20 give
        // columns 10 to 19. Ordering the edges first lets mirrored destinations with negative
        // extents through.
        return QRect(QPoint(in(std::min(l, r)), in(std::min(t, b))), QPoint(in(std::max(l, r)) - 1, in(std::max(t, b)) - 1));
    };
    const QRect frame = box(xDest, yDest, std::int64_t(xDest) + wDest, std::int64_t(yDest) + hDest);
    std::vector<QRect> pieces;
    pieces.reserve(within.size());
    for (const RECT& r : within) {
        // Must come before box(), whose ordering of the edges would turn a reversed rectangle into
        // a real one.
        if (r.right <= r.left || r.bottom <= r.top)
            continue;
        const QRect piece = box(r.left, r.top, r.right, r.bottom).intersected(frame);
        if (!piece.isEmpty())
            pieces.push_back(piece);
    }
    // Nothing to show counts as success. It also guards unite(), which would never end on an empty
    // range.
    if (pieces.empty())
        return TRUE;
    // Halves united, not one at a time: a union of n rectangles in about n log n.
    auto unite = [&](auto&& self, std::size_t from, std::size_t to) -> QRegion {
        // A range holds at least two pieces beyond this point, so both halves are non-empty and
        // the recursion ends.
        if (to - from == 1)
            return QRegion(pieces[from]);
        const std::size_t mid = from + (to - from) / 2;
        return self(self, from, mid).united(self(self, mid, to));
    };
    QPainterPath area;
    area.addRegion(unite(unite, 0, pieces.size()));
    m_painter->save();
    // The rectangles are in logical units, so the clip must be set in that space. Drawing may
    // switch to device space afterwards; the clip stays where it was put.
    UseSpace(Space::logical);
    m_painter->setClipPath(area, Qt::IntersectClip);
    const BOOL drawn = StretchImage(xDest, yDest, wDest, hDest, image, source, SRCCOPY);
    m_painter->restore();
    // The painter is back at the transform from before the save, which may differ from what
    // m_space says.
    m_space = Space::none;
    return drawn;
}

// ---- measuring ----

namespace {
// A painter needs a device to be active on, and one pixel is enough. The image is declared first,
// as the painter starts on it and must end before it goes.
struct MeasuringSurface {
    QImage image{1, 1, QImage::Format_RGB32};
    QPainter painter{&image};
};

// The surface is a base listed before CQPainterDC, not a member: bases are built in this order and
// destroyed in reverse, so the painter is active when the DC's constructor saves its state and
// when its destructor restores it.
class MeasuringDC : private MeasuringSurface, public CQPainterDC {
public:
    MeasuringDC() : CQPainterDC(&painter) {}
};
}  // namespace

std::unique_ptr<CDC> CreateMeasuringDC() { return std::make_unique<MeasuringDC>(); }
