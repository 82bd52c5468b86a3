#pragma once
// A small pixel canvas for the hand-made pictures: one shared palette addressed
// by letters, character grids stamped as they are written, and shapes filled
// pixel by pixel (no anti-aliasing), so small pictures stay crisp.

#include <QImage>
#include <QPointF>
#include <initializer_list>
#include <span>

namespace pixelart {

// Palette letters:
//   .  transparent      k  ink (outline)   K  black     w  white
//   c  cream            C  tan             n  brown     N  dark brown
//   r  red              R  dark red        o  orange    y  yellow    Y  ochre
//   g  green            G  dark green      b  blue      B  dark blue l  sky
//   p  pink             P  magenta         v  violet    V  dark violet
//   s  light grey       S  grey            D  dark grey
QRgb PaletteColor(char letter);
bool IsPaletteLetter(char letter);

class Canvas {
public:
    Canvas(int width, int height);

    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    const QImage& Image() const { return m_image; }

    void Set(int x, int y, char c);
    char At(int x, int y) const;  // '.' outside or transparent, '?' for colours off the palette

    // Rectangles take inclusive corners, as pixel art is counted.
    void Fill(int x0, int y0, int x1, int y1, char c);
    // Outline of ink (or `line`) with the inside filled; fill '.' leaves it empty.
    void Box(int x0, int y0, int x1, int y1, char fill, char line = 'k');
    void HLine(int x0, int x1, int y, char c);
    void VLine(int x, int y0, int y1, char c);
    void Line(int x0, int y0, int x1, int y1, char c);
    // Pixels whose centres lie inside the ellipse or polygon.
    void FillEllipse(int x0, int y0, int x1, int y1, char c);
    void EllipseBox(int x0, int y0, int x1, int y1, char fill, char line = 'k');
    void FillPolygon(std::initializer_list<QPointF> points, char c);
    // Paints every transparent pixel that touches a painted one (4-neighbours,
    // or 8 with `diagonal`): the picture-book outline around whatever was filled.
    void Outline(char line = 'k', bool diagonal = false);
    // Paints every painted pixel that touches an unpainted one or the border:
    // an outline that stays inside the shape.
    void InnerOutline(char line = 'k');
    // A character grid at (x, y); '.' leaves the canvas as it is. Returns false
    // (and stamps nothing) when the rows differ in width or hold unknown letters.
    bool Stamp(int x, int y, std::span<const char* const> rows);
    void Draw(int x, int y, const QImage& image);

private:
    QImage m_image;
};

// A whole picture from a grid; a null image when the grid is malformed.
QImage FromGrid(std::span<const char* const> rows);

}  // namespace pixelart
