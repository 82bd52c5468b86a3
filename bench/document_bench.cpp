// Reading and writing a large document stream, and rebuilding a full page list.
#include <benchmark/benchmark.h>

#include "document/page_canvas.h"
#include "platform/archive.h"

namespace {

// Pages count from 1 and z starts again at 0 on each. When objects is a multiple of perPage the
// count includes an empty last page: 1000 objects at 200 fill pages 1 to 5 and the count is 6.
void Fill(CPageCanvas& canvas, int objects, int perPage)
{
    for (int i = 0; i < objects; ++i) {
        auto obj = std::make_unique<CPageObject>();
        obj->SetTypeAndRect(OBJTYPE_TEXT, RECT{i % 700, i % 1000, i % 700 + 60, i % 1000 + 20});
        obj->SetText("\x82\xa0\x82\xa2\x82\xa4 text " + std::to_string(i));
        obj->SetStyleName("Regular");
        obj->SetPage(UINT(1 + i / perPage));
        obj->SetZOrder(i % perPage);
        canvas.AddObject(std::move(obj));
    }
    canvas.SetPageCount(UINT(1 + objects / perPage));
}

void BM_StoreStream(benchmark::State& state)
{
    CPageCanvas canvas;
    Fill(canvas, int(state.range(0)), 200);
    for (auto _ : state) {
        // A new archive for each pass, so that every pass stores into an empty one.
        CArchive ar;
        canvas.Serialize(ar, SERIALIZE_DOCUMENT);
        benchmark::DoNotOptimize(ar.Buffer().data());
    }
}
BENCHMARK(BM_StoreStream)->Arg(1000)->Arg(60000);

void BM_LoadStream(benchmark::State& state)
{
    CPageCanvas source;
    Fill(source, int(state.range(0)), 200);
    // The same Serialize works both ways: an archive made empty stores, one made from bytes loads.
    // The stream is prepared once, untimed; making and destroying the canvas is timed with the
    // load.
    CArchive out;
    source.Serialize(out, SERIALIZE_DOCUMENT);
    for (auto _ : state) {
        CPageCanvas canvas;
        CArchive in(out.Buffer());
        canvas.Serialize(in, SERIALIZE_DOCUMENT);
        benchmark::DoNotOptimize(canvas.GetObjectCount());
    }
}
BENCHMARK(BM_LoadStream)->Arg(1000)->Arg(60000);

void BM_RebuildPageList(benchmark::State& state)
{
    CPageCanvas canvas;
    // With perPage equal to the number of objects, all of them land on page 1.
    Fill(canvas, int(state.range(0)), int(state.range(0)));
    for (auto _ : state) {
        canvas.RebuildPageList();
        benchmark::DoNotOptimize(canvas.GetPageListCount());
    }
}
BENCHMARK(BM_RebuildPageList)->Arg(1000)->Arg(60000);

}  // namespace

BENCHMARK_MAIN();
