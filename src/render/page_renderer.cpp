// Drawing a page and its objects, their frames and selection handles.
#include "render/page_renderer.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "document/cntr_item.h"
#include "document/dib_helper.h"
#include "document/page_geometry.h"
#include "platform/dc.h"
#include "platform/cp932.h"
#include "platform/dib_decoder.h"
#include "platform/qpainter_dc.h"
#include "render/compose_plan.h"
#include "render/item_presentation.h"
#include "render/raster_and.h"
#include "text/text_layout.h"

namespace {

using PenGuard = CSelectGuard<CPen>;
using BrushGuard = CSelectGuard<CBrush>;
using FontGuard = CSelectGuard<CFont>;

// A backdrop for composing a transparent bitmap on paper: at most this many
// pixels per page unit, and this many pixels in all.
constexpr double kMaxBackdropScale = 4.0;
// Every backdrop pixel takes four bytes in Format_RGB32, so this cap of 16,777,216 pixels holds
// one image to 64 MiB.
constexpr double kMaxBackdropPixels = 16.0 * 1024 * 1024;
// GetClipBox's answer when nothing of the device can be drawn on.
constexpr int kNullRegion = 1;

// An embedded item: its picture stretched over its rectangle (over what lies
// below where the picture is clear), or a framed box with the icon of its kind
// and its name.
void DrawItem(CDC* dc, const RECT& r, const CPageObject& obj)
{
    // The shared pointer keeps the presentation, and the images in it, alive until the drawing is
    // done. It is null for an object without an item, which still gets the box, labelled "0".
    const std::shared_ptr<const CItemPresentation> shown = obj.GetItem() ? ItemPresentation(*obj.GetItem()) : nullptr;
    // The differences are taken in 64 bits, since opposite edges near the ends of the LONG range
    // would overflow if subtracted directly.
    const LONG w = ClampLong(std::int64_t(r.right) - r.left), h = ClampLong(std::int64_t(r.bottom) - r.top);
    // A picture fills the whole rectangle and ends the drawing here, so the box, the icon and the
    // name serve only items without one.
    if (shown && !shown->picture.isNull()) {
        dc->AlphaBlend(r.left, r.top, w, h, shown->picture, shown->picture.rect());
        return;
    }
    CBrush fill(RGB(0xF0, 0xF0, 0xF0));
    dc->FillRect(r, &fill);
    CPen frame(PS_SOLID, 1, RGB(0x80, 0x80, 0x80));
    {
        PenGuard pen(dc, &frame);
        CPageRenderer::DrawFrameRect(dc, r.left, r.top, r.right, r.bottom);
    }
    // Half of the 12 unit text height is taken off the middle: a box from 0 to 100 puts the name
    // at 44.
    std::int64_t textTop = (std::int64_t(r.top) + r.bottom) / 2 - 6;
    // The icon and the name are centred as one group, and smaller boxes show the name alone. At
    // the least height of 60 the icon runs from 2 to 34 and the name starts at 40, so its 12 units
    // end at 52, inside the frame.
    if (shown && !shown->icon.isNull() && w >= 40 && h >= 60) {
        const std::int64_t left = (std::int64_t(r.left) + r.right) / 2 - 16;
        const std::int64_t top = (std::int64_t(r.top) + r.bottom) / 2 - 28;
        dc->StretchImage(ClampLong(left), ClampLong(top), 32, 32, shown->icon, shown->icon.rect(), SRCCOPY);
        textTop = top + 38;
    }
    const QString name = shown ? shown->name : QString::number(0);
    // The measuring and drawing calls below take bytes, and these must be in the code page that
    // the font's SHIFTJIS_CHARSET names.
    const std::string label = UnicodeToCp932Lossy(name);
    LOGFONT lf;
    // A negative height asks for the height of the characters themselves, not of the line cell
    // with its leading.
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    lf.SetFaceName("\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e");  // ＭＳ ゴシック
    CFont font;
    // Without a font the box stays unlabelled. The text colour and background mode have not been
    // touched yet, so there is nothing to restore.
    if (!font.CreateFontIndirect(&lf))
        return;
    // Declared after the font, so that the guard ends before the font it selected is destroyed.
    FontGuard selected(dc, &font);
    COLORREF oldColor = dc->SetTextColor(RGB(0x60, 0x60, 0x60));
    int oldMode = dc->SetBkMode(TRANSPARENT);
    SIZE size = dc->GetTextExtent(label);
    // One unit inside the box on each side. The frame's right and bottom lines lie at right - 1
    // and bottom - 1, just outside this clip, so a long name cannot paint over them.
    RECT inner{ClampLong(std::int64_t(r.left) + 1), ClampLong(std::int64_t(r.top) + 1),
               ClampLong(std::int64_t(r.right) - 1), ClampLong(std::int64_t(r.bottom) - 1)};
    // A name wider than the box begins two units from the left edge, so that its start is what
    // remains readable. In a box from 0 to 50, a text 80 wide would centre at -15 and is put at 2.
    const std::int64_t textLeft =
        std::max<std::int64_t>((std::int64_t(r.left) + r.right - size.cx) / 2, std::int64_t(r.left) + 2);
    dc->ExtTextOut(ClampLong(textLeft), ClampLong(textTop), ETO_CLIPPED, &inner, label);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColor);
}

}  // namespace

