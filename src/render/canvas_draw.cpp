// Drawing a page and its objects, their frames and selection handles.
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "document/canvas_view.h"
#include "document/cntr_item.h"
#include "document/dib_helper.h"
#include "document/page_canvas.h"
#include "platform/dc.h"
#include "platform/qpainter_dc.h"
#include "render/drawing_tools.h"
#include "render/page_geometry.h"

namespace {

// Limits a 64-bit result to the range of LONG. Coordinates are worked out in 64 bits and pass
// through here, so extreme rectangles stop at the limit instead of wrapping to the other side.
LONG ClampLong(std::int64_t v) { return LONG(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

// Selects a pen for the lifetime of the guard; a pen without a handle leaves the
// context's pen as it was.
class PenGuard {
public:
    // Keeps bare pointers to the context and the old pen, so the guard must end before either of
    // them, and before the pen it selected, goes away.
    PenGuard(CDC* dc, CPen* pen) : m_dc(dc), m_old(dc->SelectObject(pen)) {}
    ~PenGuard()
    {
        if (m_old)
            m_dc->SelectObject(m_old);
    }
    PenGuard(const PenGuard&) = delete;
    PenGuard& operator=(const PenGuard&) = delete;

private:
    CDC* m_dc;
    CPen* m_old;
};

// A backdrop for composing a transparent bitmap on paper: at most this many
// pixels per page unit, and this many pixels in all.
constexpr double kMaxBackdropScale = 4.0;
// At four bytes a pixel this holds the image to 64 MB.
constexpr double kMaxBackdropPixels = 16.0 * 1024 * 1024;

// Stand-in for an embedded item until items draw themselves: a framed box with
// the item's number.
void DrawItemPlaceholder(CDC* dc, const RECT& r, const CPageObject& obj)
{
    CBrush fill(RGB(0xF0, 0xF0, 0xF0));
    dc->FillRect(r, &fill);
    CPen frame(PS_SOLID, 1, RGB(0x80, 0x80, 0x80));
    {
        // The inner scope puts the old pen back while frame still exists.
        PenGuard pen(dc, &frame);
        dc->MoveTo(r.left, r.top);
        dc->LineTo(r.left, r.bottom - 1);
        dc->LineTo(r.right - 1, r.bottom - 1);
        dc->LineTo(r.right - 1, r.top);
        dc->LineTo(r.left, r.top);
    }
    DWORD number = obj.GetItem() ? obj.GetItem()->GetItemNumber() : 0;
    std::string label = std::to_string(number);
    LOGFONT lf;
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    lf.SetFaceName("\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e");  // ＭＳ ゴシック
    CFont font;
    // Without the font the box stays, but without its number.
    if (!font.CreateFontIndirect(&lf))
        return;
    CFont* oldFont = dc->SelectObject(&font);
    COLORREF oldColor = dc->SetTextColor(RGB(0x60, 0x60, 0x60));
    int oldMode = dc->SetBkMode(TRANSPARENT);
    SIZE size = dc->GetTextExtent(label);
    RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    // Left plus right minus the text width, halved, centres the label: edges 100 and 200 with a
    // text 20 wide start it at 140. Clipping to inner keeps a long number off the frame.
    dc->ExtTextOut(ClampLong((std::int64_t(r.left) + r.right - size.cx) / 2),
                   ClampLong((std::int64_t(r.top) + r.bottom - size.cy) / 2), ETO_CLIPPED, &inner, label);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColor);
    if (oldFont)
        dc->SelectObject(oldFont);
}

}  // namespace

// Mode 1 adds the grid, frames, selection marks and handles to the drawing; mode 2 makes ScaleRect
// add the print offset. The scales are percentages, so 100 leaves sizes as they are.
void CPageCanvas::SetOutputMode(int mode, int scaleX, int scaleY)
{
    m_nOutputMode = mode;
    m_nScaleX = scaleX;
    m_nScaleY = scaleY;
}

POINT CPageCanvas::GetScrollOffset() const { return m_pView ? m_pView->GetScrollOffset() : POINT{}; }

// Paints objects in the order of m_anPageList, later ones over earlier ones, except that a
// selected bitmap is held back to the end.
void CPageCanvas::DrawPage(CDC* dc, const RECT* clip)
{
    CDrawingTools& tools = DrawingTools();
    if (m_nOutputMode == 1) {
        dc->SetBkColor(tools.backgroundColor);
        {
            PenGuard pen(dc, &tools.framePens[PEN_GRID]);
            DrawFrameRect(dc, 0, 0, kPageAreaWidth, kPageAreaHeight);
        }
        if (m_bGridView)
            DrawGrid(dc, 0);
    }
    dc->SetBkMode(TRANSPARENT);

    // A selected bitmap comes last, over everything else and the selection marks.
    CPageObject* selectedBitmap = FindSelected(OBJTYPE_BITMAP);
    std::vector<CPageObject*> sequence;
    sequence.reserve(m_anPageList.size());
    for (int index : m_anPageList) {
        CPageObject* obj = m_objects[std::size_t(index)].get();
        if (obj != selectedBitmap)
            sequence.push_back(obj);
    }
    const std::size_t others = sequence.size();
    if (selectedBitmap)
        sequence.push_back(selectedBitmap);

    // Each object is passed with the sequence and its own index, so that a transparent bitmap can
    // find the objects lying below it and draw them again.
    for (std::size_t i = 0; i < others; ++i)
        DrawObjectAt(dc, clip, sequence[i], 0, &sequence, i);
    // This call rebuilds m_anPageList. The sequence gathered above is a separate list, so the
    // order used below does not change with it.
    if (m_nOutputMode == 1)
        DrawSelectionMarks(dc, 0);
    if (selectedBitmap) {
        // FALSE asks for the palette in the foreground, whereas DrawBitmap selects palettes with
        // TRUE, in the background.
        if (const CPalette* palette = selectedBitmap->GetPalette())
            if (dc->SelectPalette(palette, FALSE))
                dc->RealizePalette();
        DrawObjectAt(dc, clip, selectedBitmap, 0, &sequence, others);
    }
}

// Draws one object alone. With no sequence to draw again, a transparent bitmap on a context
// without raster operations is combined with white paper only.
void CPageCanvas::DrawObject(CDC* dc, const RECT* clip, CPageObject* obj, int offsetMode)
{
    DrawObjectAt(dc, clip, obj, offsetMode, nullptr, 0);
}

// Takes the object's rectangle through scrolling, scaling and, with m_bGridPut, snapping, then
// draws by type and adds the frame or handles. The order matters: the scroll offset is subtracted
// in unscaled units, and clip is compared with the scaled rectangle before snapping, so callers
// must give clip in scaled coordinates.
void CPageCanvas::DrawObjectAt(CDC* dc, const RECT* clip, CPageObject* obj, int offsetMode,
                               const std::vector<CPageObject*>* sequence, std::size_t index)
{
    if (!obj)
        return;
    RECT r = obj->GetRect();
    if (offsetMode == 1) {
        POINT scroll = GetScrollOffset();
        OffsetRect(&r, -scroll.x, -scroll.y);
    }
    ScaleRect(r);
    if (clip && !RectsMeet(*clip, r))
        return;
    if (m_bGridPut)
        r = SnapRectToGrid(r);

    const OBJECTRECORD& rec = obj->Record();
    switch (rec.m_nType) {
    case OBJTYPE_TEXT:
        DrawTextBox(dc, obj->Text(), r.left, r.top, r.right, r.bottom, rec.m_logFont, rec.m_crTextColor,
                    rec.m_nAlign, rec.m_bTransparent);
        break;
    case OBJTYPE_BITMAP:
        // The detour through an image is taken only for a transparent bitmap on a context without
        // raster operations. While the mouse button is down DrawBitmap copies the bitmap opaquely,
        // so no backdrop is needed then.
        if (rec.m_bTransparent == 1 && !m_bMouseDown && !dc->HasRasterOps())
            DrawTransparentBitmapOver(dc, r, obj, sequence, index);
        else
            DrawBitmap(dc, m_pDibHelper.get(), r, obj->GetDibBlock(), obj->GetPalette(), rec.m_bTransparent);
        break;
    case OBJTYPE_OLE:
        DrawItemPlaceholder(dc, r, *obj);
        break;
    case OBJTYPE_LINE:
        DrawLineShape(dc, rec.m_nLineShape, rec.m_nLineWidth, rec.m_nLineStyle, rec.m_bLineRising, r);
        break;
    default:
        break;
    }

    // Frames and handles belong to mode 1 alone; in other modes only the object itself is drawn.
    if (m_nOutputMode != 1)
        return;
    CDrawingTools& tools = DrawingTools();
    if (obj->IsSelected()) {
        PenGuard pen(dc, &tools.framePens[PEN_SELECTION]);
        DrawFrameRect(dc, r.left, r.top, r.right, r.bottom);
        DrawHandles(dc, r.left, r.top, r.right, r.bottom, &tools.handleBrush);
    } else if (m_bFrameView) {
        // With frames shown, a transparent object gets a pen of its own, which tells it from an
        // opaque one.
        PenGuard pen(dc, &tools.framePens[rec.m_bTransparent == 1 ? PEN_TRANSPARENT_FRAME : PEN_FRAME]);
        DrawFrameRect(dc, r.left, r.top, r.right, r.bottom);
    }
}

// Printers and PDF files ignore raster operations, so the AND of a transparent
// bitmap with what lies below is made in an image: the objects drawn before it
// are drawn again there over white paper, the bitmap is combined in, and the
// image is copied to the page.
void CPageCanvas::DrawTransparentBitmapOver(CDC* dc, const RECT& dest, CPageObject* obj,
                                            const std::vector<CPageObject*>* sequence, std::size_t index)
{
    const LONG lw = dest.right - dest.left, lh = dest.bottom - dest.top;
    POINT corners[2] = {{dest.left, dest.top}, {dest.right, dest.bottom}};
    // Converting the corners tells how many device pixels the destination covers. The differences
    // below are taken as absolute values because a mapping may turn an axis round.
    dc->LPtoDP(corners, 2);
    const double dw = std::abs(double(corners[1].x) - corners[0].x);
    const double dh = std::abs(double(corners[1].y) - corners[0].y);
    // Ends the empty and sub-pixel cases here, as the scale factors below divide by lw and lh.
    if (lw <= 0 || lh <= 0 || dw < 1 || dh < 1) {
        DrawBitmap(dc, m_pDibHelper.get(), dest, obj->GetDibBlock(), obj->GetPalette(), 1);
        return;
    }
    // Follows the device's resolution up to the cap: 100 units covering 833 pixels would give
    // 8.33, so 4 is used and the image is 400 pixels wide.
    double fx = std::min(dw / lw, kMaxBackdropScale), fy = std::min(dh / lh, kMaxBackdropScale);
    double pixels = lw * fx * lh * fy;
    if (pixels > kMaxBackdropPixels) {
        // The square root spreads the reduction over both directions and keeps the proportions. A
        // square of 4000 units at scale 4 would need 16000 pixels a side; shrink is 4096 / 16000 =
        // 0.256, the scale becomes 1.024 and the side 4096.
        double shrink = std::sqrt(kMaxBackdropPixels / pixels);
        fx *= shrink;
        fy *= shrink;
    }
    const int iw = std::max(1, int(std::ceil(lw * fx))), ih = std::max(1, int(std::ceil(lh * fy)));
    QImage backdrop(iw, ih, QImage::Format_RGB32);
    if (backdrop.isNull())
        return;
    backdrop.fill(Qt::white);
    {
        QPainter painter(&backdrop);
        CQPainterDC off(&painter);
        // Maps the destination rectangle onto the whole image, so the drawing calls can use the
        // same logical coordinates as on the page.
        off.SetMapMode(MM_ANISOTROPIC);
        off.SetWindowOrg(dest.left, dest.top);
        off.SetWindowExt(lw, lh);
        off.SetViewportExt(iw, ih);
        off.SetBkColor(dc->GetBkColor());
        off.SetBkMode(TRANSPARENT);
        // Object rectangles below are already moved and scaled like dest; the
        // backdrop's mapping takes dest's corner to its origin.
        if (sequence)
            for (std::size_t i = 0; i < index && i < sequence->size(); ++i)
                DrawObjectAt(&off, &dest, (*sequence)[i], 0, nullptr, 0);
        DrawBitmap(&off, m_pDibHelper.get(), dest, obj->GetDibBlock(), obj->GetPalette(), 1);
    }
    // The copy is opaque and replaces what the page already shows in this rectangle, which is why
    // the objects below had to be drawn into the image first.
    dc->StretchImage(dest.left, dest.top, lw, lh, backdrop, backdrop.rect(), SRCCOPY);
}

void CPageCanvas::DrawSelectionMarks(CDC* dc, int offsetMode)
{
    // Rebuilding may change the length of the list. The loop keeps to the smaller of the two
    // counts: 5 entries before and 3 after mean 3 are visited, and the index stays within the new
    // list.
    std::size_t n = m_anPageList.size();
    RebuildPageList();
    n = std::min(n, m_anPageList.size());
    CDrawingTools& tools = DrawingTools();
    for (std::size_t i = 0; i < n; ++i) {
        const CPageObject& obj = *m_objects[std::size_t(m_anPageList[i])];
        if (!obj.IsSelected())
            continue;
        RECT r = obj.GetRect();
        if (offsetMode == 1) {
            POINT scroll = GetScrollOffset();
            OffsetRect(&r, -scroll.x, -scroll.y);
        }
        if (m_bGridPut)
            r = SnapRectToGrid(r);
        PenGuard pen(dc, &tools.framePens[PEN_SELECTION]);
        DrawFrameRect(dc, r.left, r.top, r.right, r.bottom);
        DrawHandles(dc, r.left, r.top, r.right, r.bottom, &tools.handleBrush);
    }
}

void CPageCanvas::DrawBitmap(CDC* dc, CDibHelper*, const RECT& dest, const HDIB& dib, const CPalette* palette,
                             int transparent)
{
    // An object without bitmap data draws nothing.
    if (!dib)
        return;
    std::span<const std::uint8_t> bytes = dib->bytes();
    const int width = CDibHelper::GetDibWidth(bytes);
    const int height = CDibHelper::GetDibHeight(bytes);
    if (palette && dc->SelectPalette(palette, TRUE))
        dc->RealizePalette();
    // When the bitmap is shrunk, this mode drops rows and columns instead of merging them, so no
    // blended colours arise.
    dc->SetStretchBltMode(COLORONCOLOR);
    const int w = ClampLong(std::int64_t(dest.right) - dest.left);
    const int h = ClampLong(std::int64_t(dest.bottom) - dest.top);
    // The two passes together make the AND of bitmap S and page D: SRCERASE leaves S & ~D, and
    // SRCINVERT then XORs S into it, which gives S & D. With S = 1100 and D = 1010 the steps are
    // 0100, then 1000. White in the bitmap thus lets the page show through. The second pass relies
    // on the result of the first, so their order is fixed.
    if (transparent == 1 && !m_bMouseDown) {
        dc->StretchDIBits(dest.left, dest.top, w, h, 0, 0, width, height, bytes, DIB_RGB_COLORS, SRCERASE);
        dc->StretchDIBits(dest.left, dest.top, w, h, 0, 0, width, height, bytes, DIB_RGB_COLORS, SRCINVERT);
    } else {
        dc->StretchDIBits(dest.left, dest.top, w, h, 0, 0, width, height, bytes, DIB_RGB_COLORS, SRCCOPY);
    }
}

// Recreates the shared line pen for the given width and style and returns how far the shape must
// be drawn in. A pen is centred on its path, so a width of 8 needs an inset of 4 to stay within
// the rectangle; the thinnest line uses 1.
int CPageCanvas::SelectLinePen(int widthId, int styleId)
{
    int width = 1, inset = 1;
    switch (widthId) {
    case ID_LINE_WIDTH1: width = 1; inset = 1; break;
    case ID_LINE_WIDTH2: width = 2; inset = 1; break;
    case ID_LINE_WIDTH3: width = 4; inset = 2; break;
    case ID_LINE_WIDTH4: width = 8; inset = 4; break;
    default: break;  // never stored; drawn as the thinnest line
    }
    int style = styleId == ID_LINE_DASHED ? PS_DASH : PS_SOLID;
    CPen& pen = DrawingTools().linePen;
    // The old pen is released before a new one is made in the same object, so it must not be
    // selected in any context at this point.
    pen.DeleteObject();
    pen.CreatePen(style, width, RGB(0, 0, 0));
    return inset;
}

void CPageCanvas::DrawLineShape(CDC* dc, int shape, int widthId, int styleId, BOOL rising, RECT r)
{
    // Comes before the guard below, since it replaces the very pen the guard selects.
    const int inset = SelectLinePen(widthId, styleId);
    const std::int64_t dx = std::int64_t(r.right) - r.left, dy = std::int64_t(r.bottom) - r.top;
    // A rectangle at most 2 units wide or high is a vertical or horizontal line and is shortened
    // only along its length. Drawing it in across its width as well would turn it inside out: 2
    // wide with an inset of 4 on both sides leaves -6.
    if (dx <= 2)
        InflateRect(&r, 0, -inset);
    else if (dy <= 2)
        InflateRect(&r, -inset, 0);
    else
        InflateRect(&r, -inset, -inset);
    CDrawingTools& tools = DrawingTools();
    tools.lineFillBrush.DeleteObject();
    tools.lineFillBrush.CreateSolidBrush(RGB(0, 0, 0));

    PenGuard pen(dc, &tools.linePen);
    // Selects the black brush just for the call and puts the old one back; only the filled shapes
    // go through it.
    auto withFill = [&](auto draw) {
        CBrush* old = dc->SelectObject(&tools.lineFillBrush);
        draw();
        if (old)
            dc->SelectObject(old);
    };
    switch (shape) {
    case ID_LINE_STRAIGHT:
        // A rectangle cannot tell which diagonal was meant, so the flag chooses: rising runs from
        // bottom left to top right, otherwise from top left to bottom right.
        if (rising) {
            dc->MoveTo(r.left, r.bottom);
            dc->LineTo(r.right, r.top);
        } else {
            dc->MoveTo(r.left, r.top);
            dc->LineTo(r.right, r.bottom);
        }
        break;
    case ID_LINE_RECT:
        DrawFrameRect(dc, r.left, r.top, r.right, r.bottom);
        break;
    case ID_LINE_ELLIPSE:
        // Start and end points that coincide ask for the complete ellipse; Chord below uses the
        // same convention for the filled one.
        dc->Arc(r.left, r.top, r.right, r.bottom, 0, 0, 0, 0);
        break;
    case ID_LINE_RECT_FILLED:
        withFill([&] { dc->Rectangle(r.left, r.top, r.right, r.bottom); });
        break;
    case ID_LINE_ELLIPSE_FILLED:
        withFill([&] { dc->Chord(r.left, r.top, r.right, r.bottom, 0, 0, 0, 0); });
        break;
    default:  // freehand and unknown shapes draw nothing
        break;
    }
}

// Draws the outline with the current pen, so callers select one first. Right and bottom are
// exclusive: a frame from 0 to 10 has its lines at 0 and 9.
void CPageCanvas::DrawFrameRect(CDC* dc, int left, int top, int right, int bottom)
{
    const LONG r1 = ClampLong(std::int64_t(right) - 1), b1 = ClampLong(std::int64_t(bottom) - 1);
    dc->MoveTo(left, top);
    dc->LineTo(left, b1);
    dc->LineTo(r1, b1);
    dc->LineTo(r1, top);
    dc->LineTo(left, top);
}

void CPageCanvas::DrawHandles(CDC* dc, int left, int top, int right, int bottom, CBrush* brush)
{
    auto at = [](std::int64_t base, std::int64_t delta) { return ClampLong(base + delta); };
    // Halving the 64-bit width and adding it to the left edge gives the middle without overflow,
    // even for edges at opposite ends of the range.
    const std::int64_t mx = std::int64_t(left) + (std::int64_t(right) - left) / 2;
    const std::int64_t my = std::int64_t(top) + (std::int64_t(bottom) - top) / 2;
    constexpr int s = kHandleSize, h = kHandleSize / 2;
    // Four corners, then the middles of the top, bottom, left and right edges. The squares are set
    // inwards from the edges, so on an object larger than the handles nothing sticks out.
    const RECT squares[8] = {
        {left, top, at(left, s), at(top, s)},
        {left, at(bottom, -s), at(left, s), bottom},
        {at(right, -s), top, right, at(top, s)},
        {at(right, -s), at(bottom, -s), right, bottom},
        {at(mx, -h), top, at(mx, h), at(top, s)},
        {at(mx, -h), at(bottom, -s), at(mx, h), bottom},
        {left, at(my, -h), at(left, s), at(my, h)},
        {at(right, -s), at(my, -h), right, at(my, h)},
    };
    for (const RECT& square : squares)
        dc->FillRect(square, brush);
}

void CPageCanvas::FillBackground(CDC* dc, const RECT& r) { dc->FillRect(r, &DrawingTools().backgroundBrush); }

// Scales by percentages in 64 bits, as the product can exceed LONG before the division. Division
// cuts towards zero: 33 at 150 % becomes 49, and -33 becomes -49. In mode 2 the print offset is
// added afterwards and so is not scaled itself.
void CPageCanvas::ScaleRect(RECT& r) const
{
    r.left = ClampLong(std::int64_t(r.left) * m_nScaleX / 100);
    r.right = ClampLong(std::int64_t(r.right) * m_nScaleX / 100);
    r.top = ClampLong(std::int64_t(r.top) * m_nScaleY / 100);
    r.bottom = ClampLong(std::int64_t(r.bottom) * m_nScaleY / 100);
    if (m_nOutputMode == 2) {
        r.left = ClampLong(std::int64_t(r.left) + m_ptPrintOffset.x);
        r.right = ClampLong(std::int64_t(r.right) + m_ptPrintOffset.x);
        r.top = ClampLong(std::int64_t(r.top) + m_ptPrintOffset.y);
        r.bottom = ClampLong(std::int64_t(r.bottom) + m_ptPrintOffset.y);
    }
}

// Tests corners first, then the crossings in which neither rectangle has a corner inside the
// other. PtInRect leaves out the right and bottom edges.
BOOL CPageCanvas::RectsMeet(const RECT& a, const RECT& b)
{
    auto in = [](const RECT& r, LONG x, LONG y) { return PtInRect(r, POINT{x, y}); };
    if (in(a, b.left, b.top) || in(a, b.right, b.bottom) || in(a, b.right, b.top) || in(a, b.left, b.bottom))
        return TRUE;
    // The test is needed in both directions: when a lies wholly inside b, none of b's corners is
    // in a.
    if (in(b, a.left, a.top) || in(b, a.right, a.bottom) || in(b, a.right, a.top) || in(b, a.left, a.bottom))
        return TRUE;
    // Handles rectangles that cross. With a = (0, 40, 100, 60) and b = (40, 0, 60, 100) no corner
    // lies inside the other; a is wider and lower, b starts within a's width and a starts within
    // b's height, so the first else branch returns TRUE.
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

// Swaps edges so that left is not beyond right nor top beyond bottom, each direction on its own:
// (50, 10, 20, 30) becomes (20, 10, 50, 30).
void CPageCanvas::NormalizeRect(RECT& r)
{
    // The round trip through the view's default mapping leaves the values as they are.
    if (r.right < r.left)
        std::swap(r.left, r.right);
    if (r.bottom < r.top)
        std::swap(r.top, r.bottom);
}
