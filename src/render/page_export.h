#pragma once
// Drawing whole pages outside the view: as printing draws them, onto PNG images
// and PDF files, and onto any painter (a printer page, the screen's back buffer).

#include <QGuiApplication>
#include <QPainter>
#include <QString>
#include <memory>

#include "platform/geometry.h"

class CPageCanvas;

// Lets batch commands draw text without a display: makes an offscreen
// application for its lifetime when the process has none.
class CBatchDrawing {
public:
    CBatchDrawing();
    ~CBatchDrawing();
    CBatchDrawing(const CBatchDrawing&) = delete;
    CBatchDrawing& operator=(const CBatchDrawing&) = delete;
    // False when the process has an application that cannot draw text.
    bool Ready() const;

private:
    int m_argc = 3;
    char* m_argv[4];
    std::unique_ptr<QGuiApplication> m_app;
};

// The canvas's current page as printing draws it: output mode 2, the page extent
// (860 × 1160) stretched over the painter's whole device.
void DrawPrintedPage(CPageCanvas& canvas, QPainter& painter);

// The screen: `area` (page coordinates) erased with the background colour, unless
// `erase` is false, and the current page drawn over it, on a painter whose device
// shows the page scrolled by `scroll`.
void DrawScreenArea(CPageCanvas& canvas, QPainter& painter, POINT scroll, const RECT& area, bool erase = true);

// page-001.png, page-002.png ... in dir (made if missing), each 860 × 1160 pixels
// on white. The current page is restored afterwards.
bool ExportPagesToPng(CPageCanvas& canvas, const QString& dir, QString* error);

// One A4 page for each page of the document.
bool ExportPagesToPdf(CPageCanvas& canvas, const QString& path, QString* error);