// Only the display options, drag state and text rules come from the canvas. Scale, scroll
// position, mark pixel ratio and page lists keep their defaults, and a caller that zooms or
// scrolls sets them on the result.
CRenderOptions CRenderOptions::ForScreen(const CPageCanvas& canvas)
{
    CRenderOptions o;
    const CDisplayOptions& d = canvas.DisplayOptions();
    o.m_bGridView = d.m_bGridView;
    o.m_bFrameView = d.m_bFrameView;
    o.m_bGridPut = d.m_bGridPut;
    o.m_bMouseDown = canvas.IsMouseDown();
    o.m_textRules = canvas.GetTextRules();
    o.m_bSmoothPictures = d.m_bSmoothPictures;
    return o;
}

CRenderOptions CRenderOptions::ForPrint(const CDisplayOptions& display)
{
    CRenderOptions o;
    // This alone already suppresses the page frame, grid, object frames and marks in DrawPage and
    // DrawObjectAt, and makes ScaleRect add the print offset. The drag state stays FALSE, so
    // transparent bitmaps keep their transparency on paper.
    o.m_nOutputMode = 2;
    o.m_bGridView = FALSE;
    o.m_bFrameView = FALSE;
    o.m_bSelectionMarks = FALSE;
    o.m_bGridPut = display.m_bGridPut;
    o.m_textRules = TextRules{display.m_bKinsoku != 0, display.m_bRuby != 0};
    o.m_bSmoothPictures = display.m_bSmoothPictures;
    return o;
}

// While it lasts the context draws in the view's pixels: frames, handles and
// the grid keep their size on the screen at any zoom.
class CViewPixelSpace {
public:
    CViewPixelSpace(CDC* dc, double ratio) : m_dc(dc)
    {
        // A hundred logical units span this many device pixels, so a ratio of 1.25 gives 125. The
        // ratio is thus kept to hundredths, which a window extent of 1 could not do with whole
        // numbers.
        const int device = int(std::lround(kUnits * ratio));
        // The mode goes first, because the fixed mapping modes ignore attempts to set their
        // extents. Each call returns the former value, which the destructor puts back.
        m_mode = dc->SetMapMode(MM_ANISOTROPIC);
        m_windowExt = dc->SetWindowExt(kUnits, kUnits);
        m_viewportExt = dc->SetViewportExt(device, device);
        m_windowOrg = dc->SetWindowOrg(0, 0);
        m_viewportOrg = dc->SetViewportOrg(0, 0);
    }
    ~CViewPixelSpace()
    {
        m_dc->SetWindowOrg(m_windowOrg.x, m_windowOrg.y);
        m_dc->SetViewportOrg(m_viewportOrg.x, m_viewportOrg.y);
        // The context is still anisotropic here, so a former anisotropic mode needs only its
        // extents back. A fixed mode brings its own extents when it is set again.
        if (m_mode == MM_ANISOTROPIC) {
            m_dc->SetWindowExt(m_windowExt.cx, m_windowExt.cy);
            m_dc->SetViewportExt(m_viewportExt.cx, m_viewportExt.cy);
        } else {
            m_dc->SetMapMode(m_mode);
        }
    }
    // A copy would restore the context a second time, perhaps in the middle of other drawing.
    CViewPixelSpace(const CViewPixelSpace&) = delete;
    CViewPixelSpace& operator=(const CViewPixelSpace&) = delete;

private:
    static constexpr int kUnits = 100;
    CDC* m_dc;
    int m_mode;
    SIZE m_windowExt, m_viewportExt;
    POINT m_windowOrg, m_viewportOrg;
};

bool AndsWithBelow(const CPageObject& obj)
{
    // The flag is compared with 1, so another nonzero value does not count as transparent. A
    // bitmap without a DIB block does pass; AndPending and DrawBitmap both skip a null block.
    return obj.GetType() == OBJTYPE_BITMAP && obj.Record().m_bTransparent == 1 &&
           !(obj.GetDibBlock() && obj.GetDibBlock()->HasAlpha());
}

CPageRenderer::CPageRenderer(const CPageCanvas& canvas, const CRenderOptions& options)
    : CPageRenderer(canvas.Book(), canvas.FramePens(), options)
{
}

