// The four mouse handlers: what every tool shares, then the active tool.
#include "document/canvas_prompts.h"
#include "document/canvas_tool.h"
#include "document/canvas_view.h"
#include "document/document_edit.h"
#include "document/kivelon_doc.h"
#include "document/page_canvas.h"

namespace {
// Mouse input passes through state the tools share before the active tool sees it. A press first
// settles an open text entry or an active item, and goes to the tool when there is neither.
// StartDrag raises the button flag, which lets moves reach the tool as drags and lets the release
// through. A double click bypasses the tool and acts on the selected object under the pointer.
constexpr int kHandOpen = IDC_HAND_OPEN;
}  // namespace

void CPageCanvas::InstallTool(int toolId, std::unique_ptr<ICanvasTool> tool)
{
    m_editor.InstallTool(toolId, std::move(tool));
}

void CPageCanvas::StartDrag(POINT p)
{
    Tools().m_drag.m_rcDrag = RECT{p.x, p.y, p.x, p.y};
    Tools().m_drag.m_bMouseDown = TRUE;
}

// FALSE means no handle was hit, which lets OnMouseMove go on to the open hand. A known handle
// answers TRUE even with no view to show the cursor in.
BOOL CPageCanvas::SetHandleCursor(int handle)
{
    int cursor;
    switch (handle) {
    case 1: case 4: cursor = IDC_SIZENWSE; break;
    case 2: case 3: cursor = IDC_SIZENESW; break;
    case 5: case 6: cursor = IDC_SIZENS; break;
    case 7: case 8: cursor = IDC_SIZEWE; break;
    default: return FALSE;
    }
    if (m_pView)
        m_pView->SetCursor(cursor);
    return TRUE;
}

void CPageCanvas::OnLButtonDown(UINT flags, POINT p)
{
    // A click while text entry is open only commits it; a text the dialog
    // refuses keeps the entry open.
    if (Tools().m_text.m_bInPlaceEditing) {
        if (EndTextEdit())
            SetTool(ID_TOOL_CURSOR);
        return;
    }
    DropSingleStep();
    // A press inside the active item's frame is swallowed; one outside it, or with no selected
    // object found, asks the view to end the item's editing. The tool gets neither.
    if (Tools().m_bItemActive) {
        const CPageObject* item = FindSelected(0);
        if ((!item || !PtInRect(item->GetRect(), p)) && m_pView)
            m_pView->PostCommand(ID_CANCEL_EDIT_CNTR);
        return;
    }
    if (ICanvasTool* tool = m_editor.ActiveTool())
        tool->OnPress(*this, flags, p);
}

void CPageCanvas::OnMouseMove(UINT flags, POINT p)
{
    if (Tools().m_drag.m_bMouseDown)
        if (ICanvasTool* tool = m_editor.ActiveTool())
            tool->OnDrag(*this, flags, p);
    // Hover feedback.
    if (GetSelCount() > 0 && !SetHandleCursor(HitTestHandle(p, TRUE))) {
        for (int index : PageList()) {
            const CPageObject* obj = GetObject(index);
            if (obj->IsSelected() && PtInRect(HitRect(*obj, TRUE), p)) {
                if (m_pView)
                    m_pView->SetCursor(kHandOpen);
                break;
            }
        }
    }
    // Set last, so the cross replaces a handle or hand cursor chosen above.
    if (m_pView && Tools().m_nTool != ID_TOOL_CURSOR && CCanvasEditor::IsToolId(Tools().m_nTool))
        m_pView->SetCursor(IDC_CROSS);
}

void CPageCanvas::OnLButtonUp(UINT flags, POINT p)
{
    if (!Tools().m_drag.m_bMouseDown)
        return;
    // The tool still sees the button flag set; it is cleared after OnRelease.
    if (ICanvasTool* tool = m_editor.ActiveTool())
        tool->OnRelease(*this, flags, p);
    Tools().m_drag.m_bMouseDown = FALSE;
    // A gesture is one step, whatever the tool left open.
    EndGestureEdit();
}

void CPageCanvas::OnLButtonDblClk(UINT flags, POINT p)
{
    if (PageList().empty() || GetSelCount() == 0)
        return;
    if (Tools().m_text.m_bInPlaceEditing) {
        OnLButtonDown(flags, p);
        return;
    }
    DropSingleStep();
    const std::vector<int>& list = PageList();
    // The list runs back to front, so of overlapping selected objects the backmost one handled
    // below answers.
    for (std::size_t pos = 0; pos < list.size(); ++pos) {
        const CPageObject* obj = GetObject(list[pos]);
        if (!obj->IsSelected() || !PtInRect(obj->GetRect(), p))
            continue;
        switch (obj->GetType()) {
        case OBJTYPE_TEXT:
            // Stored counting from 1: the first list entry is kept as 1.
            Tools().m_text.m_nEditListPos = int(pos) + 1;
            BeginTextEdit(obj, obj->GetRect());
            return;
        case OBJTYPE_OLE:
            if (m_pView)
                m_pView->PostCommand(ID_OLE_VERB_FIRST);
            return;
        case OBJTYPE_LINE: {
            LineSettings line;
            obj->GetLine(&line.shape, &line.width, &line.style);
            line.lineColor = obj->GetLineColor();
            line.fillColor = obj->GetFillColor();
            // Cancelling, like a freehand line, returns before the edit opens, so no step is made.
            if (line.shape == ID_LINE_FREEHAND || !m_pPrompts || !m_pPrompts->EditLineSettings(&line))
                return;
            CDocumentEdit edit(*this, QStringLiteral("線画設定"));
            CPageObject* changed = m_book.Change(obj);
            changed->SetLine(line.shape, line.width, line.style);
            // Only filled shapes keep a fill colour; the others hold 0 there, as ever.
            changed->SetLineColors(line.lineColor, IsFilledLineShape(line.shape) ? line.fillColor : 0);
            edit.Commit();
            return;
        }
        // This leaves the switch alone; the search goes on to the next selected object under the
        // point.
        default:
            break;
        }
    }
}
