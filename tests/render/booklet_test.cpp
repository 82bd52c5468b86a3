// Booklets: the order of the pages on the sheets, and the PDF the program
// writes, read back with poppler.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <cmath>

#include "document/kivelon_doc.h"
#include "document/page_geometry.h"
#include "fixture.h"
#include "pixels.h"
#include "process.h"
#include "render/booklet.h"

namespace {

// Each page's number is where its black bar lies: 100 units lower a page.
LONG BarTop(UINT page) { return LONG(page) * 100; }

// Saves a book in which page p gets one filled bar, 60 units high with its top at p * 100, so page
// 3's runs from 300 to 360. PageOn turns that position back into the number, so both must keep the
// same spacing. The path is returned even when saving failed, as that check is not fatal.
QString WriteNumberedBook(UINT pages)
{
    ResetProfile();
    CKivelonDoc doc;
    doc.OnNewDocument();
    CPageCanvas& c = *doc.GetCanvas();
    for (UINT p = 1; p <= pages; ++p)
        AddLine(c, RECT{100, BarTop(p), 660, BarTop(p) + 60}, ID_LINE_RECT_FILLED, ID_LINE_WIDTH1, ID_LINE_SOLID,
                FALSE, p);
    c.SetPageCount(pages);
    const QString path = TempDir() + QString("/pages-%1.kvn").arg(pages);
    EXPECT_TRUE(doc.OnSaveDocument(path).Ok());
    return path;
}

// The page a half of a rendered side shows (0: blank), from where its bar lies.
UINT PageOn(const QImage& side, bool right)
{
    const QRect half = BookletHalf(side.rect(), right);
    // The copy starts at the half's own corner, so ink.top() counts from the top of the half, not
    // of the side.
    const QRect ink = InkBox(side.copy(half));
    if (ink.isEmpty())
        return 0;
    const double scale = double(half.height()) / kPageExtentHeight;
    // Pixels become page units, the print offset comes off, and the nearest hundred names the
    // page: 308 units gives lround(3.08) = 3.
    return UINT(std::lround((ink.top() / scale - kPrintOffset) / 100.0));
}

}  // namespace

TEST(Booklet, PagesGoInSaddleStitchOrderWithBlanksAtTheEnd)
{
    using S = BookletSide;
    // Indexed by page count; a side is {left, right}, 0 for blank. The count is padded to a
    // multiple of four, and a side's two numbers add up to that multiple plus one: 6 pages pad to
    // 8, giving 8|1, 2|7, 6|3, 4|5 with 7 and 8 blank.
    const std::vector<BookletSide> expected[] = {
        {},
        {S{0, 1}, S{0, 0}},
        {S{0, 1}, S{2, 0}},
        {S{0, 1}, S{2, 3}},
        {S{4, 1}, S{2, 3}},
        {S{0, 1}, S{2, 0}, S{0, 3}, S{4, 5}},
        {S{0, 1}, S{2, 0}, S{6, 3}, S{4, 5}},
        {S{0, 1}, S{2, 7}, S{6, 3}, S{4, 5}},
        {S{8, 1}, S{2, 7}, S{6, 3}, S{4, 5}},
        {S{0, 1}, S{2, 0}, S{0, 3}, S{4, 9}, S{8, 5}, S{6, 7}},
    };
    for (UINT pages = 0; pages <= 9; ++pages)
        EXPECT_EQ(BookletSides(pages), expected[pages]) << pages;
}

TEST(Booklet, APageFillsHalfTheSideWithItsProportions)
{
    const QRect side(0, 0, 3508, 2480);  // A4 landscape at 300 dpi
    for (bool right : {false, true}) {
        const QRect r = BookletHalf(side, right);
        // Comparing tens of pixels leaves room for rounding to whole pixels.
        EXPECT_EQ(r.width() * kPageExtentHeight / kPageExtentWidth / 10, r.height() / 10);
        EXPECT_TRUE(QRect(right ? 1754 : 0, 0, 1754, 2480).contains(r));
        EXPECT_TRUE(r.width() == 1754 || r.height() == 2480);
        EXPECT_EQ(r.center().y(), side.center().y());
    }
}

TEST(Booklet, SixPagesMakeFourLandscapeSidesOfTwoSheets)
{
    const QString book = WriteNumberedBook(6);
    const QString pdf = TempDir() + "/booklet.pdf";
    ProcessRun r = Execute(KivelonBinary(), {"--export-pdf", pdf, "--booklet", book});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    ProcessRun info = Execute("pdfinfo", {pdf});
    const QString text = QString::fromUtf8(info.out);
    EXPECT_TRUE(text.contains(QRegularExpression("Pages:\\s+4\\b"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("Page size:\\s+84[12][.\\d]* x 595[.\\d]* pts \\(A4\\)"))) << text.toStdString();

    const QString prefix = TempDir() + "/side";
    ASSERT_EQ(Execute("pdftoppm", {"-png", "-r", "50", pdf, prefix}).status, 0);
    // Name order is page order here, as four pages need only one digit.
    QStringList sides = QDir(QFileInfo(prefix).absolutePath()).entryList({"side-*.png"}, QDir::Files, QDir::Name);
    ASSERT_EQ(sides.size(), 4);
    const BookletSide expected[] = {{0, 1}, {2, 0}, {6, 3}, {4, 5}};
    for (int i = 0; i < 4; ++i) {
        const QImage side = QImage(QFileInfo(prefix).absolutePath() + "/" + sides[i]).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ((BookletSide{PageOn(side, false), PageOn(side, true)}), expected[i]) << i;
    }
}
