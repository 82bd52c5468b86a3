// Books out of the window: exports on a frozen copy while the user edits, their
// cancel, the booklet choice of the print dialog, and the slide show.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QMainWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <thread>

#include "app/export_commands.h"
#include "app/kivelon_app.h"
#include "document/page_canvas.h"
#include "platform/cp932.h"
#include "platform/profile.h"
#include "res/resource.h"
#include "support/test_env.h"
#include "support/test_fonts.h"
#include "view/kivelon_view.h"
#include "view/reading_view.h"

namespace {

// A saved book of `pages` pages, each with its number as a text and a bar
// that is lower the higher the number.
QString SavedBook(int pages)
{
    CKivelonDoc doc;
    doc.OnNewDocument();
    CPageCanvas& c = *doc.GetCanvas();
    for (int p = 1; p <= pages; ++p) {
        auto text = std::make_unique<CPageObject>();
        text->SetTypeAndRect(OBJTYPE_TEXT, RECT{40, 40, 700, 100});
        text->SetText(Sjis("ページ ") + std::to_string(p));
        const LOGFONT lf = TestLogFont("ＭＳ 明朝", -32);
        text->SetFont(&lf, "Regular", 0);
        text->SetPage(UINT(p));
        c.AddObject(std::move(text));
        auto bar = std::make_unique<CPageObject>();
        // Page 1's bar runs from 108 to 168, page 2's from 116 to 176, so a page can be told by
        // where its bar lies. The slide show's drawing test relies on these numbers.
        bar->SetTypeAndRect(OBJTYPE_LINE, RECT{100, 100 + 8 * p, 660, 160 + 8 * p});
        bar->SetLine(ID_LINE_RECT_FILLED, ID_LINE_WIDTH1, ID_LINE_SOLID);
        bar->SetPage(UINT(p));
        bar->SetZOrder(1);
        c.AddObject(std::move(bar));
    }
    c.SetPageCount(UINT(pages));
    const QString path = TempDir() + "/book.kvn";
    // A fatal ASSERT needs a function that returns void, so a failed save is only recorded here
    // and the path is returned all the same.
    EXPECT_TRUE(doc.OnSaveDocument(path).Ok());
    return path;
}

// Starts the application on a saved book. The constructor's body runs after both members are
// initialised, so the default of ok cannot overwrite the result of InitInstance(). The profile is
// reset once CKivelonApp is built but before it starts. The tests check ok before they touch the
// book.
struct App {
    explicit App(const QString& book)
    {
        ResetProfile();
        app.m_bShowDialogs = false;
        ok = app.InitInstance({"--no-splash", book});
        app.GetMainWnd()->resize(700, 600);
    }
    CPageCanvas& canvas() { return *app.GetDocument()->GetCanvas(); }
    CExportCommands& exports() { return *app.Exports(); }
    CKivelonApp app;
    bool ok = false;
};

// seen is set by the signal alone: it stays false when no export was running or the wait ran out,
// which ok and cancelled by themselves could not tell from a failed export.
struct Finished {
    QString target;
    bool ok = false, cancelled = false, seen = false;
};

// Runs the loop until the export under way has finished.
Finished WaitForExport(CExportCommands& exports)
{
    Finished f;
    QEventLoop loop;
    // The loop is the context object, so the connection ends with it and the lambda cannot run
    // once f and loop are gone.
    QObject::connect(&exports, &CExportCommands::exportFinished, &loop,
                     [&](const QString& target, bool ok, bool cancelled) {
                         f = Finished{target, ok, cancelled, true};
                         loop.quit();
                     });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    if (exports.Job())
        loop.exec();
    return f;
}

// Counts pages with the pdfinfo tool, from its line such as "Pages: 3". Without such a line the
// result is -1, which matches no expected count. The whole output goes to info, for checks on the
// page size.
int PdfPages(const QString& pdf, QString* info = nullptr)
{
    QProcess p;
    p.start("pdfinfo", {pdf});
    EXPECT_TRUE(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (info)
        *info = out;
    QRegularExpressionMatch m = QRegularExpression("Pages:\\s+(\\d+)").match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

}  // namespace

TEST(BooksOut, ExportsWriteTheBookAsItWasWhenTheyStartedWhileTheUserEdits)
{
    App a(SavedBook(3));
    ASSERT_TRUE(a.ok);
    struct Case {
        int command;
        const char* name;  // file or folder
    } const cases[] = {
        {ID_FILE_EXPORT_PDF, "book.pdf"},
        {ID_FILE_EXPORT_PNG, "pages"},
        {ID_FILE_EXPORT_EPUB, "book.epub"},
        {ID_FILE_EXPORT_BOOKLET, "booklet"},  // the suffix is added
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = TempDir() + "/" + c.name;
        QString suggested;
        // Stands in for the file dialog. It is set anew in each round because it refers to that
        // round's target and suggested.
        a.exports().m_pfnAskTarget = [&](ExportKind, const QString& s) {
            suggested = s;
            return target;
        };
        MessageBoxRecorder boxes;
        // Execute() returns with the export still under way; its end is noticed once
        // WaitForExport() runs the loop, so the lines between act on a book that is being
        // exported.
        ASSERT_TRUE(a.app.GetRouter()->Execute(c.command));
        // One at a time; the editor goes on meanwhile, and its changes are not exported.
        EXPECT_FALSE(a.app.GetRouter()->IsEnabled(ID_FILE_EXPORT_EPUB));
        // An export that read the live canvas would now find 7 pages; the counts below expect the
        // 3 it had at the start.
        a.canvas().SetPageCount(7);
        a.canvas().SetCurPage(5);
        const Finished f = WaitForExport(a.exports());
        ASSERT_TRUE(f.seen);
        EXPECT_TRUE(f.ok);
        EXPECT_TRUE(a.app.GetRouter()->IsEnabled(ID_FILE_EXPORT_EPUB));
        ASSERT_EQ(boxes.messages.size(), 1);
        EXPECT_EQ(boxes.messages[0], f.target + QString::fromUtf8(" に書き出しました。"));
        switch (c.command) {
        case ID_FILE_EXPORT_PDF:
            EXPECT_TRUE(suggested.endsWith("/book.pdf")) << suggested.toStdString();
            EXPECT_EQ(PdfPages(target), 3);
            break;
        case ID_FILE_EXPORT_PNG:
            EXPECT_EQ(QDir(target).entryList(QDir::Files),
                      (QStringList{"page-001.png", "page-002.png", "page-003.png"}));
            break;
        case ID_FILE_EXPORT_EPUB: {
            QProcess unzip;
            unzip.start("unzip", {"-Z1", target});
            ASSERT_TRUE(unzip.waitForFinished(30000));
            EXPECT_EQ(QString::fromUtf8(unzip.readAllStandardOutput()).count(QRegularExpression("page-\\d+\\.xhtml")), 3);
            break;
        }
        case ID_FILE_EXPORT_BOOKLET: {
            EXPECT_TRUE(suggested.endsWith(QString::fromUtf8("/book 小冊子.pdf"))) << suggested.toStdString();
            EXPECT_EQ(f.target, target + ".pdf");
            // Two book pages go on each side: 3 pages are filled up to 4, which makes 4 / 2 = 2
            // PDF pages. Each is A4 on its side, about 842 x 595 points, and the pattern leaves
            // the last digit and the decimals open.
            QString info;
            EXPECT_EQ(PdfPages(target + ".pdf", &info), 2);  // 3 pages and a blank on one sheet
            EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+84\\d[.\\d]* x 595"))) << info.toStdString();
            break;
        }
        }
        // Takes back the edit above, or the next round would start from 7 pages.
        a.canvas().SetPageCount(3);
    }
}

TEST(BooksOut, PagesOfAnEarlierExportAreReplacedOnlyWhenTheUserSaysSo)
{
    App a(SavedBook(2));
    ASSERT_TRUE(a.ok);
    const QString folder = TempDir();
    QFile earlier(folder + "/page-001.png");
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    a.exports().m_pfnAskTarget = [&](ExportKind, const QString&) { return folder; };
    {
        MessageBoxRecorder no(IDNO);
        a.app.GetRouter()->Execute(ID_FILE_EXPORT_PNG);
        ASSERT_EQ(no.messages.size(), 1);
        EXPECT_TRUE(no.messages[0].contains(QString::fromUtf8("すでにページの画像があります"))) << no.messages[0].toStdString();
        EXPECT_EQ(a.exports().Job(), nullptr);
    }
    EXPECT_EQ(QFileInfo(folder + "/page-001.png").size(), 7);
    MessageBoxRecorder yes(IDYES);
    a.app.GetRouter()->Execute(ID_FILE_EXPORT_PNG);
    EXPECT_TRUE(WaitForExport(a.exports()).ok);
    // An image that cannot be read has size 0 x 0, so this also shows that the seven bytes gave
    // way to a real picture.
    EXPECT_EQ(QImage(folder + "/page-001.png").size(), QSize(860, 1160));
}

TEST(BooksOut, ACancelledExportLeavesNoFile)
{
    App a(SavedBook(3000));
    ASSERT_TRUE(a.ok);
    for (int command : {ID_FILE_EXPORT_PDF, ID_FILE_EXPORT_PNG, ID_FILE_EXPORT_EPUB}) {
        SCOPED_TRACE(command);
        // Needs a fresh folder in each round: the listing at the end must be empty, though
        // SavedBook() also saves under a TempDir().
        const QString dir = TempDir();
        const QString target = dir + "/out";
        a.exports().m_pfnAskTarget = [&](ExportKind, const QString&) { return target; };
        // Each page waits for the click, so the export cannot end before it, however
        // slow the window's thread is.
        a.exports().m_pfnAfterStep = [](const CExportProgress& progress) {
            // At most 12000 x 10 ms, or 120 seconds, for a page, the same bound as in
            // WaitForExport(); a cancel ends the wait within about 10 ms.
            for (int i = 0; i < 12000 && !progress.Cancelled(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        };
        MessageBoxRecorder boxes;
        ASSERT_TRUE(a.app.GetRouter()->Execute(command));
        ASSERT_NE(a.exports().Job(), nullptr);
        // The progress dialog's button, once the first page is done.
        auto* cancel = a.exports().Progress()->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), QString::fromUtf8("中止"));
        // The first report of progress clicks the button and drops the connection, so the click
        // comes while pages remain and is not repeated.
        QObject::connect(a.exports().Job(), &CExportJob::progressed, cancel, &QPushButton::click,
                         Qt::SingleShotConnection);
        const Finished f = WaitForExport(a.exports());
        ASSERT_TRUE(f.seen);
        EXPECT_TRUE(f.cancelled);
        EXPECT_TRUE(boxes.messages.isEmpty()) << boxes.messages.join('\n').toStdString();
        // Hidden entries and folders count too, so a temporary file or a half filled page folder
        // would show up.
        EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
}

TEST(BooksOut, ThePrintDialogPrintsABooklet)
{
    App a(SavedBook(3));
    ASSERT_TRUE(a.ok);
    const QString pdf = TempDir() + "/printed.pdf";
    QPrinter* printer = a.app.Printer();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    // The booklet prints on landscape pages, so starting from portrait lets the last check see a
    // change that was not taken back.
    printer->setPageOrientation(QPageLayout::Portrait);
    bool offered = false;
    // Execute() below does not return until the print dialog is closed, so the timer is set first
    // and fires in the dialog's own event loop. offered stays false if the box was not found, had
    // another label or was already ticked.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* booklet = dialog->findChild<QCheckBox*>("booklet");
        ASSERT_NE(booklet, nullptr);
        offered = booklet->text() == QString::fromUtf8("小冊子") && !booklet->isChecked();
        booklet->setChecked(true);
        dialog->accept();
    });
    a.app.GetRouter()->Execute(ID_FILE_PRINT);
    EXPECT_TRUE(offered);
    QString info;
    EXPECT_EQ(PdfPages(pdf, &info), 2);
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+84\\d[.\\d]* x 595"))) << info.toStdString();
    // The printer's own settings come back.
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Portrait);
}

