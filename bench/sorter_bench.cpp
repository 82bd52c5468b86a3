// The page sorter on the 500-page book of 20 000 objects: how soon the first
// pictures in sight are there, and what turning pages and dragging objects
// cost the window's thread with the sorter shown and without it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <chrono>

#include "bench_books.h"
#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "view/kivelon_view.h"
#include "view/page_sorter.h"

namespace {

CKivelonDoc& Book500()
{
    static CKivelonDoc* doc = [] {
        auto* d = new CKivelonDoc;
        d->OnNewDocument();
        bench_books::FillBook500(*d->GetCanvas());
        d->GetCanvas()->RebuildPageList();
        d->GetCanvas()->History().Clear();
        return d;
    }();
    return *doc;
}

// The editor's two windows side by side, the sorter shown or not.
struct Window {
    explicit Window(bool sorter)
    {
        frame.resize(1100, 900);
        view = new CKivelonView(&Book500(), &frame);
        frame.setCentralWidget(view);
        if (sorter) {
            list = new CPageSorter(&Book500());
            auto* dock = new QDockWidget(&frame);
            dock->setWidget(list);
            frame.addDockWidget(Qt::LeftDockWidgetArea, dock);
        }
        frame.show();
        QApplication::processEvents();
        if (list)
            list->WaitForPictures();
    }
    ~Window() { Book500().GetCanvas()->SetView(nullptr); }
    QMainWindow frame;
    CKivelonView* view = nullptr;
    CPageSorter* list = nullptr;
};

// From a new sorter to its first pictures in sight, drawn and shown.
void BM_SorterFirstPictures(benchmark::State& state)
{
    Book500();
    std::size_t shown = 0;
    for (auto _ : state) {
        QMainWindow frame;
        frame.resize(300, 900);
        auto* list = new CPageSorter(&Book500());
        frame.setCentralWidget(list);
        const auto start = std::chrono::steady_clock::now();
        frame.show();
        list->WaitForPictures();
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        shown = list->DrawnCount();
    }
    state.counters["pictures"] = double(shown);
    state.SetLabel("book500, 40 objects a page");
}
BENCHMARK(BM_SorterFirstPictures)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// One page turned, as Ctrl+Down turns it: the view drawn again and whatever
// the sorter does on the window's thread (its pictures are drawn elsewhere).
void BM_TurnPage(benchmark::State& state)
{
    Window w(state.range(0) != 0);
    CPageCanvas& c = *Book500().GetCanvas();
    UINT page = 1;
    for (auto _ : state) {
        page = page % 500 + 1;
        c.SetCurPage(page);
        w.view->viewport()->repaint();
        QApplication::processEvents();
    }
    if (w.list)
        state.counters["pictures"] = double(w.list->DrawnCount());
    state.SetLabel(state.range(0) ? "sorter shown" : "no sorter");
}
BENCHMARK(BM_TurnPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A picture dragged by the mouse: press, ten moves each drawn, the release;
// one step of the history and one picture for the sorter at the end.
void BM_DragObject(benchmark::State& state)
{
    Window w(state.range(0) != 0);
    CPageCanvas& c = *Book500().GetCanvas();
    c.SetCurPage(250);
    QApplication::processEvents();
    QWidget* target = w.view->viewport();
    auto send = [&](QEvent::Type type, QPoint at) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    };
    int round = 0;
    for (auto _ : state) {
        // The first picture of the page, back and forth.
        const RECT r = c.PageListObject(0)->GetRect();
        const QPoint from = w.view->Mapping().ToView(POINT{r.left + 20, r.top + 20});
        const int dir = (round++ % 2) ? -1 : 1;
        send(QEvent::MouseButtonPress, from);
        for (int i = 1; i <= 10; ++i) {
            send(QEvent::MouseMove, from + QPoint(dir * 2 * i, dir * i));
            w.view->viewport()->repaint();
        }
        send(QEvent::MouseButtonRelease, from + QPoint(dir * 20, dir * 10));
        w.view->viewport()->repaint();
        QApplication::processEvents();
    }
    c.History().Clear();
    if (w.list)
        state.counters["pictures"] = double(w.list->DrawnCount());
    state.SetLabel(state.range(0) ? "sorter shown" : "no sorter");
}
BENCHMARK(BM_DragObject)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
