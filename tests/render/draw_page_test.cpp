// Drawing a page: frames and handles in the frame pens, clipping, the grid,
// paper, line drawings, bitmaps and transparency.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QProcess>

#include "document/cntr_item.h"
#include "document/kivelon_doc.h"
#include "document/ole_package.h"
#include "document/page_geometry.h"
#include "../document/stream_builder.h"
#include "render/item_presentation.h"
#include "fakes.h"
#include "fixture.h"
#include "platform/profile.h"
#include "render/page_output.h"
#include "render/page_renderer.h"

namespace {

constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kGreen = qRgb(0, 255, 0);
constexpr QRgb kYellow = qRgb(255, 255, 0);
constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kGrey = qRgb(0xC0, 0xC0, 0xC0);

class DrawPage : public testing::Test {
protected:
    void SetUp() override
    {
        ResetProfile();
        canvas = std::make_unique<CPageCanvas>();
        canvas->LoadFramePens();
    }
    // The options of the screen (mode 1) or paper (mode 2).
    CRenderOptions Options(int mode = 1, int scaleX = 100, int scaleY = 100) const
    {
        CRenderOptions o = mode == 1 ? CRenderOptions::ForScreen(*canvas) : CRenderOptions::ForPrint(canvas->DisplayOptions());
        o.m_bMouseDown = canvas->IsMouseDown();
        o.m_nScaleX = scaleX;
        o.m_nScaleY = scaleY;
        return o;
    }
    CPageRenderer Renderer(int mode = 1) const { return CPageRenderer(*canvas, Options(mode)); }
    // The page as the screen (mode 1) or paper (mode 2) shows it, one unit per pixel.
    QImage Draw(int mode = 1, const RECT* clip = nullptr)
    {
        ImageDC img(860, 1160);
        DrawCanvasPage(*canvas, canvas->GetCurPage(), img.dc.get(), Options(mode), clip);
        return img.Done();
    }
    std::unique_ptr<CPageCanvas> canvas;
};

// The pixels of a frame (right and bottom edges outside) and of the eight handles of
// the handle table.
std::vector<QRect> FrameAndHandles(const RECT& r)
{
    const int l = r.left, t = r.top, rt = r.right, b = r.bottom;
    const int mx = l + (rt - l) / 2, my = t + (b - t) / 2;
    return {QRect(l, t, rt - l, 1),        QRect(l, b - 1, rt - l, 1),    QRect(l, t, 1, b - t),
            QRect(rt - 1, t, 1, b - t),    QRect(l, t, 6, 6),             QRect(l, b - 6, 6, 6),
            QRect(rt - 6, t, 6, 6),        QRect(rt - 6, b - 6, 6, 6),    QRect(mx - 3, t, 6, 6),
            QRect(mx - 3, b - 6, 6, 6),    QRect(l, my - 3, 6, 6),        QRect(rt - 6, my - 3, 6, 6)};
}

int Mismatches(const QImage& img, const QRect& area, QRgb color, const std::vector<QRect>& expected)
{
    int wrong = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            bool want = std::any_of(expected.begin(), expected.end(), [&](const QRect& q) { return q.contains(x, y); });
            if (((img.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF)) != want)
                ++wrong;
        }
    return wrong;
}

}  // namespace

TEST_F(DrawPage, FramesAndHandlesInTheDefaultPens)
{
    AddLine(*canvas, RECT{100, 100, 200, 150}, ID_LINE_FREEHAND);
    AddLine(*canvas, RECT{300, 100, 400, 150}, ID_LINE_FREEHAND)->SetTransparent(TRUE);
    CPageObject* selected = AddLine(*canvas, RECT{100, 300, 200, 360}, ID_LINE_FREEHAND);
    selected->SetSelected(TRUE);
    CPageObject* small = AddLine(*canvas, RECT{500, 300, 509, 310}, ID_LINE_FREEHAND);
    small->SetSelected(TRUE);
    QImage page = Draw();
    EXPECT_EQ(InkBox(page.copy(90, 90, 120, 70)), QRect(10, 10, 100, 50));
    EXPECT_EQ(CountPixels(page, QRect(90, 90, 120, 70), kGreen), 296);
    EXPECT_EQ(CountPixels(page, QRect(290, 90, 120, 70), kYellow), 296);
    EXPECT_EQ(Mismatches(page, QRect(90, 290, 120, 80), kBlue, FrameAndHandles(selected->GetRect())), 0);
    // Handles of a small object overlap and stay inside it.
    EXPECT_EQ(InkBox(page.copy(490, 290, 30, 30)), QRect(10, 10, 9, 10));
    EXPECT_EQ(CountNot(page, QRect(500, 300, 9, 10), kBlue), 0);
    // The page frame: light grey dots on the outermost units of 760 x 1060.
    EXPECT_GT(CountPixels(page, QRect(759, 0, 1, 1060), kGrey), 400);
    EXPECT_GT(CountPixels(page, QRect(0, 1059, 760, 1), kGrey), 300);
    EXPECT_EQ(CountPixels(page, QRect(760, 0, 100, 1160), kGrey), 0);
    EXPECT_EQ(CountPixels(page, QRect(0, 1060, 860, 100), kGrey), 0);
    EXPECT_EQ(CountPixels(page, QRect(20, 1, 1, 1058), kGrey), 0);  // no grid unless shown

    // Frames off: only the selected objects keep frame and handles.
    canvas->SetFrameView(FALSE);
    canvas->SetGridView(TRUE);
    page = Draw();
    EXPECT_EQ(CountPixels(page, page.rect(), kGreen), 0);
    EXPECT_EQ(CountPixels(page, page.rect(), kYellow), 0);
    EXPECT_EQ(Mismatches(page, QRect(90, 290, 120, 80), kBlue, FrameAndHandles(selected->GetRect())), 0);
    EXPECT_GT(CountPixels(page, QRect(20, 1, 1, 1058), kGrey), 400);

    // A new handle colour follows Pen0.
    WriteProfileInt("Settings", "Pen0 Color", int(RGB(255, 0, 255)));
    canvas->LoadFramePens();
    page = Draw();
    EXPECT_EQ(Mismatches(page, QRect(90, 290, 120, 80), qRgb(255, 0, 255), FrameAndHandles(selected->GetRect())), 0);
}

