// The memory that steps of the history take in a document heavy with bitmaps,
// and one step of dragging a selection on a busy page, with the repaint it asks for.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <malloc.h>

#include "bench_pages.h"
#include "document/canvas_view.h"
#include "document/document_edit.h"
#include "platform/qpainter_dc.h"
#include "render/page_output.h"
#include "view/mouse_tools.h"

namespace {

std::size_t HeapInUse() { return mallinfo2().uordblks; }

// 100 bitmaps of 1 MB each over 10 pages, and 100 moves of one of them: the
// steps share the bitmaps' bytes, so the history grows by what a move changes.
void BM_HundredMovesOf100MB(benchmark::State& state)
{
    CPageCanvas canvas;
    for (int i = 0; i < 100; ++i) {
        HDIB dib = PatternDib(512, 682);  // 512 x 682 x 3 bytes: about 1 MB
        auto obj = std::make_unique<CPageObject>();
        obj->SetTypeAndRect(OBJTYPE_BITMAP, RECT{i, i, i + 512, i + 682});
        obj->SetDib(dib, DWORD(dib->size()));
        obj->SetPage(UINT(1 + i / 10));
        obj->SetZOrder(i % 10);
        canvas.AddObject(std::move(obj));
    }
    canvas.SetPageCount(10);
    canvas.RebuildPageList();
    const CPageObject* picture = canvas.PageListObject(0);
    canvas.SelectObject(picture, true);
    std::size_t added = 0;
    for (auto _ : state) {
        canvas.History().Clear();
        const std::size_t before = HeapInUse();
        for (int i = 0; i < 100; ++i) {
            CDocumentEdit edit(canvas, QStringLiteral("移動"));
            RECT r = picture->GetRect();
            OffsetRect(&r, i % 2 ? -3 : 3, 1);
            canvas.Book().Change(picture)->SetRect(r);
            edit.Commit();
        }
        added = HeapInUse() - before;
    }
    state.counters["added_MB"] = double(added) / (1 << 20);
    state.counters["steps"] = double(canvas.History().Count());
    state.SetLabel("100 bitmaps, 100 MB, 100 moves");
}
BENCHMARK(BM_HundredMovesOf100MB)->Unit(benchmark::kMillisecond);

// A view that draws on an image; Paint repaints what the canvas invalidated,
// as the view's paint event does.
class ImageView : public ICanvasView {
public:
    explicit ImageView(const CPageCanvas& canvas) : m_canvas(canvas), m_image(760, 1060, QImage::Format_RGB32) {}
    POINT GetScrollOffset() const override { return POINT{}; }
    void InvalidateClientRect(const RECT& r, bool) override
    {
        m_dirty += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    void Paint()
    {
        QPainter painter(&m_image);
        for (const QRect& r : m_dirty) {
            painter.save();
            painter.setClipRect(r);
            DrawScreenArea(m_canvas, painter, POINT{}, RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
            painter.restore();
        }
        m_dirty = QRegion();
    }
    void InvalidateAll(bool) override {}
    SIZE GetClientSize() const override { return SIZE{760, 1060}; }
    std::unique_ptr<CDC> GetDC() override { return std::make_unique<ImageDC>(&m_image); }

private:
    struct PainterOn {
        explicit PainterOn(QImage* image) : painter(image) {}
        QPainter painter;
    };
    struct ImageDC : PainterOn, CQPainterDC {
        explicit ImageDC(QImage* image) : PainterOn(image), CQPainterDC(&painter) {}
    };
    const CPageCanvas& m_canvas;
    QImage m_image;
    QRegion m_dirty;
};

void BM_DragStepBusyPage(benchmark::State& state)
{
    CPageCanvas canvas;
    canvas.LoadFramePens();
    FillBusyPage(canvas);
    ImageView view(canvas);
    canvas.SetView(&view);
    InstallMouseTools(canvas);
    // The selection is held at its first object; the mouse goes back and forth.
    const RECT first = canvas.PageListObject(0)->GetRect();
    const int x = first.left + 10, y = first.top + 10;
    canvas.OnLButtonDown(0, x, y);
    int step = 0;
    for (auto _ : state) {
        const int d = (step++ % 2) ? 0 : 4;
        canvas.OnMouseMove(MK_LBUTTON, x + d, y + d);
        view.Paint();
    }
    canvas.OnLButtonUp(0, x, y);
    state.SetLabel("200 objects, 50 bitmaps, 4 selected");
}
BENCHMARK(BM_DragStepBusyPage)->Unit(benchmark::kMillisecond);

}  // namespace
