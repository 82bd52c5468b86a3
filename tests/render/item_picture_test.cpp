// Pictures of embedded items: an SVG draws only what it holds, transparency
// shows the page below, and PNG files of any size show as pictures.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <png.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "document/cntr_item.h"
#include "document/kivelon_doc.h"
#include "document/ole_package.h"
#include "fixture.h"
#include "pixels.h"
#include "render/item_presentation.h"
#include "render/page_renderer.h"

namespace {

constexpr QRgb kGreen = qRgb(0, 255, 0);
constexpr QRgb kBlue = qRgb(0, 0, 255);

// PNG is lossless, so the tests can compare colours exactly after a round trip through these
// bytes.
QByteArray PngOf(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return png;
}

QByteArray GreenPng()
{
    QImage green(8, 8, QImage::Format_RGB32);
    green.fill(kGreen);
    return PngOf(green);
}

// A document of embedded files, one item per file.
struct Items {
    // The profile is reset before the document is set up, so that options stored by an earlier
    // test cannot change the drawing.
    Items()
    {
        ResetProfile();
        doc.OnNewDocument();
    }
    // Wraps the bytes as a packaged file in the item's storage, then ties the item to a new OLE
    // object on page 1. The page takes ownership of the object; the returned pointer is only for
    // looking at it.
    CPageObject* Add(const QString& name, const QByteArray& bytes, const RECT& r = {0, 0, 100, 100})
    {
        CKivelonCntrItem* item = doc.AddItem();
        item->SetItemNumber(doc.GetNewItemNumber());
        item->SetStorage(MakePackageStorage(PackagedFile{name, {}, {bytes.begin(), bytes.end()}}));
        auto obj = std::make_unique<CPageObject>();
        obj->SetTypeAndRect(OBJTYPE_OLE, r);
        obj->SetItem(item);
        return AddToPage(*doc.GetCanvas(), std::move(obj), 1);
    }
    // Adds one more item to the document on each call. The image is returned by value, so it
    // outlives the presentation; a null image means that no picture could be made.
    QImage Picture(const QString& name, const QByteArray& bytes)
    {
        return ItemPresentation(*Add(name, bytes)->GetItem())->picture;
    }
    CKivelonDoc doc;
};

// A pipe that hands a green PNG to whoever opens it for reading, as often as
// they do, until Close; so a picture that reads it shows green instead of
// waiting for ever.
class GreenPipe {
public:
    explicit GreenPipe(const QString& path) : m_path(QFile::encodeName(path))
    {
        // The pipe has to exist before the thread starts, since the thread opens it by name.
        EXPECT_EQ(::mkfifo(m_path.constData(), 0600), 0);
        m_writer = std::thread([this] {
            // A reader may close its end before the write. SIGPIPE would then end the whole test
            // program; blocked in this thread, it leaves write to fail with an error, which is
            // ignored.
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
            const QByteArray png = GreenPng();
            while (true) {
                // Blocks until somebody opens the pipe for reading, so the thread sleeps here
                // while no picture touches it.
                const int fd = ::open(m_path.constData(), O_WRONLY | O_CLOEXEC);
                if (fd < 0 || m_closing) {
                    if (fd >= 0)
                        ::close(fd);
                    return;
                }
                // Counts successful opens, not distinct readers: while a reader still holds the
                // pipe, the next open returns at once and counts again. Only a count of zero is
                // exact evidence, and that is what the test checks.
                ++m_reads;
                [[maybe_unused]] ssize_t n = ::write(fd, png.constData(), std::size_t(png.size()));
                ::close(fd);
            }
        });
    }
    ~GreenPipe()
    {
        // Set before the pipe is opened below; otherwise the writer could wake, see false, serve
        // the PNG and go back to waiting.
        m_closing = true;
        // Our own reader lets the writer's last open return.
        const int fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // The reading end stays open until the thread has ended. Closed earlier, it could be gone
        // before the writer reaches its open, which would then block and hang the join.
        m_writer.join();
        if (fd >= 0)
            ::close(fd);
    }
    int Reads() const { return m_reads; }

private:
    QByteArray m_path;
    // Written by the destructor's thread and read by the writer, hence atomic; the same holds for
    // the counter, with the roles swapped.
    std::atomic<bool> m_closing = false;
    std::atomic<int> m_reads = 0;
    std::thread m_writer;
};

// The href goes in unescaped, so that entity and character references reach the SVG reader as
// such. It stands in single quotes and must not contain one. The prolog comes before the root
// element, where a DOCTYPE has to be.
QByteArray SvgWithImage(const QByteArray& href, const QByteArray& prolog = {})
{
    return prolog + "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='20' "
                    "height='20'><image x='0' y='0' width='20' height='20' xlink:href='" +
           href + "'/></svg>";
}

// A PNG file written row by row through libpng: `pixel` gives the colour of
// each pixel as 16-bit red, green, blue and alpha.
template <typename Pixel>
QByteArray WritePng(std::uint32_t w, std::uint32_t h, int colorType, int depth, bool interlaced, Pixel pixel)
{
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng hands each piece of output to the callback, which finds the byte array again through
    // the io pointer.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<QByteArray*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), qsizetype(n));
        },
        nullptr);
    png_set_IHDR(png, info, w, h, depth, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Two entries, of which the tRNS chunk covers only the first; entry 1 stays opaque white.
    png_color palette[2] = {{0, 0, 0}, {255, 255, 255}};
    png_byte clear[1] = {0};
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, palette, 2);
        png_set_tRNS(png, info, clear, 1, nullptr);  // entry 0 is clear
    }
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    // PNG stores 16-bit samples with the high byte first, while the row holds them as a
    // little-endian machine does. Without the swap 0x1234 would be written as 0x3412.
    if (depth == 16)
        png_set_swap(png);
    const int channels = colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 1;
    // Holds a single row, so the 8000 x 8000 picture needs 8000 bytes here instead of 64 million.
    // With 16-bit RGBA a pixel takes 4 * 2 = 8 bytes.
    std::vector<std::uint8_t> row(std::size_t(w) * channels * (depth / 8));
    // Gives 7 for Adam7 and 1 otherwise. Each pass must be given all the rows in full; libpng
    // picks the pixels that belong to it.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (std::uint32_t y = 0; y < h; ++y) {
            for (std::uint32_t x = 0; x < w; ++x) {
                const std::array<std::uint16_t, 4> c = pixel(x, y);
                // RGBA takes all four samples. The other types use the high byte of red: 0xFFFF
                // becomes 255 for grey, and 255 / 255 = 1 as an index into the palette.
                if (colorType == PNG_COLOR_TYPE_RGB_ALPHA)
                    std::memcpy(&row[std::size_t(x) * 8], c.data(), 8);
                else
                    row[x] = std::uint8_t(c[0] >> 8) / (colorType == PNG_COLOR_TYPE_PALETTE ? 255 : 1);
            }
            png_write_row(png, row.data());
        }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