// The book is held by reference and must outlive the renderer. The options are copied, but the
// page lists they may point to are not, so those must last as long too.
CPageRenderer::CPageRenderer(const CPageBook& book, const CFramePens& pens, const CRenderOptions& options)
    : m_book(book), m_options(options)
{
    // The pens keep the indexes of the table, so the same PEN_ constants select from both.
    for (int n = 0; n < FRAME_PEN_COUNT; ++n)
        m_framePens[n].CreatePen(pens.Pen(n).style, pens.Pen(n).width, pens.Pen(n).color);
    // Handles are filled in the colour of the selection frame, so both marks look like one.
    m_handleBrush.CreateSolidBrush(pens.Pen(PEN_SELECTION).color);
    m_backgroundBrush.CreateSolidBrush(pens.Pen(PEN_BACKGROUND).color);
    m_backgroundColor = pens.BackgroundColor();
}

std::vector<const CPageObject*> DrawingOrder(const CPageCanvas& canvas, const std::vector<int>& list,
                                             const CPageObject** selectedBitmap)
{
    return DrawingOrder(canvas.Book(), list, selectedBitmap);
}

std::vector<const CPageObject*> DrawingOrder(const CPageBook& book, const std::vector<int>& list,
                                             const CPageObject** selectedBitmap)
{
    const CPageObject* selected = nullptr;
    // The search stops at the first selected bitmap in the list. With bitmaps 7 and 2 both
    // selected in the list 4, 7, 2, object 7 is moved and the result is 4, 2, 7.
    for (int index : list) {
        const CPageObject* obj = book.Object(std::size_t(index));
        if (obj->IsSelected() && obj->GetType() == OBJTYPE_BITMAP) {
            selected = obj;
            break;
        }
    }
    std::vector<const CPageObject*> sequence;
    sequence.reserve(list.size());
    for (int index : list)
        if (book.Object(std::size_t(index)) != selected)
            sequence.push_back(book.Object(std::size_t(index)));
    if (selected)
        sequence.push_back(selected);
    // Written even when none was found, so the caller gets null and not an old value.
    if (selectedBitmap)
        *selectedBitmap = selected;
    return sequence;
}

// The renderer lives for this one call, so its pens and brushes are created anew each time. Code
// that draws several things in a row can keep a CPageRenderer instead.
void DrawCanvasPage(const CPageCanvas& canvas, UINT page, CDC* dc, const CRenderOptions& options, const RECT* clip)
{
    CPageRenderer(canvas, options).DrawPage(dc, page, clip);
}

// The order makes the layering: page frame and grid, the objects, the selection marks, then the
// selected bitmap. The background is not painted here; FillBackground does that and has to come
// before.
void CPageRenderer::DrawPage(CDC* dc, UINT page, const RECT* clip)
{
    if (!m_options.Printing()) {
        dc->SetBkColor(m_backgroundColor);
        DrawMarkFrame(dc, RECT{0, 0, kPageAreaWidth, kPageAreaHeight}, PEN_GRID);
        if (m_options.m_bGridView)
            DrawGrid(dc, 0);
    }
    dc->SetBkMode(TRANSPARENT);

    // Owns a list built for this call, so that the reference below stays valid through the whole
    // drawing. A list from the options is preferred, then the current page's own, and only then is
    // one built.
    std::vector<int> built;
    const std::vector<int>* made = m_options.PageList(page);
    const std::vector<int>& list = made                         ? *made
                                   : page == m_book.CurPage() ? m_book.PageList()
                                                              : (built = m_book.BuildPageList(page));
    // A selected bitmap comes last, over everything else and the selection marks.
    const CPageObject* selectedBitmap = nullptr;
    const std::vector<const CPageObject*> sequence = DrawingOrder(m_book, list, &selectedBitmap);
    // Both the number of objects drawn before the marks and, when there is a selected bitmap, its
    // index in the sequence. With five objects, one of them that bitmap, this is 4.
    const std::size_t others = sequence.size() - (selectedBitmap ? 1 : 0);

    // Where raster operations are ignored, transparent bitmaps are composed in
    // images, once for each region they cover.
    CComposePlan plan;
    // Stays null when no bitmap needs composing, and DrawObjectAt then takes no region into
    // account.
    const CComposePlan* composing = nullptr;
    // During a drag transparent bitmaps are drawn opaque, so there is nothing to combine and no
    // plan is made.
    if (!m_options.m_bMouseDown && !dc->HasRasterOps()) {
        // These run parallel to the sequence, and the plan's indexes refer to the same positions.
        // An entry of drawn stays an empty rectangle unless its object is a transparent bitmap
        // that meets the clip.
        std::vector<RECT> placed(sequence.size()), drawn(sequence.size());
        std::vector<bool> composed(sequence.size(), false);
        bool any = false;
        for (std::size_t i = 0; i < sequence.size(); ++i) {
            const CPageObject& obj = *sequence[i];
            const RECT r = DrawnRect(obj, 0);
            // Stored before the test below, so that the plan also knows where opaque and clipped
            // objects lie.
            placed[i] = r;
            if (!AndsWithBelow(obj) || (clip && !RectsMeet(*clip, r)))
                continue;
            drawn[i] = r;
            composed[i] = Composed(dc, r);
            any = any || composed[i];
        }
        if (any) {
            plan = PlanComposition(placed, drawn, composed);
            composing = &plan;
        }
    }

    for (std::size_t i = 0; i < others; ++i)
        DrawObjectAt(dc, clip, *sequence[i], 0, composing, &sequence, i);
    // DrawObjectAt has already marked each selected object, but later objects may have covered
    // those marks, so they are drawn again over all of them.
    if (!m_options.Printing() && m_options.m_bSelectionMarks)
        DrawMarks(dc, list, 0);
    if (selectedBitmap) {
        // FALSE lets the selected bitmap's palette be realized as the foreground one, ahead of the
        // background selection that DrawBitmap makes for each picture.
        if (const CPalette* palette = selectedBitmap->GetPalette())
            if (dc->SelectPalette(palette, FALSE))
                dc->RealizePalette();
        DrawObjectAt(dc, clip, *selectedBitmap, 0, composing, &sequence, others);
    }
}

