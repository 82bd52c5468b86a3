#include "render/raster_and.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// A smoothed copy larger than this is not made: the rectangle then reaches far
// beyond any target, and the picture is sampled as without smoothing.
constexpr double kMaxSmoothedPixels = 64.0 * 1024 * 1024;
}  // namespace

void AndStretched(QImage& target, const QRectF& rect, const QImage& picture, bool smooth)
{
    if (picture.isNull() || target.format() != QImage::Format_RGB32 || !(rect.width() > 0) || !(rect.height() > 0))
        return;
    // Pixels whose centres lie inside the rectangle.
    auto first = [](double edge) { return std::ceil(edge - 0.5); };
    QImage source =
        picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    QRectF placed = rect;
    if (smooth) {
        // Scaled to the very pixels the rectangle covers, then taken one for one.
        const double left = first(rect.left()), top = first(rect.top());
        const double w = first(rect.right()) - left, h = first(rect.bottom()) - top;
        if (w >= 1 && h >= 1 && w * h <= kMaxSmoothedPixels &&
            (int(w) != source.width() || int(h) != source.height())) {
            source = source.scaled(int(w), int(h), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            placed = QRectF(left, top, w, h);
        }
    }
    const int x0 = int(std::clamp(first(placed.left()), 0.0, double(target.width())));
    const int x1 = int(std::clamp(first(placed.right()), 0.0, double(target.width())));
    const int y0 = int(std::clamp(first(placed.top()), 0.0, double(target.height())));
    const int y1 = int(std::clamp(first(placed.bottom()), 0.0, double(target.height())));
    if (x0 >= x1 || y0 >= y1 || source.isNull())
        return;
    const double sx = source.width() / placed.width(), sy = source.height() / placed.height();
    std::vector<int> column(std::size_t(x1 - x0));
    for (int x = x0; x < x1; ++x)
        column[std::size_t(x - x0)] = std::clamp(int(std::floor((x + 0.5 - placed.left()) * sx)), 0, source.width() - 1);
    // One look-up of the pixels: scanLine() checks for sharing on every call.
    uchar* bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    for (int y = y0; y < y1; ++y) {
        const int row = std::clamp(int(std::floor((y + 0.5 - placed.top()) * sy)), 0, source.height() - 1);
        const QRgb* from = reinterpret_cast<const QRgb*>(source.constScanLine(row));
        QRgb* to = reinterpret_cast<QRgb*>(bits + y * stride) + x0;
        for (int x = 0; x < x1 - x0; ++x)
            to[x] &= from[column[std::size_t(x)]] | 0xFF000000u;
    }
}