TEST(ItemPictures, AnSvgDrawsOnlyWhatItHolds)
{
    const QString dir = TempDir();
    QFile green(dir + "/green.png");
    ASSERT_TRUE(green.open(QIODevice::WriteOnly));
    green.write(GreenPng());
    green.close();
    const QByteArray path = QFile::encodeName(green.fileName());
    // A picture in a data: URL that is itself an SVG naming the file.
    const QByteArray nested = "data:image/svg+xml;base64," + SvgWithImage(path).toBase64();
    GreenPipe pipe(dir + "/pipe.png");
    struct Case {
        const char* what;
        QByteArray svg;
        bool green;
    };
    // The flag says whether the middle of the picture must come out green. The cases marked false
    // all name something outside the SVG, by different spellings, nesting or special files.
    const Case cases[] = {
        {"an absolute path", SvgWithImage(path), false},
        {"a file: URL", SvgWithImage("file://" + path), false},
        {"a relative path", SvgWithImage("green.png"), false},
        {"a path in an entity", SvgWithImage("&p;", "<!DOCTYPE svg [<!ENTITY p '" + path + "'>]>"), false},
        {"a path in character references", SvgWithImage(QByteArray(path).replace("/", "&#x2F;")), false},
        {"an SVG in a data: URL", SvgWithImage(nested), false},
        {"a pipe", SvgWithImage(QFile::encodeName(dir + "/pipe.png")), false},
        {"standard input", SvgWithImage("/dev/stdin"), false},
        {"the terminal", SvgWithImage("/dev/tty"), false},
        // What the document holds stays.
        {"a PNG in a data: URL", SvgWithImage("data:image/png;base64," + GreenPng().toBase64()), true},
        {"a shape used by its id",
         "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='20' height='20'>"
         "<defs><rect id='r' width='20' height='20' fill='#00ff00'/></defs><use xlink:href='#r'/></svg>",
         true},
    };
    // Relative names would be looked for in the current folder.
    const QString previous = QDir::currentPath();
    // The current folder belongs to the whole process, so it is put back after the loop. With it
    // set here, "green.png" does name an existing file.
    QDir::setCurrent(dir);
    for (const Case& c : cases) {
        Items items;
        const QImage picture = items.Picture("picture.svg", c.svg);
        // A refused reference must not spoil the rest: the SVG still gives a picture, only without
        // the image inside.
        ASSERT_FALSE(picture.isNull()) << c.what;
        EXPECT_EQ(picture.pixel(10, 10) == kGreen, c.green) << c.what;
    }
    QDir::setCurrent(previous);
    // A missing green pixel does not prove that the pipe was left alone; the count shows that it
    // was not even opened.
    EXPECT_EQ(pipe.Reads(), 0);
    // Damaged XML is no picture.
    Items items;
    EXPECT_TRUE(items.Picture("broken.svg", "<svg xmlns='http://www.w3.org/2000/svg'><rect").isNull());
}