// With no plan or sequence, a bitmap that has to be composed is combined with white paper alone
// and not with the objects below it.
void CPageRenderer::DrawObject(CDC* dc, const RECT* clip, const CPageObject& obj, int offsetMode)
{
    DrawObjectAt(dc, clip, obj, offsetMode, nullptr, nullptr, 0);
}

RECT CPageRenderer::PlacedRect(const CPageObject& obj, int offsetMode) const
{
    // Snapped before it is moved, so that an object drawn while the view is
    // scrolled stays where the page has it.
    RECT r = m_options.m_bGridPut ? SnapRectToGrid(obj.GetRect()) : obj.GetRect();
    // A page position of 120 with the view scrolled by 50 lands at 70 in client coordinates.
    if (offsetMode == 1) {
        const POINT scroll = m_options.m_ptScroll;
        r = RECT{ClampLong(std::int64_t(r.left) - scroll.x), ClampLong(std::int64_t(r.top) - scroll.y),
                 ClampLong(std::int64_t(r.right) - scroll.x), ClampLong(std::int64_t(r.bottom) - scroll.y)};
    }
    return r;
}

RECT CPageRenderer::DrawnRect(const CPageObject& obj, int offsetMode) const
{
    // Snapped in page units, then scaled and moved, so that paper shows each
    // object where the screen does.
    RECT r = PlacedRect(obj, offsetMode);
    ScaleRect(r);
    return r;
}

void CPageRenderer::DrawObjectAt(CDC* dc, const RECT* clip, const CPageObject& obj, int offsetMode,
                                 const CComposePlan* plan, const std::vector<const CPageObject*>* sequence,
                                 std::size_t index)
{
    const RECT r = DrawnRect(obj, offsetMode);
    // The clip and this rectangle are both in the logical units of dc, after scaling, so they can
    // be compared directly.
    if (clip && !RectsMeet(*clip, r))
        return;

    const OBJECTRECORD& rec = obj.Record();
    switch (rec.m_nType) {
    case OBJTYPE_TEXT:
        DrawTextBox(dc, obj.Text(), r.left, r.top, r.right, r.bottom, rec.m_logFont, rec.m_crTextColor, rec.m_nAlign,
                    rec.m_bTransparent, m_backgroundColor, m_options.m_textRules);
        break;
    case OBJTYPE_BITMAP:
        // A set target means that DrawComposed is drawing into its image, so the bitmap is only
        // queued. AndPending carries out the queue before anything that must lie on top, and
        // testing this first also keeps composition from nesting.
        if (m_pComposing && AndsWithBelow(obj) && !m_options.m_bMouseDown) {
            // What SRCERASE then SRCINVERT come to, done straight on the image's pixels.
            m_pComposing->pending.push_back(ComposeTarget::Pending{r, obj.GetDibBlock()});
        } else if (AndsWithBelow(obj) && !m_options.m_bMouseDown && !dc->HasRasterOps() && Composed(dc, r)) {
            // A negative region number marks an object that belongs to no region; it is composed
            // by itself below.
            if (plan && sequence && plan->regionOf[index] >= 0) {
                // The region's image is drawn with its last bitmap; it holds the others.
                const CComposeRegion& region = plan->regions[std::size_t(plan->regionOf[index])];
                // Earlier bitmaps of the region draw nothing of their own here. Waiting for the
                // last lets one image hold the objects that lie between them in the order.
                if (region.last == index) {
                    std::vector<const CPageObject*> objects;
                    objects.reserve(region.below.size());
                    // These are positions in the drawing order, turned into pointers because
                    // DrawComposed does not know the sequence.
                    for (std::size_t k : region.below)
                        objects.push_back((*sequence)[k]);
                    DrawComposed(dc, region.box, region.rects, objects);
                }
            } else {
                const CPageObject* self = &obj;
                DrawComposed(dc, r, std::span(&r, 1), std::span(&self, 1));
            }
        } else {
            // Opaque pictures, pictures with alpha and all pictures during a drag come here, as do
            // transparent ones on a device with raster operations or those too small to compose.
            DrawBitmap(dc, r, obj.GetDibBlock(), obj.GetPalette(), rec.m_bTransparent);
        }
        break;
    case OBJTYPE_OLE:
        DrawItem(dc, r, obj);
        break;
    case OBJTYPE_LINE:
        DrawLineShape(dc, rec.m_nLineShape, rec.m_nLineWidth, rec.m_nLineStyle, rec.m_bLineRising, r,
                      obj.GetLineColor(), obj.GetFillColor());
        break;
    default:
        break;
    }

    if (m_options.Printing())
        return;
    // A frame goes over its own bitmap's AND.
    if (m_pComposing)
        m_pComposing->AndPending();
    // Selection marks take the place of the ordinary frame. With the marks switched off, a
    // selected object falls through to the plain frame like any other.
    if (obj.IsSelected() && m_options.m_bSelectionMarks) {
        DrawMarkFrame(dc, r, PEN_SELECTION);
        DrawMarkHandles(dc, r, &m_handleBrush);
    } else if (m_options.m_bFrameView) {
        DrawMarkFrame(dc, r, rec.m_bTransparent == 1 ? PEN_TRANSPARENT_FRAME : PEN_FRAME);
    }
}

