// Hand-made DIB blocks: exact pixels for the RLE codes and bit fields, and damaged
// blocks that must decode only their valid part or nothing. Blocks are decoded
// from buffers of exactly their size, so a read past the end shows under ASan.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "platform/dib_decoder.h"
#include "platform/dib_layout.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, unsigned v)
{
    // The casts drop the higher bits, so the low byte goes first and whatever lies above 16 bits
    // is ignored.
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
void Put32(Bytes& b, DWORD v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void Append(Bytes& b, std::initializer_list<unsigned> bytes)
{
    for (unsigned v : bytes)
        b.push_back(std::uint8_t(v));
}

// A BITMAPINFOHEADER, cut or zero-padded to `size` bytes for the other kinds.
Bytes Header(LONG width, LONG height, WORD bitCount, DWORD compression = BI_RGB, DWORD used = 0, DWORD size = 40)
{
    // The order is that of BITMAPINFOHEADER: size, width, height, planes, bit count, compression,
    // image size, two resolutions, colours used, colours important. The image size stays 0, so the
    // decoder has to work from the dimensions.
    Bytes b;
    Put32(b, size);
    Put32(b, DWORD(width));
    // A negative height survives the cast as two's complement: -3 is stored as 0xFFFFFFFD and
    // marks a picture whose top row comes first.
    Put32(b, DWORD(height));
    Put16(b, 1);
    Put16(b, bitCount);
    Put32(b, compression);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, used);
    Put32(b, 0);
    // The first field still states this size. 16 bytes end right after the bit count; 124 add 84
    // zero bytes, in which the masks of the larger headers lie.
    b.resize(size, 0);
    return b;
}

// Colour-table entry i: never black, so black shows an index beyond the table.
QRgb Entry(int i) { return qRgb(0x20 + i, 0x40 + i, 0x60 + i); }

void AppendTable(Bytes& b, int n)
{
    for (int i = 0; i < n; ++i) {
        QRgb c = Entry(i);
        // The table stores blue first and a zero fourth byte, the reverse of the order in which
        // qRgb takes its arguments.
        Append(b, {unsigned(qBlue(c)), unsigned(qGreen(c)), unsigned(qRed(c)), 0});
    }
}

// A paletted block with `entries` colours, followed by `bits`.
Bytes Paletted(LONG width, LONG height, WORD bitCount, DWORD compression, int entries,
               std::initializer_list<unsigned> bits)
{
    // Colours used states the entries really written, so a table may be smaller than the bit count
    // allows, such as 2 colours at 8 bits.
    Bytes b = Header(width, height, bitCount, compression, DWORD(entries));
    AppendTable(b, entries);
    Append(b, bits);
    return b;
}

QImage DecodeExact(const Bytes& bytes)
{
    // A vector may own more memory than its size. In an array of the exact length, the byte after
    // the last one lies outside the allocation. The array is freed on return, so the image has to
    // own its pixels.
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), copy.get());
    return DecodeDib(std::span<const std::uint8_t>(copy.get(), bytes.size()));
}

// The picture top row first, each pixel as its colour-table index in hex, '.' for
// black and '?' for anything else.
std::vector<std::string> Picture(const QImage& image)
{
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            QRgb c = image.pixel(x, y);
            // '!' stands for a pixel that is not fully opaque. The loop below cannot replace it,
            // since qRgb gives the entries an alpha of 255. Indices from 16 on have no digit and
            // show as '?'.
            char ch = qAlpha(c) != 255 ? '!' : (c & 0xFFFFFF) == 0 ? '.' : '?';
            for (int i = 0; i < 16; ++i)
                if (c == Entry(i))
                    ch = "0123456789ABCDEF"[i];
            row += ch;
        }
        rows.push_back(row);
    }
    return rows;
}

using Rows = std::vector<std::string>;

struct PictureCase {
    const char* name;
    Bytes dib;
    Rows expected;
};

void ExpectPictures(const std::vector<PictureCase>& cases)
{
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = DecodeExact(c.dib);
        // ASSERT leaves this function, so after a null image the remaining cases of the list are
        // not run.
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.format(), QImage::Format_RGB32);
        EXPECT_EQ(Picture(image), c.expected);
    }
}

}  // namespace

