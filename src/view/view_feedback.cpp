// What a gesture draws straight on the view until the proper repaint comes:
// the rubber band, the grid and marks while something is held, objects on
// their way, a placed picture. The editor says it in page units; this draws it
// on the back buffer through the view's mapping, with the canvas's pens.
#include "document/page_canvas.h"
#include "document/page_geometry.h"
#include "platform/dc.h"
#include "render/page_renderer.h"
#include "view/kivelon_view.h"

namespace {

// Drawing on the view's back buffer in page units, with the canvas's pens;
// frames, handles and the grid keep their size in the view's pixels.
struct FeedbackPainter {
    FeedbackPainter(const CPageCanvas& canvas, const CScreenMapping& mapping, std::unique_ptr<CDC> context)
        : renderer(canvas, Options(canvas, mapping)), dc(std::move(context))
    {
        mapping.Apply(dc.get());
    }
    static CRenderOptions Options(const CPageCanvas& canvas, const CScreenMapping& mapping)
    {
        CRenderOptions o = CRenderOptions::ForScreen(canvas);
        o.m_dMarkPixelRatio = mapping.PixelRatio();
        return o;
    }
    CPageRenderer renderer;
    std::unique_ptr<CDC> dc;
};

}  // namespace

void CKivelonView::ShowBand(const QRect* wipe, const QRect* draw)
{
    FeedbackPainter paint(*m_pCanvas, Mapping(), BackBufferDC());
    if (wipe)
        paint.renderer.DrawMarkFrame(paint.dc.get(), FromPageRect(*wipe), PEN_BACKGROUND);
    if (draw) {
        paint.dc->SetBkMode(TRANSPARENT);
        paint.renderer.DrawMarkFrame(paint.dc.get(), FromPageRect(*draw), PEN_RANGE);
    }
}

void CKivelonView::ShowHeld()
{
    FeedbackPainter paint(*m_pCanvas, Mapping(), BackBufferDC());
    paint.renderer.DrawSelectionMarks(paint.dc.get(), 0);
    // The grid shows while something is held, whether or not it is on.
    paint.renderer.DrawGrid(paint.dc.get(), 0);
}

void CKivelonView::ShowMoved(const std::vector<CMovedObject>& moved)
{
    FeedbackPainter paint(*m_pCanvas, Mapping(), BackBufferDC());
    for (const CMovedObject& m : moved) {
        // Where it was drawn: snapped in page units, as the page has it.
        RECT s = FromPageRect(m.before);
        if (m_pCanvas->GetGridPut())
            s = SnapRectToGrid(s);
        paint.renderer.FillBackground(paint.dc.get(), s);
        paint.renderer.DrawMarkHandles(paint.dc.get(), s, paint.renderer.BackgroundBrush());
    }
    for (const CMovedObject& m : moved)
        paint.renderer.DrawObject(paint.dc.get(), nullptr, *m.object, 0);
    paint.renderer.DrawGrid(paint.dc.get(), 0);
}

void CKivelonView::ShowPlaced(const CPageObject& obj)
{
    FeedbackPainter paint(*m_pCanvas, Mapping(), BackBufferDC());
    paint.renderer.DrawBitmap(paint.dc.get(), obj.GetRect(), obj.GetDibBlock(), obj.GetPalette(), 0);
}

void CKivelonView::WipeArea(const QRect& area)
{
    FeedbackPainter paint(*m_pCanvas, Mapping(), BackBufferDC());
    paint.renderer.FillBackground(paint.dc.get(), FromPageRect(area));
}
