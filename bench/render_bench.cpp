// Laying out and drawing a very long text line, and repainting a full page.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "document/page_canvas.h"
#include "platform/cp932.h"
#include "platform/qpainter_dc.h"
#include "render/page_renderer.h"
#include "text/text_layout.h"

namespace {

LOGFONT Mincho(LONG height)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfQuality = 1;
    lf.lfPitchAndFamily = 17;
    lf.SetFaceName(*UnicodeToCp932(QString::fromUtf8("ＭＳ 明朝")));
    return lf;
}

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
        DrawTextBox(&dc, text, 0, 0, 760, 1060, Mincho(-16), 0, 0, 0, false, canvas.FramePens().BackgroundColor());
        benchmark::ClobberMemory();
    }
    state.SetLabel("50000 bytes, 760 x 1060");
}
BENCHMARK(BM_DrawTextBoxLongLine)->Unit(benchmark::kMillisecond);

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
        benchmark::DoNotOptimize(LayoutTextBox(dc.get(), text, 0, 0, 760, 1060, lf.lfHeight, 0));
}
BENCHMARK(BM_LayoutLongLine)->Unit(benchmark::kMicrosecond);

// 200 objects on one page: texts, bitmaps (some transparent) and line drawings,
// drawn as a full repaint of the screen with frames and grid.
void BM_RepaintFullPage(benchmark::State& state)
{
    CPageCanvas canvas;
    canvas.LoadFramePens();
    canvas.SetGridView(TRUE);
    auto dib = [](int w, int h) {
        const int stride = (w * 3 + 3) & ~3;
        std::vector<std::uint8_t> bytes(40 + std::size_t(stride) * h);
        bytes[0] = 40;
        for (int i = 0; i < 4; ++i) {
            bytes[4 + i] = std::uint8_t(w >> (8 * i));
            bytes[8 + i] = std::uint8_t(h >> (8 * i));
        }
        bytes[12] = 1;
        bytes[14] = 24;
        for (std::size_t i = 40; i < bytes.size(); ++i)
            bytes[i] = std::uint8_t(i * 7);
        return MakeDibBlock(std::move(bytes));
    };

    const std::string text = *UnicodeToCp932(QString::fromUtf8("きべろんの絵本\r\nページの文字 ABC 123"));
    const int shapes[] = {ID_LINE_STRAIGHT, ID_LINE_RECT, ID_LINE_ELLIPSE, ID_LINE_RECT_FILLED, ID_LINE_ELLIPSE_FILLED};
    for (int i = 0; i < 200; ++i) {
        auto obj = std::make_unique<CPageObject>();
        LONG x = (i * 37) % 640, y = (i * 53) % 960;
        switch (i % 4) {
        case 0: {
            LOGFONT lf = Mincho(-16);
            obj->SetTypeAndRect(OBJTYPE_TEXT, RECT{x, y, x + 180, y + 60});
            obj->SetText(text);
            obj->SetFont(&lf, "Regular", 0);
            obj->SetTransparent(i % 8 == 0);
            break;
        }
        case 1: {
            // Every bitmap its own block, as pictures loaded from files are.
            HDIB picture = dib(160, 120);
            obj->SetTypeAndRect(OBJTYPE_BITMAP, RECT{x, y, x + 120, y + 90});
            obj->SetDib(picture, DWORD(picture->size()));
            obj->SetTransparent(i % 8 == 1);
            break;
        }
        default:
            obj->SetTypeAndRect(OBJTYPE_LINE, RECT{x, y, x + 100, y + 80});
            obj->SetLine(shapes[i % 5], ID_LINE_WIDTH1 + i % 4, i % 3 ? ID_LINE_SOLID : ID_LINE_DASHED);
            break;
        }
        obj->SetPage(1);
        obj->SetZOrder(i);
        obj->SetSelected(i % 50 == 0);
        canvas.AddObject(std::move(obj));
    }
    canvas.RebuildPageList();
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

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
