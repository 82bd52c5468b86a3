/*
 * Draws small pictures on an ARGB image, one whole pixel at a time, with colours named by single
 * letters. The shape methods work out which pixels belong to them and hand each one to Set, which
 * clips to the canvas and turns the letter into a colour. The two outline methods look at what is
 * already painted, so they have to run after the shapes they surround. Character grids are checked
 * in full before the first pixel is stamped.
 */
#include "res/pixel_art.h"

#include <QPainter>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <vector>

namespace pixelart {

namespace {

// The lookups take a colour of 0 to mean "no such letter", so an entry must not be 0. Two letters
// must not share a colour either, or At would report the first of them for both.
struct Swatch {
    char letter;
    QRgb rgb;
};

// Warm crayon colours with a soft plum ink instead of black.
constexpr Swatch kPalette[] = {
    {'k', 0xff3b2f45}, {'K', 0xff000000}, {'w', 0xffffffff}, {'c', 0xfffff1cf},
    {'C', 0xffe6c98f}, {'n', 0xffb8773f}, {'N', 0xff7d4b26}, {'r', 0xffe8513f},
    {'R', 0xffa8302b}, {'o', 0xfff6993c}, {'y', 0xffffd84a}, {'Y', 0xffe0a526},
    {'g', 0xff72c454}, {'G', 0xff3e8d3a}, {'b', 0xff4a90e2}, {'B', 0xff2c5aa8},
    {'l', 0xffaee0ff}, {'p', 0xfff8a5c2}, {'P', 0xffdc5a98}, {'v', 0xffa077dd},
    {'V', 0xff6b48aa}, {'s', 0xffdadbe3}, {'S', 0xffa0a1b0}, {'D', 0xff686878},
};

}  // namespace

QRgb PaletteColor(char letter)
{
    for (const Swatch& s : kPalette) {
        if (s.letter == letter)
            return s.rgb;
    }
    // Zero is also fully transparent, so an unknown letter paints like '.'.
    return 0;
}

bool IsPaletteLetter(char letter)
{
    return letter == '.' || PaletteColor(letter) != 0;
}

Canvas::Canvas(int width, int height)
    : m_image(width, height, QImage::Format_ARGB32)
{
    m_image.fill(Qt::transparent);
}

// Overwrites without blending, so '.' erases. Coordinates off the canvas are ignored, which lets
// the shape methods run over the edge.
void Canvas::Set(int x, int y, char c)
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return;
    m_image.setPixel(x, y, c == '.' ? 0u : PaletteColor(c));
}

char Canvas::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return '.';
    const QRgb rgb = m_image.pixel(x, y);
    if (qAlpha(rgb) == 0)
        return '.';
    // Only an exact match counts, alpha included; a blended pixel from Draw can therefore come
    // back as '?'.
    for (const Swatch& s : kPalette) {
        if (s.rgb == rgb)
            return s.letter;
    }
    return '?';
}

// The corners must be in ascending order, as a reversed range paints nothing. Box relies on this:
// when it is two pixels wide, x0 + 1 is greater than x1 - 1 and there is no inside to fill.
void Canvas::Fill(int x0, int y0, int x1, int y1, char c)
{
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x)
            Set(x, y, c);
    }
}

void Canvas::Box(int x0, int y0, int x1, int y1, char fill, char line)
{
    if (fill != '.')
        Fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, fill);
    HLine(x0, x1, y0, line);
    HLine(x0, x1, y1, line);
    VLine(x0, y0, y1, line);
    VLine(x1, y0, y1, line);
}

void Canvas::HLine(int x0, int x1, int y, char c)
{
    // Sorts the ends first, because Fill would skip a reversed range.
    Fill(std::min(x0, x1), y, std::max(x0, x1), y, c);
}

void Canvas::VLine(int x, int y0, int y1, char c)
{
    Fill(x, std::min(y0, y1), x, std::max(y0, y1), c);
}

// Bresenham's line with both ends painted. From (0,0) to (3,1), err starts at 3 - 1 = 2 and the
// pixels are (0,0), (1,0), (2,1), (3,1).
void Canvas::Line(int x0, int y0, int x1, int y1, char c)
{
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        Set(x0, y0, c);
        if (x0 == x1 && y0 == y1)
            break;
        // Taken once, before either step changes err, so both tests judge the same position; when
        // both pass, the move is diagonal.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

namespace {

bool InEllipse(double cx, double cy, double rx, double ry, int x, int y)
{
    // The half moves the test from the pixel's corner to its centre.
    const double u = (x + 0.5 - cx) / rx;
    const double v = (y + 0.5 - cy) / ry;
    return u * u + v * v <= 1.0;
}

}  // namespace

void Canvas::FillEllipse(int x0, int y0, int x1, int y1, char c)
{
    // The corners are inclusive, hence the + 1: columns 0 to 3 give centre 2 and radius 2. In a 4
    // by 4 box the corner pixel scores 0.75² + 0.75² = 1.125 and stays out.
    const double cx = (x0 + x1 + 1) / 2.0;
    const double cy = (y0 + y1 + 1) / 2.0;
    const double rx = (x1 - x0 + 1) / 2.0;
    const double ry = (y1 - y0 + 1) / 2.0;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            if (InEllipse(cx, cy, rx, ry, x, y))
                Set(x, y, c);
        }
    }
}