TEST_F(DrawPage, ClipBoxAndGridPut)
{
    CPageObject* inside = AddLine(*canvas, RECT{13, 27, 95, 111}, ID_LINE_RECT_FILLED);
    AddLine(*canvas, RECT{400, 400, 500, 500}, ID_LINE_RECT_FILLED);
    AddLine(*canvas, RECT{250, 100, 350, 140}, ID_LINE_RECT_FILLED);  // across the clip edge
    RECT clip{0, 0, 300, 300};
    QImage page = Draw(1, &clip);
    EXPECT_EQ(CountNot(page, QRect(400, 400, 100, 100), kWhite), 0);  // neither object nor frame
    EXPECT_EQ(CountNot(page, QRect(251, 101, 98, 38), kBlack), 0);    // drawn whole
    EXPECT_EQ(CountNot(page, QRect(14, 28, 80, 82), kBlack), 0);

    // With Grid Put the object is drawn on the grid; what is stored stays.
    canvas->SetGridPut(TRUE);
    page = Draw(1, &clip);
    EXPECT_EQ(CountNot(page, QRect(21, 21, 78, 98), kBlack), 0);
    EXPECT_EQ(InkBox(page.copy(5, 5, 200, 200)).translated(5, 5), QRect(20, 20, 80, 100));
    EXPECT_EQ(page.pixel(20, 20), kGreen);
    EXPECT_EQ(inside->GetRect(), (RECT{13, 27, 95, 111}));

    struct Case {
        RECT a, b;
        BOOL meet;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, TRUE},      // a corner inside
        {{0, 0, 100, 100}, {10, 10, 20, 20}, TRUE},  // b inside a
        {{10, 10, 20, 20}, {0, 0, 100, 100}, TRUE},  // a inside b
        {{0, 10, 30, 20}, {10, 0, 20, 30}, TRUE},    // crossing, no corner inside
        {{10, 0, 20, 30}, {0, 10, 30, 20}, TRUE},
        {{0, 0, 10, 10}, {20, 20, 30, 30}, FALSE},
        {{0, 0, 10, 10}, {0, 11, 10, 20}, FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RectsMeet(c.a, c.b), c.meet) << c.a.left << "," << c.a.top << " " << c.b.left;
}

TEST_F(DrawPage, PaperHasNoFramesAndMovesByThePrintOffset)
{
    canvas->SetGridView(TRUE);
    CPageObject* obj = AddLine(*canvas, RECT{0, 0, 40, 40}, ID_LINE_RECT_FILLED);
    obj->SetSelected(TRUE);
    AddLine(*canvas, RECT{100, 100, 140, 140}, ID_LINE_FREEHAND);
    QImage page = Draw(2);
    EXPECT_EQ(InkBox(page), QRect(51, 51, 38, 38));
    EXPECT_EQ(CountNot(page, QRect(51, 51, 38, 38), kBlack), 0);

    RECT r{10, 20, 30, 40};
    Renderer(2).ScaleRect(r);
    EXPECT_EQ(r, (RECT{60, 70, 80, 90}));
    r = RECT{-15, 21, 35, 41};
    CPageRenderer(*canvas, Options(1, 50, 150)).ScaleRect(r);
    EXPECT_EQ(r, (RECT{-7, 31, 17, 61}));  // truncated toward zero

    // Offset mode 1: client coordinates of a scrolled view.
    CRenderOptions scrolled = Options(1);
    scrolled.m_ptScroll = POINT{30, 10};
    ImageDC img(200, 200);
    CPageRenderer(*canvas, scrolled).DrawObject(img.dc.get(), nullptr, *obj, 1);
    EXPECT_EQ(InkBox(img.Done()), QRect(0, 0, 10, 30));  // (-30, -10, 10, 30) with its frame
}

