#pragma once
// Booklets to print on both sides of sheets and fold in the middle: two book
// pages side by side on each landscape side, in saddle-stitch order.

#include <QRect>
#include <QString>
#include <vector>

#include "platform/status.h"
#include "platform/win_types.h"

class CExportProgress;
class CPageCanvas;
class IPageSink;
struct CRenderOptions;

// One side of a sheet: the pages on its left and right halves (0: blank).
struct BookletSide {
    UINT left = 0;
    UINT right = 0;
    bool operator==(const BookletSide&) const = default;
};

// The sides for `pages` pages in printing order, fronts and backs taking turns:
// the count rounded up to a multiple of four, the blanks at the end. For eight
// pages 8|1, 2|7, 6|3, 4|5.
std::vector<BookletSide> BookletSides(UINT pages);

// Where a page goes on one half of a side: the page extent scaled to fit the
// half with its proportions kept, centred in it.
QRect BookletHalf(const QRect& side, bool right);

// Pages first..last (held to the book) as a booklet, one side on each page of
// the sink, which must be landscape.
Status OutputBooklet(const CPageCanvas& canvas, UINT first, UINT last, const CRenderOptions& options, IPageSink& sink,
                     CExportProgress* progress = nullptr);

// The whole book as a booklet on landscape A4 pages; after a failure or a
// cancel no file is left, and an older file of the name stays as it was.
Status ExportBookletToPdf(const CPageCanvas& canvas, const QString& path, const CRenderOptions& options,
                          CExportProgress* progress = nullptr);
