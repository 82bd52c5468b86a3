// E-books written by the real program from books made through the model: their
// structure, EPUBCheck's verdict, and their pages in a real browser.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <unistd.h>

#include "document/kivelon_doc.h"
#include "fixture.h"
#include "pixels.h"
#include "platform/profile.h"
#include "process.h"
#include "render/epub_page.h"
#include "render/page_renderer.h"

namespace {

const RECT kTitle{20, 20, 520, 80};
const RECT kPicture{40, 120, 167, 184};  // rgb24.bmp, 127 x 64, at 1:1
const RECT kEllipse{300, 120, 500, 260};

// Four pages: every kind of object, the picture on two of them, nothing but
// texts on the last, one of them vertical.
QString WriteBook(const QString& name = "絵本")
{
    ResetProfile();
    CKivelonDoc doc;
    doc.OnNewDocument();
    CPageCanvas& c = *doc.GetCanvas();
    AddText(c, kTitle, Sjis("きべろんの絵本 <&>"), 1, TextFont("ＭＳ 明朝", -32), RGB(200, 0, 0), TRUE);
    AddBitmap(c, kPicture, "bmpsuite/g/rgb24.bmp");
    AddLine(c, kEllipse, ID_LINE_ELLIPSE, ID_LINE_WIDTH3);
    AddText(c, RECT{40, 300, 400, 420}, Sjis("むかしむかし、あるところに\r\nおじいさんとおばあさんが"), 1,
            TextFont("ＭＳ Ｐゴシック", -20), RGB(0, 0, 160), FALSE, 1);
    AddLine(c, RECT{40, 500, 300, 600}, ID_LINE_RECT_FILLED);
    AddBitmap(c, RECT{200, 520, 327, 584}, "bmpsuite/g/rgb24.bmp", 1, TRUE);

    AddText(c, RECT{40, 40, 600, 100}, Sjis("二ページ目 ABC"), 2, TextFont("ＭＳ ゴシック", -24));
    AddBitmap(c, RECT{40, 200, 294, 328}, "bmpsuite/g/rgb24.bmp", 2);
    QImage green(16, 16, QImage::Format_RGB32);
    green.fill(Qt::green);
    AddEmbedded(doc, RECT{400, 200, 500, 300}, PackageOf("green.png", PngBytes(green)), 2);

    LOGFONT styled = TextFont("ＭＳ 明朝", -20);
    styled.lfWeight = FW_BOLD;
    styled.lfItalic = TRUE;
    styled.lfUnderline = TRUE;
    AddText(c, RECT{40, 40, 600, 100}, Sjis("三ページ目"), 3, styled);
    AddLine(c, RECT{40, 200, 240, 300}, ID_LINE_STRAIGHT, ID_LINE_WIDTH1, ID_LINE_DASHED, FALSE, 3);
    AddLine(c, RECT{260, 200, 460, 300}, ID_LINE_RECT, ID_LINE_WIDTH4, ID_LINE_SOLID, FALSE, 3);
    AddLine(c, RECT{480, 200, 680, 300}, ID_LINE_ELLIPSE_FILLED, ID_LINE_WIDTH1, ID_LINE_SOLID, FALSE, 3);
    AddText(c, RECT{40, 40, 600, 100}, Sjis("おしまい"), 4, TextFont("ＭＳ 明朝", -40));
    AddText(c, RECT{500, 200, 700, 600}, Sjis("たてがき ABC"), 4, WithWritingDirection(TextFont("ＭＳ 明朝", -24), true));
    c.SetPageCount(4);
    QString path = TempDir() + "/" + name + ".kvn";
    EXPECT_TRUE(doc.OnSaveDocument(path).Ok());
    return path;
}

// The grey of each square of `cell` pixels.
QImage Cells(const QImage& image, int cell)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    QImage out(grey.width() / cell, grey.height() / cell, QImage::Format_Grayscale8);
    for (int cy = 0; cy < out.height(); ++cy)
        for (int cx = 0; cx < out.width(); ++cx) {
            int sum = 0;
            for (int y = 0; y < cell; ++y)
                for (int x = 0; x < cell; ++x)
                    sum += grey.constScanLine(cy * cell + y)[cx * cell + x];
            out.scanLine(cy)[cx] = uchar(sum / (cell * cell));
        }
    return out;
}