RECT CPageRenderer::ViewPixels(CDC* dc, const RECT& r) const
{
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    // Logical units become device pixels, which are then divided by the ratio: device position 300
    // at 1.5 device pixels per view pixel gives 200. Callers check MarksInPixels first, so the
    // ratio is above zero.
    dc->LPtoDP(corners, 2);
    const double ratio = m_options.m_dMarkPixelRatio;
    auto px = [ratio](LONG v) { return ClampLong(std::llround(v / ratio)); };
    return RECT{px(corners[0].x), px(corners[0].y), px(corners[1].x), px(corners[1].y)};
}

void CPageRenderer::DrawMarkFrame(CDC* dc, const RECT& r, int pen)
{
    if (!MarksInPixels()) {
        PenGuard selected(dc, &m_framePens[pen]);
        DrawFrameRect(dc, r.left, r.top, r.right, r.bottom);
        return;
    }
    // Converted before the space begins, because LPtoDP must still see the page's mapping. Inside
    // the space one unit is one view pixel, for the pen's width as well.
    const RECT v = ViewPixels(dc, r);
    CViewPixelSpace space(dc, m_options.m_dMarkPixelRatio);
    PenGuard selected(dc, &m_framePens[pen]);
    DrawFrameRect(dc, v.left, v.top, v.right, v.bottom);
}

void CPageRenderer::DrawMarkHandles(CDC* dc, const RECT& r, CBrush* brush)
{
    if (!MarksInPixels()) {
        DrawHandles(dc, r.left, r.top, r.right, r.bottom, brush);
        return;
    }
    const RECT v = ViewPixels(dc, r);
    CViewPixelSpace space(dc, m_options.m_dMarkPixelRatio);
    DrawHandles(dc, v.left, v.top, v.right, v.bottom, brush);
}

void CPageRenderer::ComposeTarget::AndPending()
{
    // From the top down, so that the rows being changed stay in the cache.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Pending& a, const Pending& b) { return a.dest.top < b.dest.top; });
    // The pixels are changed directly in the image and not through the painter. A bitmap without
    // data is passed over.
    for (const Pending& p : pending)
        if (p.dib)
            AndStretched(image, ToImage(p.dest), DecodeDib(p.dib->bytes()), smooth);
    // Emptied so that the next call does not decode and AND the same bitmaps again; a call with
    // nothing queued does nothing.
    pending.clear();
}

bool CPageRenderer::Composed(CDC* dc, const RECT& dest) const
{
    // Empty and reversed rectangles have no area for an image, so they are left to the direct
    // path.
    if (std::int64_t(dest.right) - dest.left <= 0 || std::int64_t(dest.bottom) - dest.top <= 0)
        return false;
    POINT corners[2] = {{dest.left, dest.top}, {dest.right, dest.bottom}};
    dc->LPtoDP(corners, 2);
    // The absolute values allow for mappings that turn an axis round. When both corners fall on
    // the same device column or row there is nothing to compose.
    return std::abs(double(corners[1].x) - corners[0].x) >= 1 && std::abs(double(corners[1].y) - corners[0].y) >= 1;
}

