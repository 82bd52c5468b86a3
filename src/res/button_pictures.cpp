// Tool-bar button designs. Pictorial ones are character grids (see the palette
// in pixel_art.h); geometric ones are drawn with the pixel canvas. Shapes drawn
// on a layer of their own get their ink outline from Canvas::Outline.

#include <QFont>
#include <QPainter>
#include <cmath>

#include "res/picture_designs.h"
#include "res/pixel_art.h"
#include "res/resource.h"

using pixelart::Canvas;
using pixelart::FromGrid;

namespace pictures_detail {

namespace {

// The small canvas is 16 by 15 pixels. The full-size grids have 15 rows of 16 characters, and the
// drawn designs use fixed coordinates up to column 15 and row 14, so changing W or H would not
// rescale anything: each design would have to be redrawn.
constexpr int W = 16;
constexpr int H = 15;

// Shared pieces --------------------------------------------------------------

constexpr const char* kBigA[] = {
    "...kkk...",
    "...kkk...",
    "..kk.kk..",
    "..kk.kk..",
    ".kk...kk.",
    ".kkkkkkk.",
    ".kkkkkkk.",
    "kk.....kk",
    "kk.....kk",
    "kk.....kk",
};

// Five columns by seven rows, so that TextSmaller can stand it on the bottom row of the canvas by
// stamping it at row 8 (8 + 7 - 1 = 14).
constexpr const char* kSmallA[] = {
    "..k..",
    ".kkk.",
    ".k.k.",
    "kk.kk",
    "kkkkk",
    "k...k",
    "k...k",
};

// Uses a grid as a mask. It is stamped on a scratch layer of the same size as the target, so x and
// y mean the same on both, and every cell that is not '.' is then written to the target in the one
// colour. The letters in the grid therefore don't matter, and what lies under its '.' cells is
// kept.
void StampColoured(Canvas& c, int x, int y, std::span<const char* const> grid, char colour)
{
    Canvas layer(c.Width(), c.Height());
    layer.Stamp(x, y, grid);
    for (int j = 0; j < layer.Height(); ++j) {
        for (int i = 0; i < layer.Width(); ++i) {
            if (layer.At(i, j) != '.')
                c.Set(i, j, colour);
        }
    }
}

// A digit badge: a rounded coloured tag with a white figure.
void Badge(Canvas& c, int x, int y, char colour, int digit)
{
    // Three figures of three by five pixels, for 0, 1 and 2. The digit indexes this table
    // unchecked, so a caller must stay within that range.
    static constexpr const char* kDigits[3][5] = {
        {"www", "w.w", "w.w", "w.w", "www"},
        {".w.", "ww.", ".w.", ".w.", "www"},
        {"ww.", "..w", ".w.", "w..", "www"},
    };
    // Corners are inclusive: the tag is 7 wide and 8 high. Its four corner cells are emptied
    // again, which also removes whatever the target held there, and the cells diagonally inside
    // them are inked, so that the border steps round each corner instead of breaking.
    c.Box(x, y, x + 6, y + 7, colour);
    c.Set(x, y, '.');
    c.Set(x + 6, y, '.');
    c.Set(x, y + 7, '.');
    c.Set(x + 6, y + 7, '.');
    c.Set(x + 1, y + 1, 'k');
    c.Set(x + 5, y + 1, 'k');
    c.Set(x + 1, y + 6, 'k');
    c.Set(x + 5, y + 6, 'k');
    // The figure takes columns x + 2 to x + 4 and rows y + 1 to y + 5, which keeps it clear of the
    // inked corner cells in columns x + 1 and x + 5 and in row y + 6.
    c.Stamp(x + 2, y + 1, kDigits[digit]);
}

// A pencil from its eraser end to its point, with a given half width.
Canvas PencilLayer(int width, int height, QPointF from, QPointF to, double half)
{
    // The pencil gets a layer of its own so that the outline at the end follows the pencil alone
    // and not what the caller has already drawn. The two end points must differ, because the
    // direction is found by dividing by the distance between them.
    Canvas layer(width, height);
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    const double len = std::hypot(dx, dy);
    const QPointF d(dx / len, dy / len);
    // The direction turned by a quarter, so that at(t, s) means t pixels along the pencil and s
    // pixels to the side of its axis. From (15, 0.5) to (6, 9.5) the direction is about (-0.71,
    // 0.71) and the normal about (-0.71, -0.71).
    const QPointF n(-d.y(), d.x());
    auto at = [&](double t, double s) { return from + d * t + n * s; };
    // These are distances from the eraser end at which one part stops and the next begins: eraser
    // up to 18% of the length, metal band up to 26%, painted body up to 72%, then the cone of bare
    // wood. Being shares of the length, they fit both the small and the large pencil.
    const double eraser = len * 0.18;
    const double band = len * 0.26;
    const double wood = len * 0.72;
    layer.FillPolygon({at(0, -half), at(0, half), at(eraser, half), at(eraser, -half)}, 'p');
    layer.FillPolygon({at(eraser, -half), at(eraser, half), at(band, half), at(band, -half)}, 's');
    layer.FillPolygon({at(band, -half), at(band, half), at(wood, half), at(wood, -half)}, 'y');
    layer.FillPolygon({at(wood, -half), at(wood, half), at(len, 0)}, 'C');
    // The lead starts at 90% of the length. There the cone, which narrows from 72% to 100%, still
    // has 0.10 / 0.28, or about 0.36, of its half width, so the lead meets the cone's edges
    // without a step.
    layer.FillPolygon({at(len * 0.9, -half * 0.36), at(len * 0.9, half * 0.36), at(len, 0)}, 'k');
    layer.Outline('k');
    return layer;
}

Canvas Layer()
{
    return Canvas(W, H);
}

// Main tool bar ---------------------------------------------------------------

QImage FileNew()
{
    static constexpr const char* g[] = {
        ".............y..",
        "kkkkkkkk....yYy.",
        "kwwwwwwkk..yYwYy",
        "kwwwwwwksk..yYy.",
        "kwwwwwwkkkk..y..",
        "kwwwwwwwwwk.....",
        "kwwwwwwwwwk.....",
        "kwwwwwwwwwk.....",
        "kwwwwwwwwwk.....",
        "kwwwwwwwwwk.....",
        "kwwwwwwwwwk.....",
        "kwwwwwwwwwk.....",
        "kwwwwwwwwwk.....",
        "kwwwwwwwwwk.....",
        "kkkkkkkkkkk.....",
    };
    return FromGrid(g);
}

QImage FileOpen()
{
    static constexpr const char* g[] = {
        "................",
        "................",
        ".kkkk...........",
        "kYYYYk..........",
        "kYYYYYkkkkkkkk..",
        "kYYYYYYYYYYYYk..",
        "kYYYkkkkkkkkkkkk",
        "kYYkcyyyyyyyyyyk",
        "kYkyyyyyyyyyyyk.",
        "kYkyyyyyyyyyyyk.",
        "kkyyyyyyyyyyyk..",
        "kkyyyyyyyyyyyk..",
        "kkkkkkkkkkkkk...",
        "................",
        "................",
    };
    return FromGrid(g);
}

QImage FileSave()
{
    static constexpr const char* g[] = {
        "................",
        ".kkkkkkkkkkkkk..",
        ".kbkwwwwwwwwkbk.",
        ".kbkwrrrrrrwkbk.",
        ".kbkwwwwwwwwkbk.",
        ".kbkwSSSSSSwkbk.",
        ".kbkwwwwwwwwkbk.",
        ".kbkkkkkkkkkkbk.",
        ".kbbbbbbbbbbbbk.",
        ".kbbkkkkkkkkbbk.",
        ".kbbksssDsskbbk.",
        ".kbbksssDsskbbk.",
        ".kbbksssDsskbbk.",
        ".kkkkkkkkkkkkkk.",
        "................",
    };
    return FromGrid(g);
}

QImage FilePrint()
{
    static constexpr const char* g[] = {
        "................",
        "....kkkkkkkk....",
        "....kwwwwwwk....",
        "....kwSSSSwk....",
        "....kwwwwwwk....",
        ".kkkkkkkkkkkkkk.",
        "kssssssssssssssk",
        "ksssssssssssgGsk",
        "kSSSSSSSSSSSSSSk",
        "kSSkkkkkkkkkkSSk",
        "kkkkwwwwwwwwkkkk",
        "...kwSSSSSSwk...",
        "...kwwwwwwwwk...",
        "...kkkkkkkkkk...",
        "................",
    };
    return FromGrid(g);
}

QImage EditCut()
{
    static constexpr const char* g[] = {
        "....k......k....",
        "...ksk....ksk...",
        "...ksk....ksk...",
        "....ksk..ksk....",
        "....ksk..ksk....",
        ".....kskksk.....",
        "......kssk......",
        "......kDDk......",
        ".....kskksk.....",
        ".kkkkkk..kkkkkk.",
        "krrrrrk..krrrrrk",
        "krk.krk..krk.krk",
        "krk.krk..krk.krk",
        "krrrrrk..krrrrrk",
        ".kkkkk....kkkkk.",
    };
    return FromGrid(g);
}

QImage EditCopy()
{
    static constexpr const char* g[] = {
        "kkkkkkkkkk......",
        "kcccccccck......",
        "kcSSSSSSck......",
        "kcccccccck......",
        "kcSSSSkkkkkkkkkk",
        "kccccckwwwwwwwwk",
        "kcSSSSkwbbbbbbwk",
        "kccccckwwwwwwwwk",
        "kcSSSSkwbbbbbbwk",
        "kccccckwwwwwwwwk",
        "kkkkkkkwbbbbbbwk",
        "......kwwwwwwwwk",
        "......kwbbbbbwwk",
        "......kwwwwwwwwk",
        "......kkkkkkkkkk",
    };
    return FromGrid(g);
}

QImage EditPaste()
{
    static constexpr const char* g[] = {
        "....kkkk........",
        "kkkkkssskkkk....",
        "knnkssssknnk....",
        "knnnkkkknnnk....",
        "knnnnnnnnnnk....",
        "knnnnnkkkkkkkkkk",
        "knnnnnkwwwwwwwwk",
        "knnnnnkwbbbbbbwk",
        "knnnnnkwwwwwwwwk",
        "knnnnnkwbbbbbbwk",
        "knnnnnkwwwwwwwwk",
        "knnnnnkwbbbbwwwk",
        "knnnnnkwwwwwwwwk",
        "kkkkkkkwwwwwwwwk",
        "......kkkkkkkkkk",
    };
    return FromGrid(g);
}

QImage ObjectDelete()
{
    Canvas c = Layer();
    // Eleven rows, 2 to 12, with each stroke two pixels wide. One runs from columns 2 and 3, the
    // other from 12 and 13; at t = 5 both fall on columns 7 and 8, so the cross is symmetric on a
    // canvas of even width. The margin left around it gives the outline room.
    for (int t = 0; t <= 10; ++t) {
        c.Set(2 + t, 2 + t, 'r');
        c.Set(3 + t, 2 + t, 'r');
        c.Set(12 - t, 2 + t, 'r');
        c.Set(13 - t, 2 + t, 'r');
    }
    c.Outline('k');
    return c.Image();
}

QImage PageNext()
{
    static constexpr const char* page[] = {
        "kkkkkkk...",
        "kwwwwwkk..",
        "kwwwwwksk.",
        "kwSSSwkkkk",
        "kwwwwwwwwk",
        "kwSSSSSSwk",
        "kwwwwwwwwk",
        "kwSSSSSSwk",
        "kwwwwwwwwk",
        "kwSSSSSSwk",
        "kwwwwwwwwk",
        "kwSSSSSSwk",
        "kwwwwwwwwk",
        "kwwwwwwwwk",
        "kkkkkkkkkk",
    };
    // Eleven columns wide, so that stamped at column 5 it ends on column 15, the last one.
    static constexpr const char* arrow[] = {
        "......k....",
        "......kk...",
        "kkkkkkkgk..",
        "kggggggggk.",
        "kgggggggggk",
        "kggggggggk.",
        "kkkkkkkgk..",
        "......kk...",
        "......k....",
    };
    Canvas c = Layer();
    c.Stamp(0, 0, page);
    // Stamped after the page, so the arrow covers the page's lower right part where they overlap.
    c.Stamp(5, 5, arrow);
    return c.Image();
}

QImage PagePrev()
{
    // The mirror image of PageNext, so a change to that design shows on both buttons.
    return PageNext().mirrored(true, false);
}

QImage GridView()
{
    Canvas c = Layer();
    c.Box(1, 1, 13, 13, 'w');
    // The box's border is on 1 and 13, so lines at 5 and 9 leave three cells of three pixels in
    // each direction: 2 to 4, 6 to 8 and 10 to 12.
    for (int i : {5, 9}) {
        c.VLine(i, 2, 12, 'l');
        c.HLine(2, 12, i, 'l');
    }
    // The four crossings are marked after the lines, which would otherwise paint over them.
    for (int x : {5, 9}) {
        for (int y : {5, 9})
            c.Set(x, y, 'b');
    }
    return c.Image();
}

QImage FrameView()
{
    Canvas c = Layer();
    // Dashes of two pixels with a gap of one: columns 0 and 1 are set, 2 is not. Column 15 starts
    // a new dash, so the top and bottom edges reach both corners.
    for (int x = 0; x < W; ++x) {
        if (x % 3 != 2) {
            c.Set(x, 0, 'D');
            c.Set(x, H - 1, 'D');
        }
    }
    // On the sides row 14 falls in a gap (14 % 3 is 2), but the loop above has already set both
    // bottom corners, so the frame still closes there.
    for (int y = 0; y < H; ++y) {
        if (y % 3 != 2) {
            c.Set(0, y, 'D');
            c.Set(W - 1, y, 'D');
        }
    }
    c.EllipseBox(3, 4, 12, 12, 'r');
    c.Set(5, 6, 'w');
    c.Set(6, 6, 'w');
    c.Set(5, 7, 'w');
    // Runs over rows 2 to 4 and is drawn after the ellipse, whose top is on row 4, so the stem
    // joins the shape instead of ending behind it.
    c.VLine(8, 2, 4, 'N');
    c.Set(9, 2, 'g');
    c.Set(10, 2, 'g');
    c.Set(10, 1, 'g');
    c.Set(11, 1, 'G');
    return c.Image();
}

QImage AppAbout()
{
    static constexpr const char* g[] = {
        "..kkkkkkkkkkkk..",
        ".kcccccccccccck.",
        "kccccccbbbbcccck",
        "kcccccbbccbbccck",
        "kccccccccccbbcck",
        "kcccccccccbbccck",
        "kccccccccbbcccck",
        "kccccccccbbcccck",
        "kcccccccccccccck",
        "kccccccccbbcccck",
        ".kcccccccccccck.",
        "..kkcckkkkkkkk..",
        "...kck..........",
        "...kk...........",
        "................",
    };
    return FromGrid(g);
}

QImage ContextHelp()
{
    static constexpr const char* g[] = {
        "k...............",
        "kk........BBBB..",
        "kwk......BB..BB.",
        "kwwk.........BB.",
        "kwwwk.......BB..",
        "kwwwwk.....BB...",
        "kwwwwwk....BB...",
        "kwwwwwwk........",
        "kwwwwkkkk..BB...",
        "kwwkwk..........",
        "kwk.kwk.........",
        "kk..kwk.........",
        "k....kwk........",
        ".....kwk........",
        "......k.........",
    };
    return FromGrid(g);
}

// Draw bar, small versions (menus) -------------------------------------------

QImage ArrowPointer(int width, int height, double scale, QPointF at)
{
    // The pointer's corners are given relative to its tip, so scaling leaves the tip exactly at
    // `at`. The shape is 10.6 wide and 17.4 high before scaling: at 0.74 from (4.5, 1) it reaches
    // about (12.3, 13.9), inside 16 by 15, and at 1.4 from (9.5, 2.5) about (24.3, 26.9), inside
    // 32 by 30.
    Canvas c(width, height);
    auto p = [&](double x, double y) { return QPointF(at.x() + x * scale, at.y() + y * scale); };
    c.FillPolygon({p(0, 0), p(0, 15), p(3.6, 11.6), p(6.2, 17.4), p(8.4, 16.4), p(5.8, 10.8), p(10.6, 10.8)},
                  'w');
    c.Outline('k');
    return c.Image();
}

QImage ToolCursorSmall()
{
    return ArrowPointer(W, H, 0.74, QPointF(4.5, 1));
}

// Draws text with Qt's own font engine and then reduces it to a single palette colour, so that it
// can be laid on a canvas like any other layer. The y of `baseline` is the line the text stands
// on, not its top. Qt needs its GUI application object to exist before fonts are used.
QImage GlyphLayer(int width, int height, const QString& text, int pixelSize, QPoint baseline, char colour,
                  bool bold)
{
    QImage img(width, height, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the loop below reads the alpha of each one, so the
    // image must be cleared first.
    img.fill(Qt::transparent);
    QPainter painter(&img);
    // Where this face is not installed Qt picks another, and the character then looks different
    // and may sit differently in the box.
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    // Turning off antialiasing is a request to the font engine rather than a promise, which is why
    // the pixels are still checked one by one below.
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(pixelart::PaletteColor(colour)));
    painter.drawText(baseline, text);
    // The painter has to let go of the image before its pixels are rewritten and it is returned.
    painter.end();
    // Anything the rasteriser left partly covered becomes solid, so the glyph
    // stays in the palette.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb rgb = img.pixel(x, y);
            // The cut is at alpha 96 of 255: a pixel at 96 takes the full palette colour, one at
            // 95 becomes wholly transparent. A lower limit thickens the strokes, a higher one
            // thins them.
            img.setPixel(x, y, qAlpha(rgb) >= 96 ? pixelart::PaletteColor(colour) : 0u);
        }
    }
    return img;
}

