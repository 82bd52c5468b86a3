#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>

#include "platform/png_writer.h"

namespace {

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
    const struct Case {
        const char* what;
        QImage image;
    } cases[] = {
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
