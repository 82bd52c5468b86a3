#include "render/raster_and.h"

#include <algorithm>
#include <cmath>
#include <vector>

void AndStretched(QImage& target, const QRectF& rect, const QImage& picture)
{
    if (picture.isNull() || target.format() != QImage::Format_RGB32 || !(rect.width() > 0) || !(rect.height() > 0))
        return;
    const QImage source =
        picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    // Pixels whose centres lie inside the rectangle.
    auto first = [](double edge) { return std::ceil(edge - 0.5); };
    const int x0 = int(std::clamp(first(rect.left()), 0.0, double(target.width())));
    const int x1 = int(std::clamp(first(rect.right()), 0.0, double(target.width())));
    const int y0 = int(std::clamp(first(rect.top()), 0.0, double(target.height())));
    const int y1 = int(std::clamp(first(rect.bottom()), 0.0, double(target.height())));
    if (x0 >= x1 || y0 >= y1)
        return;
    const double sx = source.width() / rect.width(), sy = source.height() / rect.height();
    std::vector<int> column(std::size_t(x1 - x0));
    for (int x = x0; x < x1; ++x)
        column[std::size_t(x - x0)] = std::clamp(int(std::floor((x + 0.5 - rect.left()) * sx)), 0, source.width() - 1);
    // One look-up of the pixels: scanLine() checks for sharing on every call.
    uchar* bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    for (int y = y0; y < y1; ++y) {
        const int row = std::clamp(int(std::floor((y + 0.5 - rect.top()) * sy)), 0, source.height() - 1);
        const QRgb* from = reinterpret_cast<const QRgb*>(source.constScanLine(row));
        QRgb* to = reinterpret_cast<QRgb*>(bits + y * stride) + x0;
        for (int x = 0; x < x1 - x0; ++x)
            to[x] &= from[column[std::size_t(x)]] | 0xFF000000u;
    }
}