// A page of the e-book as headless Chromium shows it at its viewport's size.
QImage InBrowser(const QString& xhtml)
{
    const QString dir = TempDir();
    QStringList args{"--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--hide-scrollbars",
                     "--user-data-dir=" + dir + "/profile", "--window-size=760,1060",
                     "--screenshot=" + dir + "/shot.png", "file://" + xhtml};
    if (::geteuid() == 0)
        args << "--no-sandbox";
    ProcessRun r = Execute("chromium", args);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    return QImage(dir + "/shot.png").convertToFormat(QImage::Format_RGB32);
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Exports the book and unpacks the e-book into a folder of its own.
struct Exported {
    QString epub, dir;
    QString Text(const QString& name) const { return QString::fromUtf8(ReadAll(dir + "/OEBPS/" + name)); }
};

Exported Export(const QString& book, const QStringList& extra = {})
{
    Exported e;
    e.epub = TempDir() + "/book.epub";
    e.dir = TempDir() + "/unpacked";
    QDir(e.dir).removeRecursively();
    ProcessRun r = Execute(KivelonBinary(), QStringList{"--export-epub", e.epub, book} + extra);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(Execute("unzip", {"-q", e.epub, "-d", e.dir}).status, 0);
    return e;
}

}  // namespace

TEST(Epub, IsAFixedLayoutBookOfTheBooksPages)
{
    const QString book = WriteBook();
    const Exported e = Export(book, {"--title", "むかし話 & 昔話"});
    // The media type first, stored as it is, where readers look for it.
    const QByteArray zip = ReadAll(e.epub);
    EXPECT_EQ(zip.mid(30, 8), "mimetype");
    EXPECT_EQ(zip.mid(38, 20), "application/epub+zip");
    EXPECT_EQ(zip.mid(8, 2), QByteArray(2, '\0'));  // stored

    const QString opf = e.Text("package.opf");
    EXPECT_TRUE(opf.contains("<meta property=\"rendition:layout\">pre-paginated</meta>")) << opf.toStdString();
    EXPECT_TRUE(opf.contains("<dc:title>むかし話 &amp; 昔話</dc:title>"));
    EXPECT_TRUE(opf.contains("<dc:language>ja</dc:language>"));
    EXPECT_TRUE(opf.contains(QRegularExpression("dcterms:modified\">\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ<")));
    EXPECT_EQ(opf.count("<itemref "), 4);
    for (int p = 1; p <= 4; ++p)
        EXPECT_TRUE(opf.contains(QString("href=\"page-00%1.xhtml\"").arg(p))) << p;
    EXPECT_TRUE(opf.contains(QRegularExpression("href=\"images/cover.png\" media-type=\"image/png\" "
                                                "properties=\"cover-image\"")));

    // Each page: the page area as its viewport, its texts as text, line by line.
    const QString page1 = e.Text("page-001.xhtml");
    EXPECT_TRUE(page1.contains("<meta name=\"viewport\" content=\"width=760, height=1060\"/>"));
    EXPECT_TRUE(page1.contains(">きべろんの絵本 &lt;&amp;&gt;</div>")) << page1.toStdString();
    EXPECT_TRUE(page1.contains(">むかしむかし、あるところに</div>"));
    EXPECT_TRUE(page1.contains(">おじいさんとおばあさんが</div>"));
    EXPECT_TRUE(page1.contains("<ellipse "));
    EXPECT_TRUE(e.Text("page-002.xhtml").contains(">二ページ目 ABC</div>"));
    EXPECT_TRUE(e.Text("page-003.xhtml").contains(">三ページ目</div>"));
    EXPECT_TRUE(e.Text("page-004.xhtml").contains(">おしまい</div>"));
    // Line drawings are SVG, on the pages that say so.
    EXPECT_TRUE(opf.contains(QRegularExpression("href=\"page-001.xhtml\"[^>]*properties=\"svg\"")));
    EXPECT_FALSE(opf.contains(QRegularExpression("href=\"page-004.xhtml\"[^>]*properties=\"svg\"")));

    // The picture is one file for both pages; the transparent one and the
    // embedded item are files of their own.
    const QRegularExpression picture("<img class=\"p\" src=\"(images/[^\"]+)\" alt=\"\" style=\"left:40px;top:120px");
    const QRegularExpressionMatch m = picture.match(page1);
    ASSERT_TRUE(m.hasMatch()) << page1.toStdString();
    EXPECT_TRUE(e.Text("page-002.xhtml").contains("src=\"" + m.captured(1) + "\""));
    QImage stored(e.dir + "/OEBPS/" + m.captured(1));
    QImage ref = QImage(TestDataPath("bmp/bmpsuite/ref/rgb24.png")).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(DifferentPixels(stored.convertToFormat(QImage::Format_RGB32), ref), 0);
    EXPECT_EQ(QDir(e.dir + "/OEBPS/images").entryList(QDir::Files).size(), 4);
    // Transparent: white is see-through and the rest combines with what lies below.
    EXPECT_TRUE(page1.contains("<img class=\"p and\""));
    EXPECT_TRUE(e.Text("page-002.xhtml").contains("style=\"left:400px;top:200px;width:100px;height:100px\""));

    // The fonts that draw the texts go with them, cut down to what they draw.
    const QStringList fonts = QDir(e.dir + "/OEBPS/fonts").entryList(QDir::Files);
    ASSERT_EQ(fonts.size(), 3) << fonts.join(' ').toStdString();  // Mincho, P Gothic, Gothic
    for (const QString& f : fonts)
        EXPECT_LT(QFileInfo(e.dir + "/OEBPS/fonts/" + f).size(), 200000) << f.toStdString();
    EXPECT_TRUE(e.Text("book.css").contains("@font-face"));

    // A navigation document with a page list.
    const QString nav = e.Text("nav.xhtml");
    EXPECT_TRUE(nav.contains("epub:type=\"page-list\""));
    EXPECT_EQ(nav.count("<a href=\"page-00"), 8);  // contents and page list
}

