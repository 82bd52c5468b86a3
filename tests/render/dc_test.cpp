// The device context's GDI geometry, pens, mapping, raster operations and text.
#include <gtest/gtest.h>

#include <QPdfWriter>
#include <QProcess>
#include <QSet>

#include "pixels.h"
#include "support/test_env.h"
#include "support/test_fonts.h"

namespace {
constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kRed = qRgb(255, 0, 0);

void Frame(CDC* dc, int l, int t, int r, int b)
{
    dc->MoveTo(l, t);
    dc->LineTo(l, b - 1);
    dc->LineTo(r - 1, b - 1);
    dc->LineTo(r - 1, t);
    dc->LineTo(l, t);
}
}  // namespace

TEST(DeviceContext, FramesFillsAndRectanglesLeaveOutRightAndBottomEdges)
{
    ImageDC img(40, 40);
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    img->SelectObject(&red);
    Frame(img.dc.get(), 10, 10, 20, 20);
    QImage& frame = img.Done();
    EXPECT_EQ(InkBox(frame), QRect(QPoint(10, 10), QPoint(19, 19)));
    EXPECT_EQ(CountPixels(frame, frame.rect(), kRed), 36);  // the outline only
    EXPECT_EQ(Row(frame, 10, 8, 22), "..##########..");
    EXPECT_EQ(Row(frame, 15, 8, 22), "..#........#..");

    ImageDC fill(40, 40);
    CBrush black(RGB(0, 0, 0));
    fill->FillRect(RECT{10, 10, 20, 20}, &black);
    EXPECT_EQ(InkBox(fill.Done()), QRect(QPoint(10, 10), QPoint(19, 19)));
    EXPECT_EQ(CountPixels(fill.image, fill.image.rect(), kBlack), 100);

    // Given in reverse order, a rectangle fills the same pixels.
    ImageDC reversed(40, 40);
    reversed->FillRect(RECT{20, 20, 10, 10}, &black);
    EXPECT_EQ(reversed.Done(), fill.image);

    // Rectangle: pen outline and brush interior together cover left..right-1.
    ImageDC rect(40, 40);
    CBrush red2(RGB(255, 0, 0));
    CPen black1(PS_SOLID, 1, 0);
    rect->SelectObject(&black1);
    rect->SelectObject(&red2);
    rect->Rectangle(10, 10, 20, 20);
    QImage& r = rect.Done();
    EXPECT_EQ(InkBox(r), QRect(QPoint(10, 10), QPoint(19, 19)));
    EXPECT_EQ(CountPixels(r, r.rect(), kBlack), 36);
    EXPECT_EQ(CountPixels(r, r.rect(), kRed), 64);
}

TEST(DeviceContext, LinesLeaveOutTheirLastPoint)
{
    ImageDC img(20, 20);
    CPen black(PS_SOLID, 1, 0);
    img->SelectObject(&black);
    img->MoveTo(2, 3);
    img->LineTo(12, 3);
    img->MoveTo(12, 10);
    img->LineTo(2, 10);  // right to left: 12 down to 3
    img->MoveTo(0, 12);
    img->LineTo(5, 17);
    QImage& out = img.Done();
    EXPECT_EQ(Row(out, 3, 0, 14), "..##########..");
    EXPECT_EQ(Row(out, 10, 0, 14), "...##########.");
    EXPECT_EQ(CountPixels(out, QRect(0, 12, 8, 8), kBlack), 5);
    EXPECT_EQ(out.pixel(4, 16), kBlack);
    EXPECT_EQ(out.pixel(5, 17), kWhite);
}

