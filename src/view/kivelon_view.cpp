#include "view/kivelon_view.h"

#include <QInputDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>

#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "res/resource.h"
#include "view/view_paint.h"

namespace {
constexpr const char* kSettings = "Settings";
constexpr const char* kMusicFile = "Music File";
constexpr const char* kOptTextLine = "Opt Text Line";
constexpr const char* kOptTextMode = "Opt Text Mode";
constexpr const char* kOptTextCheck = "Opt Text Check";
}  // namespace

CKivelonView::CKivelonView(CKivelonDoc* doc, QWidget* parent) : QAbstractScrollArea(parent), m_pDocument(doc)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    setFrameShape(QFrame::NoFrame);
    BuildCommandMap();
}

CKivelonView::~CKivelonView()
{
    if (m_pDocument && m_pDocument->GetCanvas() && m_pDocument->GetCanvas()->GetView() == this)
        m_pDocument->GetCanvas()->SetView(nullptr);
}

CPageCanvas* CKivelonView::GetCanvas()
{
    m_pCanvas = m_pDocument->GetCanvas();
    if (!m_pCanvas) {
        m_pDocument->EnsureCanvas();
        m_pCanvas = m_pDocument->GetCanvas();
    }
    m_pCanvas->SetView(this);
    return m_pCanvas;
}

void CKivelonView::OnInitialUpdate()
{
    QString music = GetProfileString(kSettings, kMusicFile);
    if (!music.isEmpty())
        m_pDocument->SetMusicFile(music);
    m_nImportLines = GetProfileInt(kSettings, kOptTextLine, 40);
    m_nImportMode = GetProfileInt(kSettings, kOptTextMode, 0);
    m_bImportCheck = GetProfileInt(kSettings, kOptTextCheck, 0);

    CPageCanvas* canvas = GetCanvas();
    canvas->SetTool(ID_TOOL_CURSOR);
    canvas->SetView(this);
    canvas->LoadFramePens();
    UpdateScrollBars();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    canvas->LoadDisplayOptions();
    Repaint();
}

QString CKivelonView::DocumentTitle() const
{
    const QString& path = m_pDocument->GetPathName();
    return path.isEmpty() ? QStringLiteral("文書") : path;
}

void CKivelonView::BuildCommandMap()
{
    OnCommand(ID_PAGE_NEXT, [this](int) { OnPageNext(); });
    OnCommand(ID_PAGE_PREV, [this](int) { OnPagePrev(); });
    OnCommand(ID_PAGE_GOTO, [this](int) { OnPageGoto(); });
    OnCommand(ID_PAGE_ADD, [this](int) { OnPageAdd(); });
    OnCommand(ID_PAGE_DELETE, [this](int) { OnPageDelete(); });
    OnUpdate(ID_PAGE_NEXT, [](CCmdUI* ui) { ui->Enable(true); });
    OnUpdate(ID_PAGE_PREV, [this](CCmdUI* ui) { ui->Enable(GetCanvas()->GetCurPage() > 1); });
    OnUpdate(ID_PAGE_GOTO, [](CCmdUI* ui) { ui->Enable(true); });

    for (int id : {ID_OPTION_GRID_VIEW, ID_OPTION_FRAME_VIEW, ID_OPTION_GRID_PUT})
        OnCommand(id, [this](int cmd) { ToggleDisplayOption(cmd); });
    OnUpdate(ID_OPTION_GRID_VIEW, [this](CCmdUI* ui) { ui->SetCheck(GetCanvas()->GetGridView() ? 1 : 0); });
    OnUpdate(ID_OPTION_FRAME_VIEW, [this](CCmdUI* ui) { ui->SetCheck(GetCanvas()->GetFrameView() ? 1 : 0); });
    OnUpdate(ID_OPTION_GRID_PUT, [this](CCmdUI* ui) { ui->SetCheck(GetCanvas()->GetGridPut() ? 1 : 0); });

    // Tools: the mouse gestures of each tool live in the canvas.
    for (int id : {ID_TOOL_CURSOR, ID_TOOL_TEXT, ID_TOOL_BITMAP, ID_TOOL_LINE}) {
        OnCommand(id, [this](int cmd) {
            if (GetCanvas()->GetTool() != cmd)
                m_pCanvas->SetTool(cmd);
        });
        OnUpdate(id, [this](CCmdUI* ui) {
            CPageCanvas* c = GetCanvas();
            ui->Enable(!c->IsItemActive());
            ui->SetCheck(c->GetTool() == ui->m_nID ? 1 : 0);
        });
    }
    OnCommand(ID_EDIT_UNDO, [this](int) {
        if (GetCanvas()->IsUndoAvailable())
            m_pCanvas->RestoreSnapshot();
    });
    OnUpdate(ID_EDIT_UNDO, [this](CCmdUI* ui) {
        CPageCanvas* c = GetCanvas();
        ui->Enable(!c->IsInPlaceEditing() && c->IsUndoAvailable());
    });
    OnCommand(ID_VIEW_REDRAW, [this](int) { Repaint(); });
}