TEST_F(DrawPage, LineDrawingsStayInsideTheirFrames)
{
    ImageDC img(700, 700);
    RecordingDC& dc = *new RecordingDC(&img.painter);
    img.dc.reset(&dc);
    CPageRenderer::DrawLineShape(&dc, ID_LINE_STRAIGHT, ID_LINE_WIDTH4, ID_LINE_SOLID, FALSE, RECT{100, 100, 102, 200});
    CPageRenderer::DrawLineShape(&dc, ID_LINE_STRAIGHT, ID_LINE_WIDTH4, ID_LINE_SOLID, FALSE, RECT{300, 100, 320, 120});
    CPageRenderer::DrawLineShape(&dc, ID_LINE_STRAIGHT, ID_LINE_WIDTH3, ID_LINE_SOLID, TRUE, RECT{400, 100, 500, 101});
    CPageRenderer::DrawLineShape(&dc, ID_LINE_RECT_FILLED, ID_LINE_WIDTH1, ID_LINE_SOLID, FALSE, RECT{100, 300, 200, 400});
    CPageRenderer::DrawLineShape(&dc, ID_LINE_ELLIPSE_FILLED, ID_LINE_WIDTH2, ID_LINE_DASHED, FALSE,
                          RECT{300, 300, 400, 380});
    CPageRenderer::DrawLineShape(&dc, ID_LINE_ELLIPSE, ID_LINE_WIDTH1, ID_LINE_SOLID, FALSE, RECT{500, 300, 600, 400});
    CPageRenderer::DrawLineShape(&dc, ID_LINE_STRAIGHT, ID_LINE_WIDTH1, ID_LINE_DASHED, FALSE, RECT{100, 500, 300, 500});
    CPageRenderer::DrawLineShape(&dc, ID_LINE_FREEHAND, ID_LINE_WIDTH4, ID_LINE_SOLID, FALSE, RECT{400, 500, 500, 600});
    CPageRenderer::DrawLineShape(&dc, 4711, ID_LINE_WIDTH4, ID_LINE_SOLID, FALSE, RECT{550, 500, 650, 600});
    EXPECT_EQ(dc.calls, (std::vector<std::string>{
                            "MoveTo 100 104", "LineTo 102 196",  // 2 wide: shortened 4 at each end only
                            "MoveTo 304 104", "LineTo 316 116",  // both ends 4 inward
                            "MoveTo 402 101", "LineTo 498 100",  // level, rising: from the bottom
                            "Rectangle 101 301 199 399",
                            "Chord 301 301 399 379 0 0 0 0",
                            "Arc 501 301 599 399 0 0 0 0",
                            "MoveTo 101 500", "LineTo 299 500",
                        }));
    QImage& out = img.Done();
    // The thick lines end inside their frames.
    QRect upright = InkBox(out.copy(80, 80, 40, 140)).translated(80, 80);
    EXPECT_GE(upright.top(), 100);
    EXPECT_LE(upright.bottom(), 200);
    EXPECT_TRUE(QRect(296, 96, 28, 28).contains(InkBox(out.copy(280, 80, 60, 60)).translated(280, 80)));
    // Filled shapes are solid black.
    EXPECT_EQ(CountNot(out, QRect(101, 301, 98, 98), kBlack), 0);
    EXPECT_EQ(CountNot(out, QRect(330, 320, 40, 40), kBlack), 0);
    EXPECT_EQ(out.pixel(350, 340), kBlack);
    // An ellipse is an outline; a dashed line is dashed; freehand draws nothing.
    EXPECT_EQ(out.pixel(550, 350), kWhite);
    EXPECT_EQ(out.pixel(501, 350), kBlack);
    EXPECT_EQ(Row(out, 500, 101, 149), std::string(18, '#') + std::string(6, '.') + std::string(18, '#') +
                                           std::string(6, '.'));
    EXPECT_EQ(CountNot(out, QRect(400, 480, 300, 200), kWhite), 0);
}

TEST_F(DrawPage, SelectedBitmapComesLast)
{
    CPageObject* red = AddBitmapBlock(*canvas, RECT{100, 100, 200, 200}, SolidDib(4, 4, RGB(255, 0, 0)));
    CPageObject* blue = AddBitmapBlock(*canvas, RECT{150, 150, 250, 250}, SolidDib(4, 4, RGB(0, 0, 255)));
    AddLine(*canvas, RECT{120, 120, 230, 230}, ID_LINE_RECT_FILLED);
    EXPECT_EQ(Draw(2).pixel(180, 180), kBlack);
    red->SetSelected(TRUE);
    EXPECT_EQ(Draw(2).pixel(230, 230), qRgb(255, 0, 0));
    blue->SetSelected(TRUE);  // the backmost selected one
    QImage page = Draw(2);
    EXPECT_EQ(page.pixel(230, 230), qRgb(255, 0, 0));
    EXPECT_EQ(page.pixel(270, 270), kBlack);
    red->SetSelected(FALSE);
    EXPECT_EQ(Draw(2).pixel(230, 230), qRgb(0, 0, 255));
}

