#include "platform/png_writer.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

void Put32(QByteArray& out, std::uint32_t v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(b, 4);
}

void Chunk(QByteArray& out, const char* type, const std::uint8_t* data, std::size_t size)
{
    Put32(out, std::uint32_t(size));
    const qsizetype start = out.size();
    out.append(type, 4);
    if (size > 0)
        out.append(reinterpret_cast<const char*>(data), qsizetype(size));
    Put32(out, libdeflate_crc32(0, out.constData() + start, std::size_t(out.size() - start)));
}

// The filters of the format, each over a whole row, giving the usual measure of
// how well the row will compress: the sum of its bytes taken as small signed
// numbers. Separate loops, so that the compiler can vectorise them. The "bytes
// to the left" are those of the pixel before (three back), zero at the start.
enum Filter : std::uint8_t { kNone, kSub, kUp, kAverage, kPaeth, kFilters };

inline unsigned Magnitude(std::uint8_t v) { return unsigned(std::abs(int(std::int8_t(v)))); }

std::uint64_t FilterRow(Filter f, const std::uint8_t* __restrict cur, const std::uint8_t* __restrict prev,
                        std::size_t n, std::uint8_t* __restrict out)
{
    constexpr std::size_t bpp = 3;
    const std::size_t head = std::min(n, bpp);
    std::uint64_t cost = 0;
    switch (f) {
    case kNone:
        for (std::size_t i = 0; i < n; ++i)
            cost += Magnitude(out[i] = cur[i]);
        break;
    case kSub:
        for (std::size_t i = 0; i < head; ++i)
            cost += Magnitude(out[i] = cur[i]);
        for (std::size_t i = bpp; i < n; ++i)
            cost += Magnitude(out[i] = std::uint8_t(cur[i] - cur[i - bpp]));
        break;
    case kUp:
        for (std::size_t i = 0; i < n; ++i)
            cost += Magnitude(out[i] = std::uint8_t(cur[i] - prev[i]));
        break;
    case kAverage:
        for (std::size_t i = 0; i < head; ++i)
            cost += Magnitude(out[i] = std::uint8_t(cur[i] - (prev[i] >> 1)));
        for (std::size_t i = bpp; i < n; ++i)
            cost += Magnitude(out[i] = std::uint8_t(cur[i] - ((unsigned(cur[i - bpp]) + prev[i]) >> 1)));
        break;
    case kPaeth:
        for (std::size_t i = 0; i < head; ++i)
            cost += Magnitude(out[i] = std::uint8_t(cur[i] - prev[i]));
        for (std::size_t i = bpp; i < n; ++i) {
            const int a = cur[i - bpp], b = prev[i], c = prev[i - bpp];
            const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
            const int predictor = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
            cost += Magnitude(out[i] = std::uint8_t(cur[i] - predictor));
        }
        break;
    default:
        break;
    }
    return cost;
}

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

}  // namespace

QByteArray EncodePng(const QImage& image, int level)
{
    if (image.isNull())
        return {};
    const QImage rgb = image.format() == QImage::Format_RGB888 ? image : image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull())
        return {};
    const std::size_t w = std::size_t(rgb.width()), h = std::size_t(rgb.height()), n = w * 3;
    try {
        std::vector<std::uint8_t> filtered((n + 1) * h);
        std::vector<std::uint8_t> zero(n, 0);
        std::array<std::vector<std::uint8_t>, kFilters> trial;
        for (auto& t : trial)
            t.resize(n);
        const std::uint8_t* prev = zero.data();
        for (std::size_t y = 0; y < h; ++y) {
            const std::uint8_t* cur = rgb.constScanLine(int(y));
            // Up first: a row like the one above (blank paper) costs nothing and
            // needs no other trial.
            int best = kUp;
            std::uint64_t bestCost = FilterRow(kUp, cur, prev, n, trial[kUp].data());
            for (Filter f : {kSub, kPaeth, kAverage, kNone}) {
                if (bestCost == 0)
                    break;
                const std::uint64_t cost = FilterRow(f, cur, prev, n, trial[f].data());
                if (cost < bestCost) {
                    bestCost = cost;
                    best = f;
                }
            }
            std::uint8_t* out = filtered.data() + y * (n + 1);
            out[0] = std::uint8_t(best);
            std::memcpy(out + 1, trial[std::size_t(best)].data(), n);
            prev = cur;
        }

        std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(libdeflate_alloc_compressor(level));
        if (!compressor)
            return {};
        std::vector<std::uint8_t> z(libdeflate_zlib_compress_bound(compressor.get(), filtered.size()));
        const std::size_t zsize =
            libdeflate_zlib_compress(compressor.get(), filtered.data(), filtered.size(), z.data(), z.size());
        if (zsize == 0)
            return {};

        QByteArray png;
        png.reserve(qsizetype(zsize + 64));
        png.append("\x89PNG\r\n\x1a\n", 8);
        const std::uint8_t header[13] = {
            std::uint8_t(w >> 24), std::uint8_t(w >> 16), std::uint8_t(w >> 8), std::uint8_t(w),
            std::uint8_t(h >> 24), std::uint8_t(h >> 16), std::uint8_t(h >> 8), std::uint8_t(h),
            8, 2, 0, 0, 0,  // 8 bits, RGB, deflate, adaptive filters, no interlace
        };
        Chunk(png, "IHDR", header, sizeof header);
        constexpr std::size_t kMaxChunk = std::size_t(1) << 30;
        for (std::size_t at = 0; at < zsize; at += kMaxChunk)
            Chunk(png, "IDAT", z.data() + at, std::min(kMaxChunk, zsize - at));
        Chunk(png, "IEND", nullptr, 0);
        return png;
    } catch (const std::bad_alloc&) {
        return {};
    }
}