// Printers and PDF files ignore raster operations, so the AND of transparent
// bitmaps with what lies below is made in an image: the objects of the region
// are drawn again there over white paper in their order, the bitmaps combining
// as on screen, and the image is shown where the bitmaps are. Objects drawn
// before on the page are covered there; those after are drawn over it.
void CPageRenderer::DrawComposed(CDC* dc, const RECT& box, std::span<const RECT> rects,
                                 std::span<const CPageObject* const> objects)
{
    // Only what the device shows: a region reaching far beyond the page keeps
    // its resolution where it is seen.
    RECT area{}, shown{};
    // The clip box is in logical units like the box, so the two can be intersected. Everything
    // below works with the visible part only.
    if (dc->GetClipBox(&shown) == kNullRegion || !IntersectRect(&area, box, shown))
        return;
    const LONG lw = ClampLong(std::int64_t(area.right) - area.left);
    const LONG lh = ClampLong(std::int64_t(area.bottom) - area.top);
    POINT corners[2] = {{area.left, area.top}, {area.right, area.bottom}};
    dc->LPtoDP(corners, 2);
    // The size in device pixels sets the image's resolution, so that text and lines drawn in it
    // come out about as fine as the device allows.
    const double dw = std::abs(double(corners[1].x) - corners[0].x);
    const double dh = std::abs(double(corners[1].y) - corners[0].y);
    if (lw <= 0 || lh <= 0 || dw < 1 || dh < 1)
        return;
    // An area of 1000 units over 6000 device pixels would ask for 6 pixels per unit and is held to
    // 4. Each axis has its own factor, as the device may differ in the two directions.
    double fx = std::min(dw / lw, kMaxBackdropScale), fy = std::min(dh / lh, kMaxBackdropScale);
    double pixels = lw * fx * lh * fy;
    if (pixels > kMaxBackdropPixels) {
        // The square root spreads the reduction over both sides and keeps the proportions. An area
        // of 4000 by 4000 units at 4 would need 256 million pixels; the factor 0.256 brings it to
        // 1.024 per unit, about 4096 by 4096.
        double shrink = std::sqrt(kMaxBackdropPixels / pixels);
        fx *= shrink;
        fy *= shrink;
    }
    // Rounded up, so that a thin strip still has a pixel. The true scale then differs slightly
    // from fx and fy, which is why the target below is given iw / lw and ih / lh.
    const int iw = std::max(1, int(std::ceil(lw * fx))), ih = std::max(1, int(std::ceil(lh * fy)));
    QImage backdrop(iw, ih, QImage::Format_RGB32);
    if (backdrop.isNull())
        return;
    // White is neutral for AND: a transparent bitmap over bare paper keeps its own colours.
    backdrop.fill(Qt::white);
    // Detached now, before the painter holds on to its pixels.
    backdrop.bits();
    {
        // The inner block ends the painter before the finished image is read for the device.
        QPainter painter(&backdrop);
        CQPainterDC off(&painter);
        // The area is mapped onto the whole image. With left at 200 and 1000 units over 4000
        // pixels, unit 250 falls on pixel (250 - 200) * 4 = 200.
        off.SetMapMode(MM_ANISOTROPIC);
        off.SetWindowOrg(area.left, area.top);
        off.SetWindowExt(lw, lh);
        off.SetViewportExt(iw, ih);
        off.SetBkColor(dc->GetBkColor());
        off.SetBkMode(TRANSPARENT);
        // Object rectangles are already moved and scaled like the region's; the
        // image's mapping takes the region's corner to its origin.
        ComposeTarget target{backdrop, area, iw / double(lw), ih / double(lh), m_options.m_bSmoothPictures != 0, {}};
        // Set only while the objects are drawn, since the target is a local variable; left set, it
        // would dangle and divert later bitmaps into a queue nobody empties.
        m_pComposing = &target;
        for (const CPageObject* obj : objects) {
            // A run of transparent bitmaps waits: their ANDs may come in any order.
            if (!AndsWithBelow(*obj))
                target.AndPending();
            // The visible area serves as the clip, so objects of the region that lie outside it
            // cost nothing.
            DrawObjectAt(&off, &area, *obj, 0, nullptr, nullptr, 0);
        }
        // Carries out the run that ends the list, which no later object would trigger.
        target.AndPending();
        m_pComposing = nullptr;
    }
    // When one rectangle fills the area the image can be shown whole. Otherwise it is limited to
    // the bitmaps' rectangles, so that the gaps between them keep what the page already shows.
    if (rects.size() == 1 && rects[0] == area)
        dc->StretchImage(area.left, area.top, lw, lh, backdrop, backdrop.rect(), SRCCOPY);
    else
        dc->StretchImageWithin(area.left, area.top, lw, lh, backdrop, backdrop.rect(), rects);
}

void CPageRenderer::DrawSelectionMarks(CDC* dc, int offsetMode) { DrawMarks(dc, m_book.PageList(), offsetMode); }

void CPageRenderer::DrawMarks(CDC* dc, const std::vector<int>& list, int offsetMode)
{
    for (int index : list) {
        const CPageObject& obj = *m_book.Object(std::size_t(index));
        if (!obj.IsSelected())
            continue;
        const RECT r = PlacedRect(obj, offsetMode);
        DrawMarkFrame(dc, r, PEN_SELECTION);
        DrawMarkHandles(dc, r, &m_handleBrush);
    }
}