TEST(DeviceContext, StyledPensFollowGdiPatternsAndOpaqueModeFillsTheGaps)
{
    struct Case {
        int style;
        const char* row;  // first 40 pixels of a line drawn from x = 0
    };
    const Case cases[] = {
        {PS_SOLID, "########################################"},
        {PS_DASH, "##################......##################"},
        {PS_DOT, "###...###...###...###...###...###...###..."},
        {PS_DASHDOT, "#########......###......#########......###"},
        {PS_DASHDOTDOT, "#########...###...###...#########...###..."},
    };
    for (const Case& c : cases) {
        ImageDC img(60, 4);
        CPen pen(c.style, 1, RGB(0, 0, 0));
        img->SelectObject(&pen);
        img->SetBkMode(TRANSPARENT);
        img->MoveTo(0, 1);
        img->LineTo(60, 1);
        EXPECT_EQ(Row(img.Done(), 1, 0, 40), std::string(c.row).substr(0, 40)) << c.style;
    }
    // Opaque mode: the gaps take the background colour.
    ImageDC img(60, 4, Qt::blue);
    CPen dot(PS_DOT, 1, RGB(0, 0, 0));
    img->SelectObject(&dot);
    img->SetBkColor(RGB(255, 0, 0));
    img->MoveTo(0, 1);
    img->LineTo(60, 1);
    QImage& out = img.Done();
    EXPECT_EQ(CountPixels(out, QRect(0, 1, 60, 1), kBlack), 30);
    EXPECT_EQ(CountPixels(out, QRect(0, 1, 60, 1), kRed), 30);
    // A styled pen wider than one unit draws solid, as GDI's CreatePen does.
    ImageDC wide(60, 10);
    CPen dash2(PS_DASH, 2, 0);
    wide->SelectObject(&dash2);
    wide->SetBkMode(TRANSPARENT);
    wide->MoveTo(5, 5);
    wide->LineTo(50, 5);
    EXPECT_EQ(Row(wide.Done(), 5, 5, 50), std::string(45, '#'));
}

TEST(DeviceContext, PenWidthsAreInLogicalUnits)
{
    // Two device pixels per unit: a one-unit pen covers two pixels, width 0 one.
    ImageDC img(100, 100);
    img->SetMapMode(MM_ANISOTROPIC);
    img->SetWindowExt(50, 50);
    img->SetViewportExt(100, 100);
    CPen one(PS_SOLID, 1, 0);
    CPen hairline(PS_SOLID, 0, RGB(255, 0, 0));
    img->SelectObject(&one);
    img->MoveTo(5, 10);
    img->LineTo(40, 10);
    img->SelectObject(&hairline);
    img->MoveTo(5, 30);
    img->LineTo(40, 30);
    CBrush black(0);
    img->FillRect(RECT{10, 40, 20, 45}, &black);
    QImage& out = img.Done();
    EXPECT_EQ(Column(out, 40, 18, 24), "..##..");
    EXPECT_EQ(CountPixels(out, QRect(40, 55, 1, 10), kRed), 1);
    EXPECT_EQ(CountPixels(out, out.rect(), kBlack), 70 * 2 + 20 * 10);
    EXPECT_EQ(CountPixels(out, QRect(20, 80, 20, 10), kBlack), 200);
}

TEST(DeviceContext, MappingClipBoxAndDeviceCaps)
{
    ImageDC img(430, 580);
    EXPECT_EQ(img->GetDeviceCaps(HORZRES), 430);
    EXPECT_EQ(img->GetDeviceCaps(VERTRES), 580);
    img->SetMapMode(MM_ANISOTROPIC);
    img->SetWindowExt(860, 1160);
    img->SetViewportExt(430, 580);
    POINT p[2] = {{100, 200}, {860, 1160}};
    img->LPtoDP(p, 2);
    EXPECT_EQ(p[0], (POINT{50, 100}));
    EXPECT_EQ(p[1], (POINT{430, 580}));
    img->DPtoLP(p, 1);
    EXPECT_EQ(p[0], (POINT{100, 200}));
    RECT box;
    img->GetClipBox(&box);
    EXPECT_EQ(box, (RECT{0, 0, 860, 1160}));
    img.painter.setClipRect(QRect(10, 20, 100, 50));
    img->GetClipBox(&box);
    EXPECT_EQ(box, (RECT{20, 40, 220, 140}));
    img->SetMapMode(MM_TEXT);
    img->SetWindowOrg(30, 40);  // a scrolled view
    img->GetClipBox(&box);
    EXPECT_EQ(box, (RECT{40, 60, 140, 110}));
    EXPECT_FALSE(img->IsPrinting());
    EXPECT_TRUE(img->HasRasterOps());
}

