// The application icon (an open picture book: a page of text and a page with
// a picture) and the document icon (a page with the book on it). 16 pixels is a
// hand-made grid; up to 63 pixels the same shapes are filled pixel by pixel;
// larger icons are painted smoothly from the same geometry.

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "res/picture_designs.h"
#include "res/pixel_art.h"

using pixelart::Canvas;
using pixelart::FromGrid;
using pixelart::PaletteColor;

namespace pictures_detail {

namespace {

QColor Pal(char c)
{
    // fromRgba keeps the alpha of the palette entry, which the QColor constructor taking a QRgb
    // would drop. The painted icons thus share the palette of the pixel ones.
    return QColor::fromRgba(PaletteColor(c));
}

// Geometry of the book on a 32-unit square.
struct BookShape {
    QPolygonF cover;
    // Both pages need eight points in this order: outer top, two for the upper edge, spine top,
    // spine bottom, two for the lower edge, outer bottom. PaintBook picks them by index. The right
    // page mirrors the left at x = 16, so 2 becomes 30 and 15.5 becomes 16.5.
    QPolygonF leftPage;
    QPolygonF rightPage;
};

BookShape Book(double s, QPointF at = QPointF())
{
    // Scales the 32-unit design to s and then shifts it: with s = 64 and no offset, (15.5, 8.5)
    // becomes (31, 17).
    auto p = [&](double x, double y) { return at + QPointF(x * s / 32.0, y * s / 32.0); };
    BookShape b;
    b.cover << p(0.5, 9) << p(15, 11) << p(17, 11) << p(31.5, 9) << p(31.5, 27) << p(17, 30.5) << p(15, 30.5)
            << p(0.5, 27);
    b.leftPage << p(2, 6.5) << p(6, 5) << p(11, 5.5) << p(15.5, 8.5) << p(15.5, 28) << p(11, 25) << p(6, 24.5)
               << p(2, 25.5);
    b.rightPage << p(30, 6.5) << p(26, 5) << p(21, 5.5) << p(16.5, 8.5) << p(16.5, 28) << p(21, 25)
                << p(26, 24.5) << p(30, 25.5);
    return b;
}

void FillPoly(Canvas& c, const QPolygonF& poly, char colour)
{
    // Canvas::FillPolygon takes an initializer list; walk the polygon here.
    const int n = int(poly.size());
    for (int y = 0; y < c.Height(); ++y) {
        // Pixels are tested at their centres, so a shape from x = 2 to x = 5 fills columns 2, 3
        // and 4.
        const double py = y + 0.5;
        for (int x = 0; x < c.Width(); ++x) {
            const double px = x + 0.5;
            bool inside = false;
            // Even-odd rule: each edge crossed to the right of the centre flips the result. j
            // trails i and starts at the last point, which closes the polygon.
            for (int i = 0, j = n - 1; i < n; j = i++) {
                // A level edge has both ends on the same side of py and fails this first test, so
                // the division below it never has a zero divisor.
                if ((poly[i].y() > py) != (poly[j].y() > py) &&
                    px < (poly[j].x() - poly[i].x()) * (py - poly[i].y()) / (poly[j].y() - poly[i].y()) +
                             poly[i].x())
                    inside = !inside;
            }
            if (inside)
                c.Set(x, y, colour);
        }
    }
}

// Paints `scene` only where `mask` holds the page colour.
void PaintInside(Canvas& c, const Canvas& mask, char pageColour, const Canvas& scene)
{
    for (int y = 0; y < c.Height(); ++y) {
        for (int x = 0; x < c.Width(); ++x) {
            // Ink in the mask differs from the page colour, so a page's outline survives. One mask
            // serves both pages because their fill letters differ.
            if (mask.At(x, y) == pageColour && scene.At(x, y) != '.')
                c.Set(x, y, scene.At(x, y));
        }
    }
}

void Merge(Canvas& c, const Canvas& layer)
{
    // '.' means empty, so lower layers show through there. Elsewhere the later layer wins, which
    // makes the order of calls the stacking order.
    for (int y = 0; y < c.Height(); ++y) {
        for (int x = 0; x < c.Width(); ++x) {
            if (layer.At(x, y) != '.')
                c.Set(x, y, layer.At(x, y));
        }
    }
}

Canvas BookPixels(int size)
{
    const double u = size / 32.0;
    const BookShape b = Book(size);
    Canvas c(size, size);

    Canvas cover(size, size);
    FillPoly(cover, b.cover, 'r');
    cover.Outline('k');
    // The lower part of the cover in shadow.
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Testing for 'r' leaves the ink alone. At size 32 the shadow starts at row 28.
            if (cover.At(x, y) == 'r' && y > 27 * u)
                cover.Set(x, y, 'R');
        }
    }
    Merge(c, cover);

