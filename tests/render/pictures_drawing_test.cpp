// Pictures with alpha, coloured line drawings and smooth or nearest stretching,
// drawn on the screen, on paper images and in PDF files.
#include <gtest/gtest.h>

#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <set>

#include "document/page_geometry.h"
#include "fixture.h"
#include "pixels.h"
#include "platform/byte_order.h"
#include "render/page_renderer.h"

namespace {

constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kGreen = qRgb(0, 255, 0);
constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kWhite = qRgb(255, 255, 255);

// A red disc on a clear ground, as a PNG is placed.
HDIB RedDiscDib(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 0, 0));
    p.drawEllipse(QRect(0, 0, size, size));
    p.end();
    DWORD size32 = 0;
    return CDibHelper::MakeDibFromImage(image, &size32);
}

// Black and white cells of `cell` pixels, `n` by `n`.
HDIB Checker(int n, int cell)
{
    QImage image(n * cell, n * cell, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, ((x / cell + y / cell) % 2) ? kWhite : qRgb(0, 0, 0));
    DWORD size = 0;
    return CDibHelper::MakeDibFromImage(image, &size);
}

class PicturesDrawing : public testing::Test {
protected:
    void SetUp() override
    {
        ResetProfile();
        canvas = std::make_unique<CPageCanvas>();
        canvas->LoadFramePens();
        canvas->SetFrameView(FALSE);
    }
    CRenderOptions Options(int mode) const
    {
        CRenderOptions o = mode == 1 ? CRenderOptions::ForScreen(*canvas) : CRenderOptions::ForPrint(canvas->DisplayOptions());
        o.m_bMouseDown = canvas->IsMouseDown();
        return o;
    }
    // The page at one unit a pixel: the screen (mode 1) or paper (mode 2, with
    // the print offset taken off again).
    QImage Draw(int mode)
    {
        ImageDC img(860, 1160);
        DrawCanvasPage(*canvas, 1, img.dc.get(), Options(mode), nullptr);
        const QImage& page = img.Done();
        return mode == 2 ? page.copy(kPrintOffset, kPrintOffset, 760, 1060) : page.copy(0, 0, 760, 1060);
    }
    // The page printed into a PDF at 300 dpi, rasterised again at one pixel a unit.
    QImage DrawPdf()
    {
        const QString pdf = TempDir() + "/page.pdf";
        {
            QPdfWriter writer(pdf);
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            writer.setResolution(300);
            QPainter painter(&writer);
            CQPainterDC dc(&painter);
            dc.SetMapMode(MM_ANISOTROPIC);
            dc.SetWindowExt(kPageExtentWidth, kPageExtentHeight);
            dc.SetViewportExt(dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
            DrawCanvasPage(*canvas, 1, &dc, Options(2), nullptr);
        }
        const QString prefix = TempDir() + "/page";
        QProcess p;
        p.start("pdftoppm", {"-png", "-scale-to-x", QString::number(kPageExtentWidth), "-scale-to-y",
                             QString::number(kPageExtentHeight), "-singlefile", "-aa", "no", "-aaVector", "no", pdf,
                             prefix});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0);
        return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32).copy(kPrintOffset, kPrintOffset, 760, 1060);
    }
    std::unique_ptr<CPageCanvas> canvas;
};

bool Near(QRgb a, QRgb b, int by)
{
    return std::abs(qRed(a) - qRed(b)) <= by && std::abs(qGreen(a) - qGreen(b)) <= by &&
           std::abs(qBlue(a) - qBlue(b)) <= by;
}

// How many different colours an area holds.
int Colours(const QImage& image, const QRect& area)
{
    std::set<QRgb> seen;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            seen.insert(image.pixel(x, y) & 0xFFFFFF);
    return int(seen.size());
}

}  // namespace

TEST_F(PicturesDrawing, APictureWithAlphaLetsWhatLiesBelowThroughOnEveryDevice)
{
    AddBitmapBlock(*canvas, RECT{0, 0, 400, 400}, SolidDib(4, 4, RGB(0, 0, 255)));
    CPageObject* disc = AddBitmapBlock(*canvas, RECT{100, 100, 300, 300}, RedDiscDib(100));
    struct Case {
        const char* name;
        BOOL transparent;
        BOOL mouseDown;
        int device;  // 1 screen, 2 paper image, 3 PDF
    } const cases[] = {
        {"screen", FALSE, FALSE, 1},
        {"screen, marked transparent", TRUE, FALSE, 1},
        {"screen, during a drag", TRUE, TRUE, 1},
        {"paper", FALSE, FALSE, 2},
        {"paper, marked transparent", TRUE, FALSE, 2},
        {"PDF", FALSE, FALSE, 3},
        {"PDF, marked transparent", TRUE, FALSE, 3},
    };
    for (const Case& c : cases) {
        disc->SetTransparent(c.transparent);
        canvas->SetMouseDown(c.mouseDown);
        const QImage page = c.device == 3 ? DrawPdf() : Draw(c.device);
        EXPECT_EQ(page.pixel(200, 200), kRed) << c.name;
        // Around the disc, inside the picture's frame: the blue below.
        for (QPoint corner : {QPoint(104, 104), QPoint(295, 104), QPoint(104, 295), QPoint(295, 295)})
            EXPECT_EQ(page.pixel(corner), kBlue) << c.name << " at " << corner.x() << "," << corner.y();
        EXPECT_EQ(CountPixels(page, QRect(100, 100, 200, 200), kWhite), 0) << c.name;
    }
}