TEST(DibDecoder, RleCodesDrawBottomUp)
{
    // In the first case 2, 1 fills x = 0 and 1 of the bottom row. The delta 1, 1 moves from x = 2
    // to x = 3 one row up, where 1, 2 draws a single 2. After the line end, 0, 3 copies 3, 4, 5 to
    // the top row and skips one pad byte. Pixels that no code reaches show entry 0. In the rle4
    // case five nibbles take three bytes, so a fourth pads them.
    ExpectPictures({
        // Run, delta, run, end of line, absolute run with its pad byte, end of bitmap.
        {"rle8", Paletted(4, 3, 8, BI_RLE8, 16, {2, 1, 0, 2, 1, 1, 1, 2, 0, 0, 0, 3, 3, 4, 5, 0, 0, 1}),
         {"3450", "0002", "1100"}},
        // Runs alternate their two nibbles; absolute runs of odd byte length are padded.
        {"rle4", Paletted(5, 3, 4, BI_RLE4, 16, {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 0, 0, 5, 0x67, 0x89, 0xA0, 0, 0, 1}),
         {"6789A", "34500", "12121"}},
        // Pixels past the row's end are dropped, not carried to the next row.
        {"run past the row end", Paletted(4, 3, 8, BI_RLE8, 16, {6, 7, 0, 0, 1, 8, 0, 1}), {"0000", "8000", "7777"}},
        {"absolute run past the row end", Paletted(2, 2, 8, BI_RLE8, 16, {0, 4, 1, 2, 3, 4, 1, 5, 0, 1}),
         {"00", "12"}},
        {"rle4 run past the row end", Paletted(3, 1, 4, BI_RLE4, 16, {255, 0x12, 0, 1}), {"121"}},
    });
}

TEST(DibDecoder, DamagedRleKeepsWhatWasDecoded)
{
    // A position outside the image swallows pixels but does not stop the decoding. After the delta
    // of 9 in a row of 4, the run 2, 2 is lost, yet the line end still leads to the next row,
    // where 1, 3 draws. A delta of five rows up leaves no row to draw in. Where the data stops
    // inside a code, the pixels already given stay: of 0, 4, 5, 6 the 5 and 6 are kept.
    ExpectPictures({
        {"delta above the top", Paletted(4, 2, 8, BI_RLE8, 16, {2, 1, 0, 2, 0, 5, 2, 2}), {"0000", "1100"}},
        {"delta beyond the row end", Paletted(4, 2, 8, BI_RLE8, 16, {1, 1, 0, 2, 9, 0, 2, 2, 0, 0, 1, 3}),
         {"3000", "1000"}},
        {"ends inside an absolute run", Paletted(4, 1, 8, BI_RLE8, 16, {0, 4, 5, 6}), {"5600"}},
        {"rle4 ends inside an absolute run", Paletted(4, 1, 4, BI_RLE4, 16, {0, 4, 0x56}), {"5600"}},
        {"ends inside a delta", Paletted(4, 2, 8, BI_RLE8, 16, {1, 1, 0, 2, 1}), {"0000", "1000"}},
        {"ends after half a code", Paletted(4, 1, 8, BI_RLE8, 16, {2, 1, 5}), {"1100"}},
        {"no end-of-bitmap code", Paletted(4, 1, 8, BI_RLE8, 16, {4, 3}), {"3333"}},
        {"more rows than the image", Paletted(2, 2, 8, BI_RLE8, 16, {2, 1, 0, 0, 2, 2, 0, 0, 2, 3, 0, 0, 2, 4}),
         {"22", "11"}},
        {"index beyond the table", Paletted(3, 1, 8, BI_RLE8, 2, {1, 1, 1, 2, 1, 255}), {"1.."}},
    });
}

TEST(DibDecoder, UncompressedBitsCutShortKeepTheRowsPresent)
{
    // Rows are padded to four bytes. Bottom-up, six bytes give the full row 1234 and half of the
    // row above it. Three 4-bit pixels take two bytes and two of padding, and the last row may
    // come without that padding. In the 1-bit case 0x40 is binary 01, so the second pixel asks for
    // entry 1 of a table with one entry and turns black.
    ExpectPictures({
        // Missing data reads as zero bits: colour-table entry 0.
        {"bottom-up", Paletted(4, 3, 8, BI_RGB, 16, {1, 2, 3, 4, 5, 6}), {"0000", "5600", "1234"}},
        {"top-down", Paletted(2, -3, 8, BI_RGB, 16, {1, 2, 0}), {"12", "00", "00"}},
        {"last row without its padding", Paletted(3, 2, 4, BI_RGB, 16, {0x12, 0x30, 0, 0, 0x45, 0x60}),
         {"456", "123"}},
        {"indices beyond the table", Paletted(4, 1, 8, BI_RGB, 3, {0, 2, 3, 255}), {"02.."}},
        {"1 bit with one entry", Paletted(2, 1, 1, BI_RGB, 1, {0x40, 0, 0, 0}), {"0."}},
    });

    // True colour: missing pixels are black.
    Bytes dib = Header(2, 2, 24);
    // Pixels are stored blue, green, red. Five bytes hold the bottom left pixel and the blue and
    // green of its neighbour, whose red then reads as 0. The top row has no data.
    Append(dib, {0x30, 0x20, 0x10, 0x60, 0x50});
    QImage image = DecodeExact(dib);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixel(0, 1), qRgb(0x10, 0x20, 0x30));
    EXPECT_EQ(image.pixel(1, 1), qRgb(0x00, 0x50, 0x60));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 0));
}