QImage ToolTextSmall()
{
    Canvas c = Layer();
    c.Box(0, 0, 15, 14, 'w');
    c.Draw(0, 0, GlyphLayer(W, H, QStringLiteral("あ"), 12, QPoint(1, 12), 'B', true));
    // The upright covers rows 3 to 11 and the two caps sit on rows 2 and 12, a column wider on
    // each side, which makes a text cursor eleven rows high.
    c.VLine(13, 3, 11, 'r');
    c.HLine(12, 14, 2, 'r');
    c.HLine(12, 14, 12, 'r');
    return c.Image();
}

QImage ToolBitmapSmall()
{
    static constexpr const char* g[] = {
        "kkkkkkkkkkkkkkkk",
        "knnnnnnnnnnnnnnk",
        "knllllllllllyynk",
        "knlwwlllllllyynk",
        "knwwwwllllllllnk",
        "knllllllGlllllnk",
        "knlllllGGGllllnk",
        "knllllGGsGGlllnk",
        "knlgggGGGGGGggnk",
        "knggggggGGgggGnk",
        "kngggggggggggGnk",
        "knnnnnnnnnnnnnnk",
        "kkkkkkkkkkkkkkkk",
        "................",
        "................",
    };
    Canvas c = Layer();
    // The grid has thirteen painted rows, so starting one row down leaves one empty row above and
    // one below. Its last row then falls on row 15, past the canvas, and should stay blank.
    c.Stamp(0, 1, g);
    return c.Image();
}

