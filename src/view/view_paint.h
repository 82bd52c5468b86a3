#pragma once
// Drawing the canvas into the view's back buffer and onto paper.

#include <QImage>
#include <QPainter>
#include <QRegion>

#include "platform/geometry.h"

class CPageCanvas;

// Erases `erase` with the background and draws the page over it; `draw` gets the
// page drawn over what is already there. Both are in client coordinates.
void PaintCanvasRegion(CPageCanvas* canvas, QImage& buffer, POINT scroll, const QRegion& erase, const QRegion& draw);

// One printed page: the page extent stretched over the printable area.
void PrintCanvasPage(CPageCanvas* canvas, QPainter& painter);
