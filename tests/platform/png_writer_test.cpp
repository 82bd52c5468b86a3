#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <algorithm>

#include "platform/png_writer.h"

namespace {

// A named image to encode.
struct Case {
    const char* what;
    QImage image;
};

QImage Noise(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000u);
    return image;
}

QImage Gradient(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1), (x ^ y) & 0xFF));
    return image;
}

// Smooth colours with a little noise in each, as a photograph's are.
QImage Photograph(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(9);
    auto near = [&](int v) { return std::clamp(v + int(random.bounded(9)) - 4, 0, 255); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(near(x * 200 / w + 20), near(y * 200 / h + 30), near((x + y) * 100 / (w + h) + 90)));
    return image;
}

// Paper with a picture and a line of text on it, as a page is.
QImage Page()
{
    QImage image(860, 1160, QImage::Format_RGB32);
    image.fill(Qt::white);
    QImage picture = Noise(200, 150);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            image.setPixel(300 + x, 400 + y, picture.pixel(x, y));
    for (int x = 50; x < 800; ++x)
        image.setPixel(x, 100, qRgb(0, 0, 0));
    return image;
}

}  // namespace

TEST(PngWriter, ImagesComeBackPixelForPixel)
{
    QImage argb(5, 3, QImage::Format_ARGB32);
    argb.fill(qRgba(10, 200, 30, 77));
    QImage indexed = Gradient(17, 9).convertToFormat(QImage::Format_Indexed8);
    const Case cases[] = {
        {"one pixel", Noise(1, 1)},
        {"one column", Noise(1, 40)},
        {"one row", Noise(40, 1)},
        {"odd width, every filter", Gradient(333, 77)},
        {"noise", Noise(128, 128)},
        {"a page", Page()},
        {"alpha is dropped", argb},
        {"a colour table", indexed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int level : {1, kPngDeflateLevel, 12}) {
            const QByteArray png = EncodePng(c.image, level);
            ASSERT_FALSE(png.isEmpty());
            QBuffer buffer;
            buffer.setData(png);
            QImageReader reader(&buffer, "png");
            QImage back = reader.read();
            ASSERT_FALSE(back.isNull()) << reader.errorString().toStdString();
            const QImage expected = c.image.convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), expected) << level;
        }
    }
    EXPECT_TRUE(EncodePng(QImage()).isEmpty());
}

TEST(PngWriter, PagesAreAboutAsSmallAsWithTheUsualEncoder)
{
    const QImage page = Page();
    QBuffer usual;
    usual.open(QIODevice::WriteOnly);
    ASSERT_TRUE(page.save(&usual, "png"));
    const QByteArray ours = EncodePng(page);
    EXPECT_LT(double(ours.size()), usual.data().size() * 1.1);
}

// A worker's encoder goes from page to page: what one image leaves in its
// buffers never reaches the next.
TEST(PngWriter, AnEncoderUsedAgainWritesWhatAFreshOneWrites)
{
    CRowEncoder encoder;
    for (const QImage& image : {Page(), Noise(3, 2), Gradient(333, 77), Noise(1, 1), Page()}) {
        const std::span<const std::uint8_t> png = EncodePng(encoder, image);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(png.data()), qsizetype(png.size())), EncodePng(image));
    }
    // Rows never put are zeros, not the last image's.
    ASSERT_TRUE(encoder.Start(4, 3));
    const QRgb white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    encoder.PutRow(white);
    const std::span<std::uint8_t> z = encoder.Finish();
    ASSERT_FALSE(z.empty());
    EXPECT_EQ(qUncompress(QByteArray("\0\0\0\x27", 4) + QByteArray(reinterpret_cast<const char*>(z.data()), qsizetype(z.size()))),
              QByteArray("\x02\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", 13) + QByteArray(26, '\0'));
}

namespace {

// The stream of an image's rows, put one by one, and the rows it inflates to.
QByteArray Deflated(CRowEncoder& encoder, const QImage& image)
{
    if (!encoder.Start(std::size_t(image.width()), std::size_t(image.height())))
        return {};
    for (int y = 0; y < image.height(); ++y)
        encoder.PutRow(reinterpret_cast<const QRgb*>(image.constScanLine(y)));
    const std::span<std::uint8_t> z = encoder.Finish();
    return QByteArray(reinterpret_cast<const char*>(z.data()), qsizetype(z.size()));
}

QByteArray Inflated(const QByteArray& z, const QImage& image)
{
    const quint32 n = quint32((3 * image.width() + 1) * image.height());
    const char size[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    return qUncompress(QByteArray(size, 4) + z);
}

}  // namespace

// A PDF's pictures: igzip's streams, and those of igzip or runs, hold the very
// rows libdeflate's do, the ones that do not compress and the ones of many
// blocks too, and an encoder used again writes the same bytes.
TEST(PngWriter, IgzipStreamsHoldTheRowsLibdeflateDeflates)
{
    const Case cases[] = {
        {"one pixel", Noise(1, 1)},
        {"one column", Noise(1, 40)},
        {"odd width", Gradient(333, 77)},
        {"noise, stored blocks", Noise(700, 500)},
        {"a page, many blocks", Page()},
        {"a photograph", Photograph(500, 400)},
    };
    for (const Deflater deflater : {Deflater::igzip, Deflater::picture}) {
        CRowEncoder reused(1, deflater);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            CRowEncoder fresh(1, deflater), reference(1);
            const QByteArray z = Deflated(fresh, c.image);
            ASSERT_FALSE(z.isEmpty());
            const QByteArray rows = Inflated(Deflated(reference, c.image), c.image);
            ASSERT_EQ(rows.size(), (3 * c.image.width() + 1) * c.image.height());
            EXPECT_EQ(Inflated(z, c.image), rows);
            EXPECT_EQ(Deflated(reused, c.image), z);
            // Noise is stored as it is, within a few bytes a block.
            EXPECT_LT(z.size(), rows.size() + rows.size() / 1000 + 16);
        }
    }
    CRowEncoder reused(1, Deflater::igzip);
    // Nothing to deflate is refused, not written as an empty stream.
    EXPECT_FALSE(reused.Start(0, 3));
    EXPECT_TRUE(reused.Finish().empty());
    EXPECT_FALSE(reused.Start(3, 0));
}

// Runs alone where igzip's matches gain nothing, as on a photograph: smaller
// there; where matches pay, as on flat art, igzip's own stream.
TEST(PngWriter, PicturesTakeRunsOnlyWhereMatchesDoNotPay)
{
    CRowEncoder picture(1, Deflater::picture), igzip(1, Deflater::igzip);
    const QImage photo = Photograph(500, 400);
    const QByteArray runs = Deflated(picture, photo), matched = Deflated(igzip, photo);
    EXPECT_LT(runs.size(), matched.size());
    EXPECT_EQ(Inflated(runs, photo), Inflated(matched, photo));
    QImage stripes(600, 400, QImage::Format_RGB32);
    const QRgb inks[5] = {qRgb(250, 240, 200), qRgb(200, 30, 40), qRgb(20, 90, 200), qRgb(240, 200, 0), qRgb(0, 0, 0)};
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x)
            stripes.setPixel(x, y, inks[(x + y) / 6 % 5]);
    for (const Case& c : {Case{"diagonal stripes", stripes}, Case{"a gradient", Gradient(600, 400)}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Deflated(picture, c.image), Deflated(igzip, c.image));
    }
}