QImage ToolLineSmall()
{
    Canvas c = Layer();
    c.Line(0, 13, 2, 11, 'b');
    c.Line(2, 11, 4, 12, 'b');
    c.Line(4, 12, 6, 10, 'b');
    // Drawn last, with its point at (6, 9.5), where the squiggle ends at (6, 10), so that the
    // pencil appears to be drawing the line.
    c.Draw(0, 0, PencilLayer(W, H, QPointF(15, 0.5), QPointF(6, 9.5), 1.8).Image());
    return c.Image();
}

QImage OleInsertSmall()
{
    static constexpr const char* g[] = {
        "..........k.....",
        ".........kyk....",
        "........kkyykk..",
        "........kyyyyk..",
        ".kk......kyyk...",
        "kCCk..kkkykkyk..",
        "kCCCkkCCkk..kk..",
        "kkkkkkkkkkkk....",
        "kCCCCCCCCCCk....",
        "kCCCCnnCCCCk....",
        "kCCCCnnCCCCk....",
        "kCCCCCCCCCCk....",
        "kCCCCCCCCCCk....",
        "kkkkkkkkkkkk....",
        "................",
    };
    return FromGrid(g);
}

// Music bar -------------------------------------------------------------------

QImage MusicPlay()
{
    Canvas c = Layer();
    // The corners lie evenly about y = 7.5, the middle of fifteen rows: 6 above, 6 below, and the
    // point on the middle itself.
    c.FillPolygon({QPointF(3, 1.5), QPointF(3, 13.5), QPointF(13.5, 7.5)}, 'g');
    c.Set(4, 3, 'w');
    c.Set(4, 4, 'w');
    c.Set(4, 5, 'w');
    c.Outline('k');
    return c.Image();
}