TEST(BooksOut, SlideShowKeysTurnPagesAndChangeNothing)
{
    App a(SavedBook(5));
    ASSERT_TRUE(a.ok);
    a.canvas().SetCurPage(2);
    // A step to undo, in a book that is as saved.
    a.canvas().SelectObject(a.canvas().PageListObject(0), true);
    a.canvas().AlignSelected(ID_OBJECT_ALIGN_RIGHT);
    a.app.GetDocument()->SetModifiedFlag(FALSE);
    a.app.GetRouter()->Execute(ID_VIEW_SLIDESHOW);
    CReadingView* show = a.app.GetView()->ReadingView();
    ASSERT_NE(show, nullptr);
    EXPECT_TRUE(show->isFullScreen());
    EXPECT_EQ(show->Page(), 2u);
    // The steps add up: each row starts where the one before left off, the first from page 2.
    // Right on page 5 and Backspace on page 1 stay put, so these keys neither wrap round nor close
    // the show.
    const struct {
        Qt::Key key;
        UINT page;
    } steps[] = {
        {Qt::Key_Right, 3},    {Qt::Key_Space, 4},  {Qt::Key_PageDown, 5}, {Qt::Key_Right, 5},
        {Qt::Key_Left, 4},     {Qt::Key_PageUp, 3}, {Qt::Key_Backspace, 2}, {Qt::Key_Home, 1},
        {Qt::Key_Backspace, 1}, {Qt::Key_End, 5},   {Qt::Key_Home, 1},
    };
    for (const auto& s : steps) {
        QTest::keyClick(show, s.key);
        EXPECT_EQ(show->Page(), s.page) << s.key;
    }
    QTest::mouseClick(show, Qt::LeftButton);
    EXPECT_EQ(show->Page(), 2u);
    QTest::keyClick(show, Qt::Key_Escape);
    EXPECT_EQ(a.app.GetView()->ReadingView(), nullptr);
    // The book is as it was: its page, its undo, unmodified.
    EXPECT_EQ(a.canvas().GetCurPage(), 2u);
    EXPECT_TRUE(a.canvas().IsUndoAvailable());
    EXPECT_FALSE(a.app.GetDocument()->IsModified());

    // A click past the last page ends the show too.
    a.canvas().SetCurPage(5);
    a.app.GetRouter()->Execute(ID_VIEW_SLIDESHOW);
    show = a.app.GetView()->ReadingView();
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->Page(), 5u);
    QTest::mouseClick(show, Qt::LeftButton);
    EXPECT_EQ(a.app.GetView()->ReadingView(), nullptr);
}

