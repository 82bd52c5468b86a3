#include "view/mouse_tools.h"

#include "document/canvas_view.h"
#include "document/dib_helper.h"
#include "document/document_edit.h"
#include "document/page_canvas.h"
#include "document/page_geometry.h"
#include "platform/dc.h"
#include "render/page_renderer.h"

namespace {

// A rectangle of page coordinates on the view's client area.
RECT OnScreen(const CPageCanvas& canvas, RECT r)
{
    const POINT s = canvas.GetScrollOffset();
    return RECT{ClampLong(std::int64_t(r.left) - s.x), ClampLong(std::int64_t(r.top) - s.y),
                ClampLong(std::int64_t(r.right) - s.x), ClampLong(std::int64_t(r.bottom) - s.y)};
}

// Drawing straight on the view during a drag, with the canvas's pens.
struct DragPainter {
    explicit DragPainter(CPageCanvas& canvas)
        : canvas(canvas), renderer(canvas, CRenderOptions::ForScreen(canvas)),
          dc(canvas.GetView() ? canvas.GetView()->GetDC() : nullptr)
    {
    }
    // Outlines r (page coordinates) with frame pen `pen`.
    void Frame(const RECT& r, int pen)
    {
        if (!dc)
            return;
        CSelectGuard<CPen> guard(dc.get(), renderer.FramePen(pen));
        const RECT s = OnScreen(canvas, r);
        CPageRenderer::DrawFrameRect(dc.get(), s.left, s.top, s.right, s.bottom);
    }
    CPageCanvas& canvas;
    CPageRenderer renderer;
    std::unique_ptr<CDC> dc;
};

// The rubber band: the last one wiped with the background pen, the new one drawn.
void DragBand(CPageCanvas& canvas, POINT p)
{
    DragPainter paint(canvas);
    RECT& drag = canvas.Tools().m_drag.m_rcDrag;
    paint.Frame(drag, PEN_BACKGROUND);
    drag.right = p.x;
    drag.bottom = p.y;
    if (paint.dc)
        paint.dc->SetBkMode(TRANSPARENT);
    canvas.AutoScroll(p);
    paint.Frame(drag, PEN_RANGE);
}

// Wipes the last band and takes the band as the ordered rectangle to p.
RECT EndBand(CPageCanvas& canvas, POINT p)
{
    DragPainter paint(canvas);
    RECT& drag = canvas.Tools().m_drag.m_rcDrag;
    paint.Frame(drag, PEN_BACKGROUND);
    drag.right = p.x;
    drag.bottom = p.y;
    NormalizeRect(drag);
    return drag;
}

}  // namespace

void InstallMouseTools(CPageCanvas& canvas)
{
    canvas.InstallTool(ID_TOOL_CURSOR, std::make_unique<CCursorTool>());
    canvas.InstallTool(ID_TOOL_TEXT, std::make_unique<CTextTool>());
    canvas.InstallTool(ID_TOOL_BITMAP, std::make_unique<CBitmapTool>());
    canvas.InstallTool(ID_TOOL_LINE, std::make_unique<CLineTool>());
}

// ---- cursor ----

void CCursorTool::OnPress(CPageCanvas& canvas, UINT flags, POINT p)
{
    canvas.StartDrag(p);
    // Only the handles of selected objects are drawn, so only they can be caught.
    CCursorToolState& state = canvas.Tools().m_cursor;
    state.m_nGrabHandle = canvas.HitTestHandle(p, TRUE);
    if (state.m_nGrabHandle == 0 && !canvas.SelectAt(flags, p))
        return;
    if (!canvas.SetHandleCursor(state.m_nGrabHandle) && canvas.GetView())
        canvas.GetView()->SetCursor(IDC_HAND_GRAB);
    DragPainter paint(canvas);
    if (!paint.dc)
        return;
    paint.renderer.DrawSelectionMarks(paint.dc.get(), 1);
    // The grid shows while something is held, whether or not it is on.
    paint.renderer.DrawGrid(paint.dc.get(), 1);
}

