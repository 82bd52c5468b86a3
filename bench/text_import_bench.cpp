// Importing a 2 MB Shift-JIS novel a page of 40 lines (or of one line) at a time, and turning
// through the pages it makes.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "document/page_canvas.h"
#include "platform/qpainter_dc.h"
#include "render/page_renderer.h"
#include "text/text_import.h"

namespace {

// The shared Shift-JIS novels, one after another until there are 2 MB.
const QString& NovelFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString env = qEnvironmentVariable("KIVELON_TESTDATA");
        const QDir data((env.isEmpty() ? QStringLiteral(KIVELON_TESTDATA_DIR) : env) + QStringLiteral("/text-sjis"));
        QByteArray novels;
        for (const QString& name : data.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
            QFile file(data.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                novels += file.readAll();
        }
        if (novels.isEmpty())
            qFatal("no Shift-JIS novels in %s", qPrintable(data.path()));
        QByteArray book;
        while (book.size() < 2 * 1024 * 1024)
            book += novels;
        book.truncate(2 * 1024 * 1024);
        const QString out = dir.filePath(QStringLiteral("novel.txt"));
        QFile file(out);
        if (!file.open(QIODevice::WriteOnly) || file.write(book) != book.size())
            qFatal("cannot write %s", qPrintable(out));
        return out;
    }();
    return path;
}

// Opening, reading and checking the file, then N lines a page from page 1
// (one line a page makes the most pages).
void BM_ImportNovelByLines(benchmark::State& state)
{
    const int lines = int(state.range(0));
    UINT pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto canvas = std::make_unique<CPageCanvas>();
        state.ResumeTiming();
        QFile file(NovelFile());
        file.open(QIODevice::ReadOnly);
        const ImportSource source = ReadImportSource(file);
        const ImportPages got = ImportTextLines(*canvas, source.bytes, lines, IMPORT_BY_LINES);
        pages = got.last;
        state.PauseTiming();
        canvas.reset();
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(pages) + " pages from 2 MB");
}
BENCHMARK(BM_ImportNovelByLines)->Arg(40)->Arg(1)->Unit(benchmark::kMillisecond);

// One page turn: the next page becomes current and the screen is drawn anew.
void BM_TurnImportedPage(benchmark::State& state)
{
    CPageCanvas canvas;
    canvas.LoadFramePens();
    QFile file(NovelFile());
    file.open(QIODevice::ReadOnly);
    const ImportSource source = ReadImportSource(file);
    ImportTextLines(canvas, source.bytes, 40, IMPORT_BY_LINES);
    const UINT count = canvas.GetPageCount();
    QImage image(860, 1160, QImage::Format_RGB32);
    UINT page = 0;
    for (auto _ : state) {
        page = page % count + 1;
        canvas.SetCurPage(page);
        QPainter painter(&image);
        CQPainterDC dc(&painter);
        RECT all{0, 0, 860, 1160};
        CPageRenderer renderer(canvas, CRenderOptions::ForScreen(canvas));
        renderer.FillBackground(&dc, all);
        renderer.DrawPage(&dc, canvas.GetCurPage(), &all);
        benchmark::ClobberMemory();
    }
    state.SetLabel("through " + std::to_string(count) + " pages");
}
BENCHMARK(BM_TurnImportedPage)->Unit(benchmark::kMillisecond);

}  // namespace