TEST_F(DrawPage, BitmapsDrawInTheirColours)
{
    struct Case {
        const char* file;
        const char* reference;
    };
    const Case cases[] = {
        {"g/pal1.bmp", "pal1.png"},         {"g/pal1wb.bmp", "pal1.png"},       {"g/pal4.bmp", "pal4.png"},
        {"g/pal8-0.bmp", "pal8.png"},       {"g/pal8os2.bmp", "pal8.png"},      {"g/pal8topdown.bmp", "pal8.png"},
        {"g/pal8v4.bmp", "pal8.png"},       {"g/pal8w125.bmp", "pal8w125.png"}, {"g/rgb16-565.bmp", "rgb16-565.png"},
        {"g/rgb16bfdef.bmp", "rgb16.png"},  {"g/rgb24.bmp", "rgb24.png"},       {"g/rgb32.bmp", "rgb24.png"},
    };
    for (const Case& c : cases) {
        QImage ref = QImage(TestDataPath(QStringLiteral("bmp/bmpsuite/ref/") + c.reference))
                         .convertToFormat(QImage::Format_RGB32);
        CPageCanvas local;
        CPageObject* obj = AddBitmap(local, RECT{10, 10, 10 + ref.width(), 10 + ref.height()},
                                     QStringLiteral("bmpsuite/") + c.file);
        ImageDC img(200, 100);
        local.SetFrameView(FALSE);
        CPageRenderer(local, CRenderOptions::ForScreen(local)).DrawObject(img.dc.get(), nullptr, *obj, 0);
        EXPECT_EQ(DifferentPixels(img.Done().copy(10, 10, ref.width(), ref.height()), ref), 0) << c.file;
    }
    // Stretched to twice its size, every source pixel covers two by two.
    CPageObject* big = AddBitmap(*canvas, RECT{0, 0, 254, 128}, "bmpsuite/g/rgb24.bmp");
    ImageDC img(300, 200);
    Renderer(1).DrawBitmap(img.dc.get(), big->GetRect(), big->GetDibBlock(), nullptr, 0);
    QImage ref = QImage(TestDataPath("bmp/bmpsuite/ref/rgb24.png")).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(DifferentPixels(img.Done().copy(0, 0, 254, 128), ref.scaled(254, 128)), 0);
    // A block that cannot be drawn draws nothing; a short one only what it holds.
    ImageDC bad(100, 100);
    std::vector<std::uint8_t> junk(60, 0xEE);
    Renderer(1).DrawBitmap(bad.dc.get(), RECT{0, 0, 50, 50}, MakeDibBlock(junk), nullptr, 0);
    HDIB whole = SolidDib(8, 8, RGB(1, 2, 3));
    std::vector<std::uint8_t> cut(whole->bytes().begin(), whole->bytes().begin() + 40 + 24 * 3);
    Renderer(1).DrawBitmap(bad.dc.get(), RECT{50, 50, 58, 58}, MakeDibBlock(cut), nullptr, 0);
    EXPECT_EQ(CountNot(bad.Done(), QRect(0, 0, 50, 50), kWhite), 0);
    EXPECT_EQ(CountPixels(bad.image, QRect(50, 50, 8, 8), qRgb(1, 2, 3)), 24);
}

TEST_F(DrawPage, TransparentBitmapIsSourceAndDestination)
{
    const COLORREF below = RGB(0x9C, 0x5A, 0x3F);
    AddBitmapBlock(*canvas, RECT{0, 0, 300, 200}, SolidDib(3, 2, below));
    CPageObject* picture = AddBitmap(*canvas, RECT{20, 20, 147, 84}, "bmpsuite/g/rgb24.bmp", 1, TRUE);
    QImage ref = QImage(TestDataPath("bmp/bmpsuite/ref/rgb24.png")).convertToFormat(QImage::Format_RGB32);
    QImage expected = ref;
    for (int y = 0; y < ref.height(); ++y)
        for (int x = 0; x < ref.width(); ++x)
            expected.setPixel(x, y, ref.pixel(x, y) & Rgb(below));

    auto draw = [&](std::vector<std::string>* calls) {
        ImageDC img(400, 300);
        auto* dc = new RecordingDC(&img.painter);
        img.dc.reset(dc);
        DrawCanvasPage(*canvas, 1, dc, Options(2), nullptr);
        *calls = dc->calls;
        return img.Done().copy(70, 70, 127, 64);
    };
    std::vector<std::string> calls;
    EXPECT_EQ(DifferentPixels(draw(&calls), expected), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"StretchDIBits/cc0020 50 50 300 200 0 0 3 2",
                                               "StretchDIBits/440328 70 70 127 64 0 0 127 64",
                                               "StretchDIBits/660046 70 70 127 64 0 0 127 64"}));
    // While the button is down on the canvas it is drawn opaque, with one copy.
    canvas->SetMouseDown(TRUE);
    EXPECT_EQ(DifferentPixels(draw(&calls), ref), 0);
    EXPECT_EQ(calls.back(), "StretchDIBits/cc0020 70 70 127 64 0 0 127 64");
    EXPECT_EQ(calls.size(), 2u);
    canvas->SetMouseDown(FALSE);
    EXPECT_EQ(picture->GetTransparent(), TRUE);
}