void CPageRenderer::DrawBitmap(CDC* dc, const RECT& dest, const HDIB& dib, const CPalette* palette, int transparent)
{
    // An object may have no DIB, and then nothing is drawn.
    if (!dib)
        return;
    std::span<const std::uint8_t> bytes = dib->bytes();
    const int width = CDibHelper::GetDibWidth(bytes);
    const int height = CDibHelper::GetDibHeight(bytes);
    // TRUE selects the palette in the background, so that drawing one picture does not take the
    // system colours away from the others.
    if (palette && dc->SelectPalette(palette, TRUE))
        dc->RealizePalette();
    // Smoothing a large picture takes longer than a drag may wait: while the
    // button is down pictures take the nearest pixel, as transparency is dropped.
    dc->SetStretchBltMode(m_options.m_bSmoothPictures && !m_options.m_bMouseDown ? HALFTONE : COLORONCOLOR);
    const int w = ClampLong(std::int64_t(dest.right) - dest.left);
    const int h = ClampLong(std::int64_t(dest.bottom) - dest.top);
    // Tested first, so alpha wins over the transparent flag and holds during a drag as well.
    if (dib->HasAlpha()) {
        const QImage picture = DecodeDibWithAlpha(bytes);
        dc->AlphaBlend(dest.left, dest.top, w, h, picture, picture.rect());
    } else if (transparent == 1 && !m_options.m_bMouseDown) {
        // SRCERASE leaves S and not D, and SRCINVERT then XORs S in again, which gives S AND D.
        // For S = F0 and D = 3C the first step leaves C0 and the second 30. Both calls need the
        // same rectangles and stretch mode, or the two steps would not match pixel for pixel.
        dc->StretchDIBits(dest.left, dest.top, w, h, 0, 0, width, height, bytes, DIB_RGB_COLORS, SRCERASE);
        dc->StretchDIBits(dest.left, dest.top, w, h, 0, 0, width, height, bytes, DIB_RGB_COLORS, SRCINVERT);
    } else {
        dc->StretchDIBits(dest.left, dest.top, w, h, 0, 0, width, height, bytes, DIB_RGB_COLORS, SRCCOPY);
    }
}

int CPageRenderer::MakeLinePen(int widthId, int styleId, CPen* pen, COLORREF color)
{
    int width = 1, inset = 1;
    switch (widthId) {
    case ID_LINE_WIDTH1: width = 1; inset = 1; break;
    case ID_LINE_WIDTH2: width = 2; inset = 1; break;
    case ID_LINE_WIDTH3: width = 4; inset = 2; break;
    case ID_LINE_WIDTH4: width = 8; inset = 4; break;
    default: break;  // never stored; drawn as the thinnest line
    }
    // Only the three colour bytes are passed on, because the top byte of a COLORREF selects other
    // ways of reading it.
    pen->CreatePen(styleId == ID_LINE_DASHED ? PS_DASH : PS_SOLID, width, color & 0x00FFFFFF);
    return inset;
}

void CPageRenderer::DrawLineShape(CDC* dc, int shape, int widthId, int styleId, BOOL rising, RECT r,
                                  COLORREF lineColor, COLORREF fillColor)
{
    CPen linePen;
    // One call creates the pen and yields the inset, so it must come before the pen is selected.
    r = LineShapeRect(r, MakeLinePen(widthId, styleId, &linePen, lineColor));
    CBrush fill(fillColor & 0x00FFFFFF);

    PenGuard pen(dc, &linePen);
    switch (shape) {
    case ID_LINE_STRAIGHT:
        // The rectangle is stored without a direction, so this flag tells which of its two
        // diagonals is the line.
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
        // Equal start and end points make the arc run all the way round, giving a full ellipse
        // without filling it. Chord below uses the same rule for the filled one.
        dc->Arc(r.left, r.top, r.right, r.bottom, 0, 0, 0, 0);
        break;
    case ID_LINE_RECT_FILLED: {
        // Only the filled shapes select the brush; the pen selected above still draws their
        // outline.
        BrushGuard brush(dc, &fill);
        dc->Rectangle(r.left, r.top, r.right, r.bottom);
        break;
    }
    case ID_LINE_ELLIPSE_FILLED: {
        BrushGuard brush(dc, &fill);
        dc->Chord(r.left, r.top, r.right, r.bottom, 0, 0, 0, 0);
        break;
    }
    default:  // freehand and unknown shapes draw nothing
        break;
    }
}