    Canvas pages(size, size);
    FillPoly(pages, b.leftPage, 'w');
    // 'c' mainly marks the right page for PaintInside: the scene fills its whole canvas, so no 'c'
    // pixel is left there.
    FillPoly(pages, b.rightPage, 'c');
    pages.Outline('k');
    Merge(c, pages);

    // Left page: lines of text with a pink heart.
    Canvas text(size, size);
    // Gives four lines, at 10, 13.5, 17 and 20.5 units, the last one shorter. Below size 32 int(u)
    // - 1 is negative, and max keeps the line one row high.
    for (double y = 10; y <= 21; y += 3.5) {
        const double right = y > 20 ? 10 : 13;
        text.Fill(int(std::lround(4.5 * u)), int(std::lround(y * u)), int(std::lround(right * u)),
                  int(std::lround(y * u)) + std::max(0, int(u) - 1), 'S');
    }
    PaintInside(c, pages, 'w', text);

    // Right page: sky, sun, a mountain and a green hill.
    Canvas scene(size, size);
    scene.Fill(0, 0, size - 1, size - 1, 'l');
    scene.FillEllipse(int(24 * u), int(8 * u), int(28 * u), int(12 * u), 'y');
    Canvas hill(size, size);
    FillPoly(hill, QPolygonF() << QPointF(17 * u, 22 * u) << QPointF(22.5 * u, 12.5 * u) << QPointF(28 * u, 22 * u),
             'G');
    // Drawn after the mountain to cover its foot. The ellipse runs past the page, and PaintInside
    // cuts it off.
    hill.FillEllipse(int(14 * u), int(18 * u), int(36 * u), int(34 * u), 'g');
    Merge(scene, hill);
    PaintInside(c, pages, 'c', scene);

    // The spine.
    c.VLine(int(15.5 * u), int(9 * u), int(28 * u), 'k');
    // At size 32 both lines land on column 15 and make a thin spine. At size 48 they take columns
    // 23 and 24.
    c.VLine(int(16.5 * u) - (u < 1.2 ? 1 : 0), int(9 * u), int(28 * u), 'k');
    return c;
}

// Sixteen rows of sixteen palette letters, one letter per pixel, with '.' for empty.
constexpr const char* kApp16[] = {
    "................",
    ".kkkk......kkkk.",
    "kwwwwkk..kkllllk",
    "kwwwwwwkkllllyyk",
    "kwSSSSwkkllllyyk",
    "kwwwwwwkkllllllk",
    "kwSSSSwkklllGllk",
    "kwwwwwwkkllGGGlk",
    "kwSSSwwkkgGGGGGk",
    "kwwwwwwkkggggggk",
    "kwSSSSwkkggggggk",
    "kwwwwwwkkggggggk",
    "kkkkkwwkkggkkkkk",
    "krrrrkkkkkkrrrrk",
    "kRRRRRRkkRRRRRRk",
    ".kkkkkkkkkkkkkk.",
};

constexpr const char* kDoc16[] = {
    "..kkkkkkkk......",
    "..kwwwwwwkk.....",
    "..kwrrrrwksk....",
    "..kwRRRRwkssk...",
    "..kwwwwwwkkkkk..",
    "..kwllllllyywk..",
    "..kwllllllyywk..",
    "..kwlllGllllwk..",
    "..kwllGGGlllwk..",
    "..kwggggGGggwk..",
    "..kwwwwwwwwwwk..",
    "..kwSSSSSSSSwk..",
    "..kwwwwwwwwwwk..",
    "..kwSSSSSwwwwk..",
    "..kwwwwwwwwwwk..",
    "..kkkkkkkkkkkk..",
};

