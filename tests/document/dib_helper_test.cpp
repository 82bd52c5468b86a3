#include <gtest/gtest.h>

#include <QFile>

#include "document/dib_helper.h"
#include "platform/byte_order.h"
#include "stream_builder.h"
#include "support/test_env.h"

namespace {
QString WriteBmp(const std::vector<std::uint8_t>& dib, std::uint32_t offBits, const char* magic = "BM")
{
    QString path = TempDir() + "/x.bmp";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    std::uint8_t head[14] = {std::uint8_t(magic[0]), std::uint8_t(magic[1])};
    le::put32(head + 2, std::uint32_t(14 + dib.size()));
    le::put32(head + 10, offBits);
    f.write(reinterpret_cast<const char*>(head), 14);
    f.write(reinterpret_cast<const char*>(dib.data()), qint64(dib.size()));
    return path;
}
}  // namespace

TEST(DibHelper, PaletteFollowsTheColourTable)
{
    // 8 bits per pixel with 16 colours used: a 16-entry palette.
    HDIB dib = MakeDibBlock(SmallDib(16));
    CPalette pal;
    ASSERT_TRUE(CDibHelper::MakeDibPalette(dib, &pal));
    ASSERT_EQ(pal.GetEntryCount(), 16);
    EXPECT_EQ(pal.Entries()[3], (PALETTEENTRY{252, 0, 3, 0}));
    EXPECT_EQ(CDibHelper::GetColorTableSize(dib->bytes()), 64);

    // 24 bits per pixel without colours used: no colour table, no palette.
    std::vector<std::uint8_t> rgb(40 + 16, 0);
    le::put32(&rgb[0], 40);
    le::put32(&rgb[4], 2);
    le::put32(&rgb[8], 2);
    le::put16(&rgb[14], 24);
    CPalette none;
    EXPECT_FALSE(CDibHelper::MakeDibPalette(MakeDibBlock(rgb), &none));
    EXPECT_FALSE(CDibHelper::MakeDibPalette(nullptr, &none));
}

TEST(DibHelper, ColourCountNeverReachesPastTheBlock)
{
    auto dib = SmallDib(16);
    le::put32(&dib[32], 0x00FFFFFF);  // claims millions of colours
    EXPECT_EQ(CDibHelper::GetDibColorCount(dib), (dib.size() - 40) / 4);
    CPalette pal;
    EXPECT_TRUE(CDibHelper::MakeDibPalette(MakeDibBlock(dib), &pal));
    EXPECT_EQ(CDibHelper::GetDibColorCount(std::vector<std::uint8_t>(5, 0)), 0);
    // Blocks shorter than a header size field measure 0 and are not read past their end.
    for (std::size_t n = 0; n < 4; ++n) {
        std::vector<std::uint8_t> tiny(n, 12);
        EXPECT_EQ(CDibHelper::GetColorTableSize(tiny), 0) << n;
        EXPECT_EQ(CDibHelper::GetDibWidth(tiny), 0) << n;
        EXPECT_FALSE(CDibHelper::MakeDibPalette(MakeDibBlock(tiny), &pal)) << n;
    }
}

TEST(DibHelper, LoadBmpFileChecksTheMagicAndPacksTheBits)
{
    auto dib = SmallDib(16);
    DWORD size = 0;
    EXPECT_EQ(CDibHelper::LoadBmpFile(WriteBmp(dib, 14 + 40 + 64, "XM"), &size), nullptr);
    EXPECT_EQ(CDibHelper::LoadBmpFile(TempDir() + "/none.bmp", &size), nullptr);

    // Four unused bytes between the colour table and the bits are closed up.
    std::vector<std::uint8_t> gap(dib.begin(), dib.begin() + 40 + 64);
    gap.insert(gap.end(), {0xEE, 0xEE, 0xEE, 0xEE});
    gap.insert(gap.end(), dib.begin() + 40 + 64, dib.end());
    HDIB loaded = CDibHelper::LoadBmpFile(WriteBmp(gap, 14 + 40 + 64 + 4), &size);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(size, dib.size());
    EXPECT_EQ(std::vector<std::uint8_t>(loaded->data(), loaded->data() + loaded->size()), dib);
    EXPECT_EQ(CDibHelper::GetDibWidth(loaded->bytes()), 2);
    EXPECT_EQ(CDibHelper::GetDibHeight(loaded->bytes()), 2);
    EXPECT_EQ(CDibHelper::GetDibBitCount(loaded->bytes()), 8);
}

TEST(DibHelper, PaletteOfABitFieldDibSkipsTheMasks)
{
    // 16 bits per pixel, bit fields after a 40-byte header, then a 2-entry table.
    std::vector<std::uint8_t> dib(40 + 12 + 8 + 4, 0);
    le::put32(&dib[0], 40);
    le::put32(&dib[4], 1);
    le::put32(&dib[8], 1);
    le::put16(&dib[12], 1);
    le::put16(&dib[14], 16);
    le::put32(&dib[16], 3);  // BI_BITFIELDS
    le::put32(&dib[32], 2);
    le::put32(&dib[40], 0xF800);
    le::put32(&dib[44], 0x07E0);
    le::put32(&dib[48], 0x001F);
    dib[52 + 2] = 200;  // red of entry 0
    dib[56 + 1] = 100;  // green of entry 1
    CPalette pal;
    ASSERT_TRUE(CDibHelper::MakeDibPalette(MakeDibBlock(dib), &pal));
    ASSERT_EQ(pal.GetEntryCount(), 2);
    EXPECT_EQ(pal.Entries()[0], (PALETTEENTRY{200, 0, 0, 0}));
    EXPECT_EQ(pal.Entries()[1], (PALETTEENTRY{0, 100, 0, 0}));
}
