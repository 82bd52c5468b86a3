/*
 * Rebuilds a packed DIB pixel by pixel in a new order. TransformDib parses the layout, copies
 * everything before the bits, then walks the target pixels and fetches the source pixel for each
 * one. Two PixelGrid objects turn top-based coordinates into bit offsets, one for the source and
 * one for the result, which ReadPixel and WritePixel use. Pixel values move as raw bits, so
 * palettes and channel masks stay valid. Header fields and the colour profile are adjusted last,
 * once the new size is known.
 */
#include "platform/dib_transform.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"
#include "platform/dib_decoder.h"
#include "platform/dib_layout.h"

namespace {

// V5 headers keep where the colour profile lies, counted from the header.
constexpr DWORD kV5HeaderSize = 124;
constexpr std::size_t kProfileDataAt = 112;
constexpr std::size_t kProfileSizeAt = 116;

// Bytes in a row, padded to a multiple of four: 3 pixels of 24 bits are 72 bits, so 103 / 32 = 3
// words, 12 bytes.
std::size_t StrideOf(std::size_t width, WORD bitCount) { return ((width * bitCount + 31) / 32) * 4; }

// Where pixel (x, y) lies, as a bit offset into the bits, with rows counted
// from the top whichever way the DIB stores them.
struct PixelGrid {
    std::size_t h, stride;
    WORD bitCount;
    bool topDown;
    PixelGrid(std::size_t w, std::size_t height, WORD bits, bool td)
        : h(height), stride(StrideOf(w, bits)), bitCount(bits), topDown(td)
    {
    }
    // Bottom-up example: with h = 2, a stride of 12 and 24 bits, pixel (1, 0) is at 1 * 96 + 24 =
    // bit 120, byte 15.
    std::size_t Bit(std::size_t x, std::size_t y) const
    {
        return (topDown ? y : h - 1 - y) * stride * 8 + x * bitCount;
    }
};

// Bits beyond the block read as zero.
std::uint32_t ReadPixel(std::span<const std::uint8_t> bits, std::size_t at, WORD bitCount)
{
    // Rounded up to the byte in which the pixel ends, so one cut off halfway also counts as
    // absent.
    if ((at + bitCount + 7) / 8 > bits.size())
        return 0;
    const std::uint8_t* p = bits.data() + at / 8;
    switch (bitCount) {
    // The leftmost pixel sits in the highest bits: at 4 bits, at % 8 = 0 shifts by 4 and at % 8 =
    // 4 by 0.
    case 1: case 2: case 4: return (*p >> (8 - bitCount - at % 8)) & ((1u << bitCount) - 1);
    case 8: return *p;
    case 16: return le::u16(p);
    case 24: return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
    default: return le::u32(p);
    }
}

// Does no bounds check: the caller sizes the buffer for the whole grid. Below 8 bits, the
// neighbours in the same byte are kept.
void WritePixel(std::uint8_t* bits, std::size_t at, WORD bitCount, std::uint32_t v)
{
    std::uint8_t* p = bits + at / 8;
    switch (bitCount) {
    case 1: case 2: case 4: {
        const unsigned shift = unsigned(8 - bitCount - at % 8);
        const unsigned mask = ((1u << bitCount) - 1) << shift;
        *p = std::uint8_t((*p & ~mask) | ((v << shift) & mask));
        break;
    }
    case 8: *p = std::uint8_t(v); break;
    case 16: le::put16(p, std::uint16_t(v)); break;
    case 24:
        p[0] = std::uint8_t(v);
        p[1] = std::uint8_t(v >> 8);
        p[2] = std::uint8_t(v >> 16);
        break;
    default: le::put32(p, v); break;
    }
}

}  // namespace

std::vector<std::uint8_t> TransformDib(std::span<const std::uint8_t> dib, DibTurn how)
{
    const auto layout = ParseDibLayout(dib, nullptr);
    if (!layout)
        return {};
    const DibLayout& L = *layout;
    const bool rle = L.compression == BI_RLE4 || L.compression == BI_RLE8;
    const std::size_t w = std::size_t(L.width), h = std::size_t(L.AbsHeight());
    const bool quarter = how == DibTurn::right || how == DibTurn::left;
    const std::size_t nw = quarter ? h : w, nh = quarter ? w : h;

    // RLE bits are read as the indices they stand for, a byte each, top-down.
    std::vector<std::uint8_t> indices;
    std::span<const std::uint8_t> source = dib.subspan(L.bitsOffset);
    if (rle) {
        indices = DecodeRleIndices(source, L);
        source = indices;
    }
    // For RLE the two grids differ: indices are read at 8 bits, top-down, but written at the DIB's
    // own depth and row order.
    const PixelGrid from(w, h, rle ? 8 : L.bitCount, rle || L.TopDown());
    const PixelGrid to(nw, nh, L.bitCount, L.TopDown());
    const std::size_t bitsSize = to.stride * nh;
    std::vector<std::uint8_t> out(dib.begin(), dib.begin() + std::ptrdiff_t(L.bitsOffset));
    // Zero filling also clears the padding at row ends, which the loop never writes.
    out.resize(L.bitsOffset + bitsSize, 0);
    std::uint8_t* bits = out.data() + L.bitsOffset;
    for (std::size_t y = 0; y < nh; ++y)
        for (std::size_t x = 0; x < nw; ++x) {
            std::size_t sx = x, sy = y;
            switch (how) {
            // With w = 3 and h = 2, target (0, 0) takes source (0, 1): the bottom left corner
            // moves to the top left.
            case DibTurn::right: sx = y; sy = h - 1 - x; break;
            case DibTurn::left: sx = w - 1 - y; sy = x; break;
            case DibTurn::mirror: sx = w - 1 - x; break;
            case DibTurn::flip: sy = h - 1 - y; break;
            }
            WritePixel(bits, to.Bit(x, y), L.bitCount, ReadPixel(source, from.Bit(sx, sy), from.bitCount));
        }

    std::uint8_t* hdr = out.data();
    if (L.core) {
        le::put16(hdr + 4, std::uint16_t(nw));
        le::put16(hdr + 6, std::uint16_t(nh));
    } else {
        le::put32(hdr + 4, std::uint32_t(nw));
        le::put32(hdr + 8, std::uint32_t(L.TopDown() ? -std::int64_t(nh) : std::int64_t(nh)));
        if (rle && L.headerSize >= 20)
            le::put32(hdr + 16, BI_RGB);
        // Each size test makes sure the field lies inside the header, as short ones end before it;
        // here bytes 20 to 23.
        if (L.headerSize >= 24)
            le::put32(hdr + 20, std::uint32_t(bitsSize));
        if (quarter && L.headerSize >= 32) {
            const std::uint32_t xDensity = le::u32(hdr + 24);
            le::put32(hdr + 24, le::u32(hdr + 28));
            le::put32(hdr + 28, xDensity);
        }
    }
    if (L.headerSize >= kV5HeaderSize) {
        // A profile after the bits follows the new bits.
        const std::size_t at = le::u32(dib.data() + kProfileDataAt), size = le::u32(dib.data() + kProfileSizeAt);
        // Testing at first keeps the subtraction from wrapping below zero.
        if (size > 0 && at >= L.bitsOffset && at <= dib.size() && size <= dib.size() - at) {
            // Must precede the insert: out.size() is still the profile's new offset, and growing
            // may move the buffer, leaving hdr and bits dangling.
            le::put32(out.data() + kProfileDataAt, std::uint32_t(out.size()));
            out.insert(out.end(), dib.begin() + std::ptrdiff_t(at), dib.begin() + std::ptrdiff_t(at + size));
        }
    }
    return out;
}
