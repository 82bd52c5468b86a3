// Decoding 1000 x 1000 DIBs of the common kinds, as every repaint does, and
// turning them a quarter, as the turn commands rewrite them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/byte_order.h"
#include "platform/dib_decoder.h"
#include "platform/dib_layout.h"
#include "platform/dib_transform.h"

namespace {

constexpr int kSide = 1000;

// Lays out a 40-byte header, then three masks or a colour table if needed, then the pixels. The
// count of used colours stays 0, which in a DIB with a palette means the full table: 256, 16 or 2
// entries.
std::vector<std::uint8_t> MakeDib(WORD bitCount, DWORD compression)
{
    const bool bitfields = compression == BI_BITFIELDS;
    const DWORD entries = bitCount <= 8 ? 1u << bitCount : 0;
    std::vector<std::uint8_t> dib(40 + (bitfields ? 12 : 0) + entries * 4, 0);
    std::uint8_t* p = dib.data();
    le::put32(p, 40);
    le::put32(p + 4, kSide);
    le::put32(p + 8, kSide);
    le::put16(p + 12, 1);
    le::put16(p + 14, bitCount);
    le::put32(p + 16, compression);
    if (bitfields) {
        le::put32(p + 40, 0xF800);
        le::put32(p + 44, 0x07E0);
        le::put32(p + 48, 0x001F);
    }
    // Entry i is the grey (i, i, i), so the 4-bit table only reaches 15. The table starts right
    // after the header, since masks are used only with 16 bits, where there are no entries.
    for (DWORD i = 0; i < entries; ++i)
        le::put32(p + 40 + 4 * i, i * 0x010101);

    std::uint32_t seed = 12345;
    // The top byte is taken because the low bits of such a generator repeat after short periods.
    auto next = [&seed] { return std::uint8_t((seed = seed * 1103515245 + 12345) >> 24); };
    if (compression == BI_RLE8) {
        // Short runs of varied colours, a realistic worst case for RLE.
        for (int y = 0; y < kSide; ++y) {
            // Each run is a count and a colour index. 250 runs and the end mark make 502 bytes a
            // row.
            for (int x = 0; x < kSide; x += 4) {
                dib.push_back(4);
                dib.push_back(next());
            }
            // A zero count starts an escape: 0 0 ends the row, and 0 1 after the last row ends the
            // bitmap.
            dib.push_back(0);
            dib.push_back(0);
        }
        dib.push_back(0);
        dib.push_back(1);
    } else {
        // Rows are padded to four bytes: at 1 bit, 1031 / 32 = 32 words give 128 bytes for 125 of
        // pixels.
        std::size_t stride = ((std::size_t(kSide) * bitCount + 31) / 32) * 4;
        for (std::size_t i = 0; i < stride * kSide; ++i)
            dib.push_back(next());
    }
    return dib;
}

// The DIB is made once, before the timed loop. Items are pixels, so the rates of the formats can
// be compared directly.
void BM_Decode(benchmark::State& state, WORD bitCount, DWORD compression)
{
    std::vector<std::uint8_t> dib = MakeDib(bitCount, compression);
    for (auto _ : state) {
        QImage image = DecodeDib(dib);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

BENCHMARK_CAPTURE(BM_Decode, rgb24, 24, BI_RGB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, rgb32, 32, BI_RGB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, rgb16_565, 16, BI_BITFIELDS)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, pal8, 8, BI_RGB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, pal4, 4, BI_RGB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, pal1, 1, BI_RGB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, rle8, 8, BI_RLE8)->Unit(benchmark::kMillisecond);

void BM_TurnRight(benchmark::State& state, WORD bitCount, DWORD compression)
{
    std::vector<std::uint8_t> dib = MakeDib(bitCount, compression);
    // Every pass turns the same source; the result is not fed back, so the work stays equal.
    for (auto _ : state) {
        std::vector<std::uint8_t> turned = TransformDib(dib, DibTurn::right);
        benchmark::DoNotOptimize(turned.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

BENCHMARK_CAPTURE(BM_TurnRight, rgb24, 24, BI_RGB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TurnRight, rgb32, 32, BI_RGB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TurnRight, pal8, 8, BI_RGB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TurnRight, pal1, 1, BI_RGB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TurnRight, rle8, 8, BI_RLE8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