TEST(Epub, TheTitleIsTheFileNameUnlessGiven)
{
    const Exported e = Export(WriteBook("ももたろう"));
    EXPECT_TRUE(e.Text("package.opf").contains("<dc:title>ももたろう</dc:title>"));
}

TEST(Epub, EpubCheckFindsNoErrorAndNoWarning)
{
    const Exported e = Export(WriteBook());
    ProcessRun check = Execute("java", {"-jar", "/usr/share/java/epubcheck.jar", e.epub}, 300000);
    const QString report = QString::fromUtf8(check.out + check.err);
    EXPECT_EQ(check.status, 0) << report.toStdString();
    EXPECT_FALSE(report.contains("ERROR")) << report.toStdString();
    EXPECT_FALSE(report.contains("WARNING")) << report.toStdString();
    EXPECT_TRUE(report.contains("No errors or warnings detected")) << report.toStdString();
}

// The objects of the first three pages of WriteBook(), where they draw.
const std::vector<QRect> kRegions[] = {
    {QRect(20, 20, 500, 60), QRect(40, 120, 127, 64), QRect(300, 120, 200, 140), QRect(40, 300, 370, 120),
     QRect(40, 500, 287, 100)},
    {QRect(40, 40, 560, 60), QRect(40, 200, 254, 128), QRect(400, 200, 100, 100)},
    {QRect(40, 40, 560, 60), QRect(40, 200, 200, 100), QRect(260, 200, 200, 100), QRect(480, 200, 200, 100)},
};

// Everything in its place: the ink of each object reaches as far (within the
// smoothing of a browser), and no square of 8 x 8 pixels differs much.
void ExpectLooksAsPrinted(const QImage& shown, const QImage& printed, const std::vector<QRect>& regions)
{
    for (const QRect& object : regions) {
        SCOPED_TRACE(object.topLeft().x());
        const QRect around = object.adjusted(-8, -8, 8, 8);
        const QRect a = InkBox(printed.copy(around)), b = InkBox(shown.copy(around));
        ASSERT_FALSE(a.isEmpty());
        EXPECT_LE(std::abs(a.left() - b.left()), 2);
        EXPECT_LE(std::abs(a.top() - b.top()), 2);
        EXPECT_LE(std::abs(a.right() - b.right()), 2);
        EXPECT_LE(std::abs(a.bottom() - b.bottom()), 2);
    }
    const QImage x = Cells(printed, 8), y = Cells(shown, 8);
    int worst = 0;
    double total = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c) {
            const int d = std::abs(int(x.constScanLine(r)[c]) - int(y.constScanLine(r)[c]));
            worst = std::max(worst, d);
            total += d;
        }
    EXPECT_LT(worst, 80);
    EXPECT_LT(total / (x.width() * x.height()), 1.0);
}

// The page area of a printed page, without its margin.
QImage PrintedPage(const QString& pngs, int page)
{
    return QImage(pngs + QString("/page-00%1.png").arg(page)).convertToFormat(QImage::Format_RGB32).copy(50, 50, 760, 1060);
}

