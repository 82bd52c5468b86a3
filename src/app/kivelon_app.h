#pragma once
// The application object: start-up from the command line, the one document and
// its view, new/open/save with the question about unsaved changes, the recent
// files, printing and the about box.

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

#include "app/command_line.h"
#include "command/command_routing.h"
#include "document/kivelon_doc.h"

class CExportCommands;
class CKivelonView;
class CSingleInstance;
class QMainWindow;
class QPrinter;

constexpr int RECENT_FILE_COUNT = 4;

class CKivelonApp : public QObject, public CCmdTarget {
    Q_OBJECT
public:
    CKivelonApp();
    ~CKivelonApp() override;

    // Builds the document, frame and view and carries out the command line.
    // Returns false when the program should end at once.
    bool InitInstance(const CCommandLineInfo& cmd);
    bool InitInstance(const QStringList& args) { return InitInstance(CCommandLineInfo::Parse(args)); }
    // The program's exit status when InitInstance ends it at once.
    int ExitCode() const { return m_nExitCode; }

    // Every open goes through File New first, so the question about unsaved
    // changes is asked and the document starts from an empty canvas.
    BOOL OpenDocumentFile(const QString& path);
    BOOL OnFileNew();
    void OnFileOpen();
    // The question about unsaved changes: false when the user cancels or saving fails.
    bool SaveModified();
    bool DoFileSave();
    bool DoSave(const QString& path);  // empty path: ask for one

    // Printing of the printer's page range, or of those pages as a booklet; the
    // current page stays. Failures are shown.
    bool PrintAll(QPrinter* printer, bool booklet = false);
    // The printer that printing, preview and page setup share.
    QPrinter* Printer();
    // Closes down: the question, then the frame goes.
    bool CanClose() { return SaveModified(); }

    CKivelonDoc* GetDocument() const { return m_pDocument.get(); }
    CKivelonView* GetView() const { return m_pView; }
    QMainWindow* GetMainWnd() const { return m_pMainWnd; }
    CCommandRouter* GetRouter() { return &m_router; }
    // ﾌｧｲﾙ → ｴｸｽﾎﾟｰﾄ.
    CExportCommands* Exports() const { return m_pExport.get(); }
    const QStringList& RecentFiles() const { return m_recentFiles; }

    // Messages and questions as dialog boxes; tests answer them instead.
    bool m_bShowDialogs = true;

    // Tests replace the file dialogs: (save?, suggested path) -> chosen path or empty.
    std::function<QString(bool save, const QString& suggested)> m_pfnAskFileName;

private:
    void BuildCommandMap();
    void SetUpLanguage();
    void LoadRecentFiles();
    void RemoveStaleSaves(const CCommandLineInfo& cmd) const;
    void AddToRecentFiles(const QString& path);
    void RemoveFromRecentFiles(const QString& path);
    void SaveRecentFiles();
    void RefreshRecentFileMenu();
    void OnAppAbout();
    bool OnFilePrint(bool direct);
    void OnFilePrintPreview();
    void OnFilePrintSetup();
    QString AskFileName(bool save, const QString& suggested);

    std::unique_ptr<CKivelonDoc> m_pDocument;
    CKivelonView* m_pView = nullptr;
    QMainWindow* m_pMainWnd = nullptr;
    CCommandRouter m_router;
    QStringList m_recentFiles;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<CSingleInstance> m_pSingleInstance;
    int m_nExitCode = 0;

    class CDocCommands;
    std::unique_ptr<CDocCommands> m_docCommands;
    std::unique_ptr<CExportCommands> m_pExport;
};
