// The batch export commands, run as the real program on a document made through
// the model, with the pictures read back.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <sys/resource.h>

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

#include "document/kivelon_doc.h"
#include "fixture.h"
#include "pixels.h"
#include "process.h"
#include "platform/file_io.h"
#include "platform/profile.h"
#include "platform/qpainter_dc.h"
#include "render/page_output.h"
#include "render/page_renderer.h"
#include "render/pdf_join.h"
#include "render/pdf_pictures.h"

namespace {

constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kRed = qRgb(255, 0, 0);

// Where things are on page 1 of the showcase, in page units.
const RECT kTitle{20, 20, 420, 80};
const RECT kPicture{20, 120, 147, 184};           // rgb24.bmp, 127 x 64, at 1:1
const RECT kFilled{300, 120, 460, 200};           // a filled rectangle...
const RECT kOverlay{380, 140, 507, 204};          // ...and a transparent picture over it
const RECT kLines[] = {{20, 260, 120, 360}, {140, 260, 240, 360}, {260, 260, 360, 360},
                       {380, 260, 480, 360}, {500, 260, 600, 360}, {620, 260, 720, 360}};

// Three pages: everything on the first, a text on the second, nothing on the third.
QString WriteShowcase()
{
    ResetProfile();
    CKivelonDoc doc;
    doc.OnNewDocument();
    CPageCanvas& c = *doc.GetCanvas();
    AddText(c, kTitle, Sjis("きべろんの絵本\r\n日本語のテキスト ABC"), 1, TextFont("ＭＳ 明朝", -24), RGB(255, 0, 0));
    AddBitmap(c, kPicture, "bmpsuite/g/rgb24.bmp");
    AddLine(c, kFilled, ID_LINE_RECT_FILLED);
    AddBitmap(c, kOverlay, "bmpsuite/g/rgb24.bmp", 1, TRUE);
    AddLine(c, kLines[0], ID_LINE_STRAIGHT, ID_LINE_WIDTH2);
    AddLine(c, kLines[1], ID_LINE_STRAIGHT, ID_LINE_WIDTH1, ID_LINE_DASHED, TRUE);
    AddLine(c, kLines[2], ID_LINE_RECT, ID_LINE_WIDTH3);
    AddLine(c, kLines[3], ID_LINE_ELLIPSE, ID_LINE_WIDTH1);
    AddLine(c, kLines[4], ID_LINE_ELLIPSE_FILLED);
    AddLine(c, kLines[5], ID_LINE_FREEHAND);
    AddText(c, RECT{100, 500, 660, 600}, Sjis("中央揃え・透かし"), 1, TextFont("ＭＳ ゴシック", -32), RGB(0, 0, 255),
            TRUE, 1);
    AddText(c, RECT{40, 40, 400, 100}, Sjis("二ページ目"), 2, TextFont("ＭＳ ゴシック", -20));
    c.SelectObject(c.GetObject(1), true);  // never shown on paper
    c.SetPageCount(3);
    QString path = TempDir() + "/showcase.kvn";
    EXPECT_TRUE(doc.OnSaveDocument(path).Ok());
    return path;
}

QRect Printed(const RECT& r) { return QRect(r.left + 50, r.top + 50, r.right - r.left, r.bottom - r.top); }

// A file size limit makes writes fail as on a full disk.
ProcessRun ExecuteWithFullDisk(const QStringList& args)
{
    QProcess p;
    p.setChildProcessModifier([] {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {8192, 8192};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    p.start(KivelonBinary(), args);
    EXPECT_TRUE(p.waitForFinished(120000));
    return ProcessRun{p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// Nine pages, each different and with every kind of object between them: its
// number as a text, a picture, a transparent picture over a filled rectangle
// and an embedded picture with clear parts on some, lines and embedded
// objects that are no pictures on others; the last is empty.
QString WriteNinePages()
{
    ResetProfile();
    CKivelonDoc doc;
    doc.OnNewDocument();
    CPageCanvas& c = *doc.GetCanvas();
    QImage clear(40, 30, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 40; ++x)
            clear.setPixel(x, y, qRgba(0, 160, 0, 255));
    const QByteArray png = PngBytes(clear);
    CStorageNode foreign;
    foreign.isStorage = true;
    for (UINT page = 1; page <= 8; ++page) {
        const LONG d = LONG(page) * 30;
        AddText(c, RECT{40, 40, 600, 100}, Sjis("ページ") + std::to_string(page), page, TextFont("ＭＳ 明朝", -32));
        AddBitmap(c, RECT{40 + d, 150, 167 + d, 214}, "bmpsuite/g/rgb24.bmp", page);
        if (page % 2 == 0) {
            AddLine(c, RECT{100, 300, 300, 420}, ID_LINE_RECT_FILLED, ID_LINE_WIDTH1, ID_LINE_SOLID, FALSE, page);
            AddBitmap(c, RECT{150 + d, 330, 277 + d, 394}, "bmpsuite/g/rgb24.bmp", page, TRUE);
            AddEmbedded(doc, RECT{400, 600, 480 + d, 660}, PackageOf("clear.png", png), page);
        } else {
            AddLine(c, RECT{100, 300 + d, 500, 500}, ID_LINE_ELLIPSE, ID_LINE_WIDTH3, ID_LINE_SOLID, FALSE, page);
            AddEmbedded(doc, RECT{100, 600, 260, 720}, PackageOf("notes.bin", QByteArray("\1\2\3")), page);
            AddEmbedded(doc, RECT{300 + d, 600, 460 + d, 720}, foreign, page);
        }
    }
    c.SetPageCount(9);
    QString path = TempDir() + "/nine.kvn";
    EXPECT_TRUE(doc.OnSaveDocument(path).Ok());
    return path;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Bitmaps of every kind the decoder reads, stretched and turned over, one
// block on three pages, and a transparent one composed over a rectangle.
QString WritePictureZoo()
{
    ResetProfile();
    CKivelonDoc doc;
    doc.OnNewDocument();
    CPageCanvas& c = *doc.GetCanvas();
    const char* kinds[] = {"g/pal1.bmp",        "g/pal4.bmp",       "g/pal8topdown.bmp", "g/rgb16-565.bmp",
                           "g/rgb24.bmp",       "g/rgb32.bmp",      "q/pal8rletrns.bmp", "g/pal8os2.bmp"};
    for (int i = 0; i < 8; ++i) {
        const LONG x = 20 + (i % 4) * 200, y = 40 + (i / 4) * 120;
        AddBitmap(c, RECT{x, y, x + 127, y + 64}, QString("bmpsuite/") + kinds[i]);
    }
    AddBitmap(c, RECT{20, 300, 274, 428}, "bmpsuite/g/rgb24.bmp");     // twice as large
    AddBitmap(c, RECT{447, 364, 320, 300}, "bmpsuite/g/rgb24.bmp");    // turned over both ways
    std::vector<std::uint8_t> cut = NewDib24(60, 40, 0x80);
    cut.resize(cut.size() / 2);                                         // its upper rows missing
    AddBitmapBlock(c, RECT{500, 300, 560, 340}, MakeDibBlock(std::move(cut)));
    const HDIB shared = SolidDib(30, 20, RGB(0, 128, 255));
    for (UINT page = 1; page <= 3; ++page)
        AddBitmapBlock(c, RECT{600, 500, 690, 560}, shared, page);
    AddLine(c, RECT{100, 600, 300, 700}, ID_LINE_RECT_FILLED, ID_LINE_WIDTH1, ID_LINE_SOLID, FALSE, 2);
    AddBitmap(c, RECT{200, 620, 327, 684}, "bmpsuite/g/rgb24.bmp", 2, TRUE);
    AddBitmapBlock(c, RECT{690, 600, 600, 640}, shared, 3);            // turned over left to right
    c.SetPageCount(3);
    QString path = TempDir() + "/zoo.kvn";
    EXPECT_TRUE(doc.OnSaveDocument(path).Ok());
    return path;
}

// The book opened and drawn as the export commands draw it, for comparing.
struct OpenedBook {
    explicit OpenedBook(const QString& path)
    {
        EXPECT_TRUE(doc.OnOpenDocument(path).Ok()) << path.toStdString();
        canvas().LoadFramePens();
        canvas().LoadDisplayOptions();
    }
    CPageCanvas& canvas() { return *doc.GetCanvas(); }
    CRenderOptions Options() { return CRenderOptions::ForPrint(canvas().DisplayOptions()); }
    QImage Page(UINT page)
    {
        QImage image(860, 1160, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        DrawPrintedPage(canvas(), page, painter, Options());
        return image;
    }
    // The whole book through one PDF writer, its pictures stored by the writer itself.
    void WritePdf(const QString& path)
    {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(300);
        CPagedDeviceSink sink(&writer);
        EXPECT_TRUE(OutputPages(canvas(), 1, canvas().GetPageCount(), Options(), sink).Ok());
    }
    CKivelonDoc doc;
};

// Every page of a PDF as pixels.
std::vector<QImage> Rasterize(const QString& pdf, int dpi)
{
    const QString prefix = pdf.chopped(4) + "-r";
    EXPECT_EQ(Execute("pdftoppm", {"-png", "-r", QString::number(dpi), "-aa", "no", "-aaVector", "no", pdf, prefix})
                  .status,
              0);
    std::vector<QImage> pages;
    QDir dir(QFileInfo(pdf).absolutePath());
    for (const QString& name : dir.entryList({QFileInfo(prefix).fileName() + "-*.png"}, QDir::Files, QDir::Name))
        pages.push_back(QImage(dir.filePath(name)).convertToFormat(QImage::Format_RGB32));
    return pages;
}

// The images of a PDF, each as its dictionary's size and its stream's bytes;
// whether the file reads back without a single complaint.
struct PdfImages {
    std::vector<std::pair<QSize, std::string>> images;
    bool clean = false;
};

PdfImages ImagesOf(const QString& path)
{
    PdfImages r;
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(path.toStdString().c_str());
    for (QPDFObjectHandle& o : pdf.getAllObjects()) {
        if (!o.isStream() || !o.getDict().getKey("/Subtype").isNameAndEquals("/Image"))
            continue;
        const QSize size(int(o.getDict().getKey("/Width").getIntValue()), int(o.getDict().getKey("/Height").getIntValue()));
        std::shared_ptr<Buffer> raw = o.getRawStreamData();
        r.images.emplace_back(size, std::string(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize()));
        o.getStreamData(qpdf_dl_generalized);
    }
    std::sort(r.images.begin(), r.images.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    r.clean = !pdf.anyWarnings() && QPDFPageDocumentHelper(pdf).getAllPages().size() > 0;
    return r;
}

}  // namespace

TEST(Export, PngPagesAreDrawnAsPrintingDrawsThem)
{
    QString doc = WriteShowcase();
    QString dir = TempDir() + "/pages";
    ProcessRun r = Execute(KivelonBinary(), {"--export-png", dir, doc});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(QDir(dir).entryList(QDir::Files, QDir::Name),
              (QStringList{"page-001.png", "page-002.png", "page-003.png"}));
    QImage page(dir + "/page-001.png");
    ASSERT_EQ(page.size(), QSize(860, 1160));
    page = page.convertToFormat(QImage::Format_RGB32);

    // The red title, moved by the print offset.
    EXPECT_GT(CountPixels(page, Printed(kTitle), kRed), 200);
    EXPECT_EQ(CountPixels(page, QRect(0, 0, 860, 70), kRed), 0);
    // The picture, pixel for pixel as the suite's reference.
    QImage ref = QImage(TestDataPath("bmp/bmpsuite/ref/rgb24.png")).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(DifferentPixels(page.copy(Printed(kPicture)), ref), 0);
    // The transparent picture: black where it lies on the filled rectangle (drawn
    // one unit inside its frame), its own colours (AND white) beyond it.
    QRect overlay = Printed(kOverlay);
    QRect filled = Printed(kFilled).adjusted(1, 1, -1, -1);
    EXPECT_EQ(CountNot(page, filled, kBlack), 0);
    EXPECT_EQ(CountNot(page, overlay.intersected(filled), kBlack), 0);
    QRect beyond(filled.right() + 2, overlay.top(), overlay.right() - filled.right() - 1, overlay.height());
    EXPECT_EQ(DifferentPixels(page.copy(beyond), ref.copy(beyond.translated(-overlay.topLeft()))), 0);
    // Each line shape: something black inside its rectangle, nothing outside;
    // the freehand shape draws nothing.
    for (int i = 0; i < 5; ++i) {
        QRect box = Printed(kLines[i]);
        EXPECT_GT(CountPixels(page, box, kBlack), 60) << i;
        EXPECT_EQ(CountNot(page, box.adjusted(-8, -8, 8, 8), kWhite) - CountNot(page, box, kWhite), 0) << i;
    }
    EXPECT_EQ(CountNot(page, Printed(kLines[5]), kWhite), 0);
    EXPECT_EQ(page.pixel(Printed(kLines[4]).center()), kBlack);  // filled ellipse
    // No frames, handles or grid on paper.
    QImage outside = page.copy();
    for (const QRect& picture : {Printed(kPicture), overlay})
        for (int y = picture.top(); y <= picture.bottom(); ++y)
            for (int x = picture.left(); x <= picture.right(); ++x)
                outside.setPixel(x, y, kWhite);
    for (QRgb frame : {qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0), qRgb(192, 192, 192)})
        EXPECT_EQ(CountPixels(outside, QRect(0, 0, 860, 480), frame), 0);
    EXPECT_EQ(CountNot(page, QRect(0, 0, 50, 1160), kWhite), 0);

    QImage second = QImage(dir + "/page-002.png").convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(CountNot(second, QRect(90, 90, 360, 60), kWhite), 100);
    EXPECT_EQ(CountNot(second, QRect(0, 160, 860, 1000), kWhite), 0);
    QImage third = QImage(dir + "/page-003.png").convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(CountNot(third, third.rect(), kWhite), 0);
}

TEST(Export, PdfHasOnePageForEachPage)
{
    QString doc = WriteShowcase();
    QString pdf = TempDir() + "/showcase.pdf";
    ProcessRun r = Execute(KivelonBinary(), {"--export-pdf", pdf, doc});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    ProcessRun info = Execute("pdfinfo", {pdf});
    ASSERT_EQ(info.status, 0) << info.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(info.out).contains(QRegularExpression("Pages:\\s+3\\b"))) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains("(A4)")) << info.out.toStdString();

    // Page 1 at 860 x 1216 pixels (A4 at 104 dpi): the page extent is about one
    // unit per pixel across.
    QString prefix = TempDir() + "/p";
    ASSERT_EQ(Execute("pdftoppm", {"-png", "-r", "104", "-f", "1", "-l", "1", "-aa", "no", "-aaVector", "no", pdf,
                                   prefix})
                  .status,
              0);
    QDir dir(QFileInfo(prefix).absolutePath());
    QStringList pngs = dir.entryList({"p-*.png"});
    ASSERT_EQ(pngs.size(), 1);
    QImage page = QImage(dir.filePath(pngs[0])).convertToFormat(QImage::Format_RGB32);
    const double sx = page.width() / 860.0, sy = page.height() / 1160.0;
    auto at = [&](int x, int y) { return page.pixel(int((x + 50.5) * sx), int((y + 50.5) * sy)); };
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) < 24 && std::abs(qGreen(a) - qGreen(b)) < 24 &&
               std::abs(qBlue(a) - qBlue(b)) < 24;
    };
    // The transparent picture on the filled rectangle is black, beyond it the
    // picture's colours show.
    QImage ref = QImage(TestDataPath("bmp/bmpsuite/ref/rgb24.png")).convertToFormat(QImage::Format_RGB32);
    int black = 0, coloured = 0, total = 0;
    for (int y = kOverlay.top + 4; y < kOverlay.bottom - 4; y += 3) {
        for (int x = kOverlay.left + 4; x < kFilled.right - 4; x += 3) {
            ++total;
            black += near(at(x, y), kBlack);
        }
        for (int x = kFilled.right + 4; x < kOverlay.right - 4; x += 3)
            coloured += near(at(x, y), ref.pixel(x - kOverlay.left, y - kOverlay.top));
    }
    EXPECT_EQ(black, total);
    EXPECT_GT(coloured, 150);
    // The opaque picture and the red title are there too.
    EXPECT_TRUE(near(at(kPicture.left + 10, kPicture.top + 10), ref.pixel(10, 10)));
    int red = 0;
    for (int y = kTitle.top; y < kTitle.bottom; ++y)
        for (int x = kTitle.left; x < kTitle.right; ++x)
            red += near(at(x, y), kRed);
    EXPECT_GT(red, 100);
}

namespace {
// One page to export: a paragraph, and samples of faces and weights, each the text
// "永東国一" whose last character is a single horizontal stroke.
struct FaceSample {
    const char* face;
    LONG height, weight;
    BYTE italic;
    RECT frame;
};
const FaceSample kFaceSamples[] = {
    {"ＭＳ 明朝", -32, FW_NORMAL, 0, {430, 40, 750, 80}},
    {"ＭＳ 明朝", -32, FW_BOLD, 0, {430, 100, 750, 140}},
    {"ＭＳ ゴシック", -32, FW_NORMAL, 0, {430, 160, 750, 200}},
    {"ＭＳ 明朝", -80, FW_NORMAL, 0, {430, 220, 750, 310}},
    {"ＭＳ 明朝", -80, FW_BOLD, 0, {430, 320, 750, 410}},
    {"ＭＳ 明朝", -80, FW_NORMAL, 1, {430, 420, 750, 510}},
};
const RECT kParagraph{40, 40, 400, 1000};

// The paragraph of about 400 characters, from a story nobody here wrote.
std::string Paragraph()
{
    QFile file(TestDataPath("text-sjis/rashomon.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray all = file.readAll();
    const qsizetype start = all.indexOf(QByteArray::fromStdString(Sjis("　何故かと云うと")));
    EXPECT_GE(start, 0);
    return all.mid(start, all.indexOf("\r\n", start) - start).toStdString();
}

void AddFaceSamples(CPageCanvas& c)
{
    AddText(c, kParagraph, Paragraph(), 1, TextFont("ＭＳ 明朝", -16), 0, TRUE);
    for (const FaceSample& f : kFaceSamples) {
        LOGFONT lf = TextFont(f.face, f.height);
        lf.lfWeight = f.weight;
        lf.lfItalic = f.italic;
        AddText(c, f.frame, Sjis("永東国一"), 1, lf, 0, TRUE);
    }
}

bool Ink(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 128; }

// The share of the ink of `a` in `box` that has ink of `b` at most a pixel away:
// the same shapes, whatever the rasteriser's rounding.
double InkNear(const QImage& a, const QImage& b, const QRect& box)
{
    int ink = 0, near = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            if (!Ink(a, x, y))
                continue;
            ++ink;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx)
                    found = Ink(b, x + dx, y + dy);
            near += found;
        }
    return ink ? double(near) / ink : 0;
}

// Where each line of text ends in an area: the last column with ink in each row
// of lines `step` high, up to the last row with ink.
std::vector<int> LineEnds(const QImage& img, const QRect& area, int step)
{
    std::vector<int> ends;
    for (int top = area.top(); top + step <= area.bottom() + 1; top += step) {
        int end = -1;
        for (int y = top; y < top + step; ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (Ink(img, x, y))
                    end = std::max(end, x);
        ends.push_back(end - area.left());
    }
    while (!ends.empty() && ends.back() < 0)
        ends.pop_back();
    return ends;
}

// The ink of one sample: how much, and how thick the stroke of "一" is across its middle.
struct SampleInk {
    int ink = 0;
    int dash = 0;
};
SampleInk MeasureSample(const QImage& img, const FaceSample& f)
{
    SampleInk s;
    const int h = -f.height;
    const QRect box(f.frame.left + 50, f.frame.top + 50, 4 * h, h);
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            s.ink += Ink(img, x, y);
    const int column = box.left() + 3 * h + h / 2;
    for (int y = box.top(); y <= box.bottom(); ++y)
        s.dash += Ink(img, column, y);
    return s;
}
}  // namespace

TEST(Export, PngAndPdfShowTheScreensFacesBoldAndLineBreaks)
{
    ResetProfile();
    CKivelonDoc doc;
    doc.OnNewDocument();
    CPageCanvas& c = *doc.GetCanvas();
    AddFaceSamples(c);
    const QString path = TempDir() + "/faces.kvn";
    ASSERT_TRUE(doc.OnSaveDocument(path).Ok());

    // The screen, one unit a pixel, moved as paper moves the page.
    CRenderOptions screenOptions = CRenderOptions::ForScreen(c);
    screenOptions.m_bFrameView = FALSE;
    QImage screen(860, 1160, QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
        QPainter painter(&screen);
        painter.translate(50, 50);
        CQPainterDC dc(&painter);
        DrawCanvasPage(c, 1, &dc, screenOptions, nullptr);
    }
    const QString dir = TempDir() + "/faces";
    ProcessRun r = Execute(KivelonBinary(), {"--export-png", dir, path});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QImage png = QImage(dir + "/page-001.png").convertToFormat(QImage::Format_RGB32);
    const QString pdf = TempDir() + "/faces.pdf";
    r = Execute(KivelonBinary(), {"--export-pdf", pdf, path});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The PDF page at one pixel a unit, as the PNG, and as a printer prints it:
    // without smoothing, which darkens the edges of glyphs drawn over each other.
    const QString prefix = TempDir() + "/faces-pdf";
    ASSERT_EQ(Execute("pdftoppm", {"-png", "-scale-to-x", "860", "-scale-to-y", "1160", "-singlefile", "-aa", "no",
                                   "-aaVector", "no", pdf, prefix})
                  .status,
              0);
    const QImage paper = QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(paper.size(), QSize(860, 1160));

    // Every line of the paragraph ends at the same character on the screen, in
    // the PNG and in the PDF, and the last line sits on the same row.
    const QRect text = Printed(kParagraph);
    const std::vector<int> onScreen = LineEnds(screen, text, 16);
    EXPECT_GE(onScreen.size(), 17u);
    EXPECT_EQ(LineEnds(png, text, 16), onScreen);
    const std::vector<int> inPdf = LineEnds(paper, text, 16);
    EXPECT_EQ(inPdf.size(), onScreen.size());
    for (std::size_t i = 0; i < std::min(inPdf.size(), onScreen.size()); ++i)
        EXPECT_NEAR(inPdf[i], onScreen[i], 2) << "line " << i;

    // The faces: the same shapes in both; bold is bolder, and a bold Mincho keeps
    // the thin horizontal strokes of the Mincho, where a Gothic stroke is thicker.
    for (const FaceSample& f : kFaceSamples) {
        SCOPED_TRACE(testing::Message() << f.height << " weight " << f.weight << " italic " << int(f.italic));
        const QRect box(f.frame.left + 50, f.frame.top + 50, 4 * -f.height, -f.height);
        EXPECT_EQ(DifferentPixels(png.copy(box), screen.copy(box)), 0);
        EXPECT_GT(InkNear(png, paper, box), 0.95);
        EXPECT_GT(InkNear(paper, png, box), 0.95);
    }
    const SampleInk regular[] = {MeasureSample(png, kFaceSamples[0]), MeasureSample(paper, kFaceSamples[0])};
    const SampleInk bold[] = {MeasureSample(png, kFaceSamples[1]), MeasureSample(paper, kFaceSamples[1])};
    const SampleInk gothic[] = {MeasureSample(png, kFaceSamples[2]), MeasureSample(paper, kFaceSamples[2])};
    const SampleInk large[] = {MeasureSample(png, kFaceSamples[3]), MeasureSample(paper, kFaceSamples[3])};
    const SampleInk largeBold[] = {MeasureSample(png, kFaceSamples[4]), MeasureSample(paper, kFaceSamples[4])};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "png" : "pdf");
        EXPECT_GT(double(bold[k].ink) / regular[k].ink, 1.3);
        EXPECT_GT(double(largeBold[k].ink) / large[k].ink, 1.3);
        // As thin as regular: exactly in the PNG, within the PDF rasteriser's rounding.
        EXPECT_NEAR(bold[k].dash, regular[k].dash, k);
        EXPECT_NEAR(largeBold[k].dash, large[k].dash, k);
        EXPECT_LT(regular[k].dash, gothic[k].dash);
    }
    // Bold as bold on paper as in the PNG.
    EXPECT_NEAR(double(bold[1].ink) / regular[1].ink, double(bold[0].ink) / regular[0].ink, 0.15);
    EXPECT_NEAR(double(largeBold[1].ink) / large[1].ink, double(largeBold[0].ink) / large[0].ink, 0.15);
    // The PDF draws them with the font files the screen uses, and keeps them text.
    ProcessRun fonts = Execute("pdffonts", {pdf});
    EXPECT_TRUE(fonts.out.contains("IPAMincho")) << fonts.out.toStdString();
    ProcessRun words = Execute("pdftotext", {pdf, "-"});
    EXPECT_EQ(QString::fromUtf8(words.out).count(QString::fromUtf8("永東国一")), 6);
}

TEST(Export, ErrorsAsForInfo)
{
    QString doc = WriteShowcase();
    ProcessRun missing = Execute(KivelonBinary(), {"--export-png", TempDir() + "/x", TempDir() + "/none.kvn"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(missing.err.contains("none.kvn"));
    ProcessRun foreign = Execute(KivelonBinary(), {"--export-pdf", TempDir() + "/x.pdf", TestDataPath("cfb/apps/report.xls")});
    EXPECT_EQ(foreign.status, 1);
    QString blocker = TempDir() + "/file";
    QFile(blocker).open(QIODevice::WriteOnly);
    ProcessRun unwritable = Execute(KivelonBinary(), {"--export-png", blocker + "/pages", doc});
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_FALSE(unwritable.err.isEmpty());
    ProcessRun noFolder = Execute(KivelonBinary(), {"--export-pdf", TempDir() + "/no/such/out.pdf", doc});
    EXPECT_EQ(noFolder.status, 2);
    ProcessRun usage = Execute(KivelonBinary(), {"--export-png", doc});
    EXPECT_EQ(usage.status, 2);
    EXPECT_TRUE(QString::fromUtf8(usage.err).contains("--export-png"));
}

TEST(Export, GridPutInTheProfileSnapsAsPrintingDoes)
{
    ResetProfile();
    CKivelonDoc doc;
    doc.OnNewDocument();
    AddLine(*doc.GetCanvas(), RECT{13, 27, 95, 111}, ID_LINE_RECT_FILLED);
    QString path = TempDir() + "/snap.kvn";
    ASSERT_TRUE(doc.OnSaveDocument(path).Ok());
    WriteProfileInt("Settings", "Grid Put", 1);
    FlushProfile();
    QString dir = TempDir() + "/snapped";
    ProcessRun r = Execute(KivelonBinary(), {"--export-png", dir, path});
    ResetProfile();
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QImage page = QImage(dir + "/page-001.png").convertToFormat(QImage::Format_RGB32);
    // Snapped as on screen, to (20, 20, 100, 120), then moved by the print offset,
    // and drawn one unit inside.
    EXPECT_EQ(InkBox(page), QRect(71, 71, 78, 98));
}

TEST(Export, PageCountsBeyondTheLimitAreRefused)
{
    ResetProfile();
    CKivelonDoc doc;
    doc.OnNewDocument();
    doc.GetCanvas()->SetPageCount(0xFFFFFFFF);
    QString path = TempDir() + "/endless.kvn";
    ASSERT_TRUE(doc.OnSaveDocument(path).Ok());
    QString dir = TempDir() + "/endless";
    ProcessRun png = Execute(KivelonBinary(), {"--export-png", dir, path});
    EXPECT_EQ(png.status, 2);
    EXPECT_TRUE(png.err.contains("endless.kvn")) << png.err.toStdString();
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());
    ProcessRun pdf = Execute(KivelonBinary(), {"--export-pdf", dir + "/out.pdf", path});
    EXPECT_EQ(pdf.status, 2);
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(Export, AFullDiskIsReportedAndLeavesNothingBehind)
{
    QString doc = WriteShowcase();
    QString dir = TempDir() + "/full";
    QDir().mkpath(dir);
    auto limited = ExecuteWithFullDisk;
    ProcessRun pdf = limited({"--export-pdf", dir + "/book.pdf", doc});
    EXPECT_EQ(pdf.status, 2);
    EXPECT_TRUE(pdf.err.contains("book.pdf")) << pdf.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(pdf.err).contains(QString::fromUtf8("ファイルが大きすぎます"))) << pdf.err.toStdString();
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files | QDir::Hidden).isEmpty());
    ProcessRun png = limited({"--export-png", dir, doc});
    EXPECT_EQ(png.status, 2) << png.err.toStdString();
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files | QDir::Hidden).isEmpty()) << QDir(dir).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
    // An older file of the name stays as it was.
    QFile old(dir + "/book.pdf");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    EXPECT_EQ(limited({"--export-pdf", dir + "/book.pdf", doc}).status, 2);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
}

