/*
 * Paints the page into the back buffer one rectangle at a time, each under its own clip, erased
 * areas first and then the drawn areas that were not among them; printing is handed straight on.
 */
#include "view/view_paint.h"

#include "document/page_canvas.h"
#include "render/page_export.h"

namespace {
// QRect::right() is the last column inside, so the 1 makes the far edges exclusive: left 0, width
// 10, scrolled by 5 gives 5 to 15.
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
    auto paint = [&](const QRegion& region, bool erase) {
        for (const QRect& r : region) {
            painter.save();
            painter.setClipRect(r);
            DrawScreenArea(*canvas, painter, scroll, PageArea(r, scroll), erase);
            painter.restore();
        }
    };
    paint(erase, true);
    paint(draw - erase, false);
}

void PrintCanvasPage(CPageCanvas* canvas, QPainter& painter) { DrawPrintedPage(*canvas, painter); }