TEST_F(DrawPage, TransparentBitmapOnPdfLooksAsOnScreen)
{
    // Below: a coloured bitmap and half of a filled rectangle; above: the picture,
    // transparent. PDF engines only copy, so this is composed before it is drawn.
    const COLORREF below = RGB(0x9C, 0x5A, 0x3F);
    AddBitmapBlock(*canvas, RECT{0, 0, 300, 200}, SolidDib(3, 2, below));
    AddLine(*canvas, RECT{80, 10, 200, 150}, ID_LINE_RECT_FILLED);
    AddBitmap(*canvas, RECT{20, 20, 147, 84}, "bmpsuite/g/rgb24.bmp", 1, TRUE);
    AddText(*canvas, RECT{20, 100, 300, 140}, Sjis("上の文字"), 1, TextFont(), RGB(255, 0, 0), TRUE);

    QString pdf = TempDir() + "/transparent.pdf";
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(300);
        QPainter painter(&writer);
        CQPainterDC dc(&painter);
        EXPECT_TRUE(dc.IsPrinting());
        EXPECT_FALSE(dc.HasRasterOps());
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(860, 1160);
        dc.SetViewportExt(dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
        DrawCanvasPage(*canvas, 1, &dc, Options(2), nullptr);
    }
    // The top-left corner of the page at 600 dpi: about seven pixels per unit.
    QString prefix = TempDir() + "/t";
    QProcess p;
    p.start("pdftoppm", {"-png", "-r", "600", "-x", "0", "-y", "0", "-W", "2400", "-H", "2400", "-singlefile", "-aa",
                         "no", "-aaVector", "no", pdf, prefix});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0);
    QImage page = QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());
    const double sx = 600 * 210 / 25.4 / 860, sy = 600 * 297 / 25.4 / 1160;
    QImage ref = QImage(TestDataPath("bmp/bmpsuite/ref/rgb24.png")).convertToFormat(QImage::Format_RGB32);
    // Both the composed image and the rasteriser resample the picture, so a unit may
    // show a neighbouring source pixel; it must still be that pixel AND what is below.
    auto close = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 12 && std::abs(qGreen(a) - qGreen(b)) <= 12 &&
               std::abs(qBlue(a) - qBlue(b)) <= 12;
    };
    int checked = 0, wrong = 0, plainCopy = 0;
    for (int y = 21; y < 83; ++y)
        for (int x = 21; x < 146; ++x) {
            if (x >= 79 && x <= 81)
                continue;  // the edge of the filled rectangle
            QRgb got = page.pixel(int((x + 50.5) * sx), int((y + 50.5) * sy));
            QRgb under = x > 80 ? kBlack : Rgb(below);
            bool ok = false;
            for (int dy = -1; dy <= 1 && !ok; ++dy)
                for (int dx = -1; dx <= 1 && !ok; ++dx) {
                    QPoint s(std::clamp(x - 20 + dx, 0, 126), std::clamp(y - 20 + dy, 0, 63));
                    ok = close(got, ref.pixel(s) & under);
                }
            ++checked;
            wrong += !ok;
            plainCopy += close(got, ref.pixel(x - 20, y - 20)) && !close(got, ref.pixel(x - 20, y - 20) & under);
        }
    EXPECT_EQ(plainCopy, 0);
    EXPECT_GT(checked, 7000);
    EXPECT_LT(wrong, checked / 100);
    // The text drawn after the picture is still on top.
    int red = 0;
    for (int y = 100; y < 120; ++y)
        for (int x = 20; x < 90; ++x)
            red += page.pixel(int((x + 50.5) * sx), int((y + 50.5) * sy)) == qRgb(255, 0, 0);
    EXPECT_GT(red, 50);
}