void CKivelonView::ToggleDisplayOption(int id)
{
    CPageCanvas* c = GetCanvas();
    switch (id) {
    case ID_OPTION_GRID_VIEW:
        c->ToggleGridView();
        break;
    case ID_OPTION_FRAME_VIEW:
        c->ToggleFrameView();
        break;
    case ID_OPTION_GRID_PUT:
        c->ToggleGridPut();
        break;
    }
    Repaint();
}

void CKivelonView::OnPageNext()
{
    CPageCanvas* c = GetCanvas();
    UINT cur = c->GetCurPage(), count = c->GetPageCount();
    if (cur == count) {
        if (AfxMessageBox(QStringLiteral("新規ページを作成しますか？"), MB_YESNO) != IDYES)
            return;
        c->SetCurPage(cur + 1);
        c->SetPageCount(count + 1);
    } else {
        c->SetCurPage(cur + 1);
    }
    Repaint();
}

void CKivelonView::OnPagePrev()
{
    CPageCanvas* c = GetCanvas();
    if (c->GetCurPage() < 2)
        return;
    c->SetCurPage(c->GetCurPage() - 1);
    Repaint();
}

void CKivelonView::OnPageGoto()
{
    CPageCanvas* c = GetCanvas();
    UINT page = 0;
    if (m_pfnAskPage) {
        page = m_pfnAskPage(c->GetCurPage(), c->GetPageCount());
    } else {
        bool ok = false;
        int n = QInputDialog::getInt(this, QStringLiteral("ページ指定"), QStringLiteral("ページ(&P):"),
                                     int(c->GetCurPage()), 1, int(c->GetPageCount()), 1, &ok);
        page = ok ? UINT(n) : 0;
    }
    if (page == 0)
        return;
    c->SetCurPage(page);
    Repaint();
}

void CKivelonView::OnPageAdd()
{
    GetCanvas()->InsertPage();
    Repaint();
}

void CKivelonView::OnPageDelete()
{
    GetCanvas()->DeletePage();
    Repaint();
}

POINT CKivelonView::GetScrollOffset() const
{
    return POINT{horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void CKivelonView::InvalidateClientRect(const RECT& r, bool erase)
{
    QRect rect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    rect = rect.normalized();
    (erase ? m_dirtyErase : m_dirtyDraw) += rect;
    viewport()->update(rect);
}

void CKivelonView::InvalidateAll(bool erase)
{
    QRect all = viewport()->rect();
    (erase ? m_dirtyErase : m_dirtyDraw) += all;
    viewport()->update();
}

void CKivelonView::UpdateScrollBars()
{
    QSize vp = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, PAGE_AREA_WIDTH - vp.width()));
    verticalScrollBar()->setRange(0, std::max(0, PAGE_AREA_HEIGHT - vp.height()));
    // The framework's defaults: a page is a tenth of the size, a line a tenth of a page.
    horizontalScrollBar()->setPageStep(PAGE_AREA_WIDTH / 10);
    verticalScrollBar()->setPageStep(PAGE_AREA_HEIGHT / 10);
    horizontalScrollBar()->setSingleStep(PAGE_AREA_WIDTH / 100);
    verticalScrollBar()->setSingleStep(PAGE_AREA_HEIGHT / 100);
}

void CKivelonView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    InvalidateAll(true);
}

void CKivelonView::scrollContentsBy(int, int) { InvalidateAll(true); }

