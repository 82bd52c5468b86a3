// The splash picture and the about box pictures: a picture-book landscape with
// an open book and the program's name lettered in crayon colours.

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "res/picture_designs.h"
#include "res/pixel_art.h"

namespace pictures_detail {

namespace {

QColor Pal(char c)
{
    // Keeps the palette's alpha, so a letter outside the palette gives a fully transparent colour.
    return QColor::fromRgba(pixelart::PaletteColor(c));
}

QImage NewImage(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it has to be cleared before anything is painted
    // over it.
    img.fill(Qt::transparent);
    return img;
}

// Four overlapping ellipses, all measured in units of r around `at`, merged into one shape.
void Cloud(QPainter& p, QPointF at, double r)
{
    QPainterPath path;
    path.addEllipse(at + QPointF(-1.3 * r, 0.2 * r), 0.8 * r, 0.6 * r);
    path.addEllipse(at + QPointF(-0.4 * r, -0.3 * r), 0.9 * r, 0.8 * r);
    path.addEllipse(at + QPointF(0.6 * r, -0.1 * r), 0.8 * r, 0.7 * r);
    path.addEllipse(at + QPointF(1.4 * r, 0.25 * r), 0.6 * r, 0.5 * r);
    // With the default odd-even rule the overlaps would become holes. Winding fill keeps them
    // solid, and simplified() then drops the inner arcs, so the pen follows only the outer rim.
    path.setFillRule(Qt::WindingFill);
    const QPainterPath outline = path.simplified();
    p.setPen(QPen(Pal('l').darker(115), std::max(1.0, r / 14)));
    p.setBrush(Qt::white);
    p.drawPath(outline);
}

void Sun(QPainter& p, QPointF c, double r)
{
    p.setPen(QPen(Pal('o'), std::max(1.5, r / 7), Qt::SolidLine, Qt::RoundCap));
    // Twelve rays 30 degrees apart, turned slightly by 0.13 radians so that none lies exactly
    // level. Even rays reach 1.75 r, odd ones 1.55 r.
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6 + 0.13;
        p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * (r * 1.3),
                   c + QPointF(std::cos(a), std::sin(a)) * (r * (i % 2 ? 1.55 : 1.75)));
    }
    // The gradient's centre sits up and to the left of the disc's, which places the highlight
    // there.
    QRadialGradient fill(c - QPointF(r * 0.3, r * 0.3), r * 1.2);
    fill.setColorAt(0, QColor(0xff, 0xf3, 0xa8));
    fill.setColorAt(1, Pal('y'));
    p.setPen(QPen(Pal('Y'), std::max(1.0, r / 14)));
    p.setBrush(fill);
    p.drawEllipse(c, r, r);
    // A sleepy smile.
    p.setPen(QPen(Pal('N'), std::max(1.0, r / 12), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, with 0 at three o'clock and negative spans
    // running clockwise. This sweep draws the lower half of each ellipse: two closed eyelids, then
    // the mouth.
    p.drawArc(QRectF(c + QPointF(-0.45 * r, -0.25 * r), QSizeF(0.3 * r, 0.22 * r)), 0, -180 * 16);
    p.drawArc(QRectF(c + QPointF(0.15 * r, -0.25 * r), QSizeF(0.3 * r, 0.22 * r)), 0, -180 * 16);
    p.drawArc(QRectF(c + QPointF(-0.35 * r, 0.05 * r), QSizeF(0.7 * r, 0.45 * r)), 0, -180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0x9c, 0x8c, 160));
    p.drawEllipse(c + QPointF(-0.55 * r, 0.2 * r), 0.14 * r, 0.1 * r);
    p.drawEllipse(c + QPointF(0.55 * r, 0.2 * r), 0.14 * r, 0.1 * r);
}

// `foot` is the bottom centre of the trunk and h roughly the full height: the crown's top ends at
// 0.68 + 0.3 = 0.98 h. Offsets are negative because y grows downwards.
void Tree(QPainter& p, QPointF foot, double h)
{
    const QPen ink(Pal('k'), std::max(1.0, h / 40));
    p.setPen(ink);
    p.setBrush(Pal('n'));
    p.drawRect(QRectF(foot + QPointF(-h * 0.07, -h * 0.45), QSizeF(h * 0.14, h * 0.45)));
    p.setBrush(Pal('g'));
    QPainterPath crown;
    crown.addEllipse(foot + QPointF(0, -h * 0.68), h * 0.3, h * 0.3);
    crown.addEllipse(foot + QPointF(-h * 0.2, -h * 0.5), h * 0.2, h * 0.18);
    crown.addEllipse(foot + QPointF(h * 0.2, -h * 0.5), h * 0.2, h * 0.18);
    crown.setFillRule(Qt::WindingFill);
    p.drawPath(crown.simplified());
    p.setPen(Qt::NoPen);
    p.setBrush(Pal('r'));
    // Offsets are fractions of h, so the apples stay on the crown at any size.
    for (QPointF apple : {QPointF(-0.12, -0.72), QPointF(0.14, -0.62), QPointF(-0.02, -0.52)})
        p.drawEllipse(foot + apple * h, h * 0.045, h * 0.045);
}

// Five petals 72 degrees apart, each centred r from the middle, so the flower reaches 1.75 r. The
// yellow heart comes last to cover the inner ends of the petals.
void Flower(QPainter& p, QPointF c, double r, char petals)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Pal(petals));
    for (int i = 0; i < 5; ++i) {
        const double a = i * 2 * M_PI / 5;
        p.drawEllipse(c + QPointF(std::cos(a), std::sin(a)) * r, r * 0.75, r * 0.75);
    }
    p.setBrush(Pal('y'));
    p.drawEllipse(c, r * 0.6, r * 0.6);
}

