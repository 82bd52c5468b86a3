#include <gtest/gtest.h>

#include <QByteArray>
#include <QRandomGenerator>
#include <libdeflate.h>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/run_deflate.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Input {
    const char* what;
    Bytes bytes;
};

Bytes Random(std::size_t n, std::uint32_t seed)
{
    QRandomGenerator random(seed);
    Bytes b(n);
    for (std::uint8_t& x : b)
        x = std::uint8_t(random.generate());
    return b;
}

// Filtered rows of a photograph: small differences, a few values common.
Bytes Photo(std::size_t n)
{
    QRandomGenerator random(3);
    Bytes b(n);
    for (std::uint8_t& x : b)
        x = std::uint8_t(int(random.bounded(9)) - 4 + int(random.bounded(9)) - 4);
    return b;
}

// A pixel repeated, now and then another: runs of every length.
Bytes Runs(std::size_t n)
{
    QRandomGenerator random(5);
    Bytes b(n);
    std::uint8_t pixel[3] = {10, 20, 30};
    for (std::size_t i = 0; i < n; ++i) {
        if (random.bounded(400) == 0)
            pixel[i % 3] = std::uint8_t(random.generate());
        b[i] = pixel[i % 3];
    }
    return b;
}

// Byte values as often as the Fibonacci numbers, in no order: a Huffman code
// for them would be deeper than deflate's 15 bits.
Bytes Fibonacci()
{
    Bytes b;
    std::uint32_t f0 = 1, f1 = 1;
    for (int v = 0; v < 26; ++v) {
        b.insert(b.end(), f0, std::uint8_t(v * 9));
        const std::uint32_t next = f0 + f1;
        f0 = f1;
        f1 = next;
    }
    QRandomGenerator random(11);
    for (std::size_t i = b.size() - 1; i > 0; --i)
        std::swap(b[i], b[random.bounded(quint32(i + 1))]);
    return b;
}

Bytes Inflated(const Bytes& z, std::size_t size)
{
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    Bytes out(size + 1);
    std::size_t got = 0;
    const libdeflate_result r = libdeflate_zlib_decompress(d, z.data(), z.size(), out.data(), out.size(), &got);
    libdeflate_free_decompressor(d);
    if (r != LIBDEFLATE_SUCCESS)
        return Bytes(size + 2);  // never the input
    out.resize(got);
    return out;
}

// zlib, which refuses codes that are not complete.
Bytes InflatedByZlib(const Bytes& z, std::size_t size)
{
    const char prefix[4] = {char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
    const QByteArray out = qUncompress(QByteArray(prefix, 4) + QByteArray(reinterpret_cast<const char*>(z.data()), qsizetype(z.size())));
    return Bytes(out.begin(), out.end());
}

}  // namespace

// Whatever the bytes, the stream inflates to them, within the bound; blocks,
// runs of any length, stored blocks and codes folded into 15 bits included.
TEST(RunDeflate, EveryStreamInflatesToItsBytes)
{
    const Input inputs[] = {
        {"nothing", {}},
        {"one byte", {42}},
        {"three bytes", {1, 1, 1}},
        {"zeros across blocks", Bytes(300000, 0)},
        {"random, stored", Random(200000, 1)},
        {"a photograph's rows", Photo(400000)},
        {"runs of a pixel", Runs(300000)},
        {"a block exactly", Photo(1 << 17)},
        {"a block and a byte", Photo((1 << 17) + 1)},
        {"deep code", Fibonacci()},
    };
    for (const Input& in : inputs) {
        SCOPED_TRACE(in.what);
        Bytes z(RunDeflateBound(in.bytes.size()));
        const std::size_t size = RunDeflate(in.bytes, z);
        ASSERT_GT(size, 0u);
        ASSERT_LE(size, z.size());
        z.resize(size);
        EXPECT_EQ(Inflated(z, in.bytes.size()), in.bytes);
        if (!in.bytes.empty()) {
            EXPECT_EQ(InflatedByZlib(z, in.bytes.size()), in.bytes);
        }
    }
}

TEST(RunDeflate, SizesAsExpected)
{
    // Noise costs little more than storing it; runs and small values shrink.
    const Bytes random = Random(200000, 2), zeros(200000, 0), photo = Photo(200000);
    Bytes z(RunDeflateBound(random.size()));
    EXPECT_LT(RunDeflate(random, z), random.size() + random.size() / 1000 + 16);
    EXPECT_LT(RunDeflate(zeros, z), 1000u);
    EXPECT_LT(RunDeflate(photo, z), photo.size() * 52 / 100);
    // Too little room is refused, not overrun.
    Bytes small(RunDeflateBound(photo.size()) - 1);
    EXPECT_EQ(RunDeflate(photo, small), 0u);
}