TEST_F(DrawPage, TransparentBitmapsOnPdfAreComposedOncePerRegionAndLookAsOnPaper)
{
    // Two transparent pictures overlapping each other, a text below and a figure
    // between them; one over an opaque picture; a chain of forty small ones in
    // colours of their own.
    AddLine(*canvas, RECT{100, 100, 300, 250}, ID_LINE_RECT_FILLED);
    AddText(*canvas, RECT{80, 260, 420, 300}, Sjis("下の文字"), 1, TextFont("ＭＳ ゴシック", -24), RGB(255, 0, 0));
    std::vector<RECT> composed{{150, 200, 277, 264}, {230, 240, 357, 304}, {560, 120, 687, 184}};
    AddBitmap(*canvas, composed[0], "bmpsuite/g/rgb24.bmp", 1, TRUE);
    AddLine(*canvas, RECT{200, 220, 260, 280}, ID_LINE_ELLIPSE_FILLED);
    AddBitmap(*canvas, composed[1], "bmpsuite/g/rgb24.bmp", 1, TRUE);
    AddBitmap(*canvas, RECT{500, 100, 627, 164}, "bmpsuite/g/rgb24.bmp");
    AddBitmap(*canvas, composed[2], "bmpsuite/g/rgb24.bmp", 1, TRUE);
    for (LONG i = 0; i < 40; ++i) {
        composed.push_back(RECT{100 + 10 * i, 600 + 5 * i, 140 + 10 * i, 620 + 5 * i});
        const int c = int(i) * 6;
        AddBitmapBlock(*canvas, composed.back(), SolidDib(2, 2, RGB(255 - c, 128 + c / 2, 160 + c / 3)), 1, TRUE);
    }

    // Paper drawn on an image, where raster operations are exact, is the reference.
    const QImage reference = Draw(2);
    const QString pdf = TempDir() + "/regions.pdf";
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(300);
        QPainter painter(&writer);
        DrawPrintedPage(*canvas, 1, painter, Options(2));
    }
    // One picture for the opaque bitmap and one for each region, not one per bitmap.
    QProcess images;
    images.start("pdfimages", {"-list", pdf});
    ASSERT_TRUE(images.waitForFinished(60000));
    EXPECT_EQ(images.readAllStandardOutput().trimmed().split('\n').size() - 2, 4);

    // Three pixels per unit, looked at in the middle of each unit.
    const QString prefix = TempDir() + "/regions";
    QProcess p;
    p.start("pdftoppm", {"-png", "-scale-to-x", "2580", "-scale-to-y", "3480", "-singlefile", "-aa", "no", "-aaVector",
                         "no", pdf, prefix});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0);
    const QImage page = QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(page.size(), QSize(2580, 3480));
    auto close = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 12 && std::abs(qGreen(a) - qGreen(b)) <= 12 &&
               std::abs(qBlue(a) - qBlue(b)) <= 12;
    };
    for (const RECT& r : composed) {
        SCOPED_TRACE(testing::Message() << r.left << "," << r.top);
        int checked = 0, wrong = 0;
        // Inside the edges; the print offset moves everything by 50 units.
        for (int y = r.top + 51; y < r.bottom + 49; ++y)
            for (int x = r.left + 51; x < r.right + 49; ++x) {
                const QRgb got = page.pixel(3 * x + 1, 3 * y + 1);
                bool ok = false;
                for (int dy = -1; dy <= 1 && !ok; ++dy)
                    for (int dx = -1; dx <= 1 && !ok; ++dx)
                        ok = close(got, reference.pixel(x + dx, y + dy));
                ++checked;
                wrong += !ok;
            }
        EXPECT_GT(checked, 0);
        EXPECT_LE(wrong, checked / 50);
    }
}

TEST_F(DrawPage, PrintsOnAPrinterAsOnPaper)
{
    // A PDF printer: the page extent over the printable area, a page per page.
    AddLine(*canvas, RECT{0, 0, 380, 530}, ID_LINE_RECT_FILLED);
    AddBitmap(*canvas, RECT{300, 400, 427, 464}, "bmpsuite/g/rgb24.bmp", 1, TRUE);
    AddText(*canvas, RECT{0, 0, 200, 40}, Sjis("二ページ目"), 2);
    canvas->SetPageCount(2);
    QString pdf = TempDir() + "/printer.pdf";
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        QPainter painter(&printer);
        {
            CQPainterDC dc(&painter);
            EXPECT_TRUE(dc.IsPrinting());
            EXPECT_FALSE(dc.HasRasterOps());
            EXPECT_EQ(dc.GetDeviceCaps(HORZRES), printer.pageLayout().paintRectPixels(printer.resolution()).width());
        }
        for (UINT page = 1; page <= 2; ++page) {
            if (page > 1)
                printer.newPage();
            DrawPrintedPage(*canvas, page, painter, Options(2));
        }
    }
    QProcess info;
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(60000));
    QByteArray infoText = info.readAllStandardOutput();
    EXPECT_TRUE(QString::fromUtf8(infoText).contains(QRegularExpression("Pages:\\s+2\\b"))) << infoText.toStdString();
    // The picture lying on the filled rectangle is black there, itself beyond.
    QString prefix = TempDir() + "/printed";
    QProcess ppm;
    ppm.start("pdftoppm", {"-png", "-r", "150", "-f", "1", "-l", "1", "-singlefile", pdf, prefix});
    ASSERT_TRUE(ppm.waitForFinished(60000));
    QImage page = QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());
    // 10 mm margins; the 860 x 1160 extent over the rest.
    const double mm = 150 / 25.4, sx = (210 - 20) * mm / 860, sy = (297 - 20) * mm / 1160;
    auto at = [&](double x, double y) { return page.pixel(int(10 * mm + (x + 50) * sx), int(10 * mm + (y + 50) * sy)); };
    EXPECT_EQ(at(340, 450), kBlack);
    EXPECT_EQ(at(100, 100), kBlack);
    QImage ref = QImage(TestDataPath("bmp/bmpsuite/ref/rgb24.png")).convertToFormat(QImage::Format_RGB32);
    QRgb beyond = at(300 + 100.5, 400 + 10.5), want = ref.pixel(100, 10);
    EXPECT_LT(std::abs(qRed(beyond) - qRed(want)) + std::abs(qGreen(beyond) - qGreen(want)) +
                  std::abs(qBlue(beyond) - qBlue(want)),
              40);
}