// Sky, sun, clouds, hills, trees and flowers filling `area`.
void Landscape(QPainter& p, const QRectF& area, double scale)
{
    // Painted from back to front, since each layer covers the one before: sky, sun and clouds, far
    // hill, trees, near hill, flowers.
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0, QColor(0x9f, 0xd8, 0xff));
    sky.setColorAt(0.7, QColor(0xe4, 0xf5, 0xff));
    sky.setColorAt(1, QColor(0xff, 0xf6, 0xdc));
    p.fillRect(area, sky);

    const double w = area.width();
    const double h = area.height();
    // Places are fractions of the area, with (0, 0) at the top left and (1, 1) at the bottom
    // right. Sizes come from `scale` instead, so a caller with another area has to choose both.
    auto at = [&](double x, double y) { return area.topLeft() + QPointF(x * w, y * h); };

    Sun(p, at(0.88, 0.2), 26 * scale);
    Cloud(p, at(0.17, 0.17), 22 * scale);
    Cloud(p, at(0.58, 0.12), 17 * scale);

    const QPen ink(Pal('k'), std::max(1.0, 1.6 * scale), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    QPainterPath back;
    back.moveTo(at(0, 0.72));
    back.cubicTo(at(0.2, 0.55), at(0.4, 0.6), at(0.55, 0.7));
    back.cubicTo(at(0.7, 0.58), at(0.88, 0.56), at(1.0, 0.64));
    // Both hills run down to the bottom corners so that their fill reaches the lower edge of the
    // area.
    back.lineTo(at(1, 1));
    back.lineTo(at(0, 1));
    back.closeSubpath();
    p.setPen(ink);
    p.setBrush(QColor(0xa6, 0xdc, 0x7c));
    p.drawPath(back);

    Tree(p, at(0.985, 0.63), 58 * scale);
    Tree(p, at(0.42, 0.66), 44 * scale);

    QPainterPath front;
    front.moveTo(at(0, 0.86));
    front.cubicTo(at(0.25, 0.74), at(0.5, 0.8), at(0.7, 0.88));
    front.cubicTo(at(0.85, 0.82), at(0.95, 0.8), at(1.0, 0.82));
    front.lineTo(at(1, 1));
    front.lineTo(at(0, 1));
    front.closeSubpath();
    p.setBrush(Pal('g'));
    p.drawPath(front);

    // Positions are area fractions chosen to lie on the near hill; if its curve moves, these have
    // to follow.
    const struct {
        double x, y;
        char colour;
    } flowers[] = {{0.06, 0.92, 'r'}, {0.14, 0.88, 'p'}, {0.42, 0.9, 'w'}, {0.52, 0.94, 'r'},
                   {0.62, 0.93, 'p'}, {0.9, 0.9, 'w'}, {0.96, 0.95, 'r'}};
    for (const auto& f : flowers)
        Flower(p, at(f.x, f.y), 3.2 * scale, f.colour);
}

