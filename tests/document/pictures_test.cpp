// Pictures with alpha as they are stored, and pictures turned and mirrored in
// their own form: real files of the shared suites at every bit depth the
// decoder reads, compared pixel for pixel with Qt's own turn of the decoded
// picture.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QTransform>

#include "document/dib_helper.h"
#include "platform/byte_order.h"
#include "platform/dib_decoder.h"
#include "platform/dib_layout.h"
#include "platform/dib_transform.h"
#include "support/test_env.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

HDIB LoadBmp(const QString& relative)
{
    DWORD size = 0;
    HDIB dib = CDibHelper::LoadBmpFile(TestDataPath("bmp/" + relative), &size);
    EXPECT_TRUE(dib) << relative.toStdString();
    return dib;
}

QString WritePng(const QImage& image, const QString& name)
{
    const QString path = TempDir() + "/" + name;
    EXPECT_TRUE(image.save(path, "png"));
    return path;
}

// A red disc on a clear ground, its rim half covered.
QImage RedDisc(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 0, 0));
    p.drawEllipse(QRectF(2, 2, size - 4, size - 4));
    return image;
}

// Pixel for pixel, alpha included.
testing::AssertionResult SamePixels(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    if (x.size() != y.size())
        return testing::AssertionFailure() << x.width() << "x" << x.height() << " against " << y.width() << "x"
                                           << y.height();
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            if (x.pixel(col, row) != y.pixel(col, row))
                return testing::AssertionFailure()
                       << "pixel (" << col << ", " << row << ") " << std::hex << x.pixel(col, row) << " against "
                       << y.pixel(col, row);
    return testing::AssertionSuccess();
}

}  // namespace