TEST_F(DrawPage, PrintedWithGridPutWhereTheScreenShowsIt)
{
    // Two rectangles that touch on the screen once snapped, and one inside them;
    // on paper each lies where the screen shows it, moved by the print offset.
    const RECT rects[] = {{13, 27, 95, 111}, {101, 33, 170, 90}, {47, 54, 75, 71}};
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 160, 0)};
    for (int i = 0; i < 3; ++i)
        AddBitmapBlock(*canvas, rects[i], SolidDib(4, 4, RGB(qRed(colours[i]), qGreen(colours[i]), qBlue(colours[i]))));
    canvas->SetGridPut(TRUE);
    canvas->SetFrameView(FALSE);
    const QImage screen = Draw(1);

    QString pdf = TempDir() + "/gridput.pdf";
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        QPainter painter(&printer);
        DrawPrintedPage(*canvas, 1, painter, Options(2));
    }
    // One pixel per unit, looked at in the middle of each.
    const QString prefix = TempDir() + "/gridput";
    QProcess p;
    p.start("pdftoppm", {"-png", "-scale-to-x", "2580", "-scale-to-y", "3480", "-singlefile", "-aa", "no", "-aaVector",
                         "no", pdf, prefix});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QImage fine = QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(fine.size(), QSize(2580, 3480));
    QImage paper(860, 1160, QImage::Format_RGB32);
    for (int y = 0; y < 1160; ++y)
        for (int x = 0; x < 860; ++x)
            paper.setPixel(x, y, fine.pixel(3 * x + 1, 3 * y + 1));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto box = [&](const QImage& img) {
            QRect b;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if ((img.pixel(x, y) & 0xFFFFFF) == (colours[i] & 0xFFFFFF))
                        b |= QRect(x, y, 1, 1);
            return b;
        };
        EXPECT_EQ(box(paper), box(screen).translated(50, 50));
    }
    // Snapped to (20, 20, 100, 120) and (100, 40, 160, 80), they touch.
    EXPECT_EQ(screen.pixel(99, 50), colours[0]);
    EXPECT_EQ(screen.pixel(100, 50), colours[1]);
}

TEST_F(DrawPage, EmbeddedItemsShowAPlaceholder)
{
    auto obj = std::make_unique<CPageObject>();
    obj->SetTypeAndRect(OBJTYPE_OLE, RECT{100, 100, 200, 160});
    CPageObject* item = AddToPage(*canvas, std::move(obj), 1);
    QImage page = Draw(2);
    EXPECT_EQ(InkBox(page), QRect(150, 150, 100, 60));
    EXPECT_EQ(page.pixel(150, 150), qRgb(0x80, 0x80, 0x80));
    EXPECT_GT(CountPixels(page, QRect(190, 170, 20, 20), qRgb(0x60, 0x60, 0x60)), 5);  // "0"
    EXPECT_EQ(item->GetType(), OBJTYPE_OLE);
}

TEST_F(DrawPage, ExtremeRectanglesDrawWithoutHarm)
{
    const RECT rects[] = {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {INT_MAX, INT_MAX, INT_MIN, INT_MIN},
                          {-2000000000, 10, 2000000000, 20}, {10, -2000000000, 20, 2000000000},
                          {0, 0, 1000000000, 999999999}};
    for (const RECT& r : rects) {
        for (int shape : {ID_LINE_STRAIGHT, ID_LINE_RECT, ID_LINE_ELLIPSE, ID_LINE_RECT_FILLED, ID_LINE_ELLIPSE_FILLED})
            for (int width : {ID_LINE_WIDTH1, ID_LINE_WIDTH4})
                AddLine(*canvas, r, shape, width, ID_LINE_DASHED)->SetSelected(TRUE);
        AddText(*canvas, r, Sjis("あいう\r\nabc"));
        AddBitmapBlock(*canvas, r, SolidDib(3, 3, RGB(1, 2, 3)), 1, TRUE);
        auto item = std::make_unique<CPageObject>();
        item->SetTypeAndRect(OBJTYPE_OLE, r);
        AddToPage(*canvas, std::move(item), 1);
    }
    canvas->SetGridPut(TRUE);
    Draw(1);
    Draw(2);
    canvas->SetGridPut(FALSE);
    RECT clip{0, 0, 860, 1160};
    QImage page = Draw(1, &clip);
    EXPECT_EQ(page.size(), QSize(860, 1160));
}