TEST(DibDecoder, BitFieldsOfAnyWidthAndPosition)
{
    struct Case {
        const char* name;
        Bytes dib;
        QRgb expected;
    };
    // One pixel with three masks: after a 40-byte header, else inside the header;
    // the alpha mask of alpha bit fields follows headers too short for it.
    auto fields = [](WORD bitCount, DWORD compression, DWORD r, DWORD g, DWORD b, DWORD pixel, DWORD size = 40) {
        Bytes dib = Header(1, 1, bitCount, compression, 0, size);
        Bytes masks;
        Put32(masks, r);
        Put32(masks, g);
        Put32(masks, b);
        // Larger headers already have room for the three masks at offset 40, filled with zeros by
        // Header, so there they are overwritten and the block does not grow.
        if (size == 40)
            dib.insert(dib.end(), masks.begin(), masks.end());
        else
            std::copy(masks.begin(), masks.end(), dib.begin() + 40);
        if (compression == BI_ALPHABITFIELDS && size < 56)
            Put32(dib, 0xFF000000);
        // A 16-bit pixel is written as four bytes as well: the upper two serve as the padding of
        // its row.
        Put32(dib, pixel);
        return dib;
    };
    // A channel is scaled to the range 0 to 255. In 0x8410 red and blue are 16 of 31, which gives
    // 132, and green is 32 of 63, which gives 130. With the nibbles swapped, 0xF00F sets red and
    // blue in full and leaves green at 0. A 32-bit channel multiplied by 255 does not fit in 32
    // bits, so the scaling needs wider arithmetic or a shift first. In the 555 default, 0xFC00 has
    // the five red bits set and one ignored bit above them.
    const Case cases[] = {
        {"565", fields(16, BI_BITFIELDS, 0xF800, 0x07E0, 0x001F, 0xFFFF), qRgb(255, 255, 255)},
        {"565 mid", fields(16, BI_BITFIELDS, 0xF800, 0x07E0, 0x001F, 0x8410), qRgb(132, 130, 132)},
        {"swapped nibbles", fields(16, BI_BITFIELDS, 0x000F, 0x00F0, 0xF000, 0xF00F), qRgb(255, 0, 255)},
        {"one bit each", fields(16, BI_BITFIELDS, 0x8000, 0x4000, 0x0001, 0x8001), qRgb(255, 0, 255)},
        {"16-bit masks above the pixel are ignored", fields(16, BI_BITFIELDS, 0xFFFF0000, 0x00FF, 0xFF00, 0x12FF),
         qRgb(0, 255, 0x12)},
        {"zero masks draw black", fields(32, BI_BITFIELDS, 0, 0, 0, 0xFFFFFFFF), qRgb(0, 0, 0)},
        {"a 32-bit wide channel", fields(32, BI_BITFIELDS, 0xFFFFFFFF, 0, 0, 0x80000000), qRgb(128, 0, 0)},
        {"a 20-bit channel", fields(32, BI_BITFIELDS, 0, 0xFFFFF000, 0, 0xFFFFF000), qRgb(0, 255, 0)},
        {"alpha bit fields", fields(32, BI_ALPHABITFIELDS, 0xFF, 0xFF00, 0xFF0000, 0x00332211), qRgb(0x11, 0x22, 0x33)},
        {"V2 header keeps its masks", fields(32, BI_BITFIELDS, 0xFF, 0xFF00, 0xFF0000, 0x00332211, 52),
         qRgb(0x11, 0x22, 0x33)},
        {"V2 header with the alpha mask after it", fields(32, BI_ALPHABITFIELDS, 0xFF, 0xFF00, 0xFF0000, 0x00332211, 52),
         qRgb(0x11, 0x22, 0x33)},
        {"V5 header", fields(32, BI_BITFIELDS, 0xFF000000, 0xFF0000, 0xFF00, 0x112233FF, 124), qRgb(0x11, 0x22, 0x33)},
        // Without bit fields the defaults hold, whatever a V5 header's masks say.
        {"16-bit default 555, top bit ignored", fields(16, BI_RGB, 0, 0, 0, 0xFC00, 124), qRgb(255, 0, 0)},
        {"32-bit default 888, alpha ignored", fields(32, BI_RGB, 0xFF, 0, 0, 0x00112233, 124), qRgb(0x11, 0x22, 0x33)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = DecodeExact(c.dib);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.pixel(0, 0), c.expected) << std::hex << image.pixel(0, 0);
    }
}

