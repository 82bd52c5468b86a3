// The two hand cursors, black outline on white like the system's cursors, so
// they read on any page colour.

#include "res/picture_designs.h"
#include "res/pixel_art.h"

using pixelart::Canvas;

namespace pictures_detail {

namespace {

constexpr int kSize = 32;

// A finger: a column with a rounded tip.
void Finger(Canvas& c, int x0, int x1, int top, int bottom)
{
    c.Fill(x0, top + 1, x1, bottom, 'w');
    c.HLine(x0 + 1, x1 - 1, top, 'w');
}

}  // namespace

// Open hand, fingers spread; the hot spot (3, 5) sits in the first fingertip.
QImage OpenHandCursor()
{
    Canvas c(kSize, kSize);
    Finger(c, 2, 4, 4, 13);
    Finger(c, 7, 9, 1, 12);
    Finger(c, 12, 14, 2, 12);
    Finger(c, 17, 19, 5, 13);
    c.Fill(2, 11, 19, 22, 'w');
    c.Fill(3, 23, 18, 24, 'w');
    c.Fill(5, 25, 16, 26, 'w');
    c.FillPolygon({QPointF(18, 14), QPointF(23.5, 9.0), QPointF(26.0, 11.5), QPointF(20, 20)}, 'w');
    c.Outline('K');
    // Creases between the fingers and at the thumb.
    c.VLine(5, 5, 11, 'K');
    c.VLine(6, 2, 10, 'K');
    c.VLine(10, 2, 10, 'K');
    c.VLine(11, 3, 10, 'K');
    c.VLine(15, 3, 10, 'K');
    c.VLine(16, 6, 11, 'K');
    c.Line(19, 16, 20, 15, 'K');
    return c.Image();
}

// Closed, grabbing hand: the knuckles on top; the hot spot (2, 4) sits on the
// first knuckle.
QImage GrabHandCursor()
{
    Canvas c(kSize, kSize);
    c.FillEllipse(1, 5, 6, 10, 'w');
    c.FillEllipse(6, 4, 10, 10, 'w');
    c.FillEllipse(10, 4, 14, 10, 'w');
    c.FillEllipse(14, 5, 18, 11, 'w');
    c.Fill(1, 8, 18, 20, 'w');
    c.Fill(3, 21, 17, 22, 'w');
    c.Fill(5, 23, 15, 24, 'w');
    c.FillPolygon({QPointF(17, 12), QPointF(21.5, 10.5), QPointF(22.5, 14.0), QPointF(18, 18)}, 'w');
    c.Outline('K');
    // The finger folds and the thumb's edge.
    c.VLine(6, 7, 10, 'K');
    c.VLine(10, 6, 10, 'K');
    c.VLine(14, 6, 10, 'K');
    c.HLine(3, 6, 11, 'K');
    c.HLine(7, 10, 11, 'K');
    c.HLine(11, 14, 11, 'K');
    c.Line(17, 14, 18, 13, 'K');
    return c.Image();
}

}  // namespace pictures_detail
