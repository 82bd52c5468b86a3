// The colours of line drawings: the line's, and the fill's of the filled
// shapes, for the selected drawings and for the next ones the line tool makes.
#include "document/canvas_prompts.h"
#include "document/document_edit.h"
#include "document/page_canvas.h"

namespace {

bool TakesColor(const CPageObject& obj, int command)
{
    if (obj.GetType() != OBJTYPE_LINE)
        return false;
    int shape = 0, width = 0, style = 0;
    obj.GetLine(&shape, &width, &style);
    return command == ID_LINE_COLOR || IsFilledLineShape(shape);
}

}  // namespace

BOOL CPageCanvas::CanChooseLineColor(int command) const
{
    if (GetTool() == ID_TOOL_LINE)
        return TRUE;
    for (int index : PageList()) {
        const CPageObject* obj = GetObject(index);
        if (obj->IsSelected() && TakesColor(*obj, command))
            return TRUE;
    }
    return FALSE;
}

void CPageCanvas::ChooseLineColor(int command)
{
    const bool fill = command == ID_LINE_FILL_COLOR;
    std::vector<const CPageObject*> chosen;
    for (int index : PageList()) {
        const CPageObject* obj = GetObject(index);
        if (obj->IsSelected() && TakesColor(*obj, command))
            chosen.push_back(obj);
    }
    const bool forNew = GetTool() == ID_TOOL_LINE;
    if ((chosen.empty() && !forNew) || !m_pPrompts)
        return;
    // The chooser opens on the colour of the backmost chosen drawing, else on
    // that of new drawings.
    COLORREF color = fill ? GetDrawFillColor() : GetDrawLineColor();
    if (!chosen.empty())
        color = fill ? chosen.front()->GetFillColor() : chosen.front()->GetLineColor();
    const QString name = fill ? QStringLiteral("塗りの色") : QStringLiteral("線の色");
    if (!m_pPrompts->ChooseColor(&color, name))
        return;
    color &= 0x00FFFFFF;
    if (forNew) {
        if (fill)
            SetDrawFillColor(color);
        else
            SetDrawLineColor(color);
    }
    if (chosen.empty())
        return;
    CDocumentEdit edit(*this, name);
    for (const CPageObject* obj : chosen) {
        CPageObject* changed = m_book.Change(obj);
        if (fill)
            changed->SetLineColors(obj->GetLineColor(), color);
        else
            changed->SetLineColors(color, obj->GetFillColor());
    }
    edit.Commit();
}