TEST(Export, PagesAreTheSameForAnyNumberOfJobs)
{
    const QString doc = WriteNinePages();
    const QString one = TempDir() + "/jobs1", many = TempDir() + "/jobs8";
    ProcessRun serial = Execute(KivelonBinary(), {"--export-png", one, doc, "--jobs", "1"});
    ASSERT_EQ(serial.status, 0) << serial.err.toStdString();
    ProcessRun parallel = Execute(KivelonBinary(), {"--jobs", "8", "--export-png", many, doc});
    ASSERT_EQ(parallel.status, 0) << parallel.err.toStdString();
    const QStringList pages = QDir(one).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(pages.size(), 9);
    EXPECT_EQ(QDir(many).entryList(QDir::Files | QDir::Hidden, QDir::Name), pages);
    for (const QString& page : pages)
        EXPECT_EQ(ReadAll(one + "/" + page), ReadAll(many + "/" + page)) << page.toStdString();

    // PDF: drawn by one thread or by eight, the same file but for the moment
    // it was made; the pages come in order, with their text as text.
    const QString pdf1 = TempDir() + "/pdfJobs1/book.pdf", pdfMany = TempDir() + "/pdfJobs8/book.pdf";
    QDir().mkpath(QFileInfo(pdf1).path());
    QDir().mkpath(QFileInfo(pdfMany).path());
    ASSERT_EQ(Execute(KivelonBinary(), {"--export-pdf", pdf1, doc, "--jobs", "1"}).status, 0);
    ProcessRun joined = Execute(KivelonBinary(), {"--export-pdf", pdfMany, doc, "--jobs", "8"});
    ASSERT_EQ(joined.status, 0) << joined.err.toStdString();
    const QRegularExpression date("/CreationDate \\(D:[0-9]{14}");
    QByteArray bytes1 = ReadAll(pdf1), bytesMany = ReadAll(pdfMany);
    bytes1 = QString::fromLatin1(bytes1).replace(date, "/CreationDate (D:00000000000000").toLatin1();
    bytesMany = QString::fromLatin1(bytesMany).replace(date, "/CreationDate (D:00000000000000").toLatin1();
    EXPECT_TRUE(bytes1 == bytesMany) << bytes1.size() << " against " << bytesMany.size() << " bytes";
    ProcessRun info = Execute("pdfinfo", {pdfMany});
    EXPECT_TRUE(QString::fromUtf8(info.out).contains(QRegularExpression("Pages:\\s+9\\b"))) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains("(A4)")) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains("Kivelon")) << info.out.toStdString();
    for (const QString& pdf : {pdf1, pdfMany})
        ASSERT_EQ(Execute("pdftoppm", {"-png", "-r", "40", "-aa", "no", "-aaVector", "no", pdf,
                                        pdf.chopped(4) + "-page"}).status,
                  0);
    for (int page = 1; page <= 9; ++page) {
        SCOPED_TRACE(page);
        const QString name = QStringLiteral("-page-%1.png").arg(page);
        QImage a(pdf1.chopped(4) + name), b(pdfMany.chopped(4) + name);
        ASSERT_FALSE(a.isNull());
        EXPECT_EQ(a.convertToFormat(QImage::Format_RGB32), b.convertToFormat(QImage::Format_RGB32));
        ProcessRun text =
            Execute("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), pdfMany, "-"});
        // The title first; the names of the objects that are no pictures below it.
        const QStringList lines = QString::fromUtf8(text.out).split('\n', Qt::SkipEmptyParts);
        if (page <= 8) {
            ASSERT_FALSE(lines.isEmpty());
            EXPECT_EQ(lines[0].trimmed(), QString::fromUtf8("ページ%1").arg(page));
            EXPECT_EQ(lines.join(' ').contains("notes.bin"), page % 2 == 1);
        } else {
            EXPECT_TRUE(lines.join(QString()).trimmed().isEmpty());
        }
    }
    // Every font embedded: the column "emb", fifth from the end.
    ProcessRun fonts = Execute("pdffonts", {pdfMany});
    const QStringList rows = QString::fromUtf8(fonts.out).split('\n', Qt::SkipEmptyParts).mid(2);
    EXPECT_FALSE(rows.isEmpty());
    EXPECT_TRUE(fonts.out.contains("IPAMincho")) << fonts.out.toStdString();
    for (const QString& row : rows) {
        const QStringList cells = row.split(' ', Qt::SkipEmptyParts);
        ASSERT_GE(cells.size(), 5);
        EXPECT_EQ(cells[cells.size() - 5], "yes") << row.toStdString();
    }
}

