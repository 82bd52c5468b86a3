/*
 * Turns a press, drag and release into the band from which a new text begins.
 */
#include "document/text_tool.h"

#include "document/cursor_tool.h"
#include "document/page_canvas.h"

void CTextTool::OnPress(CPageCanvas& canvas, UINT, POINT p)
{
    // Filled before DeselectAll, while the selected flags still tell which objects to list.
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