Canvas DocumentPixels(int size)
{
    const double u = size / 32.0;
    Canvas c(size, size);
    const int x0 = int(std::lround(4 * u));
    const int x1 = int(std::lround(27 * u));
    const int y1 = size - 1;
    const int fold = int(std::lround(7 * u));
    Canvas page(size, size);
    // The + 1 turns the last column or row into an outer edge for the centre test. At size 32 x1
    // is 27 and the edge lies at 28, so column 27 is filled.
    FillPoly(page, QPolygonF() << QPointF(x0, 0) << QPointF(x1 + 1 - fold, 0) << QPointF(x1 + 1, fold)
                               << QPointF(x1 + 1, y1 + 1) << QPointF(x0, y1 + 1),
             'w');
    // The page touches the top and bottom rows, which leaves no room for ink outside it.
    page.InnerOutline('k');
    Merge(c, page);
    // The folded corner.
    Canvas flap(size, size);
    FillPoly(flap, QPolygonF() << QPointF(x1 + 1 - fold, 0) << QPointF(x1 + 1 - fold, fold) << QPointF(x1 + 1, fold),
             's');
    Merge(c, flap);
    // The flap has just covered the page's ink along the cut corner, so its three sides are drawn
    // afterwards.
    c.VLine(x1 + 1 - fold, 0, fold, 'k');
    c.HLine(x1 + 1 - fold, x1, fold, 'k');
    c.Line(x1 + 1 - fold, 0, x1, fold - 1, 'k');
    // Lines of text above, the book below.
    for (int i = 0; i < 3; ++i) {
        const int y = int(std::lround((5 + i * 3.5) * u));
        // The first line lies beside the fold and must stop before it: at size 32 it ends at
        // column 18, the others at 24.
        const int right = i == 0 ? x1 - fold - int(2 * u) : x1 - int(3 * u);
        c.Fill(x0 + int(3 * u), y, right, y + std::max(0, int(u) - 1), 'S');
    }
    // Size 32 gives a book of 16 + 4 = 20 pixels at (6, 10), centred between page columns 4 and
    // 27.
    const int bookSize = size / 2 + size / 8;
    c.Draw((x0 + x1 + 1 - bookSize) / 2, size - bookSize - int(2 * u), BookPixels(bookSize).Image());
    return c;
}

