// Reading very large PNG pictures into the 2048-pixel picture an embedded item
// keeps, with the memory that takes beyond what the process had before; and
// deflating a PDF picture's rows, a photograph's and flat art's, by igzip and
// by the choice of igzip or runs.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <png.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/png_reader.h"
#include "platform/png_writer.h"

namespace {

// Grey, light on the right half; written a row at a time.
QByteArray GreyPng(std::uint32_t w, std::uint32_t h)
{
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<QByteArray*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), qsizetype(n));
        },
        nullptr);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<std::uint8_t> row(w, 0);
    std::fill(row.begin() + w / 2, row.end(), 0xFF);
    for (std::uint32_t y = 0; y < h; ++y)
        png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The process's resident memory now and at its highest since the last reset,
// in kilobytes.
long StatusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    return 0;
}

void ResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void BM_ReadLargePng(benchmark::State& state)
{
    const auto w = std::uint32_t(state.range(0)), h = std::uint32_t(state.range(1));
    const QByteArray png = GreyPng(w, h);
    const std::span data(reinterpret_cast<const std::uint8_t*>(png.constData()), std::size_t(png.size()));
    const QSize size = QSize(int(w), int(h)).scaled(2048, 2048, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // Large blocks straight from the system and back, so that each run's peak
    // counts what it takes, not what an earlier one left for reuse.
    ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
    ResetPeak();
    const long before = StatusKilobytes("VmRSS:");
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodePngScaled(data, size, std::uint64_t(1) << 28));
    state.counters["peak_MB"] = double(StatusKilobytes("VmHWM:") - before) / 1024;
    state.counters["file_KB"] = double(png.size()) / 1024;
}
BENCHMARK(BM_ReadLargePng)->Args({8000, 8000})->Args({16384, 16384})->Args({1000000, 256})->Unit(benchmark::kMillisecond);

// A 256 x 256 picture as the benchmark books hold: smooth colours with a
// little noise (0), or flat art, discs of one colour on white (1).
QImage Picture(int kind)
{
    QImage image(256, 256, QImage::Format_RGB32);
    QRandomGenerator random(4);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            if (kind == 0) {
                auto near = [&](int v) { return std::clamp(v + int(random.bounded(9)) - 4, 0, 255); };
                image.setPixel(x, y, qRgb(near(x / 2 + 60), near(y / 2 + 40), near((x + y) / 4 + 90)));
            } else {
                const int d = (x - 128) * (x - 128) + (y - 128) * (y - 128);
                image.setPixel(x, y, d < 90 * 90 ? qRgb(200, 40, 60) : d < 100 * 100 ? qRgb(100, 20, 30) : qRgb(255, 255, 255));
            }
        }
    return image;
}

void BM_DeflatePicture(benchmark::State& state)
{
    const QImage image = Picture(int(state.range(0)));
    CRowEncoder encoder(1, state.range(1) ? Deflater::picture : Deflater::igzip);
    std::size_t size = 0;
    for (auto _ : state) {
        encoder.Start(256, 256);
        for (int y = 0; y < 256; ++y)
            encoder.PutRow(reinterpret_cast<const QRgb*>(image.constScanLine(y)));
        size = encoder.Finish().size();
    }
    state.counters["ratio"] = double(size) / (256 * (3 * 256 + 1));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 256 * (3 * 256 + 1));
}
// Photograph, flat art; igzip, igzip or runs.
BENCHMARK(BM_DeflatePicture)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
