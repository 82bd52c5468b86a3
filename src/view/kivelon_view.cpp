/*
 * Connects a scrolling viewport with the page canvas. Commands, keys and mouse events go to the
 * canvas, points being converted to page units, and changes come back as areas to redraw.
 * Mapping() builds the conversion between page units, view pixels and device pixels from the
 * present zoom, scroll position and pixel ratio. Drawing is deferred: invalidating adds to one of
 * two dirty regions, and the next paint event renders these into the back buffer and copies it to
 * the screen. The document can replace its canvas, after which the view registers itself again and
 * starts over at the top left.
 */
#include "view/kivelon_view.h"

#include <QInputDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTimer>

#include "document/book_change.h"
#include "document/document_edit.h"
#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "document/page_geometry.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/qpainter_dc.h"
#include "render/booklet.h"
#include "render/page_output.h"
#include "render/page_renderer.h"
#include "res/pictures.h"
#include "res/resource.h"
#include "dialogs/color_chooser.h"
#include "dialogs/line_draw_dlg.h"
#include "media/bmp_list_options_dlg.h"
#include "text/text_import.h"
#include "view/item_activation.h"

#include <algorithm>
#include <cmath>

namespace {
using profile::kSettings;
// How far outside its rectangle an object's frame, handles and pens may draw:
// in page units (wide pens) and in the view's pixels (frames and handles).
constexpr int kAreaMargin = 6;
using profile::kOptTextCheck;
using profile::kOptTextLine;
using profile::kOptTextMode;
}  // namespace

