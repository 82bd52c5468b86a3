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

#include "document/kivelon_doc.h"
#include "fixture.h"
#include "pixels.h"
#include "platform/profile.h"
#include "platform/file_io.h"
#include "render/page_output.h"
#include "render/page_renderer.h"
#include "render/pdf_join.h"
#include "render/pdf_pictures.h"

namespace {

struct ProcessRun {
    int status = -1;
    QByteArray out, err;
};

ProcessRun Execute(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(120000)) << program.toStdString();
    return ProcessRun{p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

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
    c.GetObject(1)->SetSelected(TRUE);  // never shown on paper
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

// Nine pages, each different: its number as a text, a picture, a transparent
// picture over a filled rectangle on some, lines on others; the last is empty.
QString WriteNinePages()
{
    ResetProfile();
    CKivelonDoc doc;
    doc.OnNewDocument();
    CPageCanvas& c = *doc.GetCanvas();
    for (UINT page = 1; page <= 8; ++page) {
        const LONG d = LONG(page) * 30;
        AddText(c, RECT{40, 40, 600, 100}, Sjis("ページ") + std::to_string(page), page, TextFont("ＭＳ 明朝", -32));
        AddBitmap(c, RECT{40 + d, 150, 167 + d, 214}, "bmpsuite/g/rgb24.bmp", page);
        if (page % 2 == 0) {
            AddLine(c, RECT{100, 300, 300, 420}, ID_LINE_RECT_FILLED, ID_LINE_WIDTH1, ID_LINE_SOLID, FALSE, page);
            AddBitmap(c, RECT{150 + d, 330, 277 + d, 394}, "bmpsuite/g/rgb24.bmp", page, TRUE);
        } else {
            AddLine(c, RECT{100, 300 + d, 500, 500}, ID_LINE_ELLIPSE, ID_LINE_WIDTH3, ID_LINE_SOLID, FALSE, page);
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
    // Printing snaps after the print offset: (63, 77, 145, 161) to (60, 80, 140,
    // 160), then one unit inside.
    EXPECT_EQ(InkBox(page), QRect(61, 81, 78, 78));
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
    const QString one = TempDir() + "/jobs1", four = TempDir() + "/jobs4";
    ProcessRun serial = Execute(KivelonBinary(), {"--export-png", one, doc, "--jobs", "1"});
    ASSERT_EQ(serial.status, 0) << serial.err.toStdString();
    ProcessRun parallel = Execute(KivelonBinary(), {"--jobs", "4", "--export-png", four, doc});
    ASSERT_EQ(parallel.status, 0) << parallel.err.toStdString();
    const QStringList pages = QDir(one).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(pages.size(), 9);
    EXPECT_EQ(QDir(four).entryList(QDir::Files | QDir::Hidden, QDir::Name), pages);
    for (const QString& page : pages)
        EXPECT_EQ(ReadAll(one + "/" + page), ReadAll(four + "/" + page)) << page.toStdString();

    // PDF: written whole, or in four parts joined; the pages look the same and
    // come in order, with their text as text.
    const QString pdf1 = TempDir() + "/jobs1.pdf", pdf4 = TempDir() + "/jobs4.pdf";
    ASSERT_EQ(Execute(KivelonBinary(), {"--export-pdf", pdf1, doc, "--jobs", "1"}).status, 0);
    ProcessRun joined = Execute(KivelonBinary(), {"--export-pdf", pdf4, doc, "--jobs", "4"});
    ASSERT_EQ(joined.status, 0) << joined.err.toStdString();
    ProcessRun info = Execute("pdfinfo", {pdf4});
    EXPECT_TRUE(QString::fromUtf8(info.out).contains(QRegularExpression("Pages:\\s+9\\b"))) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains("(A4)")) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains("Kivelon")) << info.out.toStdString();
    for (const QString& pdf : {pdf1, pdf4})
        ASSERT_EQ(Execute("pdftoppm", {"-png", "-r", "40", "-aa", "no", "-aaVector", "no", pdf,
                                        pdf.chopped(4) + "-page"}).status,
                  0);
    for (int page = 1; page <= 9; ++page) {
        SCOPED_TRACE(page);
        const QString name = QStringLiteral("-page-%1.png").arg(page);
        QImage a(pdf1.chopped(4) + name), b(pdf4.chopped(4) + name);
        ASSERT_FALSE(a.isNull());
        EXPECT_EQ(a.convertToFormat(QImage::Format_RGB32), b.convertToFormat(QImage::Format_RGB32));
        ProcessRun text = Execute("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), pdf4, "-"});
        EXPECT_EQ(QString::fromUtf8(text.out).trimmed(),
                  page <= 8 ? QString::fromUtf8("ページ%1").arg(page) : QString());
    }
    // Every font embedded: the column "emb", fifth from the end.
    ProcessRun fonts = Execute("pdffonts", {pdf4});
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
    for (const char* jobs : {"1", "3"}) {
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
    for (const auto& [size, bytes] : images[0].images)
        EXPECT_NE(size, QSize(8, 1));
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