void Canvas::EllipseBox(int x0, int y0, int x1, int y1, char fill, char line)
{
    const double cx = (x0 + x1 + 1) / 2.0;
    const double cy = (y0 + y1 + 1) / 2.0;
    const double rx = (x1 - x0 + 1) / 2.0;
    const double ry = (y1 - y0 + 1) / 2.0;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            if (!InEllipse(cx, cy, rx, ry, x, y))
                continue;
            // A pixel is edge when one of its four neighbours falls outside the ellipse. This is
            // pure arithmetic, so neighbours beyond the box or canvas need no special care.
            const bool edge = !InEllipse(cx, cy, rx, ry, x - 1, y) || !InEllipse(cx, cy, rx, ry, x + 1, y) ||
                              !InEllipse(cx, cy, rx, ry, x, y - 1) || !InEllipse(cx, cy, rx, ry, x, y + 1);
            if (edge)
                Set(x, y, line);
            else if (fill != '.')
                Set(x, y, fill);
        }
    }
}

void Canvas::FillPolygon(std::initializer_list<QPointF> points, char c)
{
    const std::vector<QPointF> p(points);
    const std::size_t n = p.size();
    if (n < 3)
        return;
    for (int y = 0; y < Height(); ++y) {
        const double py = y + 0.5;
        for (int x = 0; x < Width(); ++x) {
            const double px = x + 0.5;
            bool inside = false;
            for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
                // Even-odd rule: each edge crossed to the right of the centre flips the answer.
                // The two comparisons differ only if the edge spans this row, so horizontal edges
                // are skipped and the division never meets zero.
                if ((p[i].y() > py) != (p[j].y() > py) &&
                    px < (p[j].x() - p[i].x()) * (py - p[i].y()) / (p[j].y() - p[i].y()) + p[i].x())
                    inside = !inside;
            }
            if (inside)
                Set(x, y, c);
        }
    }
}

void Canvas::Outline(char line, bool diagonal)
{
    // Neighbours are read from this copy. Tested on the live image, each new line pixel would
    // count as painted and the outline would spread on across the canvas.
    const QImage before = m_image;
    auto painted = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < Width() && y < Height() && qAlpha(before.pixel(x, y)) != 0;
    };
    for (int y = 0; y < Height(); ++y) {
        for (int x = 0; x < Width(); ++x) {
            if (painted(x, y))
                continue;
            bool touch = painted(x - 1, y) || painted(x + 1, y) || painted(x, y - 1) || painted(x, y + 1);
            if (!touch && diagonal)
                touch = painted(x - 1, y - 1) || painted(x + 1, y - 1) || painted(x - 1, y + 1) ||
                        painted(x + 1, y + 1);
            if (touch)
                Set(x, y, line);
        }
    }
}

void Canvas::InnerOutline(char line)
{
    const QImage before = m_image;
    auto painted = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < Width() && y < Height() && qAlpha(before.pixel(x, y)) != 0;
    };
    for (int y = 0; y < Height(); ++y) {
        for (int x = 0; x < Width(); ++x) {
            // Off the canvas counts as unpainted, so shapes cut by the border get a line there
            // too. With '.' this peels off one layer of pixels, and the copy keeps it to one.
            if (painted(x, y) && !(painted(x - 1, y) && painted(x + 1, y) && painted(x, y - 1) && painted(x, y + 1)))
                Set(x, y, line);
        }
    }
}

namespace {

bool GridIsValid(std::span<const char* const> rows)
{
    if (rows.empty() || !rows[0])
        return false;
    const std::size_t width = std::strlen(rows[0]);
    if (width == 0)
        return false;
    for (const char* row : rows) {
        if (!row || std::strlen(row) != width)
            return false;
        for (const char* c = row; *c; ++c) {
            if (!IsPaletteLetter(*c))
                return false;
        }
    }
    return true;
}

}  // namespace

bool Canvas::Stamp(int x, int y, std::span<const char* const> rows)
{
    if (!GridIsValid(rows))
        return false;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t i = 0; rows[r][i]; ++i) {
            // Skipped because Set would erase the pixel under a '.'.
            if (rows[r][i] != '.')
                Set(x + int(i), y + int(r), rows[r][i]);
        }
    }
    return true;
}

void Canvas::Draw(int x, int y, const QImage& image)
{
    QPainter painter(&m_image);
    // The painter's default mode blends translucent pixels over the canvas, unlike Set.
    painter.drawImage(x, y, image);
}

QImage FromGrid(std::span<const char* const> rows)
{
    // Must come first: the size below is read from rows[0].
    if (!GridIsValid(rows))
        return {};
    Canvas canvas(int(std::strlen(rows[0])), int(rows.size()));
    canvas.Stamp(0, 0, rows);
    return canvas.Image();
}

}  // namespace pixelart