namespace {

// A device context on the back buffer; what was drawn shows when it goes.
struct PainterOn {
    explicit PainterOn(QImage* image) : painter(image) {}
    QPainter painter;
};
// PainterOn must stay the first base: the painter is then constructed before CQPainterDC takes its
// address, and destroyed after it.
class CBackBufferDC : private PainterOn, public CQPainterDC {
public:
    CBackBufferDC(QImage* image, QWidget* shown) : PainterOn(image), CQPainterDC(&painter), m_shown(shown) {}
    // update() only queues the paint, which therefore comes after the painter on the buffer has
    // ended. No dirty region is added, so that paint copies the drawing instead of rendering over
    // it.
    ~CBackBufferDC() override { m_shown->update(); }

private:
    QWidget* m_shown;
};

QCursor CursorFor(int id)
{
    switch (id) {
    case IDC_HAND_OPEN:
    case IDC_HAND_GRAB: {
        QPoint hot;
        QImage picture = CursorPicture(id, &hot);
        // If the picture cannot be had, the system's open hand serves for both hand cursors.
        return picture.isNull() ? QCursor(Qt::OpenHandCursor) : QCursor(QPixmap::fromImage(picture), hot.x(), hot.y());
    }
    case IDC_CROSS: return QCursor(Qt::CrossCursor);
    case IDC_SIZENWSE: return QCursor(Qt::SizeFDiagCursor);
    case IDC_SIZENESW: return QCursor(Qt::SizeBDiagCursor);
    case IDC_SIZEWE: return QCursor(Qt::SizeHorCursor);
    case IDC_SIZENS: return QCursor(Qt::SizeVerCursor);
    default: return QCursor(Qt::ArrowCursor);
    }
}

// buttons() tells what is held after the event, so a left release arrives at the canvas without
// MK_LBUTTON.
UINT MouseFlags(const QMouseEvent* e)
{
    UINT flags = 0;
    if (e->buttons() & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (e->modifiers() & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}
}  // namespace

CKivelonView::CKivelonView(CKivelonDoc* doc, QWidget* parent)
    : QAbstractScrollArea(parent), m_pDocument(doc), m_pActivation(new CItemActivation(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent covers its whole region from the back buffer, so Qt need not clear the viewport
    // first, which would flicker.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    setFrameShape(QFrame::NoFrame);
    // Moves must arrive with no button held too, as the canvas picks the cursor from them.
    viewport()->setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // The stored value may be out of range, for instance from an edited profile, and every mapping
    // is built from it.
    m_nZoom = std::clamp(GetProfileInt(kSettings, profile::kZoom, kActualZoom), kMinZoom, kMaxZoom);
    BuildCommandMap();
    m_pCanvas = doc->GetCanvas();
    m_pCanvas->SetView(this);
    m_pCanvas->SetPrompts(this);
    connect(doc, &CKivelonDoc::canvasChanged, this, &CKivelonView::OnCanvasChanged);
    connect(doc, &CKivelonDoc::bookChanged, this, &CKivelonView::OnBookChanged);
}

void CKivelonView::OnBookChanged(const CBookChange& change)
{
    // Such a change is not confined to the area it carries, so the whole view is drawn again.
    if (change.wholePage || change.pagesChanged) {
        Repaint();
        return;
    }
    // Tested before the margins are added, which would turn an empty area into a visible one.
    if (change.area.isEmpty())
        return;
    // Frames, handles and wide pens reach a little outside an object's rectangle.
    const QRect r = Mapping()
                        .ToView(change.area.adjusted(-kAreaMargin, -kAreaMargin, kAreaMargin, kAreaMargin))
                        .adjusted(-kAreaMargin, -kAreaMargin, kAreaMargin, kAreaMargin);
    // QRect's right() and bottom() are the last pixels inside, RECT's are one past them. A width
    // of 5 from x = 10 gives right() 14 and so 15 here; InvalidateClientRect takes the one off
    // again.
    InvalidateClientRect(RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1}, true);
}

CKivelonView::~CKivelonView()
{
    // The editor ends: the open item's private copy goes.
    m_pActivation->Abandon();
    // Another view may have registered with the canvas since; its registration must stay.
    if (m_pDocument && m_pDocument->GetCanvas()->GetView() == this) {
        m_pDocument->GetCanvas()->SetView(nullptr);
        m_pDocument->GetCanvas()->SetPrompts(nullptr);
    }
}

void CKivelonView::OnCanvasChanged(CPageCanvas* canvas)
{
    // The browser belonged to the canvas that went: its folder and pick too.
    m_bmpChooser.Forget();
    m_pCanvas = canvas;
    m_pCanvas->SetView(this);
    m_pCanvas->SetPrompts(this);
    OnInitialUpdate();
}

void CKivelonView::OnInitialUpdate()
{
    LoadMusicFile();
    m_nImportLines = GetProfileInt(kSettings, kOptTextLine, 40);
    m_nImportMode = GetProfileInt(kSettings, kOptTextMode, 0);
    m_bImportCheck = GetProfileInt(kSettings, kOptTextCheck, 0);

    m_pCanvas->SetTool(ID_TOOL_CURSOR);
    m_pCanvas->LoadFramePens();
    UpdateScrollBars();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    // Told explicitly, because setValue(0) on a bar already at 0 does not lead to
    // scrollContentsBy.
    TellVisibleArea();
    m_pCanvas->LoadDisplayOptions();
    Repaint();
    emit commandStatesChanged();
}

// Pairs command ids with a handler and, where the state can vary, an update function for the
// menus. The lambdas capture the view and read m_pCanvas when they run, so the map stays valid
// after OnCanvasChanged; a captured canvas pointer would not.
void CKivelonView::BuildCommandMap()
{
    OnCommand(ID_PAGE_NEXT, [this](int) { OnPageNext(); });
    OnCommand(ID_PAGE_PREV, [this](int) { OnPagePrev(); });
    OnCommand(ID_PAGE_GOTO, [this](int) { OnPageGoto(); });
    OnCommand(ID_PAGE_ADD, [this](int) { OnPageAdd(); });
    OnCommand(ID_PAGE_DELETE, [this](int) { OnPageDelete(); });
    // Enabled on the last page as well, since OnPageNext then offers to add a page.
    OnUpdate(ID_PAGE_NEXT, [](CCmdUI* ui) { ui->Enable(true); });
    OnUpdate(ID_PAGE_PREV, [this](CCmdUI* ui) { ui->Enable(m_pCanvas->GetCurPage() > 1); });
    OnUpdate(ID_PAGE_GOTO, [](CCmdUI* ui) { ui->Enable(true); });
    OnCommand(ID_PAGE_MOVE_FORWARD, [this](int) { m_pCanvas->MovePagesBy({m_pCanvas->GetCurPage()}, -1); });
    // Pages of a book too large to renumber stay where they are.
    auto movable = [this] { return m_pCanvas->GetPageCount() <= MAX_FOLLOWED_PAGES; };
    OnUpdate(ID_PAGE_MOVE_FORWARD, [this, movable](CCmdUI* ui) { ui->Enable(movable() && m_pCanvas->GetCurPage() > 1); });
    OnCommand(ID_PAGE_MOVE_BACKWARD, [this](int) { m_pCanvas->MovePagesBy({m_pCanvas->GetCurPage()}, 1); });
    OnUpdate(ID_PAGE_MOVE_BACKWARD, [this, movable](CCmdUI* ui) {
        ui->Enable(movable() && m_pCanvas->GetCurPage() < m_pCanvas->GetPageCount());
    });
    OnCommand(ID_PAGE_DUPLICATE, [this](int) { m_pCanvas->DuplicatePages({m_pCanvas->GetCurPage()}); });
    OnUpdate(ID_PAGE_DUPLICATE, [movable](CCmdUI* ui) { ui->Enable(movable()); });

    // One handler serves these four ids and passes the id on, so an id added here also needs a
    // case in ToggleDisplayOption.
    for (int id : {ID_OPTION_GRID_VIEW, ID_OPTION_FRAME_VIEW, ID_OPTION_GRID_PUT, ID_OPTION_SMOOTH_PICTURES})
        OnCommand(id, [this](int cmd) { ToggleDisplayOption(cmd); });
    OnUpdate(ID_OPTION_GRID_VIEW, [this](CCmdUI* ui) { ui->SetCheck(m_pCanvas->GetGridView() ? 1 : 0); });
    OnUpdate(ID_OPTION_FRAME_VIEW, [this](CCmdUI* ui) { ui->SetCheck(m_pCanvas->GetFrameView() ? 1 : 0); });
    OnUpdate(ID_OPTION_GRID_PUT, [this](CCmdUI* ui) { ui->SetCheck(m_pCanvas->GetGridPut() ? 1 : 0); });
    OnUpdate(ID_OPTION_SMOOTH_PICTURES, [this](CCmdUI* ui) { ui->SetCheck(m_pCanvas->GetSmoothPictures() ? 1 : 0); });
    // How texts are set: the pages show it at once; the book stays as it is.
    OnCommand(ID_OPTION_KINSOKU, [this](int) { m_pCanvas->ToggleKinsoku(); });
    OnCommand(ID_OPTION_RUBY, [this](int) { m_pCanvas->ToggleRuby(); });
    OnUpdate(ID_OPTION_KINSOKU, [this](CCmdUI* ui) { ui->SetCheck(m_pCanvas->GetTextRules().kinsoku ? 1 : 0); });
    OnUpdate(ID_OPTION_RUBY, [this](CCmdUI* ui) { ui->SetCheck(m_pCanvas->GetTextRules().ruby ? 1 : 0); });

    // Tools: the mouse gestures of each tool live in the canvas.
    for (int id : {ID_TOOL_CURSOR, ID_TOOL_TEXT, ID_TOOL_BITMAP, ID_TOOL_LINE}) {
        OnCommand(id, [this](int cmd) {
            if (m_pCanvas->GetTool() != cmd)
                m_pCanvas->SetTool(cmd);
        });
        OnUpdate(id, [this](CCmdUI* ui) {
            CPageCanvas* c = m_pCanvas;
            // No change of tool while an embedded item is open in its application; CItemActivation
            // sets and clears that state on the canvas.
            ui->Enable(!c->IsItemActive());
            ui->SetCheck(c->GetTool() == ui->m_nID ? 1 : 0);
        });
    }
    // The menus name the step: "元に戻す - 移動(&U)".
    OnCommand(ID_EDIT_UNDO, [this](int) {
        // Tested here too and not left to the menu's state: undoing under an open text entry could
        // change the object being edited.
        if (!m_pCanvas->IsInPlaceEditing())
            m_pCanvas->Undo();
    });
    OnUpdate(ID_EDIT_UNDO, [this](CCmdUI* ui) {
        CPageCanvas* c = m_pCanvas;
        const bool enable = !c->IsInPlaceEditing() && c->IsUndoAvailable();
        ui->Enable(enable);
        // The name is emptied with the command disabled, so that the menu does not go on showing
        // an earlier step.
        ui->SetStepName(enable ? c->History().UndoText() : QString());
    });
    OnCommand(ID_EDIT_REDO, [this](int) {
        if (!m_pCanvas->IsInPlaceEditing())
            m_pCanvas->Redo();
    });
    OnUpdate(ID_EDIT_REDO, [this](CCmdUI* ui) {
        CPageCanvas* c = m_pCanvas;
        const bool enable = !c->IsInPlaceEditing() && c->IsRedoAvailable();
        ui->Enable(enable);
        ui->SetStepName(enable ? c->History().RedoText() : QString());
    });
    OnCommand(ID_VIEW_REDRAW, [this](int) { Repaint(); });
    OnCommand(ID_OPTION_BMPLIST, [this](int) { EditBmpDspOption(this, m_pCanvas); });
    BuildObjectCommands();
    BuildLineCommands();
    BuildItemCommands();
    BuildSettingsCommands();
    BuildMusicCommands();
    BuildReadingCommands();
    BuildTextCommands();
    BuildTextImportCommands();
    BuildZoomCommands();
}

void CKivelonView::ToggleDisplayOption(int id)
{
    CPageCanvas* c = m_pCanvas;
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
    case ID_OPTION_SMOOTH_PICTURES:
        c->ToggleSmoothPictures();
        break;
    }
}

void CKivelonView::OnPageNext()
{
    CPageCanvas* c = m_pCanvas;
    UINT cur = c->GetCurPage(), count = c->GetPageCount();
    // On the last page, going on means adding one: from page 3 of 3, a yes leads to page 4 of 4.
    // Elsewhere the current page just moves by one.
    if (cur == count) {
        if (AfxMessageBox(QStringLiteral("新規ページを作成しますか？"), MB_YESNO) != IDYES)
            return;
        if (count == MAX_PAGE_COUNT)
            return;
        // The new last page is one step: Undo goes back to the page before it.
        CDocumentEdit edit(*c, QStringLiteral("ページ追加"));
        c->SetCurPage(cur + 1);
        c->SetPageCount(count + 1);
        edit.Commit();
    } else {
        c->SetCurPage(cur + 1);
    }
}

void CKivelonView::OnPagePrev()
{
    CPageCanvas* c = m_pCanvas;
    // Pages count from 1, so page 1 has none before it.
    if (c->GetCurPage() < 2)
        return;
    c->SetCurPage(c->GetCurPage() - 1);
}

void CKivelonView::OnPageAdd() { m_pCanvas->InsertPage(); }

void CKivelonView::OnPageDelete() { m_pCanvas->DeletePage(); }

POINT CKivelonView::GetScrollOffset() const
{
    return POINT{horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

// The result holds the zoom, scroll position and pixel ratio of this moment. Get a new one after
// any of them changes rather than keeping it.
CScreenMapping CKivelonView::Mapping() const
{
    const POINT scroll = GetScrollOffset();
    return CScreenMapping(m_nZoom, QPoint(scroll.x, scroll.y), viewport()->devicePixelRatioF());
}

void CKivelonView::InvalidateClientRect(const RECT& r, bool erase)
{
    // RECT's right and bottom lie outside the area, QRect's corners inside it: 0 to 10 becomes the
    // pixels 0 to 9.
    QRect rect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    // Corners given the wrong way round would make an invalid rectangle, which adds nothing to a
    // region. The erase flag then picks the region, and RenderDirty hands it on to DrawScreenArea.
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
    const QSize vp = viewport()->size();
    const QSize page = Mapping().PageSize();
    // The range is the part of the page that does not fit: 1000 pixels of page in a view of 800
    // scroll from 0 to 200. A page that fits gets the range 0 to 0.
    horizontalScrollBar()->setRange(0, std::max(0, page.width() - vp.width()));
    verticalScrollBar()->setRange(0, std::max(0, page.height() - vp.height()));
    // The framework's defaults: a page is a tenth of the size, a line a tenth of a page.
    horizontalScrollBar()->setPageStep(std::max(1, page.width() / 10));
    verticalScrollBar()->setPageStep(std::max(1, page.height() / 10));
    // For a page 1000 pixels wide the page step is 100 and the single step 10. The lower limit of
    // 1 keeps the steps from becoming zero on a very small page.
    horizontalScrollBar()->setSingleStep(std::max(1, page.width() / 100));
    verticalScrollBar()->setSingleStep(std::max(1, page.height() / 100));
}

void CKivelonView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The ranges come first: a larger view can shorten them and so move the position, which the
    // visible area depends on.
    UpdateScrollBars();
    TellVisibleArea();
    InvalidateAll(true);
}

// Replaces the base class's moving of the viewport's contents. The distances are not needed, since
// Mapping() reads the new position from the bars and the view is rendered again.
void CKivelonView::scrollContentsBy(int, int)
{
    TellVisibleArea();
    InvalidateAll(true);
}

void CKivelonView::TellVisibleArea()
{
    m_pCanvas->SetVisibleArea(Mapping().ToPage(viewport()->rect()), m_nZoom);
}

POINT CKivelonView::PagePoint(const QPointF& client) const { return Mapping().ToPage(client); }

bool CKivelonView::viewportEvent(QEvent* event)
{
    // The scroll bar does nothing while a text entry is open.
    if (event->type() == QEvent::Wheel && m_pCanvas->IsInPlaceEditing())
        return true;
    return QAbstractScrollArea::viewportEvent(event);
}

void CKivelonView::EnsureBackBuffer()
{
    const CScreenMapping mapping = Mapping();
    // Sized in device pixels, so that a high-resolution screen gets full detail. At least 1 by 1,
    // because an image without area is null and cannot be painted on.
    const QSize size = mapping.ToDevice(viewport()->size().expandedTo(QSize(1, 1)));
    // The ratio is compared as well: moving to another screen can change it while the size in
    // device pixels happens to stay equal.
    if (m_backBuffer.size() != size || m_dBufferRatio != mapping.PixelRatio()) {
        // A new image has undefined contents, so the whole viewport is marked for erasing. That
        // covers any pending drawing, and m_dirtyDraw can be emptied.
        m_backBuffer = QImage(size, QImage::Format_RGB32);
        m_dBufferRatio = mapping.PixelRatio();
        m_dirtyErase = QRegion(viewport()->rect());
        m_dirtyDraw = QRegion();
    }
}

void CKivelonView::RenderDirty()
{
    // Has to come before the test for empty regions, since a new buffer fills m_dirtyErase.
    EnsureBackBuffer();
    if (m_dirtyErase.isEmpty() && m_dirtyDraw.isEmpty())
        return;
    const CScreenMapping mapping = Mapping();
    QPainter painter(&m_backBuffer);
    // Objects that reach outside an area must not cover what lies above them there.
    auto paint = [&](const QRegion& region, bool erase) {
        for (const QRect& r : region) {
            painter.save();
            // The painter works on the buffer and so clips in device pixels, while r is in view
            // pixels. save() and restore() keep one rectangle's clip from reaching the next.
            painter.setClipRect(mapping.ToDevice(r));
            const QRect page = mapping.ToPage(r);
            // The page area gets one unit more at the right and bottom, so that rounding does not
            // miss an object at the edge; the clip keeps the drawing within r.
            DrawScreenArea(*m_pCanvas, painter, mapping, FromPageRect(page.adjusted(0, 0, 1, 1)), erase);
            painter.restore();
        }
    };
    // Erased areas come first and are taken out of the second pass, as they have been drawn
    // complete; painting them twice would also darken half-transparent edges.
    paint(m_dirtyErase, true);
    paint(m_dirtyDraw - m_dirtyErase, false);
    // With both regions empty, a paint event that merely uncovers the window copies the buffer
    // without rendering.
    m_dirtyErase = QRegion();
    m_dirtyDraw = QRegion();
}

void CKivelonView::paintEvent(QPaintEvent* event)
{
    // Renders everything dirty, even outside the event's region, so the buffer is up to date
    // before any of it is copied.
    RenderDirty();
    QPainter p(viewport());
    // The buffer's device pixels one to one on the screen's.
    const CScreenMapping mapping = Mapping();
    for (const QRect& r : event->region())
        p.drawImage(QRectF(r), m_backBuffer, QRectF(mapping.ToDevice(r)));
}

void CKivelonView::SetScrollPos(Qt::Orientation bar, int pos)
{
    QScrollBar* sb = bar == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    sb->setValue(pos);  // held within the range by the bar
}

void CKivelonView::keyPressEvent(QKeyEvent* event)
{
    CPageCanvas* c = m_pCanvas;
    if (c->IsInPlaceEditing())
        return;
    // The modifiers come with every event: a Ctrl released while another window
    // had the keys must not stay down here.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    // Returns instead of breaking, so that pressing Ctrl alone does not repaint the view.
    case Qt::Key_Control:
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The press only notes whether Ctrl was down; keyReleaseEvent adds the page. Repeats are
        // passed over, so holding the key neither adds more pages nor changes what was noted.
        if (!event->isAutoRepeat())
            m_bCtrlEnter = ctrl;
        return;
    // Steps in page units at any zoom; the bars hold the position in range.
    case Qt::Key_PageUp:
        ScrollByUnits(0, -200);
        break;
    case Qt::Key_PageDown:
        ScrollByUnits(0, 200);
        break;
    case Qt::Key_End:
        // With Ctrl, End and Home go to the last and first page; without it, to the bottom and top
        // of this page.
        if (ctrl)
            c->SetCurPage(c->GetPageCount());
        else
            SetScrollPos(Qt::Vertical, verticalScrollBar()->maximum());
        break;
    case Qt::Key_Home:
        if (ctrl)
            c->SetCurPage(1);
        else
            SetScrollPos(Qt::Vertical, 0);
        break;
    case Qt::Key_Left:
        // One page unit, or 100 with Ctrl. ScrollByUnits turns that into pixels for the zoom.
        ScrollByUnits(ctrl ? -100 : -1, 0);
        break;
    case Qt::Key_Right:
        ScrollByUnits(ctrl ? 100 : 1, 0);
        break;
    case Qt::Key_Up:
        ScrollByUnits(0, -1);
        break;
    case Qt::Key_Down:
        ScrollByUnits(0, 1);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Reached by the keys that scroll or change the page; the other branches return before it.
    Repaint();
}

void CKivelonView::keyReleaseEvent(QKeyEvent* event)
{
    if (m_pCanvas->IsInPlaceEditing())
        return;
    switch (event->key()) {
    case Qt::Key_Control:
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Relies on the state noted at the press, so Ctrl may be let go before Enter. The flag is
        // cleared first, and one press adds one page.
        if (!event->isAutoRepeat() && m_bCtrlEnter) {
            m_bCtrlEnter = false;
            OnPageAdd();
        }
        break;
    default:
        QAbstractScrollArea::keyReleaseEvent(event);
    }
}

void CKivelonView::focusOutEvent(QFocusEvent* event)
{
    // The release may now go to another window. A flag left set would add a page on a release of
    // Enter whose press happened elsewhere.
    m_bCtrlEnter = false;
    QAbstractScrollArea::focusOutEvent(event);
}

Status CKivelonView::PrintPages(QPrinter* printer, bool booklet)
{
    CPageCanvas* c = m_pCanvas;
    UINT first = 1, last = c->GetPageCount();
    switch (printer->printRange()) {
    case QPrinter::PageRange:
        // QPrinter reports 0 when no range was set; the whole book is then output.
        if (printer->fromPage() > 0) {
            first = UINT(printer->fromPage());
            // An end before the start is raised to the start, then held to the page count: 3 to 9
            // in a book of 5 pages prints 3 to 5.
            last = std::min(last, UINT(std::max(printer->toPage(), printer->fromPage())));
        }
        break;
    case QPrinter::CurrentPage:
        first = last = c->GetCurPage();
        break;
    default:
        break;
    }
    // Set for just the time of the output and cleared before Repaint.
    m_bPrinting = true;
    CPagedDeviceSink sink(printer);
    const CRenderOptions options = CRenderOptions::ForPrint(c->DisplayOptions());
    Status s = booklet ? OutputBooklet(*c, first, last, options, sink) : OutputPages(*c, first, last, options, sink);
    m_bPrinting = false;
    // Printing used to turn every page: with one level of undo that drops the step.
    c->DropSingleStep();
    Repaint();
    return s;
}

void CKivelonView::ScrollBy(QPoint step) { ScrollByUnits(step.x(), step.y()); }

void CKivelonView::ScrollByUnits(int dx, int dy)
{
    // The bars hold the position within the range; scrolling draws the view again.
    const double scale = Mapping().Scale();
    // Any step other than 0 moves at least one pixel, or the arrow keys would do nothing at a
    // small zoom. At a scale of 0.25, 1 unit is rounded to 0 and raised to 1 pixel, while -200
    // units give -50.
    auto pixels = [scale](int units) { return units == 0 ? 0 : std::max(1, int(std::lround(std::abs(units) * scale))) * (units < 0 ? -1 : 1); };
    SetScrollPos(Qt::Horizontal, horizontalScrollBar()->value() + pixels(dx));
    SetScrollPos(Qt::Vertical, verticalScrollBar()->value() + pixels(dy));
}

// The caller draws straight into the buffer, past the dirty regions. The context must be gone
// before the next paint event renders, as an image takes one active painter at a time.
std::unique_ptr<CDC> CKivelonView::BackBufferDC()
{
    EnsureBackBuffer();
    return std::make_unique<CBackBufferDC>(&m_backBuffer, viewport());
}

void CKivelonView::SetCursor(int cursorId)
{
    // Moves call this often; an unchanged id skips building the cursor and its picture again.
    if (cursorId == m_nCursor)
        return;
    m_nCursor = cursorId;
    viewport()->setCursor(CursorFor(cursorId));
}

void CKivelonView::PostCommand(int id)
{
    // Runs from the event loop once the caller has returned, so a command may change what the
    // caller was still using. With the view as context object, the call is dropped if the view is
    // destroyed first.
    QTimer::singleShot(0, this, [this, id] { ExecuteCommand(id); });
}

QString CKivelonView::ChooseBitmapFile(int bmpDspOption)
{
    // A hook that is set answers in place of the dialog; EditLineSettings and ChooseColor do the
    // same with theirs.
    if (m_pfnChooseBitmap)
        return m_pfnChooseBitmap(bmpDspOption);
    // The :: is needed, as the member function of the same name would be found instead.
    // m_bmpChooser keeps the folder and pick between calls until OnCanvasChanged forgets them.
    return ::ChooseBitmapFile(this, bmpDspOption, m_bmpChooser);
}

bool CKivelonView::EditLineSettings(LineSettings* line)
{
    if (m_pfnEditLine)
        return m_pfnEditLine(line);
    CLineDrawDlg dlg(this);
    dlg.Set(line->shape, line->style, line->width);
    dlg.SetColors(line->lineColor, line->fillColor);
    // *line is written only after OK, so a cancelled dialog leaves the caller's settings
    // untouched.
    if (dlg.DoModal() != IDOK)
        return false;
    dlg.Get(&line->shape, &line->style, &line->width);
    dlg.GetColors(&line->lineColor, &line->fillColor);
    return true;
}

bool CKivelonView::ChooseColor(COLORREF* color, const QString& title)
{
    if (m_pfnChooseColor)
        return m_pfnChooseColor(color);
    return ChooseColorDialog(this, color, title);
}

void CKivelonView::ShowStatusMessage(const QString& text)
{
    // Brings a message of several lines into one: "a\n\nb" becomes "a b", the empty line being
    // dropped.
    emit statusMessage(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char(' ')));
}

void CKivelonView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_pCanvas->OnLButtonDown(MouseFlags(event), PagePoint(event->position()));
}