TEST(DibDecoder, SmallOs2HeaderAndCoreTable)
{
    // A header of 16 bytes ends after the bit count. Compression and colours used are not there
    // and must count as 0, not be read from the pixels that follow.
    Bytes os2 = Header(1, 1, 24, BI_RGB, 0, 16);
    Append(os2, {0x30, 0x20, 0x10, 0});
    QImage image = DecodeExact(os2);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixel(0, 0), qRgb(0x10, 0x20, 0x30));

    // The 12-byte core header has 16-bit dimensions, here 2 x 1 at 1 bit, and its table has three
    // bytes per colour and no fourth. The pixel byte 0x40 is binary 01, so the left pixel takes
    // the first colour and the right one the second.
    Bytes core;
    Put32(core, 12);
    Put16(core, 2);
    Put16(core, 1);
    Put16(core, 1);
    Put16(core, 1);
    Append(core, {0x03, 0x02, 0x01, 0x30, 0x20, 0x10, 0x40, 0, 0, 0});
    image = DecodeExact(core);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixel(0, 0), qRgb(0x01, 0x02, 0x03));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0x10, 0x20, 0x30));
    EXPECT_EQ(DibColorTable(core), (QVector<QRgb>{qRgb(1, 2, 3), qRgb(0x10, 0x20, 0x30)}));
}

TEST(DibDecoder, ColourTableAsStored)
{
    // The table comes back with the 3 entries stated, not filled up to the 256 that 8 bits could
    // address.
    EXPECT_EQ(DibColorTable(Paletted(1, 1, 8, BI_RGB, 3, {0, 0, 0, 0})), (QVector<QRgb>{Entry(0), Entry(1), Entry(2)}));
    // A true-colour DIB may carry a table too.
    EXPECT_EQ(DibColorTable(Paletted(1, 1, 24, BI_RGB, 2, {0, 0, 0, 0})).size(), 2);
    // At 24 bits, with colours used at 0, there is no table, and the pixel bytes must not be taken
    // for one.
    Bytes plain = Header(1, 1, 24);
    Append(plain, {0, 0, 0, 0});
    EXPECT_TRUE(DibColorTable(plain).isEmpty());
    EXPECT_TRUE(DibColorTable(Bytes{1, 2, 3}).isEmpty());
}