QImage MusicStop()
{
    Canvas c = Layer();
    // Ten by nine pixels with three clear on every side, which leaves room for the outline.
    c.Fill(3, 3, 12, 11, 'r');
    c.Set(4, 4, 'w');
    c.Set(5, 4, 'w');
    c.Set(4, 5, 'w');
    c.Outline('k');
    return c.Image();
}

QImage MusicRepeat()
{
    // One turn of a band, clockwise, ending in an arrowhead at the top.
    Canvas band = Layer();
    // The middle of pixel (7, 7), since the loop measures from pixel centres at + 0.5.
    const double cx = 7.5;
    const double cy = 7.5;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const double dx = x + 0.5 - cx;
            const double dy = y + 0.5 - cy;
            const double d = std::hypot(dx, dy);
            // With y growing downwards, angles grow clockwise: 0 is right, 90 is down and -90 is
            // up.
            const double angle = std::atan2(dy, dx) * 180 / M_PI;
            // Keeps a ring a little over two pixels thick, open from just left of the top to the
            // upper right. Pixel (7, 2) is at distance 5 and angle -90, so it stays empty; pixel
            // (2, 7) is at the same distance and angle 180, so it is painted.
            if (d >= 3.4 && d <= 5.6 && !(angle > -95 && angle < -30))
                band.Set(x, y, 'b');
        }
    }
    // The arrowhead's base stands at x = 7.5, where the ring breaks off, and its point lies to the
    // right, the clockwise direction at the top. It is added before the outline so that ring and
    // head are inked as one shape.
    band.FillPolygon({QPointF(7.5, -0.5), QPointF(7.5, 6.5), QPointF(11.5, 3.0)}, 'b');
    band.Outline('k');
    band.Set(4, 9, 'l');
    band.Set(3, 8, 'l');
    return band.Image();
}

QImage MusicSelect()
{
    Canvas c = Layer();
    // Note heads, stems and beam all go on one canvas in one colour, and the outline is taken once
    // at the end, so no ink lines appear where the parts meet.
    c.FillEllipse(1, 9, 6, 13, 'v');
    c.FillEllipse(8, 7, 13, 11, 'v');
    c.Fill(5, 3, 6, 11, 'v');
    c.Fill(12, 1, 13, 9, 'v');
    c.FillPolygon({QPointF(5, 2), QPointF(14, 0), QPointF(14, 3), QPointF(5, 5)}, 'v');
    c.Set(2, 10, 'w');
    c.Set(9, 8, 'w');
    c.Outline('k');
    return c.Image();
}

