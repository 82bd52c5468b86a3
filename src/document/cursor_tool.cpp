/*
 * Turns a mouse press, drag and release into selecting, moving or resizing page objects, or into a
 * rubber band. The press notes the handle caught; with nothing selected a drag works the band,
 * otherwise it changes the selected objects inside a gesture edit. The release snaps to the grid
 * or selects by the band, then clears the cursor state and ends the gesture edit. Calls must come
 * in that order, because they pass the drag rectangle and the handle along through the canvas's
 * tool state.
 */
#include "document/cursor_tool.h"

#include "document/canvas_view.h"
#include "document/document_edit.h"
#include "document/page_canvas.h"
#include "document/page_geometry.h"

void DragBand(CPageCanvas& canvas, POINT p)
{
    ICanvasView* view = canvas.GetView();
    RECT& drag = canvas.Tools().m_drag.m_rcDrag;
    // Copied before the corner moves, because this is the area to wipe.
    const QRect last = ToPageRect(drag);
    if (view)
        view->ShowBand(&last, nullptr);
    drag.right = p.x;
    drag.bottom = p.y;
    canvas.AutoScroll(p);
    const QRect band = ToPageRect(drag);
    if (view)
        view->ShowBand(nullptr, &band);
}

RECT EndBand(CPageCanvas& canvas, POINT p)
{
    RECT& drag = canvas.Tools().m_drag.m_rcDrag;
    const QRect last = ToPageRect(drag);
    if (ICanvasView* view = canvas.GetView())
        view->ShowBand(&last, nullptr);
    drag.right = p.x;
    drag.bottom = p.y;
    // A band drawn up and to the left has its corners swapped: from (50,40) to (10,20) it becomes
    // left 10, top 20, right 50, bottom 40.
    NormalizeRect(drag);
    return drag;
}

void CCursorTool::OnPress(CPageCanvas& canvas, UINT flags, POINT p)
{
    canvas.StartDrag(p);
    // Only the handles of selected objects are drawn, so only they can be caught.
    CCursorToolState& state = canvas.Tools().m_cursor;
    state.m_nGrabHandle = canvas.HitTestHandle(p, TRUE);
    state.m_pPressGrab = state.m_pGrabObject;
    if (state.m_pPressGrab)
        state.m_rcGrabAtPress = state.m_pPressGrab->GetRect();
    // Handle 0 means none was caught. SelectAt runs only then, so catching a handle leaves the
    // selection as it is.
    if (state.m_nGrabHandle == 0 && !canvas.SelectAt(flags, p))
        return;
    ICanvasView* view = canvas.GetView();
    if (!view)
        return;
    if (!canvas.SetHandleCursor(state.m_nGrabHandle))
        view->SetCursor(IDC_HAND_GRAB);
    view->ShowHeld();
}

void CCursorTool::OnDrag(CPageCanvas& canvas, UINT flags, POINT p)
{
    if (canvas.GetSelCount() == 0) {
        DragBand(canvas, p);
        return;
    }
    RECT& drag = canvas.Tools().m_drag.m_rcDrag;
    const POINT last{drag.right, drag.bottom};
    // Each move applies only the step since the previous point: from x 100 to 130 gives 30. The
    // subtraction is done in 64 bits because two far-apart LONG values can differ by more than a
    // LONG holds.
    const LONG dx = ClampLong(std::int64_t(p.x) - last.x), dy = ClampLong(std::int64_t(p.y) - last.y);
    drag.right = p.x;
    drag.bottom = p.y;
    const int handle = canvas.Tools().m_cursor.m_nGrabHandle;
    CDocumentEdit& edit = canvas.BeginGestureEdit(handle == 0 ? QStringLiteral("移動") : QStringLiteral("サイズ変更"));
    // Read before any object changes: one limited step is worked out for the whole selection, so
    // objects moved together keep their distances.
    const RECT bounds = canvas.SelectionBounds();
    // Shift on a corner keeps the proportions, whatever it was at the last move.
    const bool proportional = (flags & MK_SHIFT) && handle >= 1 && handle <= 4;
    // Moving and free resizing go by the step since the last point; proportional resizing goes by
    // the drag's start corner and p.
    const POINT m = handle == 0     ? CPageCanvas::ClampMove(bounds, last, dx, dy)
                    : proportional ? canvas.ProportionalResize(handle, bounds, POINT{drag.left, drag.top}, p)
                                   : canvas.ClampResize(handle, bounds, last, dx, dy);
    canvas.AutoScroll(p);
    std::vector<CMovedObject> moved;
    for (int index : canvas.PageList()) {
        const CPageObject* selected = canvas.GetObject(index);
        if (!selected->IsSelected())
            continue;
        RECT r = selected->GetRect();
        // The rectangle before the step is kept here, ahead of the change, so that ShowMoved gets
        // the old area.
        moved.push_back(CMovedObject{ToPageRect(r), selected});
        if (handle == 0)
            OffsetRect(&r, m.x, m.y);
        else
            CPageCanvas::ResizeByHandle(handle, r, m.x, m.y);
        canvas.Book().Change(selected)->SetRect(r);
    }
    if (ICanvasView* view = canvas.GetView())
        view->ShowMoved(moved);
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
    // Comes last, because the request to repaint everything is made on the edit while it is still
    // open.
    canvas.EndGestureEdit();
}
