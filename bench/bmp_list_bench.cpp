// Listing and decoding a folder of 2 000 BMP files, as the bitmap browser does
// when it opens: the file names alone, the thumbnails made one after another
// on this thread, and the whole listing through the worker until the last
// entry has reached the event loop.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include "media/bmp_list_loader.h"
#include "media/bmp_thumbnail.h"

namespace {

constexpr int kFiles = 2000;

// 2 000 pictures of 160 x 120 at 24 bits (57 KB each), the size of a small
// clip-art collection; written once for all benchmarks.
const QString& Folder()
{
    static QTemporaryDir dir;
    static bool written = false;
    if (!written) {
        QImage image(160, 120, QImage::Format_RGB32);
        for (int i = 0; i < kFiles; ++i) {
            image.fill(QColor::fromHsv(i % 360, 180, 220));
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 160; x += 2)
                    image.setPixel(x, y, qRgb(x, y, i % 256));
            image.save(dir.filePath(QStringLiteral("pic%1.bmp").arg(i, 4, 10, QLatin1Char('0'))), "BMP");
        }
        written = true;
    }
    static const QString path = dir.path();
    return path;
}

void BM_ListBmpFiles(benchmark::State& state)
{
    const QString dir = Folder();
    for (auto _ : state) {
        QStringList names = CBmpListLoader::ListBmpFiles(dir);
        benchmark::DoNotOptimize(names);
    }
    state.counters["files"] = kFiles;
}
BENCHMARK(BM_ListBmpFiles)->Unit(benchmark::kMillisecond);

void BM_ThumbnailsOneThread(benchmark::State& state)
{
    const QString dir = Folder();
    for (auto _ : state) {
        for (const QString& name : CBmpListLoader::ListBmpFiles(dir)) {
            QImage thumb = MakeBmpThumbnail(QDir(dir).filePath(name));
            benchmark::DoNotOptimize(thumb);
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ThumbnailsOneThread)->Unit(benchmark::kMillisecond);

void BM_ListingThroughWorker(benchmark::State& state)
{
    const QString dir = Folder();
    CBmpListLoader loader;
    qsizetype arrived = 0;
    QObject::connect(&loader, &CBmpListLoader::entriesAdded, [&](const QList<CBmpEntry>& e) { arrived += e.size(); });
    for (auto _ : state) {
        arrived = 0;
        QEventLoop loop;
        QObject::connect(&loader, &CBmpListLoader::finished, &loop, &QEventLoop::quit);
        loader.Start(dir);
        loop.exec();
        if (arrived != kFiles)
            state.SkipWithError("not every file arrived");
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ListingThroughWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Folder();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