QImage MusicVolume()
{
    Canvas c = Layer();
    Canvas speaker = Layer();
    // On its own layer, so that the outline goes round the speaker only and the sound waves, set
    // directly on the button, stay plain.
    speaker.Fill(1, 5, 3, 9, 'S');
    speaker.FillPolygon({QPointF(4, 5), QPointF(8, 1), QPointF(8, 14), QPointF(4, 10)}, 's');
    speaker.Outline('k');
    c.Draw(0, 0, speaker.Image());
    // Sound waves.
    for (int y = 0; y < H; ++y) {
        for (int x = 10; x < W; ++x) {
            // Both waves are arcs about (6, 7.5), a point inside the speaker, so they seem to
            // spread from it.
            const double dx = x + 0.5 - 6.0;
            const double dy = y + 0.5 - 7.5;
            const double d = std::hypot(dx, dy);
            // Keeps the arcs within about 48 degrees above and below the horizontal.
            if (std::abs(dy) > dx * 1.1)
                continue;
            // Two rings, each one pixel thick. Along row 7 the distances from column 10 on are
            // 4.5, 5.5, 6.5, 7.5 and 8.5, so only columns 11 and 14 are painted.
            if ((d >= 4.6 && d < 5.6) || (d >= 7.6 && d < 8.6))
                c.Set(x, y, 'B');
        }
    }
    return c.Image();
}

// Text bar --------------------------------------------------------------------

QImage TextEdit()
{
    Canvas c = Layer();
    c.Box(0, 0, 10, 14, 'w');
    // The last line stops at column 5 instead of 8, like the end of a paragraph, and the pencil's
    // point at (6, 11.5) comes just after it.
    for (int y : {3, 5, 7, 9, 11})
        c.HLine(2, y == 11 ? 5 : 8, y, 'S');
    c.Draw(0, 0, PencilLayer(W, H, QPointF(15, 1.5), QPointF(6, 11.5), 1.7).Image());
    return c.Image();
}

QImage TextJoin()
{
    // Two small texts flowing into one.
    Canvas c = Layer();
    c.Box(0, 0, 5, 5, 'w');
    c.HLine(2, 3, 2, 'b');
    c.HLine(2, 3, 3, 'b');
    c.Box(0, 9, 5, 14, 'w');
    c.HLine(2, 3, 11, 'o');
    c.HLine(2, 3, 12, 'o');
    c.Box(9, 1, 15, 13, 'w');
    // The lines keep the letters of the boxes they come from: 'b' from the upper box first, then
    // 'o' from the lower one.
    c.HLine(11, 13, 3, 'b');
    c.HLine(11, 13, 5, 'b');
    c.HLine(11, 13, 9, 'o');
    c.HLine(11, 13, 11, 'o');
    // The two connectors mirror each other about row 7 and meet in columns 7 and 8, which together
    // form an arrow-like wedge against the big box's left edge at column 9.
    c.Line(6, 2, 7, 5, 'G');
    c.Line(6, 12, 7, 9, 'G');
    c.VLine(7, 6, 8, 'G');
    c.VLine(8, 5, 9, 'G');
    return c.Image();
}

QImage TextFont()
{
    Canvas c = Layer();
    StampColoured(c, 0, 3, kBigA, 'B');
    static constexpr const char* a[] = {
        ".kkk.",
        "....k",
        ".kkkk",
        "k...k",
        "k..kk",
        ".kk.k",
    };
    // Six rows from row 7 end on row 12, as do the ten rows of the big letter from row 3, so both
    // letters stand on the same baseline.
    StampColoured(c, 10, 7, a, 'r');
    return c.Image();
}

QImage TextBold()
{
    static constexpr const char* g[] = {
        "kkkkkkk.",
        "kkk..kkk",
        "kkk..kkk",
        "kkk..kkk",
        "kkkkkkk.",
        "kkkkkkk.",
        "kkk..kkk",
        "kkk..kkk",
        "kkk..kkk",
        "kkkkkkk.",
    };
    Canvas c = Layer();
    c.Stamp(4, 2, g);
    return c.Image();
}

QImage TextItalic()
{
    static constexpr const char* g[] = {
        "...kkkkk",
        ".....kk.",
        ".....kk.",
        "....kk..",
        "....kk..",
        "...kk...",
        "...kk...",
        "..kk....",
        "..kk....",
        "kkkkk...",
    };
    Canvas c = Layer();
    c.Stamp(4, 2, g);
    return c.Image();
}

QImage TextUnderline()
{
    static constexpr const char* g[] = {
        "kk....kk",
        "kk....kk",
        "kk....kk",
        "kk....kk",
        "kk....kk",
        "kk....kk",
        ".kk..kk.",
        "..kkkk..",
    };
    Canvas c = Layer();
    c.Stamp(4, 1, g);
    // The letter covers columns 4 to 11 and ends on row 8. The bar is one column wider on each
    // side and starts after two empty rows, so it reads as a line under the letter and not as part
    // of it.
    c.Fill(3, 11, 12, 12, 'r');
    return c.Image();
}

// Draws six lines of text of differing length; `mode` is 0 for left, 1 for centred and 2 for
// right, and any other value draws as left.
QImage TextAlign(int mode)
{
    Canvas c = Layer();
    const int lengths[] = {14, 9, 12, 7, 14, 10};
    for (int i = 0; i < 6; ++i) {
        const int len = lengths[i];
        int x0 = 1;
        // The lines share columns 1 to 14. A line of 9 takes columns 1 to 9 on the left, 3 to 11
        // centred (the division rounds down, so the odd pixel is left on the right) and 6 to 14 on
        // the right. A line of 14 is the same in all three.
        if (mode == 1)
            x0 = 1 + (14 - len) / 2;
        else if (mode == 2)
            x0 = 15 - len;
        c.HLine(x0, x0 + len - 1, 2 + i * 2, 'k');
    }
    return c.Image();
}

// Used by TextLarger as it is, and by TextSmaller upside down and recoloured. The recolouring
// looks for 'g', so the inside of the arrow must stay in that letter and the border in another.
constexpr const char* kArrowUp[] = {
    "...k...",
    "..kgk..",
    ".kgggk.",
    "kgggggk",
    "kkkgkkk",
    "..kgk..",
    "..kgk..",
    "..kkk..",
};

QImage TextLarger()
{
    Canvas c = Layer();
    // The letter fills columns 0 to 8 and rows 5 to 14, and the arrow columns 9 to 15 and rows 0
    // to 7, so the two touch but never overlap.
    c.Stamp(0, 5, kBigA);
    c.Stamp(9, 0, kArrowUp);
    return c.Image();
}

