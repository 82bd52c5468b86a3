// Laying out and drawing a very long text line, repainting a full page, and a
// photograph reduced on the page with and without smoothing.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include "bench_pages.h"
#include "document/dib_helper.h"
#include "platform/qpainter_dc.h"
#include "render/page_renderer.h"
#include "text/text_layout.h"

namespace {

// 50 000 bytes without a line break: Japanese, Latin, tabs and half-width kana.
std::string LongLine()
{
    const std::string piece = *UnicodeToCp932(QString::fromUtf8("むかしむかし、あるところに Kivelon\tｶﾀｶﾅ。"));
    std::string s;
    while (s.size() + piece.size() <= 50000)
        s += piece;
    while (s.size() < 50000)
        s += 'a';
    return s;
}

// A 760-unit frame the height of the page: the text fills it and is cut there.
void BM_DrawTextBoxLongLine(benchmark::State& state)
{
    CPageCanvas canvas;
    canvas.LoadFramePens();
    const std::string text = LongLine();
    QImage image(860, 1160, QImage::Format_RGB32);
    QPainter painter(&image);
    CQPainterDC dc(&painter);
    for (auto _ : state) {
        DrawTextBox(&dc, text, 0, 0, 760, 1060, Mincho(-16), 0, 0, 0, canvas.FramePens().BackgroundColor());
        benchmark::ClobberMemory();
    }
    state.SetLabel("50000 bytes, 760 x 1060");
}
BENCHMARK(BM_DrawTextBoxLongLine)->Unit(benchmark::kMillisecond);

// The same text in bold, which the IPA faces have no face for: on an image and
// on a PDF page (which is written whole each time).
void BM_DrawBoldTextBox(benchmark::State& state)
{
    CPageCanvas canvas;
    canvas.LoadFramePens();
    const std::string text = LongLine();
    LOGFONT lf = Mincho(-16);
    lf.lfWeight = FW_BOLD;
    QImage image(860, 1160, QImage::Format_RGB32);
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        QPainter painter;
        if (state.range(0) == 0)
            painter.begin(&image);
        else
            painter.begin(&writer);
        {
            CQPainterDC dc(&painter);
            DrawTextBox(&dc, text, 0, 0, 760, 1060, lf, 0, 0, 0, canvas.FramePens().BackgroundColor());
        }
        painter.end();
        benchmark::ClobberMemory();
    }
    state.SetLabel(state.range(0) == 0 ? "image" : "PDF");
}
BENCHMARK(BM_DrawBoldTextBox)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A 3000 x 2000 photograph shown at 600 x 400 on the screen, as each repaint
// draws it: to the nearest pixel, and averaged ("Smooth Pictures").
void BM_ReducedPicture(benchmark::State& state)
{
    CPageCanvas canvas;
    canvas.LoadFramePens();
    QImage photo(3000, 2000, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF));
    DWORD size = 0;
    auto obj = std::make_unique<CPageObject>();
    obj->SetTypeAndRect(OBJTYPE_BITMAP, RECT{50, 50, 650, 450});
    obj->SetDib(CDibHelper::MakeDibFromImage(photo, &size), size);
    obj->SetPage(1);
    canvas.AddObject(std::move(obj));
    canvas.RebuildPageList();
    canvas.SetSmoothPictures(state.range(0) != 0);
    QImage image(860, 1160, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        CQPainterDC dc(&painter);
        DrawCanvasPage(canvas, 1, &dc, CRenderOptions::ForScreen(canvas), nullptr);
        benchmark::ClobberMemory();
    }
    state.SetLabel(state.range(0) ? "smooth" : "nearest");
}
BENCHMARK(BM_ReducedPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The line breaking alone, for the same text and frame.
void BM_LayoutLongLine(benchmark::State& state)
{
    const std::string text = LongLine();
    auto dc = CreateMeasuringDC();
    LOGFONT lf = Mincho(-16);
    CFont font;
    font.CreateFontIndirect(&lf);
    dc->SelectObject(&font);
    for (auto _ : state)
        benchmark::DoNotOptimize(LayoutTextBox(dc.get(), text, 0, 0, 760, 1060, lf, 0));
}
BENCHMARK(BM_LayoutLongLine)->Unit(benchmark::kMicrosecond);

// 200 objects on one page: texts, bitmaps (some transparent) and line drawings,
// drawn as a full repaint of the screen with frames and grid.
void BM_RepaintFullPage(benchmark::State& state)
{
    CPageCanvas canvas;
    canvas.LoadFramePens();
    canvas.SetGridView(TRUE);
    FillBusyPage(canvas);
    QImage image(860, 1160, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        CQPainterDC dc(&painter);
        RECT all{0, 0, 860, 1160};
        CPageRenderer renderer(canvas, CRenderOptions::ForScreen(canvas));
        renderer.FillBackground(&dc, all);
        renderer.DrawPage(&dc, canvas.GetCurPage(), &all);
        benchmark::ClobberMemory();
    }
    state.SetLabel("200 objects, grid on");
}
BENCHMARK(BM_RepaintFullPage)->Unit(benchmark::kMillisecond);

}  // namespace
