/*
 * Ties the one document to its frame, view, printer and recent files, and carries out the File
 * menu commands. InitInstance first tries to hand a file to a running editor, then builds the
 * frame and view, sets the router's targets, carries out the command line and, unless that ends
 * the program, listens for later starts. Opens from the menu, the recent files, a drop or another
 * start meet in OpenDocumentFile, and saves meet in DoSave. SaveModified comes before a new or
 * opened document replaces the present one, and the frame calls it on closing.
 */
#include "app/kivelon_app.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>
#include <QFileInfo>
#include <QMainWindow>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <climits>

#include "app/about_dlg.h"
#include "app/desktop_integration.h"
#include "app/export_commands.h"
#include "app/main_frame.h"
#include "app/message_box_ui.h"
#include "app/single_instance.h"
#include "app/splash_wnd.h"
#include "document/page_canvas.h"
#include "platform/file_io.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "res/resource.h"
#include "view/item_activation.h"
#include "view/kivelon_view.h"
#include "view/page_sorter.h"
#include "view/print_setup.h"

namespace {
constexpr const char* kRecentSection = "Recent File List";
const QString kFilter = QStringLiteral("きべろん ﾌｧｲﾙ (*.kvn *.KVN)");

// The print dialog's own page: the pages as a booklet to fold.
QCheckBox* AddBookletChoice(QPrintDialog* dialog)
{
    auto* page = new QWidget;
    page->setWindowTitle(QStringLiteral("小冊子"));
    auto* layout = new QVBoxLayout(page);
    auto* booklet = new QCheckBox(QStringLiteral("小冊子"), page);
    booklet->setObjectName(QStringLiteral("booklet"));
    auto* about = new QLabel(QStringLiteral("用紙を横にして 2 ページずつ、二つ折りにして綴じる順に両面へ印刷します。\n"
                                            "ページが 4 の倍数になるよう、最後に白紙を足します。"),
                             page);
    about->setWordWrap(true);
    layout->addWidget(booklet);
    layout->addWidget(about);
    layout->addStretch();
    dialog->setOptionTabs({page});
    // The box belongs to a page of the dialog, so it may be read only while the dialog lives;
    // OnFilePrint does so right after exec.
    return booklet;
}

QString DocumentTitle(const CKivelonDoc& doc)
{
    return doc.GetPathName().isEmpty() ? QStringLiteral("文書") : doc.GetPathName();
}
}  // namespace

// The document's own commands: save and save as.
class CKivelonApp::CDocCommands : public CCmdTarget {
public:
    explicit CDocCommands(CKivelonApp* app)
    {
        OnCommand(ID_FILE_SAVE, [app](int) { app->DoFileSave(); });
        // The empty path makes DoSave ask for a name even when the document already has one.
        OnCommand(ID_FILE_SAVE_AS, [app](int) { app->DoSave(QString()); });
    }
};

// The export commands get functions instead of pointers because the frame does not exist yet:
// m_pMainWnd is null until InitInstance sets it, and the lambda reads it at each call.
CKivelonApp::CKivelonApp()
    : m_pDocument(std::make_unique<CKivelonDoc>()), m_docCommands(std::make_unique<CDocCommands>(this)),
      m_pExport(std::make_unique<CExportCommands>([this] { return m_pDocument.get(); },
                                                  [this] { return static_cast<QWidget*>(m_pMainWnd); }))
{
    BuildCommandMap();
}

CKivelonApp::~CKivelonApp()
{
    // Goes first, so that no request from another start can ask for a document while the window is
    // being taken down.
    m_pSingleInstance.reset();
    // Nothing may route to the frame or its view while they go.
    m_router.SetTargets({});
    // The view is a child of the frame and goes with it. This must happen here in the body, while
    // m_pDocument still lives, because the view and the page sorter were given a plain pointer to
    // the document.
    delete m_pMainWnd;
}

