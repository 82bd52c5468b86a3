#include "view/view_paint.h"

#include "document/page_canvas.h"

void PrepareCanvasForDrawing(CPageCanvas*) {}

void SnapCanvasObjects(CPageCanvas*) {}

void PaintCanvasRegion(CPageCanvas*, QImage& buffer, POINT, const QRegion& erase, const QRegion& draw)
{
    QPainter p(&buffer);
    for (const QRect& r : erase + draw)
        p.fillRect(r, Qt::white);
}

void PrintCanvasPage(CPageCanvas*, QPainter&, QSize) {}
