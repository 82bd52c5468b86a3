/*
 * Page units become view pixels by scaling and then subtracting the scroll, and the way back adds
 * the scroll before dividing, so the two orders must stay mirrored. Back buffer areas come from
 * view pixels by the pixel ratio alone. Apply() gives a device context the same zoom, ratio and
 * scroll in whole numbers.
 */
#include "render/screen_mapping.h"

#include <algorithm>
#include <cmath>

#include "document/page_geometry.h"
#include "platform/dc.h"

namespace {
// The mapping's window: the zoom is a whole percentage.
constexpr int kWindowExt = 100;

int Round(double v)
{
    // Held within int's range first, as converting a larger double is undefined.
    return int(std::lround(std::clamp(v, -1e9, 1e9)));
}
int Floor(double v)
{
    return int(std::floor(std::clamp(v, -1e9, 1e9)));
}
int Ceil(double v)
{
    return int(std::ceil(std::clamp(v, -1e9, 1e9)));
}
}  // namespace

// The held zoom keeps Scale() above zero for the divisions in ToPage(); a ratio of zero, below
// zero or NaN becomes 1.
CScreenMapping::CScreenMapping(int zoom, QPoint scroll, double pixelRatio)
    : m_nZoom(std::clamp(zoom, kMinZoom, kMaxZoom)), m_scroll(scroll), m_dPixelRatio(pixelRatio > 0 ? pixelRatio : 1.0)
{
}

QPoint CScreenMapping::ToView(POINT p) const
{
    return QPoint(Round(p.x * Scale()) - m_scroll.x(), Round(p.y * Scale()) - m_scroll.y());
}

POINT CScreenMapping::ToPage(QPointF view) const
{
    // Rounded down, also below zero: at zoom 200, view x 3 gives 1.5, still unit 1.
    return POINT{Floor((view.x() + m_scroll.x()) / Scale()), Floor((view.y() + m_scroll.y()) / Scale())};
}

QRect CScreenMapping::ToView(const QRect& pageArea) const
{
    const QPoint a = ToView(POINT{pageArea.left(), pageArea.top()});
    // Maps the edge past the last unit, so neighbouring areas meet without gap or overlap: at zoom
    // 150, unit 0 takes pixels 0 and 1, unit 1 pixel 2.
    const QPoint b = ToView(POINT{pageArea.left() + pageArea.width(), pageArea.top() + pageArea.height()});
    return QRect(a, b - QPoint(1, 1)).normalized();
}

QRect CScreenMapping::ToPage(const QRect& viewArea) const
{
    const QRect v = viewArea.normalized();
    const int left = Floor((v.left() + m_scroll.x()) / Scale());
    const int top = Floor((v.top() + m_scroll.y()) / Scale());
    // QRect's right() is the last pixel itself, hence the 1 added here and taken off below.
    const int right = Ceil((v.right() + 1 + m_scroll.x()) / Scale());
    const int bottom = Ceil((v.bottom() + 1 + m_scroll.y()) / Scale());
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QRect CScreenMapping::ToDevice(const QRect& viewArea) const
{
    const int left = Floor(viewArea.left() * m_dPixelRatio), top = Floor(viewArea.top() * m_dPixelRatio);
    // Partly covered device pixels count: at ratio 1.5, view pixel 1 spans 1.5 to 3 and gives 1
    // and 2.
    const int right = Ceil((viewArea.right() + 1) * m_dPixelRatio);
    const int bottom = Ceil((viewArea.bottom() + 1) * m_dPixelRatio);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QSize CScreenMapping::ToDevice(QSize viewSize) const
{
    return QSize(Ceil(viewSize.width() * m_dPixelRatio), Ceil(viewSize.height() * m_dPixelRatio));
}

QSize CScreenMapping::PageSize() const
{
    return QSize(Ceil(kPageAreaWidth * Scale()), Ceil(kPageAreaHeight * Scale()));
}

void CScreenMapping::Apply(CDC* dc) const
{
    // Zoom 150 at ratio 2 gives 300 device pixels to 100 units.
    const int device = Round(m_nZoom * m_dPixelRatio);
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowOrg(0, 0);
    dc->SetWindowExt(kWindowExt, kWindowExt);
    dc->SetViewportExt(device, device);
    dc->SetViewportOrg(-Round(m_scroll.x() * m_dPixelRatio), -Round(m_scroll.y() * m_dPixelRatio));
}