void CKivelonView::mouseMoveEvent(QMouseEvent* event)
{
    // The arrow, unless the canvas asks for another cursor.
    const int before = m_nCursor;
    // Set without touching the viewport's cursor, to serve as the default. If the canvas asks for
    // another during OnMouseMove, its SetCursor call replaces this value.
    m_nCursor = IDC_ARROW;
    m_pCanvas->OnMouseMove(MouseFlags(event), PagePoint(event->position()));
    if (m_nCursor != before) {
        const int now = m_nCursor;
        // The old id is put back, or SetCursor would find its argument already current and return.
        // Moving off a handle shows this: before is the size cursor, now the arrow, and without
        // this line the size cursor would stay on screen.
        m_nCursor = before;
        SetCursor(now);
    }
}

void CKivelonView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    m_pCanvas->OnLButtonUp(MouseFlags(event), PagePoint(event->position()));
}

void CKivelonView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Only one text, embedded item or line drawing selected opens anything.
    const int types = m_pCanvas->GetSelectedTypes();
    // The types are compared as a whole, so a selection of any other kind, or of more than one
    // object, ignores the double click.
    if (m_pCanvas->GetSelCount() != 1 || (types != SELTYPE_TEXT && types != SELTYPE_OLE && types != SELTYPE_LINE))
        return;
    m_pCanvas->OnLButtonDblClk(MouseFlags(event), PagePoint(event->position()));
}