TEST(ItemPictures, ClearPartsShowThePageBelow)
{
    // Left half clear, right half green; an SVG with no background.
    QImage half(20, 20, QImage::Format_ARGB32);
    half.fill(Qt::transparent);
    for (int y = 0; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            half.setPixel(x, y, kGreen);
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>"
                           "<rect x='10' width='10' height='20' fill='#00ff00'/></svg>";
    for (const auto& [name, bytes] : {std::pair<const char*, QByteArray>{"half.png", PngOf(half)}, {"half.svg", svg}}) {
        Items items;
        CPageCanvas& page = *items.doc.GetCanvas();
        // Added before the item, so that it lies below it and shows through the clear half.
        AddBitmapBlock(page, RECT{100, 100, 300, 300}, SolidDib(4, 4, RGB(0, 0, 255)));
        items.Add(name, bytes, RECT{100, 100, 300, 300});
        for (int mode : {1, 2}) {
            ImageDC img(860, 1160);
            const CRenderOptions options =
                mode == 1 ? CRenderOptions::ForScreen(page) : CRenderOptions::ForPrint(page.DisplayOptions());
            DrawCanvasPage(page, 1, img.dc.get(), options, nullptr);
            const QImage& out = img.Done();
            // On paper the page is moved by 50 units each way, so a block at 110 is looked for at
            // 160.
            const int shift = mode == 2 ? 50 : 0;
            // The left half covers x from 100 to 200. The area keeps 10 pixels away from the edges
            // and the middle, where scaling may mix colours.
            EXPECT_EQ(CountPixels(out, QRect(110 + shift, 110 + shift, 80, 180), kBlue), 80 * 180) << name << mode;
            EXPECT_EQ(CountPixels(out, QRect(210 + shift, 110 + shift, 80, 180), kGreen), 80 * 180) << name << mode;
        }
    }
}

TEST(ItemPictures, LargePngFilesShowScaledDown)
{
    // Dark on the left, light on the right; where it has transparency, the top
    // quarter is clear.
    auto pattern = [](std::uint32_t w, std::uint32_t h) {
        // Captures the size by value, because the returned function is used after the outer call
        // has ended.
        return [w, h](std::uint32_t x, std::uint32_t y) -> std::array<std::uint16_t, 4> {
            const std::uint16_t v = x < w / 2 ? 0 : 0xFFFF;
            return {v, v, v, std::uint16_t(y < h / 4 ? 0 : 0xFFFF)};
        };
    };
    struct Case {
        const char* what;
        QByteArray png;
        QSize size;
        QRgb leftBottom;
        bool clearTop;
    };
    // The longer side comes down to 2048 and the other follows, rounded down: 6000 * 2048 / 9000 =
    // 1365.3 gives 1365, and 1000 * 2048 / 3000 = 682.7 gives 682.
    const Case cases[] = {
        // 8-bit grey of 8000 x 8000 in about 60 KB: past the readers' memory limit.
        {"grey", WritePng(8000, 8000, PNG_COLOR_TYPE_GRAY, 8, false, pattern(8000, 8000)), QSize(2048, 2048), qRgb(0, 0, 0),
         false},
        {"palette with a clear entry", WritePng(9000, 6000, PNG_COLOR_TYPE_PALETTE, 8, false,
                                               [](std::uint32_t x, std::uint32_t y) -> std::array<std::uint16_t, 4> {
                                                   // Entry 0 (clear) on the top quarter and left half.
                                                   return {std::uint16_t(y >= 1500 && x >= 4500 ? 0xFFFF : 0), 0, 0,
                                                           0};
                                               }),
         QSize(2048, 1365), 0, true},
        {"16-bit, alpha, interlaced", WritePng(3000, 1000, PNG_COLOR_TYPE_RGB_ALPHA, 16, true, pattern(3000, 1000)),
         QSize(2048, 682), qRgb(0, 0, 0), true},
    };
    for (const Case& c : cases) {
        Items items;
        const QImage picture = items.Picture("big.png", c.png);
        ASSERT_EQ(picture.size(), c.size) << c.what;
        const int w = picture.width(), h = picture.height();
        EXPECT_EQ(picture.pixel(w * 3 / 4, h * 3 / 4), qRgb(255, 255, 255)) << c.what;
        // For the palette file the expected value is 0, with alpha 0 as well, since its left half
        // uses the clear entry; the others show opaque black.
        EXPECT_EQ(picture.pixel(w / 4, h * 3 / 4), c.leftBottom) << c.what;
        // A height of h / 8 lies in the middle of the top quarter, away from its blended edge.
        EXPECT_EQ(qAlpha(picture.pixel(w * 3 / 4, h / 8)), c.clearTop ? 0 : 255) << c.what;
    }
    // A cut file is no picture.
    const QByteArray whole = WritePng(4000, 3000, PNG_COLOR_TYPE_GRAY, 8, false, pattern(4000, 3000));
    Items items;
    // The first half still has an intact header with the right size, so it takes the missing data
    // to reject the file; a partly filled picture would not be null.
    EXPECT_TRUE(items.Picture("cut.png", whole.left(whole.size() / 2)).isNull());
}
