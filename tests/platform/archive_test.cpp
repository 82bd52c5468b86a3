/*
 * Checks byte-level helpers against literal values: the integer order of the archive and its
 * behaviour at the end of the data, the edge rules of rectangles, and the font record with its
 * code page 932 face name. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "platform/archive.h"
#include "platform/geometry.h"
#include "platform/logfont.h"

TEST(Archive, WordsAndDwordsAreLittleEndian)
{
    CArchive out;
    out << WORD(0x1234) << DWORD(0xA1B2C3D4);
    out.Write("xy", 2);
    const std::vector<std::uint8_t> expected{0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 'x', 'y'};
    EXPECT_EQ(out.Buffer(), expected);

    CArchive in(out.Buffer());
    WORD w = 0;
    DWORD d = 0;
    char xy[2];
    in >> w >> d;
    EXPECT_EQ(in.Read(xy, 2), 2u);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(d, 0xA1B2C3D4u);
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST(Archive, ExtractionPastTheEndRaisesEndOfFile)
{
    const std::vector<std::uint8_t> three{1, 2, 3};
    CArchive in(three);
    // These two bytes can be read; one is left, too few for the DWORD that follows.
    WORD w;
    in >> w;
    DWORD d;
    try {
        in >> d;
        FAIL() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
    // A plain block read comes up short instead.
    CArchive again(three);
    char buf[8] = {};
    EXPECT_EQ(again.Read(buf, 8), 3u);
    EXPECT_THROW(CArchive(three).ReadExact(buf, 4), CArchiveException);
}

TEST(Geometry, GdiConventions)
{
    // The right and bottom edges lie outside: 20 misses where 19 would hit. So two rectangles that
    // merely touch at x = 20 do not intersect, and the result is zeroed.
    RECT r{10, 10, 20, 20};
    EXPECT_TRUE(PtInRect(r, POINT{10, 10}));
    EXPECT_FALSE(PtInRect(r, POINT{20, 19}));
    EXPECT_FALSE(PtInRect(r, POINT{19, 20}));
    RECT out;
    EXPECT_FALSE(IntersectRect(&out, r, RECT{20, 0, 30, 30}));
    EXPECT_EQ(out, RECT{});
    EXPECT_TRUE(UnionRect(&out, r, RECT{0, 15, 5, 40}));
    EXPECT_EQ(out, (RECT{0, 10, 20, 40}));
}

TEST(LogFont, SixtyByteImageRoundTrips)
{
    LOGFONT lf;
    lf.lfHeight = -16;
    lf.lfWeight = 700;
    lf.lfItalic = 1;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfPitchAndFamily = 17;
    lf.SetFaceName("\x82\x6c\x82\x72 \x96\xbe\x92\xa9");  // ＭＳ 明朝
    BYTE image[LOGFONT_SIZE];
    WriteLogFont(lf, image);
    // -16 is 0xFFFFFFF0, stored low byte first: F0 at offset 0, FF at offset 3. The weight 700 is
    // 0x2BC, hence BC at 16.
    EXPECT_EQ(image[0], 0xF0);
    EXPECT_EQ(image[3], 0xFF);
    EXPECT_EQ(image[16], 0xBC);
    EXPECT_EQ(image[20], 1);
    EXPECT_EQ(image[23], 128);
    EXPECT_EQ(image[28], 0x82);
    EXPECT_EQ(ReadLogFont(image), lf);
}

TEST(LogFont, FaceNameKeepsCharactersWhole)
{
    LOGFONT lf;
    // 16 double-byte characters: only 15 fit in 31 bytes.
    std::string face;
    for (int i = 0; i < 16; ++i)
        face += "\x82\xa0";
    lf.SetFaceName(face);
    EXPECT_EQ(lf.FaceName().size(), 30u);
    // A sixteenth character would take bytes 30 and 31, but the last byte must stay zero to end
    // the name.
    EXPECT_EQ(lf.lfFaceName[31], '\0');
}