bool CKivelonView::viewportEvent(QEvent* event)
{
    // The scroll bar does nothing while a text entry is open.
    if (event->type() == QEvent::Wheel && GetCanvas()->IsInPlaceEditing())
        return true;
    return QAbstractScrollArea::viewportEvent(event);
}

void CKivelonView::RenderDirty()
{
    QSize size = viewport()->size();
    if (m_backBuffer.size() != size) {
        m_backBuffer = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        m_dirtyErase = QRegion(m_backBuffer.rect());
        m_dirtyDraw = QRegion();
    }
    if (m_dirtyErase.isEmpty() && m_dirtyDraw.isEmpty())
        return;
    CPageCanvas* canvas = GetCanvas();
    PaintCanvasRegion(canvas, m_backBuffer, GetScrollOffset(), m_dirtyErase, m_dirtyDraw);
    m_dirtyErase = QRegion();
    m_dirtyDraw = QRegion();
}

void CKivelonView::paintEvent(QPaintEvent* event)
{
    if (m_pfnSetTitle)
        m_pfnSetTitle(DocumentTitle());
    RenderDirty();
    QPainter p(viewport());
    for (const QRect& r : event->region())
        p.drawImage(r.topLeft(), m_backBuffer, r);
}

void CKivelonView::SetScrollPos(Qt::Orientation bar, int pos)
{
    QScrollBar* sb = bar == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    sb->setValue(pos);  // held within the range by the bar
}

void CKivelonView::keyPressEvent(QKeyEvent* event)
{
    CPageCanvas* c = GetCanvas();
    if (c->IsInPlaceEditing())
        return;
    const int v = verticalScrollBar()->value();
    const int hz = horizontalScrollBar()->value();
    switch (event->key()) {
    case Qt::Key_Control:
        m_bCtrlDown = TRUE;
        return;
    case Qt::Key_PageUp:
        SetScrollPos(Qt::Vertical, v > 200 ? v - 200 : 0);
        break;
    case Qt::Key_PageDown:
        SetScrollPos(Qt::Vertical, v < 860 ? v + 200 : 1060);
        break;
    case Qt::Key_End:
        if (m_bCtrlDown)
            c->SetCurPage(c->GetPageCount());
        else
            SetScrollPos(Qt::Vertical, 1060);
        break;
    case Qt::Key_Home:
        if (m_bCtrlDown)
            c->SetCurPage(1);
        else
            SetScrollPos(Qt::Vertical, 0);
        break;
    case Qt::Key_Left:
        if (m_bCtrlDown)
            SetScrollPos(Qt::Horizontal, hz > 100 ? hz - 100 : 0);
        else
            SetScrollPos(Qt::Horizontal, hz > 0 ? hz - 1 : hz);
        break;
    case Qt::Key_Right:
        if (m_bCtrlDown)
            SetScrollPos(Qt::Horizontal, hz < 660 ? hz + 100 : 760);
        else
            SetScrollPos(Qt::Horizontal, hz < 760 ? hz + 1 : hz);
        break;
    case Qt::Key_Up:
        SetScrollPos(Qt::Vertical, v > 0 ? v - 1 : v);
        break;
    case Qt::Key_Down:
        SetScrollPos(Qt::Vertical, v < 1060 ? v + 1 : v);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    Repaint();
}

void CKivelonView::keyReleaseEvent(QKeyEvent* event)
{
    if (GetCanvas()->IsInPlaceEditing())
        return;
    switch (event->key()) {
    case Qt::Key_Control:
        m_bCtrlDown = FALSE;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_bCtrlDown)
            OnPageAdd();
        break;
    default:
        QAbstractScrollArea::keyReleaseEvent(event);
    }
}

void CKivelonView::PrintAllPages(QPrinter* printer)
{
    CPageCanvas* c = GetCanvas();
    m_nSavedPage = c->GetCurPage();
    m_bPrinting = true;
    QPainter painter;
    if (painter.begin(printer)) {
        for (UINT page = 1; page <= c->GetPageCount(); ++page) {
            if (page > 1)
                printer->newPage();
            c->SetCurPage(page);
            PrintCanvasPage(c, painter);
        }
        painter.end();
    }
    m_bPrinting = false;
    c->SetCurPage(m_nSavedPage);
    Repaint();
}