QImage TextSmaller()
{
    Canvas c = Layer();
    c.Stamp(2, 8, kSmallA);
    // The canvas is exactly the size of the arrow, so flipping it turns the arrow in place. On a
    // full button canvas the flip would also move it to the bottom.
    Canvas arrow(7, 8);
    arrow.Stamp(0, 0, kArrowUp);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 7; ++x) {
            if (arrow.At(x, y) == 'g')
                arrow.Set(x, y, 'r');
        }
    }
    // Flipped top to bottom, so the arrow points down, and placed where TextLarger has its own.
    c.Draw(9, 0, arrow.Image().mirrored(false, true));
    return c.Image();
}

QImage TextJustFit()
{
    static constexpr const char* a[] = {
        "....kkk....",
        "....kkk....",
        "...kk.kk...",
        "...kk.kk...",
        "..kk...kk..",
        "..kk...kk..",
        ".kkkkkkkkk.",
        ".kkkkkkkkk.",
        "kk.......kk",
        "kk.......kk",
        "kk.......kk",
    };
    Canvas c = Layer();
    c.Box(0, 0, 15, 14, '.', 'b');
    // The letter covers rows 2 to 12, which leaves a single clear row between it and the frame
    // above and below.
    c.Stamp(2, 2, a);
    return c.Image();
}

QImage TextFrameFit()
{
    Canvas c = Layer();
    c.Box(3, 3, 12, 11, 'w', 'r');
    c.HLine(5, 10, 5, 'k');
    c.HLine(5, 10, 7, 'k');
    c.HLine(5, 8, 9, 'k');
    // Arrows pressing the frame in from all four sides.
    c.HLine(0, 1, 7, 'B');
    c.Set(1, 6, 'B');
    c.Set(1, 8, 'B');
    c.HLine(14, 15, 7, 'B');
    c.Set(14, 6, 'B');
    c.Set(14, 8, 'B');
    // Sixteen columns have no middle one, so the upright arrows are two pixels wide, on columns 7
    // and 8; fifteen rows do, so the level arrows are one pixel high, on row 7. Each arrow stops
    // one pixel short of the frame.
    c.VLine(7, 0, 1, 'B');
    c.VLine(8, 0, 1, 'B');
    c.Set(6, 1, 'B');
    c.Set(9, 1, 'B');
    c.VLine(7, 13, 14, 'B');
    c.VLine(8, 13, 14, 'B');
    c.Set(6, 13, 'B');
    c.Set(9, 13, 'B');
    return c.Image();
}

// `number` picks both the badge's colour and its figure, from tables of three, so it must be 0, 1
// or 2.
QImage TextFontNumber(int number)
{
    static constexpr char kColours[] = {'G', 'b', 'o'};
    Canvas c = Layer();
    c.Stamp(0, 5, kBigA);
    Badge(c, 9, 0, kColours[number], number);
    return c.Image();
}

// Object bar ------------------------------------------------------------------

QImage ObjectAlignLeft()
{
    Canvas c = Layer();
    c.VLine(1, 0, 14, 'r');
    c.Box(2, 2, 13, 6, 'b');
    c.Box(2, 9, 9, 13, 'o');
    return c.Image();
}

QImage ObjectAlignCenter()
{
    Canvas c = Layer();
    c.VLine(7, 0, 14, 'r');
    c.VLine(8, 0, 14, 'r');
    // Both boxes are centred between columns 7 and 8, where the double guide line runs (2 to 13
    // and 4 to 11), and they are drawn after the line so that it shows only between and around
    // them.
    c.Box(2, 2, 13, 6, 'b');
    c.Box(4, 9, 11, 13, 'o');
    return c.Image();
}

QImage ObjectAlignRight()
{
    // The guide line and the edges it aligns change sides with the mirroring: the line goes from
    // column 1 to 14 and the boxes end at column 13.
    return ObjectAlignLeft().mirrored(true, false);
}

QImage ObjectToFront()
{
    Canvas c = Layer();
    c.Box(1, 1, 9, 8, 's');
    c.Box(5, 5, 14, 13, 'b');
    c.HLine(6, 8, 6, 'l');
    c.Set(6, 7, 'l');
    return c.Image();
}

QImage ObjectToBack()
{
    // The same two boxes as in ObjectToFront, drawn in the opposite order, so the 's' box now
    // covers the overlap at columns 5 to 9 and rows 5 to 8.
    Canvas c = Layer();
    c.Box(5, 5, 14, 13, 'b');
    c.Box(1, 1, 9, 8, 's');
    return c.Image();
}

QImage ObjectTransparent()
{
    Canvas c = Layer();
    c.Box(1, 1, 9, 8, 'b');
    for (int y = 6; y <= 12; ++y) {
        for (int x = 6; x <= 13; ++x) {
            // Paints every second pixel like a chessboard: (6, 6) but not (7, 6). Where the front
            // box overlaps the back one, the pixels left out still show the one behind.
            if ((x + y) % 2 == 0)
                c.Set(x, y, 'y');
        }
    }
    // Adds the border around the pattern. The loop fills exactly the inside of this box, columns 6
    // to 13 and rows 6 to 12.
    c.Box(5, 5, 14, 13, '.');
    return c.Image();
}

// Draw tool bar ---------------------------------------------------------------

QImage LineStraight()
{
    Canvas c = Layer();
    c.Line(2, 12, 13, 2, 'k');
    // A second line shifted by one pixel makes the stroke thicker.
    c.Line(3, 12, 13, 3, 'k');
    return c.Image();
}

QImage LineRect(bool filled)
{
    Canvas c = Layer();
    // The empty version gets a second border one pixel further in, which gives it a line two
    // pixels thick; LineEllipse does the same.
    c.Box(1, 2, 14, 12, filled ? 'b' : '.');
    if (!filled)
        c.Box(2, 3, 13, 11, '.');
    return c.Image();
}

QImage LineEllipse(bool filled)
{
    Canvas c = Layer();
    c.EllipseBox(0, 1, 15, 13, filled ? 'o' : '.');
    if (!filled)
        c.EllipseBox(1, 2, 14, 12, '.');
    return c.Image();
}

