#pragma once
// The guide's window: the contents tree and the search on the left, the page
// on the right, with back, forward and the contents page in a tool bar. It
// lives apart from the main window, which it does not keep open.

#include <QMainWindow>
#include <QUrl>

class CHelpGuide;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

class CHelpWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit CHelpWindow(const CHelpGuide& guide, QWidget* parent = nullptr);

    // Each shows the window in front with the page.
    void ShowPage(const QUrl& url);
    void ShowContents();
    // The command's place, or the contents when the guide has none.
    void ShowCommand(int id);

    QTextBrowser* Browser() const { return m_pBrowser; }
    QTreeWidget* ContentsTree() const { return m_pTree; }
    QLineEdit* SearchBox() const { return m_pSearch; }
    QListWidget* SearchResults() const { return m_pResults; }
    QTabWidget* Tabs() const { return m_pTabs; }

private:
    void FillContents();
    void OnSourceChanged(const QUrl& url);
    void OnSearchEdited(const QString& text);
    void OnResultChosen();
    // Marks the search words on the page shown; with scroll, moves to the first.
    void MarkMatches(bool scroll);

    const CHelpGuide& m_guide;
    QTabWidget* m_pTabs = nullptr;
    QTreeWidget* m_pTree = nullptr;
    QLineEdit* m_pSearch = nullptr;
    QLabel* m_pSearchCount = nullptr;
    QListWidget* m_pResults = nullptr;
    QTextBrowser* m_pBrowser = nullptr;
    bool m_bSyncing = false;
};