TEST(StoredAlpha, APngWithAlphaBecomesA32BitDibWithWhiteUnderClearPixels)
{
    const QImage disc = RedDisc(40);
    DWORD size = 0;
    HDIB dib = CDibHelper::LoadPictureFile(WritePng(disc, "disc.png"), &size);
    ASSERT_TRUE(dib);
    const std::uint8_t* d = dib->data();
    EXPECT_EQ(le::u32(d), 40u);        // BITMAPINFOHEADER
    EXPECT_EQ(le::i32(d + 4), 40);     // width
    EXPECT_EQ(le::i32(d + 8), 40);     // height, bottom-up
    EXPECT_EQ(le::u16(d + 14), 32);    // bits per pixel
    EXPECT_EQ(le::u32(d + 16), BI_RGB);
    EXPECT_EQ(le::u32(d + 32), 0u);    // no colour table
    ASSERT_EQ(size, 40u + 40 * 40 * 4);
    // Bottom-up rows: row 0 of the block is the picture's last row.
    auto stored = [&](int x, int y) { return le::u32(d + 40 + std::size_t(39 - y) * 160 + std::size_t(x) * 4); };
    EXPECT_EQ(stored(0, 0), 0x00FFFFFFu);            // clear: white, fourth byte 0
    EXPECT_EQ(stored(20, 20), 0xFFFF0000u);          // the disc: opaque red, straight
    int partly = 0;
    for (int x = 0; x < 40; ++x) {
        const std::uint32_t v = stored(x, 20);
        const int a = int(v >> 24);
        if (a > 0 && a < 255) {
            ++partly;
            EXPECT_EQ(v & 0x00FFFFFF, 0x00FF0000u) << x;  // the rim keeps its colour, not premultiplied
        }
    }
    EXPECT_GT(partly, 0);
    EXPECT_TRUE(dib->HasAlpha());
    // Drawn with its alpha it is the picture again, whatever colour lies under clear pixels.
    EXPECT_TRUE(SamePixels(DecodeDibWithAlpha(dib->bytes()).convertToFormat(QImage::Format_ARGB32_Premultiplied),
                           disc.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
    // A program that ignores the fourth byte sees the disc on white.
    EXPECT_EQ(DecodeDib(dib->bytes()).pixel(0, 0), qRgb(255, 255, 255));
}

TEST(StoredAlpha, OpaquePicturesStayAsTheyWere)
{
    // An opaque PNG is a 24-bit DIB, a BMP without alpha is kept byte for byte.
    QImage opaque(8, 4, QImage::Format_ARGB32);
    opaque.fill(qRgb(10, 20, 30));
    DWORD size = 0;
    HDIB png = CDibHelper::LoadPictureFile(WritePng(opaque, "opaque.png"), &size);
    ASSERT_TRUE(png);
    EXPECT_EQ(le::u16(png->data() + 14), 24);
    EXPECT_FALSE(png->HasAlpha());
    for (const char* bmp : {"bmpsuite/g/rgb32.bmp", "bmpsuite/g/pal8-0.bmp"}) {
        HDIB raw = LoadBmp(bmp);
        HDIB placed = CDibHelper::LoadPictureFile(TestDataPath(QStringLiteral("bmp/") + bmp), &size);
        ASSERT_TRUE(raw && placed) << bmp;
        EXPECT_TRUE(std::equal(raw->bytes().begin(), raw->bytes().end(), placed->bytes().begin(), placed->bytes().end()))
            << bmp;
        EXPECT_FALSE(placed->HasAlpha()) << bmp;
    }
}

TEST(StoredAlpha, ABmpWithAnAlphaChannelIsStoredInTheSameForm)
{
    // A V5 header with bit fields and an alpha mask.
    DWORD size = 0;
    HDIB v5 = LoadBmp("bmpsuite/q/rgba32-1.bmp");
    HDIB placed = CDibHelper::LoadPictureFile(TestDataPath("bmp/bmpsuite/q/rgba32-1.bmp"), &size);
    ASSERT_TRUE(v5 && placed);
    EXPECT_EQ(le::u32(placed->data()), 40u);
    EXPECT_EQ(le::u16(placed->data() + 14), 32);
    EXPECT_EQ(le::u32(placed->data() + 16), BI_RGB);
    EXPECT_TRUE(SamePixels(DecodeDibWithAlpha(placed->bytes()).convertToFormat(QImage::Format_ARGB32_Premultiplied),
                           DecodeDibWithAlpha(v5->bytes()).convertToFormat(QImage::Format_ARGB32_Premultiplied)));
}

TEST(StoredAlpha, WhichDibsHaveAlpha)
{
    auto dib32 = [](std::initializer_list<std::uint32_t> pixels) {
        Bytes d = NewDib24(int(pixels.size()), 1);
        d.resize(40 + pixels.size() * 4);
        d[14] = 32;
        std::size_t at = 40;
        for (std::uint32_t v : pixels) {
            le::put32(d.data() + at, v);
            at += 4;
        }
        return d;
    };
    struct Case {
        const char* name;
        Bytes dib;
        bool alpha;
    } const cases[] = {
        // Windows draws 32-bit DIBs whose fourth bytes are all 0 opaque.
        {"all fourth bytes 0", dib32({0x00FF0000, 0x0000FF00}), false},
        {"all fourth bytes full", dib32({0xFFFF0000, 0xFF00FF00}), false},
        {"clear and opaque", dib32({0x00FFFFFF, 0xFFFF0000}), true},
        {"half covered", dib32({0x80FF0000, 0xFF00FF00}), true},
        {"24 bits", NewDib24(2, 1, 0x40), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DibHasAlpha(c.dib), c.alpha) << c.name;
        const QImage image = DecodeDibWithAlpha(c.dib);
        EXPECT_EQ(image.hasAlphaChannel(), c.alpha) << c.name;
        // Without alpha, colours come out as the plain decoder gives them.
        if (!c.alpha) {
            EXPECT_TRUE(SamePixels(image, DecodeDib(c.dib))) << c.name;
        }
    }
    // The fourth byte is straight alpha.
    const QImage half = DecodeDibWithAlpha(dib32({0x80FF0000, 0xFF00FF00}));
    EXPECT_EQ(half.pixel(0, 0), qRgba(255, 0, 0, 0x80));
}

TEST(TurnedDib, EveryBitDepthTurnsAndMirrorsPixelForPixelInItsOwnForm)
{
    const char* const files[] = {
        "bmptestsuite/valid/1bpp-323x240.bmp",
        "image-rs/Core_1_Bit.bmp",                 // 12-byte header
        "bmpsuite/q/pal2color.bmp",
        "bmptestsuite/valid/4bpp-323x240.bmp",
        "bmptestsuite/valid/rle4-delta-320x240.bmp",
        "bmptestsuite/valid/8bpp-321x240.bmp",
        "bmptestsuite/valid/rle8-delta-320x240.bmp",
        "bmpsuite/g/pal8topdown.bmp",
        "bmpsuite/g/pal8os2.bmp",
        "bmptestsuite/valid/565-321x240-topdown.bmp",
        "image-rs/V3_A4_R4_G4_B4_Top_Down.bmp",    // 16 bits with alpha
        "bmptestsuite/valid/24bpp-323x240.bmp",
        "bmptestsuite/valid/32bpp-101110-320x240.bmp",
        "bmpsuite/g/rgb32.bmp",
        "bmpsuite/q/rgba32-1.bmp",                 // V5, bit fields with alpha
    };
    struct Turn {
        DibTurn how;
        const char* name;
        QImage (*expected)(const QImage&);
    } const turns[] = {
        {DibTurn::right, "right", [](const QImage& i) { return i.transformed(QTransform().rotate(90)); }},
        {DibTurn::left, "left", [](const QImage& i) { return i.transformed(QTransform().rotate(-90)); }},
        {DibTurn::mirror, "mirror", [](const QImage& i) { return i.mirrored(true, false); }},
        {DibTurn::flip, "flip", [](const QImage& i) { return i.mirrored(false, true); }},
    };
    std::vector<std::pair<std::string, Bytes>> dibs;
    for (const char* file : files)
        if (HDIB dib = LoadBmp(file))
            dibs.emplace_back(file, Bytes(dib->bytes().begin(), dib->bytes().end()));
    // And the form pictures with alpha are stored in.
    dibs.emplace_back("32-bit with alpha", EncodeDib(RedDisc(31).copy(0, 0, 31, 17)));

    for (const auto& [name, dib] : dibs) {
        const auto before = ParseDibLayout(dib, nullptr);
        ASSERT_TRUE(before) << name;
        const QImage picture = DecodeDibWithAlpha(dib);
        for (const Turn& t : turns) {
            SCOPED_TRACE(name + " " + t.name);
            const Bytes turned = TransformDib(dib, t.how);
            const auto after = ParseDibLayout(turned, nullptr);
            ASSERT_TRUE(after);
            // The same kind of DIB: header, depth, masks, colour table.
            EXPECT_EQ(after->headerSize, before->headerSize);
            EXPECT_EQ(after->bitCount, before->bitCount);
            EXPECT_EQ(after->TopDown(), before->TopDown());
            EXPECT_EQ(after->compression, before->compression == BI_RLE4 || before->compression == BI_RLE8
                                              ? BI_RGB
                                              : before->compression);
            EXPECT_TRUE(std::equal(dib.begin() + std::ptrdiff_t(before->headerSize),
                                   dib.begin() + std::ptrdiff_t(before->bitsOffset),
                                   turned.begin() + std::ptrdiff_t(after->headerSize)));
            EXPECT_TRUE(SamePixels(DecodeDibWithAlpha(turned), t.expected(picture)));
            EXPECT_EQ(DibHasAlpha(turned), DibHasAlpha(dib));
        }
        // A turn and its opposite give the picture back.
        EXPECT_TRUE(SamePixels(DecodeDibWithAlpha(TransformDib(TransformDib(dib, DibTurn::right), DibTurn::left)),
                               picture))
            << name;
    }
}

TEST(TurnedDib, AnEmbeddedColourProfileFollowsTheNewBits)
{
    HDIB dib = LoadBmp("bmpsuite/q/rgb24prof.bmp");
    ASSERT_TRUE(dib);
    const std::span<const std::uint8_t> d = dib->bytes();
    const std::uint32_t at = le::u32(d.data() + 112), size = le::u32(d.data() + 116);
    ASSERT_GT(size, 0u);
    ASSERT_LE(std::size_t(at) + size, d.size());
    const Bytes turned = TransformDib(d, DibTurn::right);
    const std::uint32_t newAt = le::u32(turned.data() + 112);
    ASSERT_EQ(le::u32(turned.data() + 116), size);
    ASSERT_EQ(std::size_t(newAt) + size, turned.size());
    EXPECT_TRUE(std::equal(d.begin() + at, d.begin() + at + size, turned.begin() + newAt));
}

TEST(TurnedDib, ABlockThatCannotBeReadGivesNothing)
{
    const Bytes junk(30, 0x41);
    EXPECT_TRUE(TransformDib(junk, DibTurn::right).empty());
    // Bits cut short turn as drawing shows them: the missing rows as zero bits.
    Bytes cut = NewDib24(4, 4, 0xFF);
    cut.resize(40 + 12 * 2);
    const Bytes turned = TransformDib(cut, DibTurn::flip);
    ASSERT_EQ(turned.size(), 40u + 12 * 4);
    EXPECT_TRUE(SamePixels(DecodeDib(turned), DecodeDib(cut).mirrored(false, true)));
}
