// The nine status panes: message, page, music, the four key indicators, date
// and clock. The four panes of the program's own are exactly as wide as their
// text in the status bar's font.

#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>
#include <ctime>

#include "app/key_indicators.h"
#include "app/main_frame.h"
#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "res/command_table.h"
#include "res/resource.h"

namespace {
constexpr int kPaneIds[main_frame::kPaneCount] = {
    ID_SEPARATOR,       ID_INDICATOR_PAGE, ID_INDICATOR_MUSIC, ID_INDICATOR_KANA, ID_INDICATOR_CAPS,
    ID_INDICATOR_NUM,   ID_INDICATOR_SCRL, ID_INDICATOR_DATE,  ID_INDICATOR_TIME,
};
constexpr int kPagePane = 1;
constexpr int kMusicPane = 2;
constexpr int kFirstKeyPane = 3;
constexpr int kLastKeyPane = 6;

QString FormatTime(const char* format)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[128];
    const std::size_t n = std::strftime(buffer, sizeof buffer, format, &local);
    return QString::fromLocal8Bit(buffer, qsizetype(n));
}

// The file name of a music path; both separators count, since profiles from
// Windows hold backslashes.
QString MusicPaneText(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("なし");
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? path : path.mid(slash + 1);
}
}  // namespace

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QString::number(AFX_IDW_STATUS_BAR));
    // Each pane framed, outside its text's width, as status panes have always been.
    bar->setStyleSheet(QStringLiteral("QStatusBar::item { border: 1px solid palette(mid); margin: 1px; }"));
    const QFontMetrics fm(bar->font());
    for (int i = 0; i < main_frame::kPaneCount; ++i) {
        auto* pane = new QLabel(ResourceString(kPaneIds[i]), bar);
        pane->setObjectName(QStringLiteral("pane%1").arg(i));
        m_apPanes[i] = pane;
        if (i == 0) {
            // Long prompts must not widen the window.
            pane->setMinimumWidth(1);
            pane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            bar->addWidget(pane, 1);
        } else {
            pane->setFixedWidth(fm.horizontalAdvance(pane->text()));
            bar->addPermanentWidget(pane);
        }
    }
    // The zoom beside the page, outside the nine panes of old.
    m_pZoomPane = new QLabel(bar);
    m_pZoomPane->setObjectName(QStringLiteral("zoomPane"));
    bar->insertPermanentWidget(2, m_pZoomPane);
    SetZoom(100);
    m_nDatePane = 7;
    m_nTimePane = 8;
    for (int i = kFirstKeyPane; i <= kLastKeyPane; ++i)
        m_apPanes[i]->clear();
    SetMessageText(IdleMessage());
}

QString CMainFrame::IdleMessage() const { return ResourceString(AFX_IDS_IDLEMESSAGE); }

void CMainFrame::SetMessageText(const QString& text) { m_apPanes[0]->setText(text); }

void CMainFrame::SetPaneText(int index, const QString& text)
{
    QLabel* pane = m_apPanes[index];
    const int width = QFontMetrics(statusBar()->font()).horizontalAdvance(text);
    if (pane->width() != width || pane->minimumWidth() != width)
        pane->setFixedWidth(width);
    if (pane->text() != text)
        pane->setText(text);
    pane->setEnabled(true);
}

void CMainFrame::ConnectDocument(CKivelonDoc* doc)
{
    connect(doc, &CKivelonDoc::pathChanged, this, &CMainFrame::SetDocumentPath);
    connect(doc, &CKivelonDoc::currentPageChanged, this, [this](UINT page) { SetPageInfo(page, m_nPageCount); });
    connect(doc, &CKivelonDoc::pageCountChanged, this, [this](UINT count) { SetPageInfo(m_nPage, count); });
    connect(doc, &CKivelonDoc::musicFileChanged, this, &CMainFrame::SetMusicFile);
    // The commands follow what they read, not a clock.
    FollowForCommands(doc, &CKivelonDoc::historyChanged);
    FollowForCommands(doc, &CKivelonDoc::editorChanged);
    FollowForCommands(doc, &CKivelonDoc::bookChanged);
    FollowForCommands(doc, &CKivelonDoc::canvasChanged);
    SetDocumentPath(doc->GetPathName());
    SetPageInfo(doc->GetCanvas()->GetCurPage(), doc->GetCanvas()->GetPageCount());
    SetMusicFile(doc->GetMusicFile());
}

void CMainFrame::SetDocumentPath(const QString& path)
{
    const QString title = path.isEmpty() ? QStringLiteral("文書") : path;
    setWindowTitle(title + QStringLiteral(" - きべろん"));
}

void CMainFrame::SetPageInfo(UINT page, UINT count)
{
    m_nPage = page;
    m_nPageCount = count;
    SetPaneText(kPagePane, QStringLiteral("  %1 / %2 ").arg(page).arg(count) + QStringLiteral("ﾍﾟｰｼﾞ  "));
}

void CMainFrame::SetMusicFile(const QString& path) { SetPaneText(kMusicPane, MusicPaneText(path)); }

void CMainFrame::SetZoom(int zoom)
{
    const QString text = QStringLiteral(" %1 % ").arg(zoom);
    m_pZoomPane->setFixedWidth(QFontMetrics(statusBar()->font()).horizontalAdvance(text));
    m_pZoomPane->setText(text);
}

void CMainFrame::UpdatePanes()
{
    // A key indicator keeps the width of its name and shows it while the key is
    // on; when the desktop does not tell, it stays blank rather than guess.
    for (int i = kFirstKeyPane; i <= kLastKeyPane; ++i) {
        const std::optional<bool> on = KeyIndicatorState(kPaneIds[i]);
        const QString text = on.value_or(false) ? ResourceString(kPaneIds[i]) : QString();
        if (m_apPanes[i]->text() != text)
            m_apPanes[i]->setText(text);
    }
    SetPaneText(m_nDatePane, FormatTime("%x"));
    SetPaneText(m_nTimePane, FormatTime("%X"));
}
