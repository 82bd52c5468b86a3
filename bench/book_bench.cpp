// Whole books in the program: opening, turning a page (with its repaint),
// saving, and one step of the history (a move, its undo, its redo), for the
// 100-page book of the peer comparison and a 500-page book of 20 000 objects
// and 200 MB of pictures.
// The books come from $KIVELON_BENCH_BOOKS (bench/compare-peers makes them
// there), else they are made in a temporary folder first.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "bench_books.h"
#include "document/canvas_tool.h"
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

// A move of one selected object on a page in the middle of the book, dragged
// by the mouse: the step, then Undo, then Redo, each timed alone (range(1): 0
// the move, 1 the undo, 2 the redo).
void BM_MoveStep(benchmark::State& state)
{
    CKivelonDoc doc;
    doc.OnOpenDocument(BookPath(Name(state)));
    CPageCanvas& canvas = *doc.GetCanvas();
    canvas.SetCurPage(canvas.GetPageCount() / 2);
    const CPageObject* obj = canvas.PageListObject(canvas.GetPageListCount() / 2);
    canvas.SelectObject(obj, true);
    const int timed = int(state.range(1));
    LONG dx = 1;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        // A drag by the mouse: press on the object, one movement, release.
        const RECT r = obj->GetRect();
        const POINT at{r.left + 5, r.top + 5};
        const Clock::time_point start = Clock::now();
        canvas.OnLButtonDown(0, at);
        canvas.OnMouseMove(MK_LBUTTON, POINT{at.x + dx, at.y});
        canvas.OnLButtonUp(0, POINT{at.x + dx, at.y});
        const Clock::time_point moved = Clock::now();
        canvas.Undo();
        const Clock::time_point undone = Clock::now();
        canvas.Redo();
        const Clock::time_point redone = Clock::now();
        const Clock::duration spans[] = {moved - start, undone - moved, redone - undone};
        state.SetIterationTime(std::chrono::duration<double>(spans[timed]).count());
        dx = -dx;
    }
    state.counters["objects"] = double(canvas.GetObjectCount());
    state.counters["steps"] = double(canvas.History().Count());
    static const char* const kWhat[] = {"move", "undo", "redo"};
    state.SetLabel(kWhat[timed]);
}
BENCHMARK(BM_MoveStep)->ArgsProduct({{500}, {0, 1, 2}})->UseManualTime()->Unit(benchmark::kMicrosecond);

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