TEST(DeviceContext, FiguresAreNotSmoothed)
{
    ImageDC img(120, 120);
    CPen pen(PS_SOLID, 4, RGB(255, 0, 0));
    CBrush brush(0);
    img->SelectObject(&pen);
    img->SelectObject(&brush);
    img->Ellipse(10, 10, 60, 50);
    img->Chord(60, 60, 110, 100, 0, 0, 0, 0);
    img->MoveTo(5, 110);
    img->LineTo(100, 70);
    img->Arc(20, 60, 50, 110, 0, 0, 0, 0);
    QImage& out = img.Done();
    QSet<QRgb> colours;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            colours.insert(out.pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(colours, (QSet<QRgb>{kWhite & 0xFFFFFF, kRed & 0xFFFFFF, kBlack & 0xFFFFFF}));
    // The filled ellipse is solid inside and stays near its box.
    EXPECT_EQ(out.pixel(35, 30), kBlack);
    EXPECT_TRUE(QRect(6, 6, 58, 48).contains(InkBox(out.copy(0, 0, 62, 55))));
}

TEST(DeviceContext, RasterOperationsCombineWithTheDestination)
{
    // A picture of four colours over a coloured background.
    QImage source(2, 2, QImage::Format_RGB32);
    source.setPixel(0, 0, qRgb(255, 255, 255));
    source.setPixel(1, 0, qRgb(0, 0, 0));
    source.setPixel(0, 1, qRgb(0xF0, 0x0F, 0xAA));
    source.setPixel(1, 1, qRgb(0x12, 0x34, 0x56));
    const QRgb background = qRgb(0x9C, 0x5A, 0x3F);
    for (int scale : {1, 3}) {
        ImageDC img(20, 20, QColor(background));
        if (scale != 1) {
            img->SetMapMode(MM_ANISOTROPIC);
            img->SetWindowExt(1, 1);
            img->SetViewportExt(scale, scale);
        }
        img->StretchImage(1, 1, 4, 4, source, source.rect(), SRCERASE);
        img->StretchImage(1, 1, 4, 4, source, source.rect(), SRCINVERT);
        QImage& out = img.Done();
        for (int sy = 0; sy < 2; ++sy)
            for (int sx = 0; sx < 2; ++sx) {
                QPoint p((1 + sx * 2) * scale, (1 + sy * 2) * scale);
                EXPECT_EQ(out.pixel(p) & 0xFFFFFF, (source.pixel(sx, sy) & background) & 0xFFFFFF)
                    << scale << " " << sx << "," << sy;
            }
        EXPECT_EQ(out.pixel(0, 0), background);
    }
    ImageDC copy(10, 10, QColor(background));
    copy->StretchImage(0, 0, 2, 2, source, source.rect(), SRCCOPY);
    EXPECT_FALSE(copy->StretchImage(0, 0, 2, 2, source, source.rect(), 0x00AA0029));  // unknown operation
    EXPECT_EQ(copy.Done().pixel(1, 1), source.pixel(1, 1));
}

TEST(DeviceContext, StretchDibitsCountsSourceRowsFromTheBottom)
{
    // 2 x 2, 24 bits, bottom-up: the first stored row is the lower one.
    std::vector<std::uint8_t> dib(40 + 16, 0);
    dib[0] = 40;
    dib[4] = 2;
    dib[8] = 2;
    dib[12] = 1;
    dib[14] = 24;
    const std::uint8_t rows[16] = {0, 0, 255, 0, 255, 0, 0, 0,  // bottom: red, green
                                   255, 0, 0, 255, 255, 255, 0, 0};  // top: blue, white
    std::copy(rows, rows + 16, dib.begin() + 40);
    ImageDC img(4, 4);
    EXPECT_EQ(img->StretchDIBits(0, 0, 2, 2, 0, 0, 2, 2, dib, DIB_RGB_COLORS, SRCCOPY), 2);
    // Only the lower row, as a source rectangle from the bottom-left corner.
    EXPECT_EQ(img->StretchDIBits(2, 0, 2, 1, 0, 0, 2, 1, dib, DIB_RGB_COLORS, SRCCOPY), 1);
    QImage& out = img.Done();
    EXPECT_EQ(out.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(out.pixel(1, 0), kWhite);
    EXPECT_EQ(out.pixel(0, 1), kRed);
    EXPECT_EQ(out.pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(out.pixel(2, 0), kRed);
    EXPECT_EQ(out.pixel(3, 0), qRgb(0, 255, 0));
    ImageDC bad(4, 4);
    std::vector<std::uint8_t> junk(10, 0xFF);
    EXPECT_EQ(bad->StretchDIBits(0, 0, 2, 2, 0, 0, 2, 2, junk, DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST(DeviceContext, ObjectsWithoutHandleAreNotSelected)
{
    ImageDC img(20, 20);
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen refused;
    EXPECT_FALSE(refused.CreatePen(9, 1, 0));
    img->SelectObject(&red);
    EXPECT_EQ(img->SelectObject(&refused), nullptr);
    img->MoveTo(0, 0);
    img->LineTo(10, 0);
    EXPECT_EQ(img.Done().pixel(5, 0), kRed);
}

namespace {
// Three characters, and one that is a single thin horizontal stroke in Mincho.
const char* const kSample = "永東国";
const char* const kDash = "一";

LOGFONT SampleFont(int height, LONG weight, bool italic, BYTE quality = 1)
{
    LOGFONT lf = TestLogFont("ＭＳ 明朝", -height);
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfQuality = quality;
    return lf;
}

struct Sample {
    QImage image;
    int ink = 0;
    QRect box;
    SIZE extent{};
};

// A text in black at num/den device pixels per unit.
Sample DrawSample(const LOGFONT& lf, int num, int den, const char* text = kSample)
{
    const int h = -lf.lfHeight;
    ImageDC img(4 * h * num / den, 2 * h * num / den);
    img->SetMapMode(MM_ANISOTROPIC);
    img->SetWindowExt(den, den);
    img->SetViewportExt(num, num);
    CFont font;
    font.CreateFontIndirect(&lf);
    img->SelectObject(&font);
    img->SetBkMode(TRANSPARENT);
    Sample s;
    s.extent = img->GetTextExtent(Sjis(text));
    img->ExtTextOut(h / 4, h / 2, 0, nullptr, Sjis(text));
    s.image = img.Done();
    s.ink = CountNot(s.image, s.image.rect(), kWhite);
    s.box = InkBox(s.image);
    return s;
}

// How much further right the ink of `slanted` lies than that of `upright` in the
// upper half of the text than in the lower half, in pixels.
double Lean(const QImage& upright, const QImage& slanted)
{
    auto centre = [](const QImage& img, int y) {
        double sum = 0;
        int n = 0;
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                sum += x;
                ++n;
            }
        return n ? sum / n : -1.0;
    };
    const QRect box = InkBox(upright);
    double shift[2] = {0, 0};
    int rows[2] = {0, 0};
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const double a = centre(upright, y), b = centre(slanted, y);
        if (a < 0 || b < 0)
            continue;
        const int half = y < box.center().y() ? 0 : 1;
        shift[half] += b - a;
        ++rows[half];
    }
    return rows[0] && rows[1] ? shift[0] / rows[0] - shift[1] / rows[1] : 0;
}
}  // namespace

TEST(DeviceContext, SyntheticBoldWidensStrokesSidewaysAtEverySizeAndScale)
{
    // The IPA fonts have no bold or italic. Bold widens every stroke to the right
    // by a sixteenth of the character height and leaves the horizontal strokes
    // as thin as they are, so a Mincho face still looks Mincho; it is as bold at
    // every size, where the font engine would stop emboldening at 64 pixels.
    struct Case {
        int height, num, den;
        BYTE quality;
    };
    const Case cases[] = {
        {16, 1, 1, 1},  {32, 1, 1, 1},  {63, 1, 1, 1}, {64, 1, 1, 1}, {100, 1, 1, 1},
        {100, 1, 1, 4}, {100, 1, 2, 1}, {48, 2, 1, 1}, {64, 2, 1, 1},
    };
    double firstRatio = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " at " << c.num << "/" << c.den << " quality "
                                        << int(c.quality));
        const Sample regular = DrawSample(SampleFont(c.height, FW_NORMAL, false, c.quality), c.num, c.den);
        const Sample bold = DrawSample(SampleFont(c.height, FW_BOLD, false, c.quality), c.num, c.den);
        const double ratio = double(bold.ink) / regular.ink;
        if (firstRatio == 0)
            firstRatio = ratio;
        EXPECT_GT(ratio, 1.25);
        EXPECT_NEAR(ratio, firstRatio, 0.3);
        // Wider to the right only: the left side, the top and the baseline stay.
        const double widening = c.height / 16.0 * c.num / c.den;
        EXPECT_EQ(bold.box.left(), regular.box.left());
        EXPECT_NEAR(bold.box.right() - regular.box.right(), widening, 1.0);
        EXPECT_EQ(bold.box.top(), regular.box.top());
        EXPECT_EQ(bold.box.bottom(), regular.box.bottom());
        const Sample dash = DrawSample(SampleFont(c.height, FW_NORMAL, false, c.quality), c.num, c.den, kDash);
        const Sample boldDash = DrawSample(SampleFont(c.height, FW_BOLD, false, c.quality), c.num, c.den, kDash);
        EXPECT_EQ(boldDash.box.height(), dash.box.height());
        EXPECT_GT(boldDash.box.width(), dash.box.width());
        // Bold measures as regular, so layout does not change.
        EXPECT_EQ(bold.extent, regular.extent);

        // Italic leans as at the small sizes, in bold too.
        const double device = double(c.height) * c.num / c.den;
        for (const Sample* upright : {&regular, &bold}) {
            const LONG weight = upright == &bold ? FW_BOLD : FW_NORMAL;
            const Sample italic = DrawSample(SampleFont(c.height, weight, true, c.quality), c.num, c.den);
            EXPECT_NEAR(Lean(upright->image, italic.image) / device, 0.1, 0.04) << weight;
            EXPECT_NEAR(double(italic.ink) / upright->ink, 1, 0.1) << weight;
            EXPECT_EQ(italic.extent, regular.extent) << weight;
        }
    }
}

TEST(DeviceContext, SyntheticBoldAndItalicOnPdfStayTextAndLookAsOnImages)
{
    // Regular, bold, italic and bold italic, small and large, on a PDF page and on
    // an image of the same page, 300 dpi for both.
    const int heights[] = {32, 100};
    const struct {
        LONG weight;
        bool italic;
    } styles[] = {{FW_NORMAL, false}, {FW_BOLD, false}, {FW_NORMAL, true}, {FW_BOLD, true}};
    auto draw = [&](QPaintDevice* device) {
        QPainter painter(device);
        CQPainterDC dc(&painter);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(860, 1160);
        dc.SetViewportExt(dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
        dc.SetBkMode(TRANSPARENT);
        int y = 20;
        for (int h : heights)
            for (const auto& style : styles) {
                LOGFONT lf = SampleFont(h, style.weight, style.italic);
                CFont font;
                font.CreateFontIndirect(&lf);
                CSelectGuard<CFont> selected(&dc, &font);
                dc.ExtTextOut(20, y, 0, nullptr, Sjis(kSample) + Sjis(kDash));
                y += 2 * h;
            }
    };
    QString pdf = TempDir() + "/styles.pdf";
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(300);
        draw(&writer);
    }
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(text.readAllStandardOutput()).count(QString::fromUtf8(kSample)), 8);

    QString prefix = TempDir() + "/styles";
    QProcess ppm;
    ppm.start("pdftoppm", {"-png", "-r", "300", "-singlefile", "-aa", "no", "-aaVector", "no", pdf, prefix});
    ASSERT_TRUE(ppm.waitForFinished(60000));
    QImage paper = QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(paper.isNull());
    QImage image(paper.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    draw(&image);

    const double sy = paper.height() / 1160.0;
    int y = 20;
    for (int h : heights)
        for (const auto& style : styles) {
            SCOPED_TRACE(testing::Message() << h << " weight " << style.weight << " italic " << style.italic);
            const QRect band = QRectF(0, y * sy, paper.width(), 2 * h * sy).toRect();
            y += 2 * h;
            // The same shapes: most ink of one lies on ink of the other (regular
            // text comes to 0.87 at this size, as the two rasterisers differ).
            int both = 0, either = 0;
            for (int py = band.top(); py <= band.bottom(); ++py)
                for (int px = band.left(); px <= band.right(); ++px) {
                    const bool a = (paper.pixel(px, py) & 0xFFFFFF) != 0xFFFFFF;
                    const bool b = (image.pixel(px, py) & 0xFFFFFF) != 0xFFFFFF;
                    both += a && b;
                    either += a || b;
                }
            ASSERT_GT(either, 0);
            EXPECT_GT(double(both) / either, 0.75);
            const QRect a = InkBox(paper.copy(band)), b = InkBox(image.copy(band));
            EXPECT_NEAR(a.left(), b.left(), 2);
            EXPECT_NEAR(a.right(), b.right(), 2);
            EXPECT_NEAR(a.top(), b.top(), 2);
            EXPECT_NEAR(a.bottom(), b.bottom(), 2);
        }
}
