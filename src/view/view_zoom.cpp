// The zoom: the steps, the fitting zooms, Ctrl+wheel about the mouse, and the
// profile that keeps it.
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "document/page_canvas.h"
#include "document/page_geometry.h"
#include "platform/profile.h"
#include "res/resource.h"
#include "view/kivelon_view.h"

namespace {
constexpr int kZoomSteps[] = {25, 33, 50, 67, 75, 100, 125, 150, 200, 300, 400};
// One notch of a wheel.
constexpr int kWheelNotch = 120;

int NextStep(int zoom, int direction)
{
    if (direction > 0) {
        for (int step : kZoomSteps)
            if (step > zoom)
                return step;
        return kMaxZoom;
    }
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
        if (*it < zoom)
            return *it;
    return kMinZoom;
}
}  // namespace

void CKivelonView::BuildZoomCommands()
{
    OnCommand(ID_VIEW_ZOOM_IN, [this](int) { SetZoom(NextZoomStep(1)); });
    OnUpdate(ID_VIEW_ZOOM_IN, [this](CCmdUI* ui) { ui->Enable(m_nZoom < kMaxZoom); });
    OnCommand(ID_VIEW_ZOOM_OUT, [this](int) { SetZoom(NextZoomStep(-1)); });
    OnUpdate(ID_VIEW_ZOOM_OUT, [this](CCmdUI* ui) { ui->Enable(m_nZoom > kMinZoom); });
    OnCommand(ID_VIEW_ZOOM_ACTUAL, [this](int) { SetZoom(kActualZoom); });
    OnUpdate(ID_VIEW_ZOOM_ACTUAL, [this](CCmdUI* ui) { ui->SetCheck(m_nZoom == kActualZoom ? 1 : 0); });
    OnCommand(ID_VIEW_ZOOM_PAGE, [this](int) { SetZoom(ZoomForPage()); });
    OnCommand(ID_VIEW_ZOOM_WIDTH, [this](int) { SetZoom(ZoomForWidth()); });
}

int CKivelonView::NextZoomStep(int direction) const
{
    return NextStep(m_nZoom, direction);
}

int CKivelonView::ZoomForPage() const
{
    // The window without scroll bars, which the whole page does not need.
    const QSize room = maximumViewportSize();
    const int zoom =
        std::min(room.width() * kActualZoom / kPageAreaWidth, room.height() * kActualZoom / kPageAreaHeight);
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

int CKivelonView::ZoomForWidth() const
{
    const QSize room = maximumViewportSize();
    int zoom = room.width() * kActualZoom / kPageAreaWidth;
    // A page taller than the window brings the vertical bar, which takes from the width.
    if (std::ceil(kPageAreaHeight * zoom / double(kActualZoom)) > room.height())
        zoom = (room.width() - verticalScrollBar()->sizeHint().width()) * kActualZoom / kPageAreaWidth;
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

void CKivelonView::SetZoom(int zoom, std::optional<QPointF> anchor)
{
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (zoom == m_nZoom)
        return;
    // The page point under the anchor stays where it is.
    const QPointF at = anchor.value_or(QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
    const POINT scroll = GetScrollOffset();
    const double before = m_nZoom / double(kActualZoom), after = zoom / double(kActualZoom);
    const QPointF page((at.x() + scroll.x) / before, (at.y() + scroll.y) / before);
    m_nZoom = zoom;
    WriteProfileInt(profile::kSettings, profile::kZoom, zoom);
    UpdateScrollBars();
    // Both bars take their values before the view hears of either.
    {
        const QSignalBlocker h(horizontalScrollBar()), v(verticalScrollBar());
        horizontalScrollBar()->setValue(int(std::lround(page.x() * after - at.x())));
        verticalScrollBar()->setValue(int(std::lround(page.y() * after - at.y())));
    }
    TellVisibleArea();
    InvalidateAll(true);
    // Held by the view in its pixels: an open text entry's window follows.
    m_pCanvas->RepositionInPlaceEdit();
    emit zoomChanged(zoom);
    emit commandStatesChanged();
}

void CKivelonView::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Ctrl and the wheel zoom about the mouse, a step a notch.
    const int notches = event->angleDelta().y() / kWheelNotch;
    int zoom = m_nZoom;
    for (int i = 0; i < std::abs(notches); ++i)
        zoom = NextStep(zoom, notches > 0 ? 1 : -1);
    SetZoom(zoom, event->position());
    event->accept();
}
