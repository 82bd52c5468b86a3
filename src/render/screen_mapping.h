#pragma once
// How the screen shows the page: page units at a zoom, scrolled, in the view's
// pixels; and the view's pixels on the device pixels of its back buffer (two
// to a view pixel on a screen of device pixel ratio 2). Mouse points, the areas
// to draw again and the drawing itself all go through this one mapping.

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

#include "platform/geometry.h"

class CDC;

class CScreenMapping {
public:
    CScreenMapping() = default;
    // zoom in percent (held to 25 .. 400), scroll in view pixels.
    CScreenMapping(int zoom, QPoint scroll, double pixelRatio = 1.0);

    int Zoom() const { return m_nZoom; }
    QPoint Scroll() const { return m_scroll; }
    double PixelRatio() const { return m_dPixelRatio; }
    // View pixels to a page unit.
    double Scale() const { return m_nZoom / 100.0; }

    // Where the unit of page point p begins in the view.
    QPoint ToView(POINT p) const;
    // The page unit under a view point.
    POINT ToPage(QPointF view) const;
    // The view pixels that show a page area, and the page units that cover a
    // view area whole.
    QRect ToView(const QRect& pageArea) const;
    QRect ToPage(const QRect& viewArea) const;
    // A view area in the back buffer's device pixels, and a size likewise.
    QRect ToDevice(const QRect& viewArea) const;
    QSize ToDevice(QSize viewSize) const;
    // The page area in view pixels: what the scroll bars go over.
    QSize PageSize() const;
    // Page units to the back buffer's device pixels on dc, from here on.
    void Apply(CDC* dc) const;

private:
    int m_nZoom = 100;
    QPoint m_scroll;
    double m_dPixelRatio = 1.0;
};