void CCursorTool::OnDrag(CPageCanvas& canvas, UINT, POINT p)
{
    if (canvas.GetSelCount() == 0) {
        DragBand(canvas, p);
        return;
    }
    RECT& drag = canvas.Tools().m_drag.m_rcDrag;
    const POINT last{drag.right, drag.bottom};
    const LONG dx = ClampLong(std::int64_t(p.x) - last.x), dy = ClampLong(std::int64_t(p.y) - last.y);
    drag.right = p.x;
    drag.bottom = p.y;
    const int handle = canvas.Tools().m_cursor.m_nGrabHandle;
    // The drag is one step from its first movement to the release.
    CDocumentEdit& edit = canvas.BeginGestureEdit(handle == 0 ? QStringLiteral("移動") : QStringLiteral("サイズ変更"));
    const RECT bounds = canvas.SelectionBounds();
    const POINT m = handle == 0 ? CPageCanvas::ClampMove(bounds, last, dx, dy)
                                : canvas.ClampResize(handle, bounds, last, dx, dy);
    canvas.AutoScroll(p);
    DragPainter paint(canvas);
    for (int index : canvas.PageList()) {
        const CPageObject* selected = canvas.GetObject(index);
        if (!selected->IsSelected())
            continue;
        const RECT old = selected->GetRect();
        if (paint.dc) {
            RECT s = OnScreen(canvas, old);
            if (canvas.GetGridPut())
                s = SnapRectToGrid(s);
            paint.renderer.FillBackground(paint.dc.get(), s);
            CPageRenderer::DrawHandles(paint.dc.get(), s.left, s.top, s.right, s.bottom,
                                       paint.renderer.BackgroundBrush());
        }
        RECT moved = old;
        if (handle == 0)
            OffsetRect(&moved, m.x, m.y);
        else
            CPageCanvas::ResizeByHandle(handle, moved, m.x, m.y);
        CPageObject* obj = canvas.Book().Change(selected);
        obj->SetTypeAndRect(obj->GetType(), moved);
        if (paint.dc)
            paint.renderer.DrawObject(paint.dc.get(), nullptr, *obj, 1);
    }
    if (paint.dc)
        paint.renderer.DrawGrid(paint.dc.get(), 1);
    // The old and new areas are drawn properly now; the step comes at the release.
    edit.Notify();
}

void CCursorTool::OnRelease(CPageCanvas& canvas, UINT, POINT p)
{
    if (canvas.GetSelCount() > 0) {
        if (canvas.GetGridPut()) {
            if (canvas.GestureEdit())
                canvas.SnapPageObjects(TRUE);
            else
                canvas.SnapSelection();
        }
    } else {
        canvas.SelectInRect(EndBand(canvas, p));
    }
    canvas.Tools().m_cursor = CCursorToolState{};
    // The grid drawn while the button was down goes.
    if (CDocumentEdit* edit = canvas.GestureEdit())
        edit->RepaintAll();
    else
        canvas.RequestRepaint();
    canvas.EndGestureEdit();
}

// ---- text ----

void CTextTool::OnPress(CPageCanvas& canvas, UINT, POINT p)
{
    // The step that makes the text takes this deselection back with it.
    CPressSelection press;
    for (int index : canvas.PageList()) {
        const CPageObject* obj = canvas.GetObject(index);
        if (obj->IsSelected())
            press.m_deselected.emplace_back(obj, obj->Serial());
    }
    canvas.DeselectAll();
    canvas.Tools().m_press = std::move(press);
    canvas.StartDrag(p);
}

void CTextTool::OnDrag(CPageCanvas& canvas, UINT, POINT p) { DragBand(canvas, p); }

void CTextTool::OnRelease(CPageCanvas& canvas, UINT, POINT p)
{
    EndBand(canvas, p);
    canvas.BeginNewText();
}

// ---- bitmap ----

