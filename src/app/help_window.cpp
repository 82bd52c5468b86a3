/*
 * Shows the guide in a browser, with the contents tree and the search steering it. Tree clicks,
 * search results, links and the history all end in a new browser source, and OnSourceChanged then
 * brings the title, the tree and the marked words into line with it. The search box holds the
 * words to mark, so both editing it and changing the page redo the marks. The guide is kept by
 * reference and must outlive the window.
 */
#include "app/help_window.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/frame_pictures.h"
#include "app/help_guide.h"
#include "res/resource.h"

namespace {
const QString kTitle = QStringLiteral("きべろん ﾍﾙﾌﾟ");
// Tree items and result rows both keep the URL they lead to under this role.
constexpr int kUrlRole = Qt::UserRole;
const QColor kMatchColour(255, 236, 140);

// Looks at an item before its children, in contents order, so the first of several topics with the
// same URL is the one found. The URL must match with its anchor.
QTreeWidgetItem* FindItem(QTreeWidgetItem* item, const QUrl& url)
{
    if (item->data(0, kUrlRole).toUrl() == url)
        return item;
    for (int i = 0; i < item->childCount(); ++i)
        if (QTreeWidgetItem* found = FindItem(item->child(i), url))
            return found;
    return nullptr;
}

void AddTopics(QTreeWidgetItem* parent, const std::vector<HelpTopic>& topics)
{
    for (const HelpTopic& t : topics) {
        // Creating the item with a parent also adds it to the tree, which then owns it.
        auto* item = new QTreeWidgetItem(parent, {t.title});
        item->setData(0, kUrlRole, t.url);
        AddTopics(item, t.children);
    }
}
}  // namespace

CHelpWindow::CHelpWindow(const CHelpGuide& guide, QWidget* parent) : QMainWindow(parent), m_guide(guide)
{
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(kTitle);
    setWindowIcon(FrameIcon(IDR_MAINFRAME));
    // Closing the main window ends the program even while the guide is open.
    setAttribute(Qt::WA_QuitOnClose, false);

    m_pBrowser = new QTextBrowser;
    m_pBrowser->setOpenExternalLinks(true);
    // Has to be set before the first page is loaded: a document applies its default style sheet
    // only to HTML set afterwards.
    QFile css(QStringLiteral(":/help/style.css"));
    if (css.open(QIODevice::ReadOnly))
        m_pBrowser->document()->setDefaultStyleSheet(QString::fromUtf8(css.readAll()));

    m_pTree = new QTreeWidget;
    m_pTree->setHeaderHidden(true);
    m_pTree->setObjectName(QStringLiteral("contents"));

    auto* searchPane = new QWidget;
    auto* searchLayout = new QVBoxLayout(searchPane);
    m_pSearch = new QLineEdit;
    m_pSearch->setPlaceholderText(QStringLiteral("探す言葉"));
    m_pSearch->setClearButtonEnabled(true);
    m_pSearchCount = new QLabel;
    m_pResults = new QListWidget;
    searchLayout->addWidget(m_pSearch);
    searchLayout->addWidget(m_pSearchCount);
    searchLayout->addWidget(m_pResults, 1);

    m_pTabs = new QTabWidget;
    m_pTabs->addTab(m_pTree, QStringLiteral("目次(&C)"));
    m_pTabs->addTab(searchPane, QStringLiteral("検索(&S)"));

    auto* splitter = new QSplitter;
    splitter->addWidget(m_pTabs);
    splitter->addWidget(m_pBrowser);
    // Extra width goes to the page; the tabs on the left keep theirs.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 720});
    setCentralWidget(splitter);

    QToolBar* bar = addToolBar(QStringLiteral("ﾍﾙﾌﾟ"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* back = bar->addAction(QStringLiteral("戻る"), m_pBrowser, &QTextBrowser::backward);
    back->setShortcut(QKeySequence::Back);
    QAction* forward = bar->addAction(QStringLiteral("進む"), m_pBrowser, &QTextBrowser::forward);
    forward->setShortcut(QKeySequence::Forward);
    bar->addAction(QStringLiteral("目次"), this, &CHelpWindow::ShowContents);
    // There is no history yet, and the browser's signals switch these on once there is.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(m_pBrowser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_pBrowser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);

    connect(m_pBrowser, &QTextBrowser::sourceChanged, this, &CHelpWindow::OnSourceChanged);
    connect(m_pBrowser, qOverload<const QUrl&>(&QTextBrowser::highlighted), this,
            [this](const QUrl& link) { statusBar()->showMessage(link.isEmpty() ? QString() : link.toString()); });
    // The item is null when the tree loses its current item. While m_bSyncing is set the tree is
    // following the browser and must not steer it.
    connect(m_pTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item && !m_bSyncing)
            m_pBrowser->setSource(item->data(0, kUrlRole).toUrl());
    });
    connect(m_pTabs, &QTabWidget::currentChanged, this, [this, searchPane](int) {
        if (m_pTabs->currentWidget() == searchPane)
            m_pSearch->setFocus();
    });
    connect(m_pSearch, &QLineEdit::textChanged, this, &CHelpWindow::OnSearchEdited);
    // Where one click also activates an item, both signals arrive. The second call finds the page
    // already open and just marks it again.
    connect(m_pResults, &QListWidget::itemClicked, this, &CHelpWindow::OnResultChosen);
    connect(m_pResults, &QListWidget::itemActivated, this, &CHelpWindow::OnResultChosen);
    // Return opens the top result, the page with the most hits.
    connect(m_pSearch, &QLineEdit::returnPressed, this, [this] {
        if (m_pResults->count() > 0) {
            m_pResults->setCurrentRow(0);
            OnResultChosen();
        }
    });

    // F1 in the guide: how to use the guide.
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
            [this] { ShowPage(QUrl(QStringLiteral("qrc:/help/help.html"))); });

    FillContents();
    resize(960, 680);
}

