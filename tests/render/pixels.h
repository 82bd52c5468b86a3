#pragma once
// An image with a device context on it, and pixel counting for drawing tests.

#include <QImage>
#include <QPainter>
#include <QRect>
#include <memory>
#include <string>

#include "platform/qpainter_dc.h"

struct ImageDC {
    explicit ImageDC(int w, int h, QColor fill = Qt::white) : image(w, h, QImage::Format_RGB32)
    {
        image.fill(fill);
        painter.begin(&image);
        dc = std::make_unique<CQPainterDC>(&painter);
    }
    // Ends drawing; the image is complete after this.
    QImage& Done()
    {
        dc.reset();
        if (painter.isActive())
            painter.end();
        return image;
    }
    CQPainterDC* operator->() { return dc.get(); }

    QImage image;
    QPainter painter;
    std::unique_ptr<CQPainterDC> dc;
};

inline QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

inline int CountPixels(const QImage& img, const QRect& area, QRgb color)
{
    int n = 0;
    QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF))
                ++n;
    return n;
}

inline int CountNot(const QImage& img, const QRect& area, QRgb color)
{
    QRect r = area.intersected(img.rect());
    return r.width() * r.height() - CountPixels(img, r, color);
}

// The bounding box of the pixels that differ from `background`.
inline QRect InkBox(const QImage& img, QRgb background = qRgb(255, 255, 255))
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF))
                box |= QRect(x, y, 1, 1);
    return box;
}

// One row of an image as '#' (not background) and '.' (background).
inline std::string Row(const QImage& img, int y, int x0, int x1, QRgb background = qRgb(255, 255, 255))
{
    std::string s;
    for (int x = x0; x < x1; ++x)
        s += (img.pixel(x, y) & 0xFFFFFF) == (background & 0xFFFFFF) ? '.' : '#';
    return s;
}

inline std::string Column(const QImage& img, int x, int y0, int y1, QRgb background = qRgb(255, 255, 255))
{
    std::string s;
    for (int y = y0; y < y1; ++y)
        s += (img.pixel(x, y) & 0xFFFFFF) == (background & 0xFFFFFF) ? '.' : '#';
    return s;
}

// Pixels whose RGB differ between two images of the same size (all, if sizes differ).
inline int DifferentPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + b.width() * b.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                ++n;
    return n;
}