void PaintBook(QPainter& p, double s, QPointF at)
{
    const BookShape b = Book(s, at);
    const double u = s / 32.0;
    // Pen widths scale with the book, so a small book on a document gets finer lines.
    QPen ink(Pal('k'), 0.9 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(ink);
    QLinearGradient coverFill(at + QPointF(0, 9 * u), at + QPointF(0, 30 * u));
    coverFill.setColorAt(0, Pal('r'));
    coverFill.setColorAt(1, Pal('R'));
    p.setBrush(coverFill);
    p.drawPolygon(b.cover);

    auto smooth = [&](const QPolygonF& poly) {
        // Curved page edges through the polygon's corner points.
        QPainterPath path;
        path.moveTo(poly[0]);
        // The two middle points are Bézier controls, which pull the curve without lying on it. The
        // smooth page is therefore flatter than the pixel one, where the same points are corners.
        path.cubicTo(poly[1], poly[2], poly[3]);
        path.lineTo(poly[4]);
        path.cubicTo(poly[5], poly[6], poly[7]);
        path.closeSubpath();
        return path;
    };
    const QPainterPath left = smooth(b.leftPage);
    const QPainterPath right = smooth(b.rightPage);
    p.setBrush(Pal('w'));
    p.drawPath(left);
    p.setBrush(Pal('c'));
    p.drawPath(right);

    p.save();
    // The clip trims the contents to the page. It sits between save and restore, as it would
    // otherwise cut the final outlines too.
    p.setClipPath(left);
    p.setPen(QPen(Pal('S'), 1.2 * u, Qt::SolidLine, Qt::RoundCap));
    for (double y = 10; y <= 21; y += 3.5)
        p.drawLine(at + QPointF(4.5 * u, y * u), at + QPointF((y > 20 ? 10 : 13) * u, y * u));
    p.setPen(Qt::NoPen);
    p.setBrush(Pal('p'));
    p.drawEllipse(at + QPointF(12.2 * u, 21 * u), 1.3 * u, 1.3 * u);
    p.restore();

    p.save();
    p.setClipPath(right);
    p.setPen(Qt::NoPen);
    QLinearGradient sky(at + QPointF(0, 5 * u), at + QPointF(0, 22 * u));
    sky.setColorAt(0, Pal('l'));
    sky.setColorAt(1, QColor(0xe8, 0xf6, 0xff));
    p.setBrush(sky);
    // Covers the whole book square and relies on the clip to leave just the right page.
    p.drawRect(QRectF(at, QSizeF(s, s)));
    p.setBrush(Pal('y'));
    p.setPen(QPen(Pal('Y'), 0.5 * u));
    p.drawEllipse(at + QPointF(26 * u, 10 * u), 2.2 * u, 2.2 * u);
    p.setPen(QPen(Pal('k'), 0.6 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Pal('G'));
    p.drawPolygon(QPolygonF() << at + QPointF(17 * u, 23 * u) << at + QPointF(22.5 * u, 12.5 * u)
                              << at + QPointF(28 * u, 23 * u));
    p.setBrush(Pal('w'));
    // The snow shares the mountain's peak, and its lower corners lie close to the slopes, so
    // moving the peak means moving both.
    p.drawPolygon(QPolygonF() << at + QPointF(21 * u, 15.3 * u) << at + QPointF(22.5 * u, 12.5 * u)
                              << at + QPointF(24 * u, 15.3 * u) << at + QPointF(22.5 * u, 14.5 * u));
    p.setBrush(Pal('g'));
    p.drawEllipse(QRectF(at + QPointF(14 * u, 18 * u), QSizeF(22 * u, 16 * u)));
    p.restore();

    p.setPen(ink);
    // The page contents overlap the inner half of the outlines, so these are drawn again. Without
    // NoBrush the last green would fill both pages.
    p.setBrush(Qt::NoBrush);
    p.drawPath(left);
    p.drawPath(right);
    p.drawLine(at + QPointF(16 * u, 9 * u), at + QPointF(16 * u, 28 * u));
}

QImage NewImage(int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so it must be cleared before painting.
    img.fill(Qt::transparent);
    return img;
}

}  // namespace

QImage AppIconPixels16()
{
    return FromGrid(kApp16);
}

QImage DocumentIconPixels16()
{
    return FromGrid(kDoc16);
}

QImage AppIconPixels32()
{
    return BookPixels(32).Image();
}

QImage DocumentIconPixels32()
{
    return DocumentPixels(32).Image();
}

QImage AppIconSmooth(int size)
{
    // At 64 the scale reaches two pixels per unit and the painter takes over. Size 63 still uses
    // the pixel version.
    if (size < 64)
        return BookPixels(size).Image();
    QImage img = NewImage(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    PaintBook(p, size, QPointF());
    return img;
}

QImage DocumentIconSmooth(int size)
{
    if (size < 64)
        return DocumentPixels(size).Image();
    const double u = size / 32.0;
    QImage img = NewImage(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-unit margins hold the pen, which reaches 0.45 units beyond the edge it follows,
    // inside the image.
    const double x0 = 4.5 * u;
    const double x1 = 27.5 * u;
    const double y0 = 0.5 * u;
    const double y1 = 31.5 * u;
    const double fold = 7 * u;
    p.setPen(QPen(Pal('k'), 0.9 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Pal('w'));
    p.drawPolygon(QPolygonF() << QPointF(x0, y0) << QPointF(x1 - fold, y0) << QPointF(x1, y0 + fold)
                              << QPointF(x1, y1) << QPointF(x0, y1));
    p.setBrush(Pal('s'));
    p.drawPolygon(QPolygonF() << QPointF(x1 - fold, y0) << QPointF(x1 - fold, y0 + fold) << QPointF(x1, y0 + fold));
    p.setPen(QPen(Pal('S'), 1.2 * u, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        const double y = (5.5 + i * 3.5) * u;
        p.drawLine(QPointF(x0 + 3 * u, y), QPointF(i == 0 ? x1 - fold - 2 * u : x1 - 3 * u, y));
    }
    const double bookSize = size * 0.62;
    // At size 64 the book is 39.68 wide and starts at (12.16, 21.32). It comes last so that it
    // lies over the page.
    PaintBook(p, bookSize, QPointF((x0 + x1 - bookSize) / 2, size - bookSize - 1.5 * u));
    return img;
}

}  // namespace pictures_detail