TEST(Export, AFullDiskWithManyJobsLeavesNothingBehind)
{
    const QString doc = WriteNinePages();
    const QString dir = TempDir() + "/fullJobs";
    QDir().mkpath(dir);
    // Some pages fit under the limit and are written before others fail.
    ProcessRun png = ExecuteWithFullDisk({"--export-png", dir, doc, "--jobs", "4"});
    EXPECT_EQ(png.status, 2);
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(dir).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
    ProcessRun pdf = ExecuteWithFullDisk({"--export-pdf", dir + "/book.pdf", doc, "--jobs", "4"});
    EXPECT_EQ(pdf.status, 2);
    EXPECT_TRUE(QString::fromUtf8(pdf.err).contains(QString::fromUtf8("ファイルが大きすぎます"))) << pdf.err.toStdString();
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(Export, PngPagesAreThePagesDrawnOnAnImage)
{
    for (const QString& doc : {WriteShowcase(), WritePictureZoo()}) {
        SCOPED_TRACE(doc.toStdString());
        OpenedBook book(doc);
        for (const char* jobs : {"1", "3"}) {
            const QString dir = TempDir() + "/drawn-" + QFileInfo(doc).baseName() + jobs;
            ProcessRun r = Execute(KivelonBinary(), {"--export-png", dir, doc, "--jobs", jobs});
            ASSERT_EQ(r.status, 0) << r.err.toStdString();
            for (UINT page = 1; page <= book.canvas().GetPageCount(); ++page) {
                const QImage png(dir + QStringLiteral("/page-%1.png").arg(page, 3, 10, QLatin1Char('0')));
                EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), book.Page(page)) << jobs << " " << page;
            }
        }
    }
}

