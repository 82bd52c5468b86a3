#include "view/view_paint.h"

#include "document/page_canvas.h"
#include "platform/qpainter_dc.h"
#include "render/page_export.h"
#include "render/page_geometry.h"

namespace {
RECT PageArea(const QRect& client, POINT scroll)
{
    return RECT{client.left() + scroll.x, client.top() + scroll.y, client.right() + 1 + scroll.x,
                client.bottom() + 1 + scroll.y};
}
}  // namespace

void PaintCanvasRegion(CPageCanvas* canvas, QImage& buffer, POINT scroll, const QRegion& erase, const QRegion& draw)
{
    QPainter painter(&buffer);
    // Objects that reach outside an area must not cover what lies above them there.
    for (const QRect& r : erase) {
        painter.save();
        painter.setClipRect(r);
        DrawScreenArea(*canvas, painter, scroll, PageArea(r, scroll));
        painter.restore();
    }
    for (const QRect& r : draw - erase) {
        painter.save();
        painter.setClipRect(r);
        CQPainterDC dc(&painter);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(kPageExtentWidth, kPageExtentHeight);
        dc.SetViewportExt(kPageExtentWidth, kPageExtentHeight);
        dc.SetViewportOrg(-scroll.x, -scroll.y);
        canvas->SetOutputMode(1, 100, 100);
        RECT area = PageArea(r, scroll);
        canvas->DrawPage(&dc, &area);
        painter.restore();
    }
}

void PrintCanvasPage(CPageCanvas* canvas, QPainter& painter) { DrawPrintedPage(*canvas, painter); }