// The open book, its pages showing text and a picture, like the icon.
void OpenBook(QPainter& p, const QRectF& box)
{
    const double s = box.width();
    // The book is laid out on a grid 32 units wide, and u is one unit in pixels: 176 / 32 = 5.5 on
    // the splash, 68 / 32 = 2.125 in the about box. Only the box's width is used, so its height
    // has to be about the same.
    const double u = s / 32.0;
    auto pt = [&](double x, double y) { return box.topLeft() + QPointF(x * u, y * u); };
    const QPen ink(Pal('k'), std::max(1.0, 0.5 * u), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    // A soft shadow on the grass.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 60, 0, 50));
    p.drawEllipse(QRectF(pt(1, 26), pt(31, 32)));

    p.setPen(ink);
    QLinearGradient coverFill(pt(0, 9), pt(0, 30));
    coverFill.setColorAt(0, Pal('r'));
    coverFill.setColorAt(1, Pal('R'));
    p.setBrush(coverFill);
    // The cover spans 0.5 to 31.5 while the pages span 2 to 30, so a red rim shows around them.
    p.drawPolygon(QPolygonF() << pt(0.5, 9) << pt(15, 11) << pt(17, 11) << pt(31.5, 9) << pt(31.5, 27)
                              << pt(17, 30.5) << pt(15, 30.5) << pt(0.5, 27));

    // The two pages mirror each other about x = 16 (2 and 30, 6 and 26, 15.5 and 16.5). A change
    // to one has to be made in the other.
    QPainterPath left;
    left.moveTo(pt(2, 6.5));
    left.cubicTo(pt(6, 4.5), pt(11, 5), pt(15.5, 8.5));
    left.lineTo(pt(15.5, 28));
    left.cubicTo(pt(11, 25), pt(6, 24.5), pt(2, 25.5));
    left.closeSubpath();
    QPainterPath right;
    right.moveTo(pt(30, 6.5));
    right.cubicTo(pt(26, 4.5), pt(21, 5), pt(16.5, 8.5));
    right.lineTo(pt(16.5, 28));
    right.cubicTo(pt(21, 25), pt(26, 24.5), pt(30, 25.5));
    right.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(left);
    p.setBrush(Pal('c'));
    p.drawPath(right);

    // Left page: a few lines of big hiragana.
    p.save();
    p.setClipPath(left);
    QFont font(QStringLiteral("IPAPGothic"));
    // Whole pixels, at least 4: the splash gets int(13.2) = 13, the about box int(5.1) = 5.
    font.setPixelSize(std::max(4, int(2.4 * u)));
    p.setFont(font);
    p.setPen(Pal('D'));
    const QString lines[] = {QStringLiteral("むかし"), QStringLiteral("むかし"), QStringLiteral("ちいさな"),
                             QStringLiteral("ほんが…")};
    // The y given to drawText is the baseline, so the four lines stand at 11.5, 15.1, 18.7 and
    // 22.3 units.
    for (int i = 0; i < 4; ++i)
        p.drawText(pt(4, 11.5 + i * 3.6), lines[i]);
    // Also lifts the clip, which would otherwise cut off the right page.
    p.restore();

    // Right page: a little rainbow over a house.
    p.save();
    p.setClipPath(right);
    p.setPen(Qt::NoPen);
    p.setBrush(Pal('l'));
    // Drawn larger than the page on purpose; the clip trims it to the page's curved edges.
    p.drawRect(QRectF(pt(16, 4), pt(31, 28)));
    const char bands[] = {'r', 'o', 'y', 'g', 'b'};
    for (int i = 0; i < 5; ++i) {
        p.setPen(QPen(Pal(bands[i]), 0.8 * u, Qt::SolidLine, Qt::FlatCap));
        // The radius shrinks by 0.8 units per band, the same as the pen's width, so the bands
        // touch without gaps: 6.2, 5.4, 4.6, 3.8, 3.0.
        const double r = 6.2 - i * 0.8;
        p.drawArc(QRectF(pt(23.2 - r, 19 - r), QSizeF(2 * r * u, 2 * r * u)), 0, 180 * 16);
    }
    p.setPen(ink);
    p.setBrush(Pal('g'));
    p.drawEllipse(QRectF(pt(14, 19), pt(36, 33)));
    p.setBrush(Pal('y'));
    p.drawRect(QRectF(pt(20.5, 16.5), pt(25.5, 21)));
    p.setBrush(Pal('r'));
    p.drawPolygon(QPolygonF() << pt(19.6, 16.8) << pt(23, 13.6) << pt(26.4, 16.8));
    p.setBrush(Pal('n'));
    p.drawRect(QRectF(pt(22.3, 18.4), pt(23.8, 21)));
    p.restore();

    // The page contents have painted over the inner half of the outlines, so the outlines are
    // drawn again on top, together with the fold.
    p.setPen(ink);
    p.setBrush(Qt::NoBrush);
    p.drawPath(left);
    p.drawPath(right);
    p.drawLine(pt(16, 9), pt(16, 28));
    // A ribbon marker hanging out below.
    p.setBrush(Pal('v'));
    // Painted last so that it lies over the page and cover. The middle point at 30.2, between two
    // at 31, cuts the notch in its end.
    p.drawPolygon(QPolygonF() << pt(20, 26.5) << pt(21.5, 26.2) << pt(21.5, 31) << pt(20.75, 30.2) << pt(20, 31));
}

// The name lettered into `box`, every character in its own crayon colour with
// a white rim and an ink line, as cut-out letters in a picture book.
void Lettering(QPainter& p, const QRectF& box, const QString& text, const QString& family)
{
    QFont font(family);
    // Only a working size: the outlines are scaled to the box further down.
    font.setPixelSize(100);
    font.setBold(true);
    QPainterPath glyphs[8];
    // Eight is the size of both `glyphs` and `colours`; longer text is cut off there.
    const int n = std::min<int>(int(text.size()), 8);
    QFontMetricsF metrics(font);
    double x = 0;
    QRectF bounds;
    for (int i = 0; i < n; ++i) {
        // Each character keeps its own path so that it can be shifted and coloured alone.
        glyphs[i].addText(QPointF(x, 0), font, text.mid(i, 1));
        bounds = bounds.united(glyphs[i].boundingRect());
        // Slightly less than the full advance, to set the letters closer together.
        x += metrics.horizontalAdvance(text.mid(i, 1)) * 0.98;
    }
    // Empty text or blank glyphs leave nothing to draw, and the sizes are divisors below.
    if (bounds.isEmpty())
        return;
    // The smaller ratio fits the text in both directions without distorting it. The remaining
    // tenth leaves room for the rim, the hop and the shadow, which `bounds` does not include.
    const double scale = std::min(box.width() / bounds.width(), box.height() / bounds.height()) * 0.9;
    // Points are scaled first and then moved, so this puts the centre of the text on the centre of
    // the box.
    const QPointF offset = box.center() - bounds.center() * scale;
    const char colours[] = {'r', 'o', 'g', 'b', 'v', 'P', 'Y', 'B'};

    p.save();
    p.translate(offset);
    p.scale(scale, scale);
    // The rim is measured on the finished picture, not in font units.
    const double rim = std::max(1.2, box.height() * 0.05) / scale;
    // All rims are finished before any letter is filled; in a single loop, the rim of one letter
    // would cover the edge of its neighbour.
    for (int i = 0; i < n; ++i) {
        const QPointF hop(0, (i % 2 ? 4 : -4));
        QTransform t;
        t.translate(hop.x(), hop.y());
        const QPainterPath g = t.map(glyphs[i]);
        p.setPen(QPen(QColor(0x3b, 0x2f, 0x45, 70), rim * 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(g.translated(3, 4));
        // The wide strokes go from widest to narrowest, each leaving a border of the one below. On
        // the splash the rim is 110 * 0.05 = 5.5 pixels, so ink of 10.45 under white of 7.15 shows
        // a line of 1.65 on the outside.
        p.setPen(QPen(Pal('k'), rim * 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(g);
        p.setPen(QPen(Qt::white, rim * 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(g);
    }
    for (int i = 0; i < n; ++i) {
        QTransform t;
        // Must match the hop in the first loop, or the letters slip out of their rims.
        t.translate(0, i % 2 ? 4 : -4);
        const QPainterPath g = t.map(glyphs[i]);
        const QRectF gb = g.boundingRect();
        // Runs over the height of this one letter, so each shows the full change from light to
        // plain colour.
        QLinearGradient fill(gb.topLeft(), gb.bottomLeft());
        fill.setColorAt(0, Pal(colours[i]).lighter(125));
        fill.setColorAt(1, Pal(colours[i]));
        p.setPen(QPen(Pal('k'), rim * 0.35, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(fill);
        p.drawPath(g);
    }
    p.restore();
}

}  // namespace

// The landscape fills the whole image and so comes first; the book, the two names and the frame go
// on top of it.
QImage Splash()
{
    constexpr int kWidth = 532;
    constexpr int kHeight = 266;
    QImage img = NewImage(kWidth, kHeight);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    Landscape(p, QRectF(0, 0, kWidth, kHeight), 1.0);
    OpenBook(p, QRectF(26, 92, 176, 176));

    Lettering(p, QRectF(214, 58, 300, 110), QStringLiteral("きべろん"), QStringLiteral("IPAPGothic"));

    QFont latin(QStringLiteral("IPAPGothic"));
    latin.setPixelSize(30);
    latin.setBold(true);
    latin.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    QPainterPath name;
    // Built at the origin because its size is known only once the outline exists; it is moved into
    // place afterwards.
    name.addText(0, 0, latin, QStringLiteral("Kivelon"));
    const QRectF nb = name.boundingRect();
    // Centres the name at x = 364, the middle of the lettering box above (214 + 300 / 2), with its
    // top at 192, which is 24 pixels below that box.
    name.translate(364 - nb.center().x(), 192 - nb.top());
    // A stroke straddles the outline, so 3 of the 6 pixels show outside the letters; the fill that
    // follows covers the inner half.
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(name);
    p.setPen(Qt::NoPen);
    p.setBrush(Pal('B'));
    p.drawPath(name);

    p.setPen(QPen(Pal('k'), 2));
    p.setBrush(Qt::NoBrush);
    // Inset by half the pen's width, so the frame covers exactly the two outermost pixels on each
    // side.
    p.drawRect(QRectF(1, 1, kWidth - 2, kHeight - 2));
    return img;
}

// Lettering alone, on a background that stays transparent.
QImage AboutLogo()
{
    QImage img = NewImage(200, 56);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Lettering(p, QRectF(2, 2, 196, 52), QStringLiteral("きべろん"), QStringLiteral("IPAPGothic"));
    return img;
}

QImage AboutScene()
{
    constexpr int kWidth = 128;
    constexpr int kHeight = 96;
    QImage img = NewImage(kWidth, kHeight);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The width alone would call for 128 / 532, about 0.24. At 0.42 the sun, trees and flowers are
    // larger in proportion than on the splash.
    Landscape(p, QRectF(0, 0, kWidth, kHeight), 0.42);
    OpenBook(p, QRectF(30, 30, 68, 68));
    p.setPen(QPen(Pal('k'), 1));
    p.setBrush(Qt::NoBrush);
    // Half-pixel inset for a pen of width 1: the line fills whole pixels instead of being smeared
    // over two by the anti-aliasing.
    p.drawRect(QRectF(0.5, 0.5, kWidth - 1, kHeight - 1));
    return img;
}

}  // namespace pictures_detail
