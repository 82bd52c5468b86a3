#include "render/page_output.h"

#include <QPagedPaintDevice>
#include <algorithm>

#include "document/page_canvas.h"
#include "document/page_geometry.h"
#include "platform/qpainter_dc.h"
#include "render/page_renderer.h"

Status OutputRange(const CPageCanvas& canvas, UINT* first, UINT* last, bool* empty)
{
    *first = std::max<UINT>(*first, 1);
    *last = std::min(*last, canvas.GetPageCount());
    *empty = *first > *last;
    if (*empty)
        return {};
    // 64 bits: a page count near the top of UINT must not wrap the counter.
    const std::uint64_t pages = std::uint64_t(*last) - *first + 1;
    if (pages > kMaxOutputPages)
        return Status(Status::tooManyPages, QStringLiteral("%1 ページあります。一度に出力できるのは %2 ページまでです。")
                                                .arg(pages)
                                                .arg(kMaxOutputPages));
    return {};
}

Status OutputPages(const CPageCanvas& canvas, UINT first, UINT last, const CRenderOptions& options, IPageSink& sink)
{
    bool empty = false;
    if (Status s = OutputRange(canvas, &first, &last, &empty); !s.Ok()) {
        sink.Finish(false);
        return s;
    }
    if (empty)
        return sink.Finish(true);
    for (std::uint64_t page = first; page <= last; ++page) {
        QPainter* painter = sink.BeginPage(UINT(page));
        if (!painter) {
            Status s = sink.Finish(false);
            return s.Ok() ? Status(Status::cannotDraw) : s;
        }
        DrawPrintedPage(canvas, UINT(page), *painter, options);
        if (Status s = sink.EndPage(UINT(page)); !s.Ok()) {
            sink.Finish(false);
            return s;
        }
    }
    return sink.Finish(true);
}

void DrawPrintedPage(const CPageCanvas& canvas, UINT page, QPainter& painter, const CRenderOptions& options,
                     IPictureSink* pictures)
{
    CQPainterDC dc(&painter);
    dc.SetPictureSink(pictures);
    dc.SetMapMode(MM_ANISOTROPIC);
    const int w = dc.GetDeviceCaps(HORZRES), h = dc.GetDeviceCaps(VERTRES);
    dc.SetWindowExt(kPageExtentWidth, kPageExtentHeight);
    dc.SetViewportExt(w, h);
    DrawCanvasPage(canvas, page, &dc, options, nullptr);
}

void DrawScreenArea(const CPageCanvas& canvas, QPainter& painter, POINT scroll, const RECT& area, bool erase)
{
    CQPainterDC dc(&painter);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(kPageExtentWidth, kPageExtentHeight);
    dc.SetViewportExt(kPageExtentWidth, kPageExtentHeight);
    dc.SetViewportOrg(-scroll.x, -scroll.y);
    CPageRenderer renderer(canvas, CRenderOptions::ForScreen(canvas));
    if (erase)
        renderer.FillBackground(&dc, area);
    renderer.DrawPage(&dc, canvas.GetCurPage(), &area);
}

QPainter* CPagedDeviceSink::BeginPage(UINT)
{
    if (!m_bStarted) {
        m_bStarted = true;
        return m_painter.begin(m_device) ? &m_painter : nullptr;
    }
    return m_painter.isActive() && m_device->newPage() ? &m_painter : nullptr;
}

Status CPagedDeviceSink::Finish(bool)
{
    if (m_painter.isActive() && !m_painter.end())
        return Status(Status::cannotDraw);
    return {};
}