TEST(BooksOut, SlideShowDrawsThePageToFitOnBlack)
{
    App a(SavedBook(2));
    ASSERT_TRUE(a.ok);
    CReadingView show(a.canvas(), 2);
    // This view lies on the stack, so it must not delete itself when it closes.
    show.setAttribute(Qt::WA_DeleteOnClose, false);
    show.resize(1280, 800);
    const QImage shot = show.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect page = show.PageRect();
    // The page area fills the height, in its proportions, centred.
    EXPECT_EQ(page.height(), 800);
    EXPECT_EQ(page.width(), 574);  // 760 x 800 / 1060
    // (1280 - 574) / 2 is 353, so the black columns checked next are 352 and 927, the first on
    // either side of the page.
    EXPECT_EQ(page.left(), (1280 - 574) / 2);
    EXPECT_EQ(shot.pixel(page.left() - 1, 400), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(page.right() + 1, 400), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(page.left() + 2, page.bottom() - 2), qRgb(255, 255, 255));
    // Page 2's bar, scaled as the page is: from 116 to 176 of 1060 units.
    const double scale = 800.0 / 1060;
    // The middle of the bar, (100 + 660) / 2 and (116 + 176) / 2, comes out at 286 and 110 pixels.
    // Only x needs an offset, as the page fills the height and starts at the top.
    EXPECT_EQ(shot.pixel(page.left() + int(380 * scale), int(146 * scale)), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(page.left() + int(380 * scale), int(100 * scale)), qRgb(255, 255, 255));
}

TEST(BooksOut, TheSlideShowClosesWhenItsBookGoes)
{
    App a(SavedBook(2));
    ASSERT_TRUE(a.ok);
    a.app.GetRouter()->Execute(ID_VIEW_SLIDESHOW);
    ASSERT_NE(a.app.GetView()->ReadingView(), nullptr);
    // The show draws from the canvas of the open document, and a new document takes that one's
    // place, so the show must not outlive it.
    a.app.OnFileNew();
    EXPECT_EQ(a.app.GetView()->ReadingView(), nullptr);
}