TEST(Export, PdfPicturesShowAsTheWritersOwnAndEachIsStoredOnce)
{
    const QString doc = WritePictureZoo();
    OpenedBook book(doc);
    const QString reference = TempDir() + "/zoo-reference.pdf";
    book.WritePdf(reference);
    const std::vector<QImage> expected = Rasterize(reference, 100);
    ASSERT_EQ(expected.size(), 3u);
    std::vector<PdfImages> images;
    // Three parts; four parts while four more threads make the pictures.
    for (const char* jobs : {"1", "3", "8"}) {
        SCOPED_TRACE(jobs);
        const QString pdf = TempDir() + "/zoo-" + jobs + ".pdf";
        ProcessRun r = Execute(KivelonBinary(), {"--export-pdf", pdf, doc, "--jobs", jobs});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const std::vector<QImage> pages = Rasterize(pdf, 100);
        ASSERT_EQ(pages.size(), expected.size());
        for (std::size_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ(DifferentPixels(pages[i], expected[i]), 0) << "page " << i + 1;
        images.push_back(ImagesOf(pdf));
        EXPECT_TRUE(images.back().clean);
    }
    // Eight kinds, the bitmap read again turned over (read again as it was,
    // it is the same picture), the cut one, the block of three pages as it is
    // and turned, the composed region: thirteen pictures, the same bytes for
    // any number of jobs, and no stand-in left.
    EXPECT_EQ(images[0].images.size(), 13u);
    EXPECT_EQ(images[0].images, images[1].images);
    EXPECT_EQ(images[0].images, images[2].images);
    for (const auto& [size, bytes] : images[0].images)
        EXPECT_NE(size, QSize(8, 1));
}

// A picture larger than made pictures may take in memory waits for its turn in
// the scratch file instead; it reaches the PDF whole, beside one from memory.
TEST(Export, APictureTooLargeToWaitInMemoryComesWholeThroughTheScratchFile)
{
    ResetProfile();
    CKivelonDoc doc;
    doc.OnNewDocument();
    CPageCanvas& c = *doc.GetCanvas();
    // Noise does not shrink: its stream is larger than all that may wait in memory.
    const int side = int(std::sqrt(double(CPdfPictures::kHeldMost) / 3)) + 64;
    std::vector<std::uint8_t> noise = NewDib24(side, side);
    std::uint32_t seed = 12345;
    for (std::size_t i = 40; i < noise.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        noise[i] = std::uint8_t(seed >> 24);
    }
    const std::vector<std::uint8_t> source = noise;
    AddBitmapBlock(c, RECT{20, 20, 820, 820}, MakeDibBlock(std::move(noise)));
    AddBitmap(c, RECT{20, 900, 147, 964}, "bmpsuite/g/rgb24.bmp", 2);
    c.SetPageCount(2);
    const QString book = TempDir() + "/noise.kvn";
    ASSERT_TRUE(doc.OnSaveDocument(book).Ok());
    std::vector<PdfImages> images;
    const QString dir = TempDir();
    for (const char* jobs : {"1", "4"}) {
        const QString pdf = dir + "/noise-" + jobs + ".pdf";
        ProcessRun r = Execute(KivelonBinary(), {"--export-pdf", pdf, book, "--jobs", jobs});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        images.push_back(ImagesOf(pdf));
        EXPECT_TRUE(images.back().clean);
    }
    ASSERT_EQ(images[0].images.size(), 2u);
    EXPECT_EQ(images[0].images, images[1].images);
    // The large one, decoded, is the bitmap's rows from the top, red first.
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile((dir + "/noise-4.pdf").toStdString().c_str());
    bool found = false;
    for (QPDFObjectHandle& o : pdf.getAllObjects()) {
        if (!o.isStream() || !o.getDict().getKey("/Subtype").isNameAndEquals("/Image") ||
            o.getDict().getKey("/Width").getIntValue() != side)
            continue;
        found = true;
        std::shared_ptr<Buffer> rows = o.getStreamData(qpdf_dl_generalized);
        ASSERT_EQ(rows->getSize(), std::size_t(side) * std::size_t(side) * 3);
        const std::size_t stride = Dib24Stride(side);
        std::size_t wrong = 0;
        for (int y = 0; y < side; ++y) {
            const std::uint8_t* from = source.data() + 40 + std::size_t(side - 1 - y) * stride;
            const std::uint8_t* to = rows->getBuffer() + std::size_t(y) * std::size_t(side) * 3;
            for (int x = 0; x < side; ++x)
                wrong += to[3 * x] != from[3 * x + 2] || to[3 * x + 1] != from[3 * x + 1] || to[3 * x + 2] != from[3 * x];
        }
        EXPECT_EQ(wrong, 0u);
    }
    EXPECT_TRUE(found);
}

// Parts are the program's own, but one that cannot be read is refused with a
// message, and the output file is not put in place.
TEST(Export, APartThatCannotBeReadIsRefused)
{
    QByteArray good;
    {
        QBuffer buffer(&good);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(100, 100, "part");
    }
    ASSERT_TRUE(good.contains("startxref"));
    QByteArray selfLength = good;
    selfLength.replace("/Length ", "/Length 999999 0 R /L ");
    QByteArray outside = good;
    outside.replace(outside.lastIndexOf("startxref") + 10, 1, "9");
    const QByteArray cases[] = {QByteArray(), QByteArray("%PDF-1.4\n garbage"), good.left(good.size() / 2),
                                good.left(good.size() - 12), selfLength, outside, QByteArray(100000, '(')};
    const QString dir = TempDir();
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.left(40).toStdString());
        CScratchFile part, store;
        ASSERT_TRUE(part.Open(dir).Ok());
        ASSERT_TRUE(store.Open(dir).Ok());
        ASSERT_TRUE(part.WriteAt(0, std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                              std::size_t(bytes.size()))));
        CPdfPictures pictures(store);
        CAtomicFile out;
        ASSERT_TRUE(out.Open(dir + "/joined.pdf").Ok());
        const Status s = JoinPdfParts({&part}, 1, pictures, &out);
        EXPECT_FALSE(s.Ok());
        EXPECT_FALSE(s.Message().isEmpty());
    }
    EXPECT_FALSE(QFile::exists(dir + "/joined.pdf"));
}