RECT CPageRenderer::LineShapeRect(RECT r, int inset)
{
    const std::int64_t dx = std::int64_t(r.right) - r.left, dy = std::int64_t(r.bottom) - r.top;
    // Pulled in without wrapping: a rectangle may reach the ends of the range.
    auto pullIn = [&r](std::int64_t x, std::int64_t y) {
        r = RECT{ClampLong(r.left + x), ClampLong(r.top + y), ClampLong(r.right - x), ClampLong(r.bottom - y)};
    };
    // A rectangle this narrow holds an upright line, and pulling in its sides would turn it inside
    // out: 10 to 12 with an inset of 4 would become 14 to 8. Only the ends move, so 0 to 100
    // becomes 4 to 96.
    if (dx <= 2)
        pullIn(0, inset);
    else if (dy <= 2)
        pullIn(inset, 0);
    else
        pullIn(inset, inset);
    return r;
}

void CPageRenderer::DrawFrameRect(CDC* dc, int left, int top, int right, int bottom)
{
    // LineTo leaves out its end point, and the next line starts there, so each corner is drawn
    // once. For 0, 0, 10, 5 the outline passes through (0,0), (0,4), (9,4) and (9,0).
    const LONG r1 = ClampLong(std::int64_t(right) - 1), b1 = ClampLong(std::int64_t(bottom) - 1);
    dc->MoveTo(left, top);
    dc->LineTo(left, b1);
    dc->LineTo(r1, b1);
    dc->LineTo(r1, top);
    dc->LineTo(left, top);
}

void CPageRenderer::DrawHandles(CDC* dc, int left, int top, int right, int bottom, CBrush* brush)
{
    auto at = [](std::int64_t base, std::int64_t delta) { return ClampLong(base + delta); };
    // The middle is found in 64 bits, so that edges far out in the range do not overflow.
    const std::int64_t mx = std::int64_t(left) + (std::int64_t(right) - left) / 2;
    const std::int64_t my = std::int64_t(top) + (std::int64_t(bottom) - top) / 2;
    constexpr int s = kHandleSize, h = kHandleSize / 2;
    // The corners come first, then the middles of the top and bottom edges, then those of the left
    // and right. They are measured inwards from the edges, so on an object larger than a handle
    // they stay inside its rectangle.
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

void CPageRenderer::FillBackground(CDC* dc, const RECT& r) { dc->FillRect(r, &m_backgroundBrush); }

void CPageRenderer::DrawGrid(CDC* dc, int offsetMode)
{
    const POINT s = offsetMode == 1 ? m_options.m_ptScroll : POINT{};
    if (MarksInPixels()) {
        // Each line where the page has it, one view pixel wide.
        std::vector<RECT> lines;
        // The lines are gathered first, since ViewPixels needs the page's mapping and the space
        // below replaces it.
        for (int x = 0; x < kPageAreaWidth; x += kGridSize)
            lines.push_back(ViewPixels(dc, RECT{x - s.x, 0, x - s.x, kPageAreaHeight}));
        for (int y = 0; y < kPageAreaHeight; y += kGridSize)
            lines.push_back(ViewPixels(dc, RECT{0, y - s.y, kPageAreaWidth, y - s.y}));
        CViewPixelSpace space(dc, m_options.m_dMarkPixelRatio);
        PenGuard pen(dc, &m_framePens[PEN_GRID]);
        for (const RECT& line : lines) {
            dc->MoveTo(line.left, line.top);
            dc->LineTo(line.right, line.bottom);
        }
        return;
    }
    PenGuard pen(dc, &m_framePens[PEN_GRID]);
    // The lines begin at the page's corner and stop short of its far edge, where DrawPage has the
    // page frame.
    for (int x = 0; x < kPageAreaWidth; x += kGridSize) {
        dc->MoveTo(x - s.x, 0);
        dc->LineTo(x - s.x, kPageAreaHeight);
    }
    for (int y = 0; y < kPageAreaHeight; y += kGridSize) {
        dc->MoveTo(0, y - s.y);
        dc->LineTo(kPageAreaWidth, y - s.y);
    }
}

void CPageRenderer::ScaleRect(RECT& r) const
{
    // Multiplied before dividing, in 64 bits, so that no percentage is lost early and nothing
    // overflows. The division drops the fraction: 7 at 150 percent gives 10. Objects that share an
    // edge still share it afterwards, as each edge is scaled by itself.
    r.left = ClampLong(std::int64_t(r.left) * m_options.m_nScaleX / 100);
    r.right = ClampLong(std::int64_t(r.right) * m_options.m_nScaleX / 100);
    r.top = ClampLong(std::int64_t(r.top) * m_options.m_nScaleY / 100);
    r.bottom = ClampLong(std::int64_t(r.bottom) * m_options.m_nScaleY / 100);
    // The offset is added after scaling, so it stays the same at any percentage. It moves opposite
    // edges alike and leaves the size unchanged.
    if (m_options.Printing()) {
        r.left = ClampLong(std::int64_t(r.left) + kPrintOffset);
        r.right = ClampLong(std::int64_t(r.right) + kPrintOffset);
        r.top = ClampLong(std::int64_t(r.top) + kPrintOffset);
        r.bottom = ClampLong(std::int64_t(r.bottom) + kPrintOffset);
    }
}