TEST(Epub, PagesInABrowserLookAsThePngExportDrawsThem)
{
    const QString book = WriteBook();
    const Exported e = Export(book);
    const QString pngs = TempDir() + "/pngs";
    ASSERT_EQ(Execute(KivelonBinary(), {"--export-png", pngs, book}).status, 0);
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const QImage shown = InBrowser(e.dir + QString("/OEBPS/page-00%1.xhtml").arg(page));
        ASSERT_EQ(shown.size(), QSize(760, 1060));
        ExpectLooksAsPrinted(shown, PrintedPage(pngs, page), kRegions[page - 1]);
    }
}

TEST(Epub, LineColoursAndPicturesWithAlphaGoIntoThePages)
{
    ResetProfile();
    CKivelonDoc doc;
    doc.OnNewDocument();
    CPageCanvas& c = *doc.GetCanvas();
    AddLine(c, RECT{40, 40, 240, 140}, ID_LINE_RECT_FILLED, ID_LINE_WIDTH2)->SetLineColors(RGB(255, 0, 0), RGB(0, 255, 0));
    AddLine(c, RECT{300, 40, 400, 140}, ID_LINE_ELLIPSE_FILLED)->SetLineColors(RGB(0, 0, 255), RGB(255, 255, 0));
    QImage disc(20, 20, QImage::Format_ARGB32);
    disc.fill(Qt::transparent);
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x)
            disc.setPixel(x, y, qRgb(255, 0, 0));
    DWORD size = 0;
    // Marked transparent, a picture with alpha still shows with its alpha.
    AddBitmapBlock(c, RECT{40, 200, 80, 240}, CDibHelper::MakeDibFromImage(disc, &size), 1, TRUE);
    CEpubParts parts;
    bool svg = false;
    const QString page = EpubPageContent(c, 1, CRenderOptions::ForPrint(c.DisplayOptions()), parts, &svg);
    EXPECT_TRUE(page.contains(QStringLiteral("fill=\"#00ff00\" stroke=\"#ff0000\""))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("fill=\"#ffff00\" stroke=\"#0000ff\""))) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral(" and\""))) << page.toStdString();
    ASSERT_EQ(parts.Files().size(), 1u);
    const QImage picture = QImage::fromData(parts.Files()[0].data, "PNG").convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    EXPECT_EQ(picture.pixel(10, 10), qRgba(255, 0, 0, 255));
}

// Columns with readings to their right, a row with readings over it, marks
// that hang past a line's end, as the line-breaking rules and readings of the
// profile set them.
TEST(Epub, VerticalTextReadingsAndHangingMarksLookAsThePngExportDrawsThem)
{
    ResetProfile();
    CKivelonDoc doc;
    doc.OnNewDocument();
    CPageCanvas& c = *doc.GetCanvas();
    const RECT column{420, 40, 700, 400}, row{40, 440, 400, 600}, sideways{40, 40, 300, 300};
    AddText(c, column, Sjis("昔《むかし》、ある所に「お爺さん」と、おばあさんがいました。ABC ｱｲｳ ーっ…"), 1,
            WithWritingDirection(TextFont("ＭＳ 明朝", -28), true), RGB(0, 0, 160), FALSE, 1);
    AddText(c, row, Sjis("下人《げにん》が、羅生門《らしょうもん》の下で雨やみを待っていた。｜丹塗《にぬり》の柱"), 1,
            TextFont("ＭＳ 明朝", -24), 0, TRUE, 1);
    AddText(c, sideways, Sjis("縦書きの Latin と数字 2024、プロポーショナル。"), 1,
            WithWritingDirection(TextFont("ＭＳ Ｐゴシック", -24), true), 0, TRUE, 2);
    const QString book = TempDir() + "/typeset.kvn";
    ASSERT_TRUE(doc.OnSaveDocument(book).Ok());

    WriteProfileInt("Settings", "Kinsoku", 1);
    WriteProfileInt("Settings", "Ruby", 1);
    FlushProfile();
    const Exported e = Export(book);
    const QString pngs = TempDir() + "/typeset-pngs";
    ASSERT_EQ(Execute(KivelonBinary(), {"--export-png", pngs, book}).status, 0);
    ResetProfile();
    const QString page = e.Text("page-001.xhtml");
    EXPECT_FALSE(page.contains(u'《'));
    EXPECT_TRUE(e.Text("book.css").contains("writing-mode:vertical-rl"));
    const QImage shown = InBrowser(e.dir + "/OEBPS/page-001.xhtml");
    ASSERT_EQ(shown.size(), QSize(760, 1060));
    auto region = [](const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); };
    ExpectLooksAsPrinted(shown, PrintedPage(pngs, 1), {region(column), region(row), region(sideways)});
}