// A placeholder reaching the end of the coordinates, with the print offset
// too: its name is placed in range on an image and in a PDF.
TEST_F(DrawPage, PlaceholdersAtTheEndOfTheCoordinates)
{
    ResetProfile();
    CKivelonDoc doc;
    doc.OnNewDocument();
    for (const RECT& r : {RECT{INT_MAX - 100, 0, INT_MAX, 60}, RECT{INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX},
                          RECT{INT_MIN, INT_MIN, INT_MAX, INT_MAX}})
        AddEmbedded(doc, r, PackageOf("notes.bin", QByteArray("\1\2\3")));
    const CRenderOptions paper = CRenderOptions::ForPrint(doc.GetCanvas()->DisplayOptions());
    QImage image(860, 1160, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        DrawPrintedPage(*doc.GetCanvas(), 1, painter, paper);
    }
    QByteArray pdf;
    QBuffer buffer(&pdf);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        DrawPrintedPage(*doc.GetCanvas(), 1, painter, paper);
    }
    EXPECT_TRUE(pdf.startsWith("%PDF"));
}

TEST_F(DrawPage, APlaceholderLeavesTheContextWithAPenThatLives)
{
    // An item drawn before a text: selecting back after the text must not bring
    // back the placeholder's pen, which lived only while the item was drawn.
    auto item = std::make_unique<CPageObject>();
    item->SetTypeAndRect(OBJTYPE_OLE, RECT{10, 10, 60, 40});
    AddToPage(*canvas, std::move(item), 1);
    AddText(*canvas, RECT{10, 100, 200, 140}, Sjis("あいう"));
    ImageDC img(300, 300);
    DrawCanvasPage(*canvas, 1, img.dc.get(), Options(2), nullptr);
    // The context's own pen is selected again: black.
    img->MoveTo(100, 250);
    img->LineTo(200, 250);
    EXPECT_EQ(CountPixels(img.Done(), QRect(100, 250, 100, 1), kBlack), 100);
}

TEST_F(DrawPage, DrawingAnyPageLeavesTheCanvasAsItWas)
{
    AddLine(*canvas, RECT{0, 0, 40, 40}, ID_LINE_RECT_FILLED, ID_LINE_WIDTH1, ID_LINE_SOLID, FALSE, 2);
    AddLine(*canvas, RECT{100, 100, 140, 140}, ID_LINE_RECT_FILLED);
    canvas->SetPageCount(2);  // a step of the history
    const std::vector<int> list = canvas->PageList();
    QImage image(860, 1160, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        DrawPrintedPage(*canvas, 2, painter, Options(2));
    }
    EXPECT_EQ(InkBox(image), QRect(51, 51, 38, 38));  // page 2, not the current page 1
    EXPECT_EQ(canvas->GetCurPage(), 1u);
    EXPECT_EQ(canvas->PageList(), list);
    EXPECT_TRUE(canvas->IsUndoAvailable());
}

TEST_F(DrawPage, EmbeddedPicturesAndPresentationsDrawThemselves)
{
    ResetProfile();
    CKivelonDoc doc;
    doc.OnNewDocument();
    CPageCanvas& page = *doc.GetCanvas();
    // A packaged PNG, stretched over its rectangle.
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QByteArray png = PngBytes(red);
    AddEmbedded(doc, RECT{0, 0, 100, 50}, PackageOf("red.png", png));
    // A foreign object with a cached DIB presentation.
    HDIB blue = SolidDib(4, 4, RGB(0, 0, 255));
    StreamBuilder pres;
    pres.Dword(0xFFFFFFFF).Dword(8).Dword(4).Dword(1).Dword(0xFFFFFFFF).Dword(0).Dword(0).Dword(100).Dword(100);
    pres.Dword(std::uint32_t(blue->size())).Raw(blue->data(), blue->size());
    CStorageNode foreign;
    foreign.isStorage = true;
    foreign.children.push_back(CStorageNode{"\x02OlePres000", false, pres.bytes, {}, {}});
    AddEmbedded(doc, RECT{200, 0, 300, 50}, foreign);
    // Anything else: a framed box with its name.
    AddEmbedded(doc, RECT{400, 0, 600, 120}, PackageOf("notes.bin", QByteArray("\1\2\3")));
    ImageDC img(860, 1160);
    DrawCanvasPage(page, 1, img.dc.get(), CRenderOptions::ForPrint(page.DisplayOptions()), nullptr);
    QImage& out = img.Done();
    EXPECT_EQ(CountPixels(out, QRect(50, 50, 100, 50), qRgb(255, 0, 0)), 5000);
    EXPECT_EQ(CountPixels(out, QRect(250, 50, 100, 50), qRgb(0, 0, 255)), 5000);
    EXPECT_EQ(out.pixel(450, 50), qRgb(0x80, 0x80, 0x80));
    EXPECT_GT(CountPixels(out, QRect(451, 51, 198, 118), qRgb(0x60, 0x60, 0x60)), 20);  // the name
    // Pictures are decoded once per change of the item, not at every paint.
    const auto shown = ItemPresentation(*doc.Items()[0]);
    EXPECT_EQ(ItemPresentation(*doc.Items()[0]).get(), shown.get());
    doc.Items()[0]->SetStorage(PackageOf("red.png", png));
    EXPECT_NE(ItemPresentation(*doc.Items()[0]).get(), shown.get());
}
