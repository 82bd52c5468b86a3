/*
 * Runs the whole application object through starting, opening, saving, printing, dropping files
 * and showing messages, and checks the document, the caption and the profile afterwards.
 * SavedDocument() supplies real files, and the App fixture starts the program on a fresh profile
 * with its dialogs off. Questions are answered by a MessageBoxRecorder, and file names by
 * m_pfnAskFileName, so both must be in place before the step that asks. The printing tests also
 * need the pdfinfo program to count pages.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QDropEvent>
#include <QUrl>
#include <QTimer>
#include <QMainWindow>
#include <QProcess>
#include <QPrinter>
#include <QRegularExpression>

#include "app/kivelon_app.h"
#include "app/message_box_ui.h"
#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "platform/compound_file.h"
#include "platform/profile.h"
#include "res/resource.h"
#include "support/test_env.h"
#include "view/kivelon_view.h"

namespace {

// A saved document with `pages` pages, one line drawing on each.
QString SavedDocument(int pages)
{
    // The book is made by a document of its own, apart from the application under test, and has as
    // many objects as pages, which the tests use to recognise it.
    CKivelonDoc doc;
    doc.OnNewDocument();
    for (int p = 1; p <= pages; ++p) {
        auto obj = std::make_unique<CPageObject>();
        obj->SetTypeAndRect(OBJTYPE_LINE, RECT{10, 10, 100, 100});
        obj->SetLine(ID_LINE_RECT, ID_LINE_WIDTH1, ID_LINE_SOLID);
        obj->SetPage(UINT(p));
        doc.GetCanvas()->AddObject(std::move(obj));
    }
    doc.GetCanvas()->SetPageCount(UINT(pages));
    // The file name is the same each time, so tests that hold several books at once rely on
    // TempDir() giving a new folder for each call.
    QString path = TempDir() + "/book.kvn";
    // EXPECT rather than ASSERT, because a fatal assertion can only return from a function whose
    // result is void.
    EXPECT_TRUE(doc.OnSaveDocument(path).Ok());
    return path;
}

// Starts the program in the constructor and keeps the result in ok for the test to assert on, as
// fatal assertions do not work in constructors. The profile is reset first, so a test that
// prepares profile entries has to use CKivelonApp directly.
struct App {
    explicit App(const QStringList& args = {"--no-splash"})
    {
        ResetProfile();
        app.m_bShowDialogs = false;
        ok = app.InitInstance(args);
    }
    // Looked up afresh on each call, so it follows the document if the application changes it.
    CPageCanvas& canvas() { return *app.GetDocument()->GetCanvas(); }
    CKivelonApp app;
    bool ok = false;
};

}  // namespace

TEST(App, StartsWithAnEmptyPageOneOfOne)
{
    App a;
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.canvas().GetCurPage(), 1u);
    EXPECT_EQ(a.canvas().GetPageCount(), 1u);
    EXPECT_EQ(a.canvas().GetTool(), ID_TOOL_CURSOR);
    EXPECT_FALSE(a.app.GetDocument()->IsModified());
    EXPECT_EQ(a.app.GetMainWnd()->windowTitle(), QString::fromUtf8("文書 - きべろん"));
}

TEST(App, StartsWithTheFileOnTheCommandLine)
{
    QString path = SavedDocument(3);
    App a({"--no-splash", path});
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.canvas().GetPageCount(), 3u);
    EXPECT_EQ(a.canvas().GetObjectCount(), 3);
    EXPECT_EQ(a.app.GetMainWnd()->windowTitle(), path + QString::fromUtf8(" - きべろん"));
    // value(0) gives an empty string for an empty list, so a missing entry fails the comparison
    // instead of stopping the run.
    EXPECT_EQ(a.app.RecentFiles().value(0), path);
}

TEST(App, CommandLineThatCannotBeCarriedOutEndsTheProgram)
{
    // Must exist before the App, whose constructor already tries the file and reports it.
    MessageBoxRecorder boxes;
    App a({"--no-splash", TempDir() + "/missing.kvn"});
    EXPECT_FALSE(a.ok);
    ASSERT_EQ(boxes.messages.size(), 1);
    EXPECT_TRUE(boxes.messages[0].contains("missing.kvn"));
}

// Goes through the answers to the question that File New asks about a changed book. Yes saves and
// goes on, No goes on without saving, and Cancel keeps the changed book with its 5 pages.
TEST(App, UnsavedChangesQuestion)
{
    struct Case {
        int answer;
        bool named;
        bool expectNew;   // File New went ahead
        bool expectSaved;
    } const cases[] = {
        {IDYES, true, true, true},  {IDYES, false, true, true}, {IDNO, true, true, false},
        {IDCANCEL, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        QString path = SavedDocument(1);
        App a({"--no-splash", path});
        ASSERT_TRUE(a.ok);
        // Has no extension on purpose: the save is expected to add ".KVN", as savedTo below
        // assumes.
        QString other = TempDir() + "/other";
        int asked = 0;
        a.app.m_pfnAskFileName = [&](bool save, const QString&) {
            ++asked;
            EXPECT_TRUE(save);
            return other;
        };
        // Without a path the save has to ask for a name, which is the only case where asked
        // becomes 1.
        if (!c.named)
            a.app.GetDocument()->SetPathName(QString());
        a.canvas().SetPageCount(5);  // a change
        MessageBoxRecorder boxes(c.answer);
        BOOL renewed = a.app.OnFileNew();
        ASSERT_EQ(boxes.messages.size(), 1);
        EXPECT_TRUE(boxes.messages[0].contains(QString::fromUtf8("への変更を保存しますか")));
        EXPECT_EQ(bool(renewed), c.expectNew);
        EXPECT_EQ(a.canvas().GetPageCount(), c.expectNew ? 1u : 5u);
        QString savedTo = c.named ? path : other + ".KVN";
        EXPECT_EQ(asked, (c.answer == IDYES && !c.named) ? 1 : 0);
        if (c.expectSaved) {
            // Read back by a separate document, so the check is on what reached the file and not
            // on what is in memory.
            CKivelonDoc check;
            ASSERT_TRUE(check.OnOpenDocument(savedTo).Ok());
            EXPECT_EQ(check.GetCanvas()->GetPageCount(), 5u);
        }
    }
}

TEST(App, OpeningAnotherFileAsksOnceAndCancelKeepsTheDocument)
{
    QString first = SavedDocument(2);
    App a({"--no-splash", first});
    // The unsaved change: the 2 pages become 3, which is the count to find again after Cancel.
    a.canvas().InsertPage();
    QString second = SavedDocument(4);
    {
        // In a block of its own, so that this recorder is gone before the next one is set up with
        // another answer.
        MessageBoxRecorder cancel(IDCANCEL);
        EXPECT_FALSE(a.app.OpenDocumentFile(second));
        EXPECT_EQ(cancel.messages.size(), 1);
        EXPECT_EQ(a.canvas().GetPageCount(), 3u);
    }
    MessageBoxRecorder no(IDNO);
    EXPECT_TRUE(a.app.OpenDocumentFile(second));
    EXPECT_EQ(no.messages.size(), 1);
    EXPECT_EQ(a.canvas().GetPageCount(), 4u);
    EXPECT_EQ(a.canvas().GetObjectCount(), 4);
    EXPECT_FALSE(a.app.GetDocument()->IsModified());
}

TEST(App, RecentFilesKeepFourEntriesAcrossStarts)
{
    ResetProfile();
    QStringList paths;
    {
        // Not the App fixture, which would reset the profile; the second start below has to find
        // what this one stored.
        CKivelonApp app;
        app.m_bShowDialogs = false;
        ASSERT_TRUE(app.InitInstance({"--no-splash"}));
        for (int i = 0; i < 5; ++i) {
            paths << SavedDocument(1);
            ASSERT_TRUE(app.OpenDocumentFile(paths.back()));
        }
        EXPECT_EQ(app.RecentFiles().size(), RECENT_FILE_COUNT);
    }
    ResetProfileForTests();
    // The first application was destroyed at the end of its block, so this one can know the files
    // only through the profile.
    CKivelonApp next;
    next.m_bShowDialogs = false;
    ASSERT_TRUE(next.InitInstance({"--no-splash"}));
    // Newest first: of the five books opened, paths[0] came first and has dropped out.
    EXPECT_EQ(next.RecentFiles(), (QStringList{paths[4], paths[3], paths[2], paths[1]}));
    EXPECT_EQ(GetProfileString("Recent File List", "File1"), paths[4]);
    // Choosing an entry opens it.
    ASSERT_TRUE(next.GetRouter()->Execute(ID_FILE_MRU_FILE1 + 2));
    EXPECT_EQ(next.GetDocument()->GetPathName(), paths[2]);
    // Index 7 lies beyond the four entries, so the command has no file behind it.
    EXPECT_FALSE(next.GetRouter()->IsEnabled(ID_FILE_MRU_FILE1 + 7));
}

TEST(App, CommandsNobodyHandlesAreDisabled)
{
    App a;
    CCommandRouter* r = a.app.GetRouter();
    EXPECT_TRUE(r->IsEnabled(ID_FILE_NEW));
    EXPECT_TRUE(r->IsEnabled(ID_FILE_SAVE));
    // On the only page of a new book the next-page command is enabled, while the previous-page
    // command is not.
    EXPECT_TRUE(r->IsEnabled(ID_PAGE_NEXT));
    EXPECT_FALSE(r->IsEnabled(ID_PAGE_PREV));
    EXPECT_FALSE(r->IsEnabled(ID_EDIT_UNDO));
    // Stands for a command without a handler: it is shown as disabled, and Execute() reports
    // false.
    EXPECT_FALSE(r->IsEnabled(ID_NEXT_PANE));
    EXPECT_FALSE(r->Execute(ID_NEXT_PANE));
}

TEST(App, PrintingAllPagesToPdfGivesOnePageEachAndKeepsTheCurrentPage)
{
    QString path = SavedDocument(3);
    App a({"--no-splash", path});
    a.canvas().SetCurPage(2);
    // Aligning an object leaves an undo step, which is there to be lost if printing were to change
    // the current page.
    a.canvas().SelectObject(a.canvas().PageListObject(0), true);
    a.canvas().AlignSelected(ID_OBJECT_ALIGN_RIGHT);
    QString pdf = TempDir() + "/print.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    a.app.PrintAll(&printer);
    EXPECT_EQ(a.canvas().GetCurPage(), 2u);
    // Printing turns no page now: the step stays.
    EXPECT_TRUE(a.canvas().IsUndoAvailable());
    QProcess info;
    info.start("pdfinfo", {pdf});
    // Also fails if pdfinfo is not installed, since the process then never starts.
    ASSERT_TRUE(info.waitForFinished(30000));
    // The word boundary keeps a count such as 30 from passing as 3.
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+3\\b")));
}

TEST(App, MessagesAreDialogBoxesWithTheRightButtons)
{
    QMainWindow* owner = nullptr;
    InstallMessageBoxDialogs(&owner);
    struct Case {
        unsigned type;
        // Compared with the full button text, so the mnemonic in brackets has to be given as well.
        QString click;
        int expected;
    } const cases[] = {
        {MB_YESNOCANCEL, QString::fromUtf8("いいえ(&N)"), IDNO},
        {MB_YESNOCANCEL, QString::fromUtf8("キャンセル"), IDCANCEL},
        {MB_YESNO, QString::fromUtf8("はい(&Y)"), IDYES},
        {MB_OK, "OK", IDOK},
    };
    for (const Case& c : cases) {
        QStringList seen;
        // AfxMessageBox() does not return until a button is pressed. The timer is therefore set
        // beforehand and fires inside the box's own event loop, where the box is the active modal
        // widget.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Ends only the lambda, not the test, because a fatal assertion returns from the
            // function it stands in.
            ASSERT_NE(box, nullptr);
            seen << box->windowTitle() << box->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == c.click)
                    b->click();
        });
        EXPECT_EQ(AfxMessageBox(QString::fromUtf8("新規ページを作成しますか？"), c.type), c.expected);
        EXPECT_EQ(seen, (QStringList{QString::fromUtf8("きべろん"), QString::fromUtf8("新規ページを作成しますか？")}));
    }
    // Takes the dialogs out again, since they were given the address of a local variable that ends
    // with this test.
    SetMessageBoxHandler({});
}

TEST(App, PrintingTheChosenRangePrintsOnlyThosePages)
{
    QString path = SavedDocument(3);
    App a({"--no-splash", path});
    // Gives -1 when no page count is found, which matches none of the expected values.
    auto pagesOf = [](const QString& pdf) {
        QProcess info;
        info.start("pdfinfo", {pdf});
        EXPECT_TRUE(info.waitForFinished(30000));
        QRegularExpressionMatch m = QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromUtf8(info.readAllStandardOutput()));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    struct Case {
        QPrinter::PrintRange range;
        int from, to;
        int pages;
    };
    // The range 3 to 9 runs past the end of a 3-page book, so only page 3 is printed. The zeros
    // mark cases where no range is set on the printer.
    for (const Case& c : {Case{QPrinter::PageRange, 2, 3, 2}, Case{QPrinter::PageRange, 3, 9, 1},
                          Case{QPrinter::CurrentPage, 0, 0, 1}, Case{QPrinter::AllPages, 0, 0, 3}}) {
        QString pdf = TempDir() + "/range.pdf";
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPrintRange(c.range);
        if (c.from)
            printer.setFromTo(c.from, c.to);
        EXPECT_TRUE(a.app.PrintAll(&printer));
        EXPECT_EQ(pagesOf(pdf), c.pages) << c.from << "-" << c.to;
    }
    // None of the four print runs, the current-page one included, may have turned the page.
    EXPECT_EQ(a.canvas().GetCurPage(), 1u);
}

TEST(App, ARefusedOpenLeavesAnUntitledDocumentThatSaveDoesNotPutOverTheFile)
{
    App a;
    QString foreign = TempDir() + "/foreign.kvn";
    {
        // The block closes the file, so its contents are written out before the application opens
        // it.
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("NOT A BOOK AT ALL");
    }
    MessageBoxRecorder boxes;
    EXPECT_FALSE(a.app.OpenDocumentFile(foreign));
    EXPECT_EQ(boxes.messages, QStringList{QString::fromUtf8("きべろんのファイル形式ではありません")});
    // The refused file must not become the path of the document, or the save below would go over
    // it without asking.
    EXPECT_TRUE(a.app.GetDocument()->GetPathName().isEmpty());
    EXPECT_TRUE(a.app.RecentFiles().isEmpty());
    EXPECT_EQ(a.app.GetMainWnd()->windowTitle(), QString::fromUtf8("文書 - きべろん"));
    // Save asks for a name instead of writing an empty book over the file.
    QStringList asked;
    // An empty name stands for a cancelled file dialog, so the save ends without writing.
    a.app.m_pfnAskFileName = [&](bool, const QString& suggested) {
        asked << suggested;
        return QString();
    };
    a.app.GetRouter()->Execute(ID_FILE_SAVE);
    EXPECT_EQ(asked.size(), 1);
    QFile f(foreign);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("NOT A BOOK AT ALL"));
}

TEST(App, TheCaptionAndPanesFollowTheDocument)
{
    App a;
    auto* frame = a.app.GetMainWnd();
    QString path = TempDir() + "/named.kvn";
    a.app.m_pfnAskFileName = [&](bool, const QString&) { return path; };
    // An empty path makes DoSave() ask for the name, which the function above supplies.
    ASSERT_TRUE(a.app.DoSave(QString()));
    // No paint has run: the caption comes from the document's signal.
    EXPECT_EQ(frame->windowTitle(), path + QString::fromUtf8(" - きべろん"));
    a.canvas().SetPageCount(4);
    a.canvas().SetCurPage(3);
    // The labels are found by object name, so the names pane1 and pane2 are part of what this test
    // relies on.
    EXPECT_EQ(frame->findChild<QLabel*>("pane1")->text(), QString::fromUtf8("  3 / 4 ﾍﾟｰｼﾞ  "));
    a.app.GetDocument()->SetMusicFile("/music/tune.mid");
    // Only the file name is shown, without its folder.
    EXPECT_EQ(frame->findChild<QLabel*>("pane2")->text(), "tune.mid");
}

TEST(App, OpeningAFileWithoutAnEmbeddedStorageNamesTheItem)
{
    // A stream naming item 4, in a compound file without "Embedding 4".
    std::vector<std::uint8_t> stream{'K', 'V', 'N', 'F', 'I', 'L', 'E', '3', 0, 1, 0, 1, 0, 0, 0};
    OBJECTRECORD ole;
    ole.m_nType = OBJTYPE_OLE;
    ole.m_nPage = 1;
    BYTE rec[RECORD_SIZE_V3];
    WriteRecord(ole, rec);
    stream.insert(stream.end(), rec, rec + sizeof rec);
    // Each value is added as four bytes, lowest first: 0x100 becomes 00 01 00 00. The 4 is the
    // item number that the message must name.
    for (std::uint32_t v : {0x100u, 4u, 1u})
        for (int i = 0; i < 4; ++i)
            stream.push_back(std::uint8_t(v >> (8 * i)));
    stream.insert(stream.end(), {0, 0, 1, 0, 0, 0});
    CStorageNode root;
    root.isStorage = true;
    // The root gets the Contents stream and nothing else, so the storage for the embedded item
    // cannot be found.
    root.children.push_back(CStorageNode{"Contents", false, stream, {}, {}});
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(WriteCompoundFile(root, &image).Ok());
    QString path = TempDir() + "/lost.kvn";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(image.data()), qint64(image.size()));
    // Closed explicitly, because f lives to the end of the test and the application needs the
    // complete file now.
    f.close();
    App a;
    MessageBoxRecorder boxes;
    // The missing item costs a message but not the book: opening still succeeds and the document
    // takes the path.
    ASSERT_TRUE(a.app.OpenDocumentFile(path));
    ASSERT_EQ(boxes.messages.size(), 1);
    EXPECT_TRUE(boxes.messages[0].contains("Embedding 4")) << boxes.messages[0].toStdString();
    EXPECT_EQ(a.app.GetDocument()->GetPathName(), path);
}

TEST(App, StartRemovesStaleSavesBesideTheRecentFilesAndTheFileToOpen)
{
    ResetProfile();
    const QString recent = SavedDocument(1), given = SavedDocument(2), unrelated = SavedDocument(1);
    auto folder = [](const QString& file) { return QFileInfo(file).absolutePath(); };
    // Entered by hand before the start, as the program looks beside the files on its recent list.
    // The App fixture would wipe this entry, so the application is created directly below.
    WriteProfileString("Recent File List", "File1", recent);
    ResetProfileForTests();
    for (const QString& file : {recent, given, unrelated}) {
        // Opening for writing creates the file, and the destructor closes it each round, so three
        // empty leftovers lie ready before the start.
        QFile stale(folder(file) + "/.kivelon-StAlE1");
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    CKivelonApp app;
    app.m_bShowDialogs = false;
    ASSERT_TRUE(app.InitInstance({"--no-splash", given}));
    EXPECT_FALSE(QFile::exists(folder(recent) + "/.kivelon-StAlE1"));
    EXPECT_FALSE(QFile::exists(folder(given) + "/.kivelon-StAlE1"));
    // The book in this folder is neither on the recent list nor on the command line, so the
    // leftover beside it must stay.
    EXPECT_TRUE(QFile::exists(folder(unrelated) + "/.kivelon-StAlE1"));
}

TEST(App, APipeADeviceOrAHugeFileIsRefusedAtOnceWithItsName)
{
    App a;
    // Declared before the loop and kept to the end, because the drop below uses one of its files
    // again.
    const CUnreadableFiles unreadable(TempDir(), ".kvn", kMaxDocumentFileSize);
    for (const auto& c : unreadable.Files()) {
        SCOPED_TRACE(c.path.toStdString());
        MessageBoxRecorder boxes;
        EXPECT_FALSE(a.app.OpenDocumentFile(c.path));
        ASSERT_EQ(boxes.messages.size(), 1);
        // The message has to give both the full path and the reason belonging to this kind of
        // file.
        EXPECT_TRUE(boxes.messages[0].contains(c.path) && boxes.messages[0].contains(c.why))
            << boxes.messages[0].toStdString();
        EXPECT_TRUE(a.app.GetDocument()->GetPathName().isEmpty());
    }
    // Dropped on the page, the same.
    MessageBoxRecorder boxes;
    QMimeData data;
    const QString pipe = unreadable.Files()[0].path;
    data.setUrls({QUrl::fromLocalFile(pipe)});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Sent to the viewport, which is the widget that receives the drag and drop events of a scroll
    // area; the enter event goes first, as in a real drag.
    QApplication::sendEvent(a.app.GetView()->viewport(), &enter);
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(a.app.GetView()->viewport(), &drop);
    // The document is opened once the drop is done.
    QApplication::processEvents();
    // Exactly one message for the drop, counted by a new recorder since those in the loop are
    // gone.
    ASSERT_EQ(boxes.messages.size(), 1);
    EXPECT_TRUE(boxes.messages[0].contains(pipe));
    EXPECT_TRUE(a.app.RecentFiles().isEmpty());
}
