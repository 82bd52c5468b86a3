#include "document/line_tool.h"

#include "document/canvas_view.h"
#include "document/document_edit.h"
#include "document/page_canvas.h"
#include "document/page_geometry.h"

void CLineTool::OnPress(CPageCanvas& canvas, UINT, POINT p)
{
    canvas.BeginGestureEdit(QStringLiteral("線画"));
    canvas.DeselectAll();
    canvas.StartDrag(p);
    auto obj = std::make_unique<CPageObject>();
    obj->SetTypeAndRect(OBJTYPE_LINE, RECT{p.x, p.y, p.x, p.y});
    obj->SetLine(canvas.GetDrawShape(), canvas.GetDrawWidth(), canvas.GetDrawStyle());
    obj->SetLineColors(canvas.GetDrawLineColor(), IsFilledLineShape(canvas.GetDrawShape()) ? canvas.GetDrawFillColor() : 0);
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
    if (ICanvasView* view = canvas.GetView())
        view->WipeArea(ToPageRect(drag));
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
