// What a gesture draws straight on the view until the proper repaint comes:
// the rubber band, the grid and marks while something is held, objects on
// their way, a placed picture. The editor says it in page units; this draws it
// on the back buffer at the scroll position, with the canvas's pens.
#include "document/page_canvas.h"
#include "document/page_geometry.h"
#include "platform/dc.h"
#include "render/page_renderer.h"
#include "view/kivelon_view.h"

namespace {

// Drawing on the view's back buffer with the canvas's pens, in client coordinates.
struct FeedbackPainter {
    FeedbackPainter(const CPageCanvas& canvas, POINT scroll, std::unique_ptr<CDC> context)
        : renderer(canvas, Options(canvas, scroll)), scroll(scroll), dc(std::move(context))
    {
    }
    static CRenderOptions Options(const CPageCanvas& canvas, POINT scroll)
    {
        CRenderOptions o = CRenderOptions::ForScreen(canvas);
        o.m_ptScroll = scroll;
        return o;
    }
    RECT OnScreen(const QRect& r) const
    {
        const RECT p = FromPageRect(r);
        return RECT{ClampLong(std::int64_t(p.left) - scroll.x), ClampLong(std::int64_t(p.top) - scroll.y),
                    ClampLong(std::int64_t(p.right) - scroll.x), ClampLong(std::int64_t(p.bottom) - scroll.y)};
    }
    void Frame(const QRect& r, int pen)
    {
        CSelectGuard<CPen> guard(dc.get(), renderer.FramePen(pen));
        const RECT s = OnScreen(r);
        CPageRenderer::DrawFrameRect(dc.get(), s.left, s.top, s.right, s.bottom);
    }
    CPageRenderer renderer;
    POINT scroll;
    std::unique_ptr<CDC> dc;
};

}  // namespace

void CKivelonView::ShowBand(const QRect* wipe, const QRect* draw)
{
    FeedbackPainter paint(*m_pCanvas, GetScrollOffset(), BackBufferDC());
    if (wipe)
        paint.Frame(*wipe, PEN_BACKGROUND);
    if (draw) {
        paint.dc->SetBkMode(TRANSPARENT);
        paint.Frame(*draw, PEN_RANGE);
    }
}

void CKivelonView::ShowHeld()
{
    FeedbackPainter paint(*m_pCanvas, GetScrollOffset(), BackBufferDC());
    paint.renderer.DrawSelectionMarks(paint.dc.get(), 1);
    // The grid shows while something is held, whether or not it is on.
    paint.renderer.DrawGrid(paint.dc.get(), 1);
}

void CKivelonView::ShowMoved(const std::vector<CMovedObject>& moved)
{
    FeedbackPainter paint(*m_pCanvas, GetScrollOffset(), BackBufferDC());
    for (const CMovedObject& m : moved) {
        RECT s = paint.OnScreen(m.before);
        if (m_pCanvas->GetGridPut())
            s = SnapRectToGrid(s);
        paint.renderer.FillBackground(paint.dc.get(), s);
        CPageRenderer::DrawHandles(paint.dc.get(), s.left, s.top, s.right, s.bottom, paint.renderer.BackgroundBrush());
    }
    for (const CMovedObject& m : moved)
        paint.renderer.DrawObject(paint.dc.get(), nullptr, *m.object, 1);
    paint.renderer.DrawGrid(paint.dc.get(), 1);
}

void CKivelonView::ShowPlaced(const CPageObject& obj)
{
    FeedbackPainter paint(*m_pCanvas, GetScrollOffset(), BackBufferDC());
    paint.renderer.DrawBitmap(paint.dc.get(), paint.OnScreen(ToPageRect(obj.GetRect())), obj.GetDibBlock(),
                              obj.GetPalette(), 0);
}

void CKivelonView::WipeArea(const QRect& area)
{
    FeedbackPainter paint(*m_pCanvas, GetScrollOffset(), BackBufferDC());
    paint.renderer.FillBackground(paint.dc.get(), paint.OnScreen(area));
}
