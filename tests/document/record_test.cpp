/*
 * Pins the binary layout of an object's record and the way its shorter, older sizes are read.
 * WriteRecord turns an OBJECTRECORD into bytes that are checked at fixed offsets, and ReadRecord
 * takes them back with a length that says how many are valid. Moving a field breaks these tests,
 * as it would break stored documents.
 */
#include <gtest/gtest.h>

#include "document/page_object.h"
#include "platform/byte_order.h"
#include "res/resource.h"

TEST(ObjectRecord, FieldsLieAtTheirStoredOffsets)
{
    OBJECTRECORD r;
    r.m_nType = OBJTYPE_LINE;
    r.m_rect = RECT{1, 2, 3, 4};
    r.m_hDib = 0x11;
    r.m_dwDibSize = 0x22;
    r.m_bTransparent = 1;
    r.m_bSelected = 1;
    r.m_nPage = 7;
    r.m_nZOrder = 9;
    r.m_logFont.lfHeight = -16;
    r.m_logFont.lfWeight = 700;
    r.m_logFont.lfItalic = 0x33;
    r.m_logFont.lfPitchAndFamily = 0x44;
    r.m_logFont.lfFaceName[0] = 'A';
    r.m_crTextColor = 0x00ABCDEF;
    r.m_nAlign = 2;
    r.m_crFillColor = 0x0000FF00;
    r.m_reserved1[0] = 0x55;
    r.m_nLineShape = ID_LINE_ELLIPSE;
    r.m_nLineWidth = ID_LINE_WIDTH3;
    r.m_nLineStyle = ID_LINE_DASHED;
    r.m_bLineRising = 1;
    r.m_reserved2[3] = 0x66;

    BYTE image[RECORD_SIZE_V3];
    WriteRecord(r, image);
    // The font begins at 44, so its weight lies at 60, its italic byte at 64 and its face name at
    // 72; the text colour follows at 104. Values are compared as unsigned, so the height -16
    // appears as 0xFFFFFFF0.
    struct {
        std::size_t offset;
        std::uint32_t value;
    } const dwords[] = {{0, OBJTYPE_LINE}, {4, 1},   {8, 2},          {12, 3},    {16, 4},
                        {20, 0x11},        {24, 0x22}, {28, 1},        {32, 1},    {36, 7},
                        {40, 9},           {44, 0xFFFFFFF0}, {60, 700}, {104, 0x00ABCDEF}, {108, 2}, {112, 0x0000FF00},
                        {128, ID_LINE_ELLIPSE}, {132, ID_LINE_WIDTH3}, {136, ID_LINE_DASHED}, {140, 1}};
    for (const auto& d : dwords)
        EXPECT_EQ(le::u32(image + d.offset), d.value) << "offset " << d.offset;
    EXPECT_EQ(image[64], 0x33);
    EXPECT_EQ(image[71], 0x44);
    EXPECT_EQ(image[72], 'A');
    EXPECT_EQ(image[116], 0x55);
    EXPECT_EQ(image[147], 0x66);

    // Comparing bytes also covers those the table leaves out: whatever reading drops would differ
    // here.
    BYTE again[RECORD_SIZE_V3];
    WriteRecord(ReadRecord(image, RECORD_SIZE_V3), again);
    EXPECT_EQ(0, std::memcmp(image, again, RECORD_SIZE_V3));
}

TEST(ObjectRecord, ShorterRecordsLeaveTheNewerFieldsZero)
{
    BYTE image[RECORD_SIZE_V3];
    // Every byte is set, so a field that was read shows all ones and a zero proves it was left
    // alone. The length alone decides: V1 ends after the text colour, V2 after m_reserved1.
    std::memset(image, 0xFF, sizeof image);
    OBJECTRECORD v1 = ReadRecord(image, RECORD_SIZE_V1);
    EXPECT_EQ(v1.m_crTextColor, 0xFFFFFFFFu);
    EXPECT_EQ(v1.m_nAlign, 0);
    EXPECT_EQ(v1.m_nLineShape, 0);
    EXPECT_EQ(v1.m_bLineRising, 0);
    OBJECTRECORD v2 = ReadRecord(image, RECORD_SIZE_V2);
    EXPECT_EQ(v2.m_nAlign, -1);
    EXPECT_EQ(v2.m_crFillColor, 0xFFFFFFFFu);
    EXPECT_EQ(v2.m_reserved1[11], 0xFF);
    EXPECT_EQ(v2.m_nLineShape, 0);
    EXPECT_EQ(v2.m_nLineStyle, 0);
    EXPECT_EQ(v2.m_reserved2[0], 0);
}

TEST(PageObject, NewObjectIsAllZeroAndGetFontFillsWhatIsAsked)
{
    CPageObject obj;
    BYTE image[RECORD_SIZE_V3];
    WriteRecord(obj.Record(), image);
    for (BYTE b : image)
        ASSERT_EQ(b, 0);
    EXPECT_EQ(obj.GetItem(), nullptr);
    EXPECT_EQ(obj.GetPalette(), nullptr);

    LOGFONT lf;
    lf.lfHeight = -20;
    obj.SetFont(&lf, "Regular", 0x0000FF);
    // GetFont is given no buffer size, so the array must hold the style and its NUL, 8 bytes here.
    char style[64];
    COLORREF color = 0;
    // Null marks an output the caller does not want.
    obj.GetFont(nullptr, style, &color);
    EXPECT_STREQ(style, "Regular");
    EXPECT_EQ(color, 0x0000FFu);
    LOGFONT out;
    obj.GetFont(&out, nullptr, nullptr);
    EXPECT_EQ(out.lfHeight, -20);
}