void CBitmapTool::OnPress(CPageCanvas& canvas, UINT, POINT p)
{
    const QString stepName = QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟ貼り付け");
    // The deselection stays when no picture comes.
    CDocumentEdit edit(canvas, stepName);
    canvas.DeselectAll();
    canvas.StartDrag(p);
    ICanvasView* view = canvas.GetView();
    const QString path = view ? view->ChooseBitmapFile(canvas.GetBmpDspOption()) : QString();
    if (!path.isEmpty()) {
        DWORD size = 0;
        Status why;
        HDIB dib = CDibHelper::LoadPictureFile(path, &size, &why);
        if (const CPageObject* obj = dib ? canvas.AddBitmapObject(dib, size, p, stepName) : nullptr) {
            DragPainter paint(canvas);
            if (paint.dc)
                paint.renderer.DrawBitmap(paint.dc.get(), OnScreen(canvas, obj->GetRect()), obj->GetDibBlock(),
                                          obj->GetPalette(), 0);
            edit.RepaintAll();
        } else if (view) {
            // Nothing is placed without a picture; the status bar says why.
            view->ShowStatusMessage(why.For(path).Message().replace(QLatin1Char('\n'), QLatin1Char(' ')));
        }
    }
    canvas.SetTool(ID_TOOL_CURSOR);
    canvas.SetMouseDown(FALSE);
    edit.Commit();
}

// ---- line ----

void CLineTool::OnPress(CPageCanvas& canvas, UINT, POINT p)
{
    // Pressed, dragged out and released: one step.
    canvas.BeginGestureEdit(QStringLiteral("線画"));
    canvas.DeselectAll();
    canvas.StartDrag(p);
    auto obj = std::make_unique<CPageObject>();
    obj->SetTypeAndRect(OBJTYPE_LINE, RECT{p.x, p.y, p.x, p.y});
    obj->SetLine(canvas.GetDrawShape(), canvas.GetDrawWidth(), canvas.GetDrawStyle());
    obj->SetZOrder(canvas.GetPageListCount());
    obj->SetTransparent(FALSE);
    obj->SetPage(canvas.GetCurPage());
    obj->SetSelected(FALSE);
    canvas.Tools().m_line.m_pNewLine = canvas.AddObject(std::move(obj));
    canvas.RebuildPageList();
}

void CLineTool::OnDrag(CPageCanvas& canvas, UINT, POINT p)
{
    const CPageObject* drawn = canvas.Tools().m_line.m_pNewLine;
    RECT& drag = canvas.Tools().m_drag.m_rcDrag;
    drag.right = p.x;
    drag.bottom = p.y;
    canvas.AutoScroll(p);
    if (!drawn)
        return;
    CPageObject* line = canvas.Book().Change(drawn);
    const std::int64_t w = std::int64_t(drag.right) - drag.left, h = std::int64_t(drag.bottom) - drag.top;
    line->SetLineRising(w * h < 0 ? TRUE : FALSE);
    RECT r = drag;
    NormalizeRect(r);
    line->SetTypeAndRect(OBJTYPE_LINE, r);
    // The line is drawn again by the ordinary painting, its old and new areas.
    if (CDocumentEdit* edit = canvas.GestureEdit())
        edit->Notify();
}

void CLineTool::OnRelease(CPageCanvas& canvas, UINT, POINT p)
{
    RECT& drag = canvas.Tools().m_drag.m_rcDrag;
    {
        DragPainter paint(canvas);
        if (paint.dc)
            paint.renderer.FillBackground(paint.dc.get(), OnScreen(canvas, drag));
    }
    drag.right = p.x;
    drag.bottom = p.y;
    NormalizeRect(drag);
    if (const CPageObject* drawn = canvas.Tools().m_line.m_pNewLine) {
        CPageObject* line = canvas.Book().Change(drawn);
        line->SetTypeAndRect(OBJTYPE_LINE, drag);
        line->SetSelected(TRUE);
    }
    canvas.Tools().m_line = CLineToolState{};
    canvas.SetTool(ID_TOOL_CURSOR);
    if (CDocumentEdit* edit = canvas.GestureEdit())
        edit->RepaintAll();
    canvas.EndGestureEdit();
}
