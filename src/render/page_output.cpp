/*
 * Draws canvas pages in page units onto the painter of a sink, or onto a given painter for a
 * single page, a part of one or the screen. A run of pages is first held to the book, then goes
 * through one loop that begins, draws and ends each page. The loop and the range check share the
 * duty of finishing the sink, so callers do not finish it again.
 */
#include "render/page_output.h"

#include <QPagedPaintDevice>
#include <algorithm>

#include "document/page_canvas.h"
#include "document/page_geometry.h"
#include "platform/qpainter_dc.h"
#include "render/export_progress.h"
#include "render/page_renderer.h"
#include "render/screen_mapping.h"

Status OutputRange(const CPageCanvas& canvas, UINT* first, UINT* last, bool* empty)
{
    *first = std::max<UINT>(*first, 1);
    *last = std::min(*last, canvas.GetPageCount());
    *empty = *first > *last;
    // Must come before the unsigned count: pages 5 to 9 of a 3-page book become 5 to 3, which
    // would wrap to a huge number and be refused as too many.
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

Status OutputSheets(std::size_t count, UINT number, const std::function<void(std::size_t, QPainter&)>& draw,
                    IPageSink& sink, CExportProgress* progress)
{
    if (progress)
        progress->SetTotal(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Checked only between pages, so a page once begun is also ended.
        if (IsCancelled(progress)) {
            sink.Finish(false);
            return ExportCancelled();
        }
        QPainter* painter = sink.BeginPage(UINT(number + i));
        if (!painter) {
            // The sink may know why it has no painter; if it reports nothing, a general error
            // keeps the failure from passing as success.
            Status s = sink.Finish(false);
            return s.Ok() ? Status(Status::cannotDraw) : s;
        }
        draw(i, *painter);
        if (Status s = sink.EndPage(UINT(number + i)); !s.Ok()) {
            // The error of EndPage is the one returned; what Finish says here is dropped.
            sink.Finish(false);
            return s;
        }
        if (progress)
            progress->StepDone();
    }
    return sink.Finish(true);
}

bool SinkRange(const CPageCanvas& canvas, UINT* first, UINT* last, IPageSink& sink, Status* status)
{
    bool empty = false;
    if (Status s = OutputRange(canvas, first, last, &empty); !s.Ok()) {
        sink.Finish(false);
        *status = s;
        return false;
    }
    if (empty) {
        *status = sink.Finish(true);
        return false;
    }
    return true;
}

Status OutputPages(const CPageCanvas& canvas, UINT first, UINT last, const CRenderOptions& options, IPageSink& sink,
                   CExportProgress* progress)
{
    // Narrows first and last in place, so the count and page numbers below already fit the book.
    // For an empty range, s is the sink's own result.
    if (Status s; !SinkRange(canvas, &first, &last, sink, &s))
        return s;
    return OutputSheets(
        std::size_t(last - first) + 1, first,
        [&](std::size_t i, QPainter& painter) { DrawPrintedPage(canvas, UINT(first + i), painter, options); }, sink,
        progress);
}

void DrawPrintedPage(const CPageCanvas& canvas, UINT page, QPainter& painter, const CRenderOptions& options,
                     IPictureSink* pictures)
{
    CQPainterDC dc(&painter);
    dc.SetPictureSink(pictures);
    // Width and height scale independently, so the page fills the device even when the proportions
    // differ: 860 units on 1720 pixels doubles x, whatever y does.
    dc.SetMapMode(MM_ANISOTROPIC);
    const int w = dc.GetDeviceCaps(HORZRES), h = dc.GetDeviceCaps(VERTRES);
    dc.SetWindowExt(kPageExtentWidth, kPageExtentHeight);
    dc.SetViewportExt(w, h);
    DrawCanvasPage(canvas, page, &dc, options, nullptr);
}

void DrawPrintedPart(const CPageCanvas& canvas, UINT page, QPainter& painter, const RECT& from, const QRect& to,
                     const CRenderOptions& options)
{
    painter.save();
    // Intersecting keeps a clip the caller has already set.
    painter.setClipRect(to, Qt::IntersectClip);
    {
        CQPainterDC dc(&painter);
        dc.SetMapMode(MM_ANISOTROPIC);
        // Origins and extents together map from onto to: with left 50 and width 760 shown at x 10
        // and width 380, unit 430 lands on 10 + 380 * 380 / 760 = 200.
        dc.SetWindowOrg(from.left, from.top);
        dc.SetWindowExt(from.right - from.left, from.bottom - from.top);
        dc.SetViewportOrg(to.x(), to.y());
        dc.SetViewportExt(to.width(), to.height());
        DrawCanvasPage(canvas, page, &dc, options, nullptr);
    }
    painter.restore();
}

RECT PrintedPageArea()
{
    // Objects are shifted by the print offset on paper, so the area runs from (50, 50) to (810,
    // 1110).
    return RECT{kPrintOffset, kPrintOffset, kPrintOffset + kPageAreaWidth, kPrintOffset + kPageAreaHeight};
}

void DrawScreenArea(const CPageCanvas& canvas, QPainter& painter, POINT scroll, const RECT& area, bool erase)
{
    DrawScreenArea(canvas, painter, CScreenMapping(kActualZoom, QPoint(scroll.x, scroll.y)), area, erase);
}

void DrawScreenArea(const CPageCanvas& canvas, QPainter& painter, const CScreenMapping& mapping, const RECT& area,
                    bool erase)
{
    CQPainterDC dc(&painter);
    mapping.Apply(&dc);
    CRenderOptions options = CRenderOptions::ForScreen(canvas);
    options.m_dMarkPixelRatio = mapping.PixelRatio();
    CPageRenderer renderer(canvas, options);
    if (erase)
        renderer.FillBackground(&dc, area);
    // Without the erase above, the page is drawn over whatever the painter's device already holds.
    renderer.DrawPage(&dc, canvas.GetCurPage(), &area);
}

QPainter* CPagedDeviceSink::BeginPage(UINT)
{
    if (!m_bStarted) {
        m_bStarted = true;
        // Beginning the painter opens the first page itself, so newPage is called only from the
        // second on. The flag is set beforehand: after a failed begin, later calls find the
        // painter inactive and return null.
        return m_painter.begin(m_device) ? &m_painter : nullptr;
    }
    return m_painter.isActive() && m_device->newPage() ? &m_painter : nullptr;
}

Status CPagedDeviceSink::Finish(bool)
{
    // A painter that never began has nothing to end and counts as success; OutputSheets supplies
    // the error in that case.
    if (m_painter.isActive() && !m_painter.end())
        return Status(Status::cannotDraw);
    return {};
}