void CKivelonApp::BuildCommandMap()
{
    OnCommand(ID_FILE_NEW, [this](int) { OnFileNew(); });
    OnCommand(ID_FILE_OPEN, [this](int) { OnFileOpen(); });
    OnCommand(ID_FILE_PRINT, [this](int) { OnFilePrint(false); });
    OnCommand(ID_FILE_PRINT_DIRECT, [this](int) { OnFilePrint(true); });
    OnCommand(ID_FILE_PRINT_PREVIEW, [this](int) { OnFilePrintPreview(); });
    OnCommand(ID_FILE_PRINT_SETUP, [this](int) { OnFilePrintSetup(); });
    OnCommand(ID_APP_ABOUT, [this](int) { OnAppAbout(); });
    // Closing the frame runs its closeEvent, which asks about unsaved changes through the function
    // set in InitInstance, so this command and the window's close button behave alike.
    OnCommand(ID_APP_EXIT, [this](int) {
        if (m_pMainWnd)
            m_pMainWnd->close();
    });
    OnCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE1 + RECENT_FILE_COUNT - 1, [this](int id) {
        int index = id - ID_FILE_MRU_FILE1;
        if (index < m_recentFiles.size()) {
            // A copy, not a reference: opening or removing the file rearranges m_recentFiles, and
            // a reference into the list would not survive that.
            QString path = m_recentFiles[index];
            if (!OpenDocumentFile(path))
                RemoveFromRecentFiles(path);
        }
    });
    // With two recent files, the entries at offsets 0 and 1 are enabled and those at 2 and 3 are
    // not.
    OnUpdateRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE1 + RECENT_FILE_COUNT - 1,
                  [this](CCmdUI* ui) { ui->Enable(ui->m_nID - ID_FILE_MRU_FILE1 < m_recentFiles.size()); });
}