void CHelpWindow::FillContents()
{
    auto* root = m_pTree->invisibleRootItem();
    AddTopics(root, m_guide.Contents());
    m_pTree->expandAll();
}

void CHelpWindow::ShowPage(const QUrl& url)
{
    m_pBrowser->setSource(url);
    show();
    // A minimised window stays minimised after show(), so it has to be restored as well.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void CHelpWindow::ShowContents()
{
    ShowPage(CHelpGuide::ContentsPage());
}

void CHelpWindow::ShowCommand(int id)
{
    const QUrl place = m_guide.CommandPlace(id);
    ShowPage(place.isEmpty() ? CHelpGuide::ContentsPage() : place);
}

// The tree follows the page, however it was reached.
void CHelpWindow::OnSourceChanged(const QUrl& url)
{
    const QString title = m_guide.Title(url);
    setWindowTitle(title.isEmpty() ? kTitle : QStringLiteral("%1 - %2").arg(title, kTitle));
    // The exact URL is tried first, so a topic with its own anchor is preferred to the topic of
    // the whole page. When neither is found, item is null and the tree is left with no current
    // item.
    QTreeWidgetItem* item = FindItem(m_pTree->invisibleRootItem(), url);
    if (!item)
        item = FindItem(m_pTree->invisibleRootItem(), url.adjusted(QUrl::RemoveFragment));
    // Without the flag, the selection would load the item's URL. A page reached at "a.html#cmd-5"
    // that has only an "a.html" topic would then lose its anchor.
    m_bSyncing = true;
    m_pTree->setCurrentItem(item);
    m_bSyncing = false;
    // A new page needs marks of its own for the words still in the search box. It is not scrolled,
    // so a jump to an anchor keeps its position.
    MarkMatches(false);
}

void CHelpWindow::OnSearchEdited(const QString& text)
{
    m_pResults->clear();
    const std::vector<HelpHit> hits = m_guide.Search(text);
    for (const HelpHit& hit : hits) {
        auto* item = new QListWidgetItem(QStringLiteral("%1 (%2)").arg(hit.title).arg(hit.count), m_pResults);
        item->setData(kUrlRole, hit.page);
    }
    // Blank input clears the label instead of saying that nothing was found. Otherwise the label
    // counts pages, while the number in each row counts occurrences.
    if (text.trimmed().isEmpty())
        m_pSearchCount->clear();
    else if (hits.empty())
        m_pSearchCount->setText(QStringLiteral("見つかりません"));
    else
        m_pSearchCount->setText(QStringLiteral("%1 ﾍﾟｰｼﾞ").arg(hits.size()));
    MarkMatches(false);
}

void CHelpWindow::OnResultChosen()
{
    QListWidgetItem* item = m_pResults->currentItem();
    if (!item)
        return;
    const QUrl page = item->data(kUrlRole).toUrl();
    // Results carry no anchor, so the anchor of the open page is left out of the comparison. A
    // page already open is not loaded again, just scrolled to its first match.
    if (m_pBrowser->source().adjusted(QUrl::RemoveFragment) != page)
        m_pBrowser->setSource(page);
    MarkMatches(true);
}

void CHelpWindow::MarkMatches(bool scroll)
{
    QList<QTextEdit::ExtraSelection> marks;
    QTextDocument* doc = m_pBrowser->document();
    // Searches the text of the browser's own document, not the guide's stored copy, because the
    // ranges are used as cursor positions in that document.
    for (const TextRange& r : CHelpGuide::FindMatches(doc->toPlainText(), m_pSearch->text())) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(doc);
        mark.cursor.setPosition(r.first);
        // Keeping the anchor makes a selection: the range 4 with length 3 covers positions 4 to 7.
        mark.cursor.setPosition(r.first + r.second, QTextCursor::KeepAnchor);
        mark.format.setBackground(kMatchColour);
        marks << mark;
    }
    m_pBrowser->setExtraSelections(marks);
    if (scroll && !marks.isEmpty()) {
        // The ranges come sorted, so the front one is the first on the page. Setting the position
        // without an anchor drops the selection, whose colour would otherwise cover the mark.
        QTextCursor at = marks.front().cursor;
        at.setPosition(at.selectionStart());
        m_pBrowser->setTextCursor(at);
        m_pBrowser->ensureCursorVisible();
    }
}