TEST(DibDecoder, BlocksThatCannotBeDrawnGiveNullImages)
{
    // Supplies pixel data, so that a block is refused for its header and not for having no bits. 4
    // x 4 pixels at 24 bits need 48 bytes, so 64 are plenty.
    auto withBits = [](Bytes b, std::size_t n) {
        b.resize(b.size() + n, 0x11);
        return b;
    };
    // resize can also lengthen, so n has to be smaller than the block.
    auto cut = [](Bytes b, std::size_t n) {
        b.resize(n);
        return b;
    };
    // Two of the three masks are present, and the block ends where the third should begin.
    Bytes masksCut = Header(4, 4, 16, BI_BITFIELDS);
    Put32(masksCut, 0xF800);
    Put32(masksCut, 0x07E0);
    struct Case {
        const char* name;
        Bytes dib;
    };
    // Bits that are merely cut short still decode, as shown above, so the oversized pictures must
    // be refused for their dimensions and not for their 64 bytes of data. The most negative height
    // has no positive counterpart in an int and must be caught before its sign is dropped.
    // Compression 3 and 4 mean bit fields and JPEG in Windows headers but Huffman and RLE24 after
    // the 64-byte OS/2 header, so the header size decides how they are read.
    const Case cases[] = {
        {"empty", {}},
        {"shorter than any header", cut(Header(4, 4, 8), 11)},
        {"header cut", cut(Header(4, 4, 24), 30)},
        {"header size 7", withBits(Header(4, 4, 24, BI_RGB, 0, 7), 64)},
        {"header size 66", withBits(Header(4, 4, 24, BI_RGB, 0, 66), 64)},
        {"header size larger than the block", cut(withBits(Header(4, 4, 24, BI_RGB, 0, 124), 64), 100)},
        {"colour table cut", cut(Paletted(4, 4, 8, BI_RGB, 256, {}), 40 + 40)},
        {"colours used beyond any table", withBits(Header(4, 4, 8, BI_RGB, 0x7FFFFFFF), 64)},
        {"no bits at all", Paletted(4, 4, 8, BI_RGB, 16, {})},
        {"bit-field masks cut", masksCut},
        {"V2 alpha mask cut", Header(1, 1, 32, BI_ALPHABITFIELDS, 0, 52)},
        {"bit fields at 24 bits", withBits(Header(4, 4, 24, BI_BITFIELDS), 64)},
        {"OS/2 Huffman", withBits(Header(4, 4, 1, 3, 0, 64), 64)},
        {"OS/2 RLE24", withBits(Header(4, 4, 24, 4, 0, 64), 64)},
        {"OS/2 alpha bit fields", withBits(Header(4, 4, 32, BI_ALPHABITFIELDS, 0, 64), 64)},
        {"JPEG", withBits(Header(4, 4, 0, BI_JPEG), 64)},
        {"PNG", withBits(Header(4, 4, 0, BI_PNG), 64)},
        {"unknown compression", withBits(Header(4, 4, 24, 7), 64)},
        {"RLE8 at 4 bits", withBits(Paletted(4, 4, 4, BI_RLE8, 16, {}), 8)},
        {"RLE4 at 8 bits", withBits(Paletted(4, 4, 8, BI_RLE4, 16, {}), 8)},
        {"top-down RLE", withBits(Paletted(4, -4, 8, BI_RLE8, 16, {}), 8)},
        {"bit count 0", withBits(Header(4, 4, 0), 64)},
        {"bit count 3", withBits(Header(4, 4, 3), 64)},
        {"bit count 64", withBits(Header(4, 4, 64), 256)},
        {"width 0", withBits(Header(0, 4, 24), 64)},
        {"negative width", withBits(Header(-4, 4, 24), 64)},
        {"height 0", withBits(Header(4, 0, 24), 64)},
        {"most negative height", withBits(Header(4, INT_MIN, 24), 64)},
        {"width 2^31 - 1", withBits(Header(0x7FFFFFFF, 1, 24), 64)},
        {"65537 wide", withBits(Header(65537, 1, 8), 64)},
        {"65537 high top-down", withBits(Header(1, -65537, 8), 64)},
        {"65536 x 65536", withBits(Header(65536, 65536, 1), 64)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(DecodeExact(c.dib).isNull());
    }
}

TEST(DibDecoder, RleFloodStaysInsideTheImage)
{
    // Runs and absolute runs far longer than the rows, then deltas and line ends
    // aimed past every edge of a 3 x 2 image.
    Bytes dib = Header(3, 2, 8, BI_RLE8, 3);
    AppendTable(dib, 3);
    // A run does not wrap, so of these 12750 pixels the first three fill the bottom row and the
    // rest are dropped.
    for (int i = 0; i < 50; ++i)
        Append(dib, {255, 1});
    Append(dib, {0, 0, 0, 255});
    // 255 indices and one pad byte, as absolute runs are padded to an even length. Without
    // skipping it, the decoder would read the codes that follow out of step.
    dib.insert(dib.end(), 256, 2);
    // A round asks for 255 columns and 255 rows, then a line end: 50 of them aim 12800 rows up,
    // far beyond the two that exist.
    for (int i = 0; i < 50; ++i)
        Append(dib, {0, 2, 255, 255, 0, 0});
    QImage image = DecodeExact(dib);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(Picture(image), (Rows{"222", "111"}));

    Bytes rle4 = Header(3, 2, 4, BI_RLE4, 3);
    AppendTable(rle4, 3);
    Append(rle4, {0, 255});
    // 255 nibbles need 128 bytes, an even number, so no pad byte follows. The first three pixels
    // fill the bottom row; the run of 0x22 after the line end fills the top one.
    rle4.insert(rle4.end(), 128, 0x11);
    Append(rle4, {0, 0, 255, 0x22, 0, 2, 255, 255, 0, 0, 0, 0});
    image = DecodeExact(rle4);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(Picture(image), (Rows{"222", "111"}));
}
