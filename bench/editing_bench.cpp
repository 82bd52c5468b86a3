// The memory that steps of the history take in a document heavy with bitmaps,
// and one step of dragging a selection on a busy page, with the repaint it asks for.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <malloc.h>

#include "bench_pages.h"
#include "document/book_change.h"
#include "document/canvas_view.h"
#include "document/canvas_tool.h"
#include "document/kivelon_doc.h"
#include "platform/qpainter_dc.h"
#include "render/page_output.h"
#include "render/page_renderer.h"

namespace {

std::size_t HeapInUse() { return mallinfo2().uordblks; }

// 100 bitmaps of 1 MB each over 10 pages, and 100 moves of one of them: the
// steps share the bitmaps' bytes, so the history grows by what a move changes
// (added_MB: what the heap holds more after the moves).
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
            // Dragged by the mouse, a few units each time.
            const RECT r = picture->GetRect();
            const POINT at{r.left + 5, r.top + 5}, to{at.x + (i % 2 ? -3 : 3), at.y + 1};
            canvas.OnLButtonDown(0, at);
            canvas.OnMouseMove(MK_LBUTTON, to);
            canvas.OnLButtonUp(0, to);
        }
        added = HeapInUse() - before;
    }
    state.counters["added_MB"] = double(added) / (1 << 20);
    state.counters["steps"] = double(canvas.History().Count());
    state.SetLabel("100 bitmaps, 100 MB, 100 moves");
}
BENCHMARK(BM_HundredMovesOf100MB)->Unit(benchmark::kMillisecond);

// A view that draws on an image: the feedback of the drag as the view draws
// it, and Paint repaints the areas the document told of, as the view's paint
// event does.
class ImageView : public ICanvasView {
public:
    ImageView(CKivelonDoc& doc) : m_doc(doc), m_image(760, 1060, QImage::Format_RGB32)
    {
        QObject::connect(&doc, &CKivelonDoc::bookChanged, &doc, [this](const CBookChange& change) {
            m_dirty += change.wholePage ? QRect(0, 0, 760, 1060) : change.area.adjusted(-6, -6, 6, 6);
        });
    }
    void ShowMoved(const std::vector<CMovedObject>& moved) override
    {
        const CPageCanvas& canvas = *m_doc.GetCanvas();
        QPainter painter(&m_image);
        CQPainterDC dc(&painter);
        CPageRenderer renderer(canvas, CRenderOptions::ForScreen(canvas));
        for (const CMovedObject& m : moved)
            renderer.FillBackground(&dc, FromPageRect(m.before));
        for (const CMovedObject& m : moved)
            renderer.DrawObject(&dc, nullptr, *m.object, 0);
        renderer.DrawGrid(&dc, 0);
    }
    void Paint()
    {
        QPainter painter(&m_image);
        for (const QRect& r : m_dirty) {
            painter.save();
            painter.setClipRect(r);
            DrawScreenArea(*m_doc.GetCanvas(), painter, POINT{}, RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
            painter.restore();
        }
        m_dirty = QRegion();
    }

private:
    CKivelonDoc& m_doc;
    QImage m_image;
    QRegion m_dirty;
};

void BM_DragStepBusyPage(benchmark::State& state)
{
    CKivelonDoc doc;
    CPageCanvas& canvas = *doc.GetCanvas();
    canvas.LoadFramePens();
    FillBusyPage(canvas);
    ImageView view(doc);
    canvas.SetView(&view);
    canvas.SetVisibleArea(QRect(0, 0, 760, 1060));
    // The selection is held at its first object; the mouse goes back and forth.
    const RECT first = canvas.PageListObject(0)->GetRect();
    const LONG x = first.left + 10, y = first.top + 10;
    canvas.OnLButtonDown(0, POINT{x, y});
    int step = 0;
    for (auto _ : state) {
        const LONG d = (step++ % 2) ? 0 : 4;
        canvas.OnMouseMove(MK_LBUTTON, POINT{x + d, y + d});
        view.Paint();
    }
    canvas.OnLButtonUp(0, POINT{x, y});
    state.SetLabel("200 objects, 50 bitmaps, 4 selected");
}
BENCHMARK(BM_DragStepBusyPage)->Unit(benchmark::kMillisecond);

}  // namespace
