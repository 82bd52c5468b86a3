/*
 * Arranges pages two to a sheet side for folding and sends the sides to a page sink or an A4 PDF.
 * BookletSides settles the order and BookletHalf the geometry; OutputBooklet joins them in a
 * callback that OutputSheets is given to paint each side. ExportBookletToPdf supplies a PDF sink
 * and takes the whole book through the same steps.
 */
#include "render/booklet.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <cmath>

#include "document/page_canvas.h"
#include "document/page_geometry.h"
#include "render/export_progress.h"
#include "render/page_export.h"
#include "render/page_output.h"
#include "render/page_renderer.h"

namespace {
// As the other PDF exports draw.
constexpr int kPdfResolution = 300;
}  // namespace

std::vector<BookletSide> BookletSides(UINT pages)
{
    std::vector<BookletSide> sides;
    if (pages == 0)
        return sides;
    // 64 bits: rounding up near the top of UINT must not wrap.
    const std::uint64_t n = (std::uint64_t(pages) + 3) / 4 * 4;
    // Numbers past the last page are padding and turn into 0, a blank half.
    auto shown = [&](std::uint64_t p) { return p <= pages ? UINT(p) : 0u; };
    sides.reserve(std::size_t(n / 2));
    // Five pages round up to n = 8: sheet 0 gives 0|1 and 2|0, sheet 1 gives 0|3 and 4|5.
    for (std::uint64_t sheet = 0; sheet < n / 4; ++sheet) {
        // The front carries the outer pair, the back the inner one.
        sides.push_back({shown(n - 2 * sheet), shown(2 * sheet + 1)});
        sides.push_back({shown(2 * sheet + 2), shown(n - 2 * sheet - 1)});
    }
    return sides;
}

QRect BookletHalf(const QRect& side, bool right)
{
    const int halfWidth = side.width() / 2;
    // With an odd width the middle column belongs to neither half: a side 101 wide has halves 50
    // wide at 0 and 51.
    const QRect half(side.x() + (right ? side.width() - halfWidth : 0), side.y(), halfWidth, side.height());
    const double scale = std::min(double(half.width()) / kPageExtentWidth, double(half.height()) / kPageExtentHeight);
    // Rounding down keeps the page inside its half; the remainder is shared out as margins.
    const int w = int(std::floor(kPageExtentWidth * scale)), h = int(std::floor(kPageExtentHeight * scale));
    return QRect(half.x() + (half.width() - w) / 2, half.y() + (half.height() - h) / 2, w, h);
}

Status OutputBooklet(const CPageCanvas& canvas, UINT first, UINT last, const CRenderOptions& options, IPageSink& sink,
                     CExportProgress* progress)
{
    if (Status s; !SinkRange(canvas, &first, &last, sink, &s))
        return s;
    // The sides number pages from 1 within the range, so the drawing below adds first - 1: with
    // first = 5, number 3 is page 7 of the book.
    const std::vector<BookletSide> sides = BookletSides(last - first + 1);
    const RECT extent{0, 0, kPageExtentWidth, kPageExtentHeight};
    return OutputSheets(
        sides.size(), 1,
        [&](std::size_t i, QPainter& painter) {
            const QRect whole(0, 0, painter.device()->width(), painter.device()->height());
            for (bool right : {false, true})
                if (const UINT page = right ? sides[i].right : sides[i].left; page != 0)
                    DrawPrintedPart(canvas, first + page - 1, painter, extent, BookletHalf(whole, right), options);
        },
        sink, progress);
}

Status ExportBookletToPdf(const CPageCanvas& canvas, const QString& path, const CRenderOptions& options,
                          CExportProgress* progress)
{
    return WriteExportFile(path, [&](QIODevice& file) {
        QPdfWriter writer(&file);
        // Without margins the two halves meet exactly at the middle of the sheet, where it is
        // folded.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
        writer.setResolution(kPdfResolution);
        writer.setCreator(QStringLiteral("Kivelon"));
        writer.setTitle(QFileInfo(path).completeBaseName());
        CPagedDeviceSink sink(&writer);
        return OutputBooklet(canvas, 1, canvas.GetPageCount(), options, sink, progress);
    });
}
