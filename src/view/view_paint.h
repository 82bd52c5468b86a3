#pragma once
// Drawing the canvas into the view's back buffer and onto paper.

#include <QImage>
#include <QPainter>
#include <QRegion>

#include "platform/geometry.h"

class CPageCanvas;

// Pens and display state the canvas needs before it draws (the view's start).
void PrepareCanvasForDrawing(CPageCanvas* canvas);
void SnapCanvasObjects(CPageCanvas* canvas);

// Erases `erase` with the background, then draws the page over `erase` and `draw`.
void PaintCanvasRegion(CPageCanvas* canvas, QImage& buffer, POINT scroll, const QRegion& erase,
                       const QRegion& draw);

// One printed page: the page extent stretched over the printable area.
void PrintCanvasPage(CPageCanvas* canvas, QPainter& painter, QSize printable);
