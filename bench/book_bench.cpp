// Whole books in the program: opening, turning a page (with its repaint),
// saving and taking an undo snapshot, for the 100-page book of the peer
// comparison and a 500-page book of 20 000 objects and 200 MB of pictures.
// The books come from $KIVELON_BENCH_BOOKS (bench/compare-peers makes them
// there), else they are made in a temporary folder first.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "bench_books.h"
#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "document/page_geometry.h"
#include "render/page_output.h"

namespace {

QString g_dir;
std::unique_ptr<QTemporaryDir> g_temp;

QString BookPath(const char* name)
{
    const QString path = QDir(g_dir).filePath(QString::fromLatin1(name) + ".kvn");
    if (!QFile::exists(path)) {
        CKivelonDoc doc;
        doc.OnNewDocument();
        if (std::string(name) == "book100")
            bench_books::FillBook100(*doc.GetCanvas());
        else
            bench_books::FillBook500(*doc.GetCanvas());
        doc.GetCanvas()->RebuildPageList();
        doc.OnSaveDocument(path);
    }
    return path;
}

double ResidentMB()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

const char* Name(const benchmark::State& state) { return state.range(0) == 100 ? "book100" : "book500"; }

void BM_Open(benchmark::State& state)
{
    const QString path = BookPath(Name(state));
    double resident = 0;
    for (auto _ : state) {
        CKivelonDoc doc;
        if (!doc.OnOpenDocument(path).Ok())
            state.SkipWithError("cannot open");
        resident = ResidentMB();
    }
    state.counters["resident_MB"] = resident;
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_Open)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

// The next page made current and drawn whole, as the view repaints it.
void BM_TurnPage(benchmark::State& state)
{
    CKivelonDoc doc;
    doc.OnOpenDocument(BookPath(Name(state)));
    CPageCanvas& canvas = *doc.GetCanvas();
    QImage screen(kPageExtentWidth, kPageExtentHeight, QImage::Format_RGB32);
    UINT page = 1;
    for (auto _ : state) {
        page = page % canvas.GetPageCount() + 1;
        canvas.SetCurPage(page);
        QPainter painter(&screen);
        DrawScreenArea(canvas, painter, POINT{}, RECT{0, 0, screen.width(), screen.height()});
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TurnPage)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state)
{
    CKivelonDoc doc;
    doc.OnOpenDocument(BookPath(Name(state)));
    const QString out = QDir(g_temp->path()).filePath("saved.kvn");
    for (auto _ : state)
        if (!doc.OnSaveDocument(out).Ok())
            state.SkipWithError("cannot save");
    QFile::remove(out);
}
BENCHMARK(BM_Save)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_UndoSnapshot(benchmark::State& state)
{
    CKivelonDoc doc;
    doc.OnOpenDocument(BookPath(Name(state)));
    CPageCanvas& canvas = *doc.GetCanvas();
    for (auto _ : state) {
        canvas.TakeSnapshot();
        benchmark::ClobberMemory();
    }
    state.counters["objects"] = double(canvas.GetObjectCount());
}
BENCHMARK(BM_UndoSnapshot)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    g_temp = std::make_unique<QTemporaryDir>();
    g_dir = qEnvironmentVariable("KIVELON_BENCH_BOOKS", g_temp->path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_temp.reset();
    return 0;
}