void CKivelonApp::SetUpLanguage()
{
    // Standard dialogs speak Japanese, as the rest of the program does.
    auto* translator = new QTranslator(this);
    // Without the translation file the dialogs keep Qt's own texts and the start goes on.
    if (translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    // A Japanese Gothic face for the whole interface, as the Windows program had.
    if (QFontDatabase::families().contains(QStringLiteral("IPAPGothic"))) {
        QFont font(QStringLiteral("IPAPGothic"));
        font.setPointSize(10);
        QApplication::setFont(font);
    }
}

bool CKivelonApp::InitInstance(const CCommandLineInfo& cmd)
{
    // A file opened from the desktop while the editor runs opens in that editor.
    if (cmd.action == CCommandLineInfo::fileOpen) {
        // This test comes before any window or profile work, so a start that hands its file over
        // leaves nothing behind. It ends with exit code 0, the initial value of m_nExitCode. Print
        // requests skip it and are carried out in this process.
        CSingleInstance running;
        if (running.SendOpenRequest({cmd.fileName}))
            return false;
    }
    SetUpLanguage();
    if (m_bShowDialogs)
        InstallMessageBoxDialogs(&m_pMainWnd);
    // Must precede the frame, whose constructor shows the splash window.
    CSplashWnd::EnableSplash(cmd.showSplash);
    LoadRecentFiles();
    // Needs the recent files just loaded, as their folders are the ones searched.
    RemoveStaleSaves(cmd);
    // Objects that were open when an editor died left their copies behind.
    CItemActivation::RemoveStaleCopies();

    auto* frame = new CMainFrame(&m_router);
    m_pMainWnd = frame;
    frame->ConnectDocument(m_pDocument.get());
    // The frame ignores a close event when this returns false, so a cancelled question or a failed
    // save keeps the window open.
    frame->SetQueryClose([this] { return SaveModified(); });
    frame->SetFilesDroppedHandler([this](const QStringList& files) {
        if (!files.isEmpty())
            OpenDocumentFile(files.front());
    });
    m_pView = new CKivelonView(m_pDocument.get(), frame);
    frame->setCentralWidget(m_pView);
    connect(m_pView, &CKivelonView::statusMessage, frame, &CMainFrame::SetMessageText);
    frame->FollowForCommands(m_pView, &CKivelonView::commandStatesChanged);
    connect(m_pView, &CKivelonView::zoomChanged, frame, &CMainFrame::SetZoom);
    frame->SetZoom(m_pView->GetZoom());
    frame->AddPageSorter(new CPageSorter(m_pDocument.get()));
    connect(m_pView, &CKivelonView::openDocumentRequested, this, [this](const QString& path) { OpenDocumentFile(path); });
    connect(m_pView, &CKivelonView::importTextRequested, m_pView, &CKivelonView::ImportTextFile);
    // The router gets plain pointers here; the destructor empties the list before their objects
    // go.
    m_router.SetTargets({m_pView, m_docCommands.get(), frame, m_pExport.get(), this});
    // LoadRecentFiles ran before there was a frame, so its own refresh reached no menu.
    RefreshRecentFileMenu();
    // The first document: the view and the frame hear of it.
    m_pDocument->OnNewDocument();

    switch (cmd.action) {
    case CCommandLineInfo::fileOpen:
        if (!OpenDocumentFile(cmd.fileName)) {
            m_nExitCode = 1;
            return false;
        }
        break;
    case CCommandLineInfo::filePrint:
        // Printing from the command line ends the program when it is done.
        m_nExitCode = OpenDocumentFile(cmd.fileName) && OnFilePrint(true) ? 0 : 1;
        return false;
    default:
        break;
    }

    // In place of registering with the shell: the desktop entry, file type and icons.
    InstallDesktopIntegration();

    // Reached only when the program is going to stay. The handler and the window are set before
    // Listen, so that the first request already finds them.
    m_pSingleInstance = std::make_unique<CSingleInstance>();
    m_pSingleInstance->SetOpenHandler([this](const QString& path) { OpenDocumentFile(path); });
    m_pSingleInstance->SetWindow(frame);
    m_pSingleInstance->Listen();

    frame->show();
    m_pView->setFocus();
    // Shown while the frame was made: keep it in front of the frame that now appears.
    if (CSplashWnd* splash = CSplashWnd::Current())
        splash->raise();
    return true;
}

bool CKivelonApp::SaveModified()
{
    // A text still in the text dialog belongs to the document.
    if (m_pView && !m_pView->FinishTextEntry())
        return false;
    if (!m_pDocument->IsModified())
        return true;
    QString name = DocumentTitle(*m_pDocument);
    int answer = AfxMessageBox(QStringLiteral("%1 への変更を保存しますか?").arg(name), MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    if (answer == IDCANCEL)
        return false;
    // Yes goes on only if the save succeeds; a cancelled file dialog counts as failure, so the
    // changes are not lost. No falls through to true.
    if (answer == IDYES)
        return DoFileSave();
    return true;
}

BOOL CKivelonApp::OnFileNew()
{
    if (!SaveModified())
        return FALSE;
    m_pDocument->OnNewDocument();
    return TRUE;
}

BOOL CKivelonApp::OpenDocumentFile(const QString& path)
{
    if (!SaveModified())
        return FALSE;
    // The absolute path gives the recent list one spelling for a file, whether it was named
    // relative to the current folder or in full.
    QString full = QFileInfo(path).absoluteFilePath();
    Status r = m_pDocument->OnOpenDocument(full);
    // A file that could not be read, or is not ours, leaves a new untitled
    // document: a later Save must not overwrite it with an empty book.
    if (!r.Ok()) {
        AfxMessageBox(r.Message(), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    AddToRecentFiles(full);
    // Missing objects do not make the open fail: the document stays loaded and the result is TRUE,
    // but the user is warned before a save can make the loss lasting.
    if (!m_pDocument->MissingItems().empty()) {
        QStringList names;
        for (DWORD n : m_pDocument->MissingItems())
            names << EmbeddingName(n);
        // Both texts go into one arg call, which fills the places in a single pass; a "%2" inside
        // the file name is therefore left alone.
        AfxMessageBox(QStringLiteral("%1 の次の埋め込みオブジェクトはファイルにないため読み込めませんでした:\n%2\n"
                                     "このまま保存すると、これらのオブジェクトは空になります。")
                          .arg(full, names.join(QStringLiteral("、"))),
                      MB_OK | MB_ICONEXCLAMATION);
    }
    return TRUE;
}

void CKivelonApp::OnFileOpen()
{
    QString path = AskFileName(false, QString());
    if (!path.isEmpty())
        OpenDocumentFile(path);
}

bool CKivelonApp::DoFileSave()
{
    const QString& path = m_pDocument->GetPathName();
    // A file that cannot be written asks for a new name, as Save As.
    if (path.isEmpty() || (QFileInfo::exists(path) && !QFileInfo(path).isWritable()))
        return DoSave(QString());
    return DoSave(path);
}

bool CKivelonApp::DoSave(const QString& requested)
{
    QString path = requested;
    if (path.isEmpty()) {
        QString suggested = m_pDocument->GetPathName();
        if (suggested.isEmpty())
            suggested = QStringLiteral("文書.KVN");
        path = AskFileName(true, suggested);
        if (path.isEmpty())
            return false;
        // The name "book" becomes "book.KVN", while "book.kvn" or "book.old" is kept as typed.
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".KVN");
    }
    Status r = m_pDocument->OnSaveDocument(path);
    if (!r.Ok()) {
        AfxMessageBox(r.Message(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Reached only after a successful save, so a name that could not be written never enters the
    // list.
    AddToRecentFiles(m_pDocument->GetPathName());
    return true;
}

QString CKivelonApp::AskFileName(bool save, const QString& suggested)
{
    // A set function replaces both dialogs; an empty answer means cancelled, just as with the
    // dialogs.
    if (m_pfnAskFileName)
        return m_pfnAskFileName(save, suggested);
    if (save)
        return QFileDialog::getSaveFileName(m_pMainWnd, QStringLiteral("名前を付けて保存"), suggested, kFilter);
    return QFileDialog::getOpenFileName(m_pMainWnd, QStringLiteral("開く"), suggested, kFilter);
}

void CKivelonApp::RemoveStaleSaves(const CCommandLineInfo& cmd) const
{
    // Saves that were killed leave their temporary files beside the books that
    // are opened again: those of the recent files and the one to open now.
    QStringList files = m_recentFiles;
    if (!cmd.fileName.isEmpty())
        files << cmd.fileName;
    QStringList folders;
    for (const QString& file : files) {
        const QString folder = QFileInfo(file).absolutePath();
        // Several books often share a folder, which is then searched once.
        if (!folders.contains(folder)) {
            folders << folder;
            RemoveStaleTemporaryFiles(folder);
        }
    }
}

void CKivelonApp::LoadRecentFiles()
{
    m_recentFiles.clear();
    for (int i = 1; i <= RECENT_FILE_COUNT; ++i) {
        QString path = GetProfileString(kRecentSection, QStringLiteral("File%1").arg(i));
        // Empty slots are skipped and the list closes up: File1 and File3 alone give a list of
        // two.
        if (!path.isEmpty())
            m_recentFiles << path;
    }
    RefreshRecentFileMenu();
}

void CKivelonApp::SaveRecentFiles()
{
    // Writes all the slots, not just those in use. After the list shrinks from four to three,
    // File4 is overwritten with an empty text; otherwise the removed file would return at the next
    // start.
    for (int i = 0; i < RECENT_FILE_COUNT; ++i)
        WriteProfileString(kRecentSection, QStringLiteral("File%1").arg(i + 1),
                           i < m_recentFiles.size() ? m_recentFiles[i] : QString());
    FlushProfile();
    RefreshRecentFileMenu();
}

void CKivelonApp::AddToRecentFiles(const QString& path)
{
    // Removing before prepending moves a known file to the front without a duplicate: A B C D
    // becomes C A B D when C is opened, and E A B C when a new E is. The path must not refer to an
    // element of the list itself.
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
    while (m_recentFiles.size() > RECENT_FILE_COUNT)
        m_recentFiles.removeLast();
    SaveRecentFiles();
}

void CKivelonApp::RemoveFromRecentFiles(const QString& path)
{
    m_recentFiles.removeAll(path);
    SaveRecentFiles();
}

void CKivelonApp::RefreshRecentFileMenu()
{
    // The cast yields null while there is no frame, and the call then does nothing.
    if (auto* frame = qobject_cast<CMainFrame*>(m_pMainWnd))
        frame->SetRecentFiles(m_recentFiles);
}

void CKivelonApp::OnAppAbout() { ShowAboutBox(m_pMainWnd); }

bool CKivelonApp::PrintAll(QPrinter* printer, bool booklet)
{
    if (!m_pView)
        return false;
    Status s;
    if (booklet) {
        // Sheets are printed landscape, turned over at their short edge when the
        // printer prints both sides; the printer's own settings come back after.
        const QPageLayout::Orientation orientation = printer->pageLayout().orientation();
        const QPrinter::DuplexMode duplex = printer->duplex();
        printer->setPageOrientation(QPageLayout::Landscape);
        if (QPrinterInfo(*printer).supportedDuplexModes().contains(QPrinter::DuplexShortSide))
            printer->setDuplex(QPrinter::DuplexShortSide);
        s = m_pView->PrintPages(printer, true);
        // Put back before the status is looked at, so a failed booklet does not leave the shared
        // printer in landscape either.
        printer->setPageOrientation(orientation);
        printer->setDuplex(duplex);
    } else {
        s = m_pView->PrintPages(printer);
    }
    if (!s.Ok()) {
        AfxMessageBox(s.For(DocumentTitle(*m_pDocument)).Message(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

QPrinter* CKivelonApp::Printer()
{
    // Made at the first request and kept, so choices from the page setup and print dialogs carry
    // over to later prints and the preview.
    if (!m_printer)
        m_printer = CreatePrinter();
    return m_printer.get();
}

bool CKivelonApp::OnFilePrint(bool direct)
{
    QPrinter* printer = Printer();
    if (direct) {
        // A printer set to write to a file needs no real device, so only the lack of both stops
        // the command.
        if (QPrinterInfo::availablePrinters().isEmpty() && printer->outputFileName().isEmpty()) {
            AfxMessageBox(QStringLiteral("印刷できるプリンタがありません。"), MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        // The shared printer may still hold a page range from an earlier print dialog.
        printer->setPrintRange(QPrinter::AllPages);
        return PrintAll(printer);
    }
    QPrintDialog dialog(printer, m_pMainWnd);
    // The page count is unsigned; capping it at INT_MAX keeps the conversion from turning a huge
    // count negative.
    dialog.setMinMax(1, int(std::min<UINT>(m_pDocument->GetCanvas()->GetPageCount(), INT_MAX)));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    QCheckBox* booklet = AddBookletChoice(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return PrintAll(printer, booklet->isChecked());
}

void CKivelonApp::OnFilePrintPreview()
{
    QPrinter* printer = Printer();
    printer->setPrintRange(QPrinter::AllPages);
    QPrintPreviewDialog preview(printer, m_pMainWnd);
    // The preview asks for its pages by this signal, again whenever its settings change, so
    // PrintAll can run several times here, and never as a booklet.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { PrintAll(p); });
    preview.exec();
}

void CKivelonApp::OnFilePrintSetup()
{
    QPageSetupDialog dialog(Printer(), m_pMainWnd);
    dialog.exec();
}