// Line styles: two sample lines each; widths: the number and a line that thick.
QImage LineSolid()
{
    Canvas c = Layer();
    c.HLine(1, 14, 4, 'k');
    c.HLine(1, 14, 10, 'k');
    return c.Image();
}

QImage LineDashed()
{
    Canvas c = Layer();
    for (int x = 1; x <= 14; ++x) {
        // Two pixels on and two off, starting at column 1: 1, 2, 5, 6, 9, 10, 13 and 14. The row
        // begins and ends with a dash, so it is as long as the line in LineSolid.
        if ((x - 1) % 4 < 2) {
            c.Set(x, 4, 'k');
            c.Set(x, 10, 'k');
        }
    }
    return c.Image();
}

// `width` must be 1 to 4, since it selects the figure from a table of four.
QImage LineWidth(int width)
{
    static constexpr const char* kDigits[4][5] = {
        {".k.", "kk.", ".k.", ".k.", "kkk"},
        {"kk.", "..k", ".k.", "k..", "kkk"},
        {"kk.", "..k", ".k.", "..k", "kk."},
        {"k.k", "k.k", "kkk", "..k", "..k"},
    };
    Canvas c = Layer();
    c.Stamp(0, 5, kDigits[width - 1]);
    // Centres the line on row 7, the middle of the figure's rows 5 to 9. Widths 1 and 3 give rows
    // 7 and 6 to 8; the even widths 2 and 4 cannot be centred and reach one row lower, 7 to 8 and
    // 6 to 9.
    const int top = 7 - (width - 1) / 2;
    c.Fill(5, top, 15, top + width - 1, 'k');
    return c.Image();
}

// Draw bar, large versions ----------------------------------------------------

constexpr int LW = 32;
// Twice the small size in both directions, though the large pictures are drawn separately with
// coordinates of their own.
constexpr int LH = 30;

QImage ToolCursorLarge()
{
    return ArrowPointer(LW, LH, 1.4, QPointF(9.5, 2.5));
}

QImage ToolTextLarge()
{
    Canvas c(LW, LH);
    c.Box(2, 2, 29, 27, 'w');
    c.HLine(3, 28, 26, 's');
    c.VLine(28, 3, 26, 's');
    c.Draw(0, 0, GlyphLayer(LW, LH, QStringLiteral("あ"), 22, QPoint(3, 23), 'B', true));
    c.VLine(25, 7, 22, 'r');
    c.HLine(23, 27, 6, 'r');
    c.HLine(23, 27, 23, 'r');
    return c.Image();
}

QImage ToolBitmapLarge()
{
    Canvas c(LW, LH);
    c.Box(1, 2, 30, 27, 'n');
    c.Box(2, 3, 29, 26, 'n', 'N');
    // The third of three nested boxes: two make the picture frame, and this one is the sky. Its
    // inside, columns 5 to 26 and rows 6 to 23, is what the landscape is later cut to.
    c.Box(4, 5, 27, 24, 'l');
    c.EllipseBox(19, 7, 25, 13, 'y', 'Y');
    c.Set(21, 9, 'w');
    // Clouds.
    Canvas cloud(LW, LH);
    cloud.FillEllipse(6, 9, 11, 13, 'w');
    cloud.FillEllipse(9, 7, 14, 12, 'w');
    cloud.FillEllipse(12, 9, 16, 13, 'w');
    c.Draw(0, 0, cloud.Image());
    // A mountain with snow and a rolling hill in front.
    Canvas land(LW, LH);
    land.FillPolygon({QPointF(8, 23.5), QPointF(17, 12), QPointF(26, 23.5)}, 'G');
    // The snow's outer corners lie on the mountain's slopes: three pixels below the peak the left
    // edge is at 17 - 9 * 3 / 11.5, about 14.65. The lower edge zigzags between y = 15 and 16.
    land.FillPolygon({QPointF(14.6, 15), QPointF(17, 12), QPointF(19.4, 15), QPointF(18, 16), QPointF(17, 15),
                      QPointF(16, 16)},
                     'w');
    // The hills are ellipses larger than the picture, of which only the upper arcs are meant to
    // show.
    land.FillEllipse(1, 17, 17, 31, 'g');
    land.FillEllipse(14, 19, 34, 33, 'g');
    // Removes whatever reaches past the inside of the frame. This has to happen on the landscape's
    // own layer, before it is laid on the picture; the same loop on the finished picture would
    // wipe out the frame.
    for (int y = 0; y < LH; ++y) {
        for (int x = 0; x < LW; ++x) {
            if (x < 5 || x > 26 || y < 6 || y > 23)
                land.Set(x, y, '.');
        }
    }
    c.Draw(0, 0, land.Image());
    c.Set(8, 21, 'r');
    c.Set(9, 20, 'y');
    c.Set(22, 22, 'p');
    return c.Image();
}

QImage ToolLineLarge()
{
    Canvas c(LW, LH);
    // A crayon squiggle with a heart at its start.
    const QPoint wave[] = {{2, 26}, {5, 22}, {8, 25}, {11, 21}, {14, 24}, {16, 21}};
    // Starts at the second point because each segment runs from the one before. Every segment is
    // drawn again one pixel lower, to make the stroke thicker.
    for (std::size_t i = 1; i < std::size(wave); ++i) {
        c.Line(wave[i - 1].x(), wave[i - 1].y(), wave[i].x(), wave[i].y(), 'b');
        c.Line(wave[i - 1].x(), wave[i - 1].y() + 1, wave[i].x(), wave[i].y() + 1, 'b');
    }
    c.Draw(0, 0, PencilLayer(LW, LH, QPointF(29.5, 1.5), QPointF(14.5, 18.5), 3.4).Image());
    return c.Image();
}