TEST_F(PicturesDrawing, A32BitPictureWhoseFourthBytesAreZeroDrawsAsBefore)
{
    // Every fourth byte 0: opaque, as Windows shows it; transparency still ANDs it.
    std::vector<std::uint8_t> dib = NewDib24(2, 2);
    dib.resize(40 + 16);
    dib[14] = 32;
    const std::uint32_t pixels[] = {0x00FFFFFF, 0x00FF0000, 0x0000FF00, 0x00000000};
    for (int i = 0; i < 4; ++i)
        le::put32(dib.data() + 40 + 4 * i, pixels[i]);
    AddBitmapBlock(*canvas, RECT{0, 0, 200, 200}, SolidDib(4, 4, RGB(0, 0, 255)));
    CPageObject* pic = AddBitmapBlock(*canvas, RECT{20, 20, 120, 120}, MakeDibBlock(dib));
    QImage page = Draw(1);
    EXPECT_EQ(page.pixel(40, 40), kGreen);  // bottom-up: the first row is the lowest
    EXPECT_EQ(page.pixel(40, 100), kWhite);
    EXPECT_EQ(page.pixel(100, 100), kRed);
    pic->SetTransparent(TRUE);
    page = Draw(1);
    EXPECT_EQ(page.pixel(40, 100), kBlue);  // white AND blue
    EXPECT_EQ(page.pixel(100, 100), qRgb(0, 0, 0));
}

TEST_F(PicturesDrawing, LineDrawingsTakeTheirLineAndFillColours)
{
    CPageObject* filled = AddLine(*canvas, RECT{100, 100, 300, 200}, ID_LINE_RECT_FILLED, ID_LINE_WIDTH4);
    filled->SetLineColors(RGB(255, 0, 0), RGB(0, 255, 0));
    CPageObject* ellipse = AddLine(*canvas, RECT{400, 100, 600, 300}, ID_LINE_ELLIPSE_FILLED, ID_LINE_WIDTH3);
    ellipse->SetLineColors(RGB(0, 0, 255), RGB(255, 255, 0));
    CPageObject* line = AddLine(*canvas, RECT{100, 400, 300, 500}, ID_LINE_STRAIGHT, ID_LINE_WIDTH2);
    line->SetLineColors(RGB(0, 255, 0), 0);
    for (int device : {1, 2, 3}) {
        const QImage page = device == 3 ? DrawPdf() : Draw(device);
        SCOPED_TRACE(device);
        EXPECT_EQ(page.pixel(200, 150), kGreen);   // the fill
        EXPECT_EQ(page.pixel(200, 105), kRed);     // the line round it
        EXPECT_EQ(page.pixel(105, 150), kRed);
        EXPECT_EQ(page.pixel(500, 200), qRgb(255, 255, 0));
        EXPECT_EQ(page.pixel(500, 102), kBlue);
        EXPECT_GT(CountPixels(page, QRect(100, 400, 200, 100), kGreen), 150);
        EXPECT_EQ(CountPixels(page, QRect(0, 0, 760, 1060), qRgb(0, 0, 0)), 0);
    }
}

TEST_F(PicturesDrawing, SmoothPicturesAverageWhenReducedAndInterpolateWhenEnlarged)
{
    // A checker of single pixels reduced thirteen times (each unit's centre on
    // a pixel's centre, so that interpolation alone would not average), and one
    // of two by two cells enlarged fifty times.
    AddBitmapBlock(*canvas, RECT{0, 0, 30, 30}, Checker(390, 1));
    AddBitmapBlock(*canvas, RECT{100, 0, 200, 100}, Checker(2, 1));
    // Transparent over blue: on paper composed in an image.
    AddBitmapBlock(*canvas, RECT{300, 0, 400, 100}, SolidDib(2, 2, RGB(0, 0, 255)));
    AddBitmapBlock(*canvas, RECT{300, 0, 330, 30}, Checker(390, 1), 1, TRUE);
    const QRect reduced(3, 3, 24, 24), enlarged(100, 0, 100, 100), anded(303, 3, 24, 24);
    for (int device : {1, 2, 3}) {
        SCOPED_TRACE(device);
        // Nearest pixel: only black and white, and blue and black where ANDed.
        // A PDF reader scales the pictures it holds as it pleases.
        canvas->SetSmoothPictures(FALSE);
        if (device != 3) {
            const QImage page = Draw(device);
            EXPECT_EQ(CountPixels(page, reduced, kWhite) + CountPixels(page, reduced, qRgb(0, 0, 0)), 24 * 24);
            EXPECT_EQ(CountPixels(page, anded, kBlue) + CountPixels(page, anded, qRgb(0, 0, 0)), 24 * 24);
            EXPECT_EQ(Colours(page, enlarged), 2);
        }

        canvas->SetSmoothPictures(TRUE);
        const QImage page = device == 3 ? DrawPdf() : Draw(device);
        int grey = 0, blueHalf = 0;
        for (int y = reduced.top(); y <= reduced.bottom(); ++y)
            for (int x = reduced.left(); x <= reduced.right(); ++x) {
                grey += Near(page.pixel(x, y), qRgb(128, 128, 128), 8);
                blueHalf += Near(page.pixel(x + 300, y), qRgb(0, 0, 128), 8);
            }
        EXPECT_GT(grey, 24 * 24 * 9 / 10);
        EXPECT_GT(blueHalf, 24 * 24 * 9 / 10);
        // Between the four cells, the shades in between.
        EXPECT_GT(Colours(page, enlarged), 20);
        EXPECT_TRUE(Near(page.pixel(110, 10), qRgb(0, 0, 0), 2));
        EXPECT_TRUE(Near(page.pixel(190, 10), kWhite, 2));
    }
}
