#pragma once
// Whole pages as printing draws them, onto any device that takes pages one after
// another (a printer, a PDF file, PNG files), and the screen's back buffer. One
// loop serves them all; it reads the canvas and never changes its current page.

#include <QPagedPaintDevice>
#include <QPainter>
#include <cstdint>
#include <functional>

#include "platform/geometry.h"
#include "platform/status.h"

class CExportProgress;
class CPageCanvas;
class CScreenMapping;
class IPictureSink;
struct CRenderOptions;

// More pages than this are refused: a damaged page count must not fill the disk.
constexpr std::uint64_t kMaxOutputPages = 100000;

// Where the pages go.
class IPageSink {
public:
    virtual ~IPageSink() = default;
    // The painter for the next page, whose device takes the whole page extent;
    // null when the device fails.
    virtual QPainter* BeginPage(UINT page) = 0;
    virtual Status EndPage(UINT page) = 0;
    // After the last page (ok) or a failure: completes, or removes what was written.
    virtual Status Finish(bool ok) = 0;
};

// Holds first..last to 1..page count (*empty: no page is left) and refuses
// more than kMaxOutputPages.
Status OutputRange(const CPageCanvas& canvas, UINT* first, UINT* last, bool* empty);

// `count` pages of the sink, numbered from `number`, each drawn by draw(index
// from 0, painter). A progress, if given, counts them and stops them when cancelled.
Status OutputSheets(std::size_t count, UINT number, const std::function<void(std::size_t, QPainter&)>& draw,
                    IPageSink& sink, CExportProgress* progress);

// For a sink: holds first..last to the book as OutputRange does; false when
// nothing is to be drawn, the sink then finished and *status saying why.
bool SinkRange(const CPageCanvas& canvas, UINT* first, UINT* last, IPageSink& sink, Status* status);

// Pages first..last, held to 1..page count, one on each page of the sink.
Status OutputPages(const CPageCanvas& canvas, UINT first, UINT last, const CRenderOptions& options, IPageSink& sink,
                   CExportProgress* progress = nullptr);

// One page: the page extent (860 × 1160) stretched over the painter's whole
// device; pictures go to `pictures` where it takes them.
void DrawPrintedPage(const CPageCanvas& canvas, UINT page, QPainter& painter, const CRenderOptions& options,
                     IPictureSink* pictures = nullptr);
// The part `from` of a page as printing draws it (page units of the extent, the
// print offset included) stretched over `to` (the painter's device pixels), and
// nothing of it outside.
void DrawPrintedPart(const CPageCanvas& canvas, UINT page, QPainter& painter, const RECT& from, const QRect& to,
                     const CRenderOptions& options);
// The page area (760 × 1060), the extent without its margin.
RECT PrintedPageArea();

// The screen: `area` (page coordinates) erased with the background colour, unless
// `erase` is false, and the current page drawn over it, on a painter whose device
// shows the page as `mapping` says (at 100 %, scrolled by `scroll`).
void DrawScreenArea(const CPageCanvas& canvas, QPainter& painter, const CScreenMapping& mapping, const RECT& area,
                    bool erase = true);
void DrawScreenArea(const CPageCanvas& canvas, QPainter& painter, POINT scroll, const RECT& area, bool erase = true);

// A device that makes pages with newPage() (QPrinter, QPdfWriter).
class CPagedDeviceSink : public IPageSink {
public:
    explicit CPagedDeviceSink(QPagedPaintDevice* device) : m_device(device) {}
    QPainter* BeginPage(UINT page) override;
    Status EndPage(UINT) override { return {}; }
    Status Finish(bool ok) override;

private:
    QPagedPaintDevice* m_device;
    QPainter m_painter;
    bool m_bStarted = false;
};