QImage OleInsertLarge()
{
    Canvas c(LW, LH);
    Canvas box(LW, LH);
    // Open flaps, then the front of the box.
    box.FillPolygon({QPointF(2, 9), QPointF(8, 5), QPointF(14, 13), QPointF(4, 13)}, 'C');
    box.FillPolygon({QPointF(24, 13), QPointF(21, 5), QPointF(26, 8), QPointF(29, 13)}, 'C');
    box.Fill(4, 13, 25, 27, 'C');
    box.Outline('k');
    // Flaps and front are filled in the same colour and outlined as one shape, so this line is
    // what separates them along the box's upper edge.
    box.HLine(4, 25, 13, 'k');
    box.Fill(12, 14, 16, 18, 'n');
    box.HLine(6, 11, 22, 'n');
    c.Draw(0, 0, box.Image());
    // A star jumping out.
    Canvas star(LW, LH);
    const double cx = 19.5;
    const double cy = 7.0;
    QPointF pts[10];
    for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart, alternate between the outer radius and the inner one,
        // which makes five points. The first lies straight up, at (19.5, 0.8); the sixth, with the
        // inner radius, lies straight down, at (19.5, 9.6).
        const double r = i % 2 ? 2.6 : 6.2;
        const double a = -M_PI / 2 + i * M_PI / 5;
        pts[i] = QPointF(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    star.FillPolygon({pts[0], pts[1], pts[2], pts[3], pts[4], pts[5], pts[6], pts[7], pts[8], pts[9]}, 'y');
    star.Outline('k');
    star.Set(19, 5, 'w');
    // Laid on after the box, so that the star stands in front of the flaps.
    c.Draw(0, 0, star.Image());
    return c.Image();
}

}  // namespace

// Maps a command to its 16 by 15 picture, which is drawn afresh on every call. A command without a
// design gives a null image, so a new button needs both a drawing function and a case here.
QImage SmallButton(int commandId)
{
    switch (commandId) {
    case ID_FILE_NEW: return FileNew();
    case ID_FILE_OPEN: return FileOpen();
    case ID_FILE_SAVE: return FileSave();
    case ID_FILE_PRINT: return FilePrint();
    case ID_EDIT_CUT: return EditCut();
    case ID_EDIT_COPY: return EditCopy();
    case ID_EDIT_PASTE: return EditPaste();
    case ID_OBJECT_DELETE: return ObjectDelete();
    case ID_PAGE_NEXT: return PageNext();
    case ID_PAGE_PREV: return PagePrev();
    case ID_OPTION_GRID_VIEW: return GridView();
    case ID_OPTION_FRAME_VIEW: return FrameView();
    case ID_APP_ABOUT: return AppAbout();
    case ID_CONTEXT_HELP: return ContextHelp();

    case ID_TOOL_CURSOR: return ToolCursorSmall();
    case ID_TOOL_TEXT: return ToolTextSmall();
    case ID_TOOL_BITMAP: return ToolBitmapSmall();
    case ID_TOOL_LINE: return ToolLineSmall();
    case ID_OLE_INSERT_NEW: return OleInsertSmall();

    case ID_MUSIC_PLAY: return MusicPlay();
    case ID_MUSIC_STOP: return MusicStop();
    case ID_MUSIC_REPEAT: return MusicRepeat();
    case ID_MUSIC_SELECT: return MusicSelect();
    case ID_MUSIC_VOLUME: return MusicVolume();

    case ID_TEXT_EDIT: return TextEdit();
    case ID_TEXT_JOIN: return TextJoin();
    case ID_TEXT_FONT: return TextFont();
    case ID_TEXT_BOLD: return TextBold();
    case ID_TEXT_ITALIC: return TextItalic();
    case ID_TEXT_UNDERLINE: return TextUnderline();
    // The number is TextAlign's mode: 0 left, 1 centred, 2 right.
    case ID_TEXT_ALIGN_LEFT: return TextAlign(0);
    case ID_TEXT_ALIGN_CENTER: return TextAlign(1);
    case ID_TEXT_ALIGN_RIGHT: return TextAlign(2);
    case ID_TEXT_LARGER: return TextLarger();
    case ID_TEXT_SMALLER: return TextSmaller();
    case ID_TEXT_JUSTFIT: return TextJustFit();
    case ID_TEXT_FRAME_FIT: return TextFrameFit();
    case ID_TEXT_DEFAULT_FONT: return TextFontNumber(0);
    case ID_TEXT_FONT1: return TextFontNumber(1);
    case ID_TEXT_FONT2: return TextFontNumber(2);

    case ID_OBJECT_ALIGN_LEFT: return ObjectAlignLeft();
    case ID_OBJECT_ALIGN_CENTER: return ObjectAlignCenter();
    case ID_OBJECT_ALIGN_RIGHT: return ObjectAlignRight();
    case ID_OBJECT_TO_FRONT: return ObjectToFront();
    case ID_OBJECT_TO_BACK: return ObjectToBack();
    case ID_OBJECT_TRANSPARENT: return ObjectTransparent();

    case ID_LINE_STRAIGHT: return LineStraight();
    case ID_LINE_RECT: return LineRect(false);
    case ID_LINE_ELLIPSE: return LineEllipse(false);
    case ID_LINE_RECT_FILLED: return LineRect(true);
    case ID_LINE_ELLIPSE_FILLED: return LineEllipse(true);
    case ID_LINE_SOLID: return LineSolid();
    case ID_LINE_DASHED: return LineDashed();
    case ID_LINE_WIDTH1: return LineWidth(1);
    case ID_LINE_WIDTH2: return LineWidth(2);
    case ID_LINE_WIDTH3: return LineWidth(3);
    case ID_LINE_WIDTH4: return LineWidth(4);
    default: return {};
    }
}

// Only these five commands have a 32 by 30 picture; all others give a null image, even where
// SmallButton has a design. The small one is not enlarged in its place.
QImage LargeButton(int commandId)
{
    switch (commandId) {
    case ID_TOOL_CURSOR: return ToolCursorLarge();
    case ID_TOOL_TEXT: return ToolTextLarge();
    case ID_TOOL_BITMAP: return ToolBitmapLarge();
    case ID_TOOL_LINE: return ToolLineLarge();
    case ID_OLE_INSERT_NEW: return OleInsertLarge();
    default: return {};
    }
}

}  // namespace pictures_detail
