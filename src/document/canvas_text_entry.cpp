// Text entry through the text dialog: what the canvas does when a text is begun
// and committed. The dialog is the view's.
#include <cstdlib>

#include "document/canvas_view.h"
#include "document/page_canvas.h"
#include "document/page_geometry.h"

SIZE CPageCanvas::EstimateTextFrame(const std::string& text, BOOL wrap) const
{
    const std::int64_t h = m_fonts.Font(0).lfHeight;
    const std::int64_t magnitude = std::llabs(h);
    // A character height below 2 has no half width to count columns with.
    const std::int64_t half = h / 2;
    const std::int64_t columns = half == 0 ? kPageAreaWidth : (100 - kPageExtentWidth) / half;
    std::int64_t n = 0, rows = 0;
    std::string_view rest(text);
    for (;;) {
        const std::size_t cut = rest.find("\r\n");
        const std::int64_t len = std::int64_t(cut == std::string_view::npos ? rest.size() : cut);
        if (wrap && columns > 0 && len > columns) {
            n = columns;
            rows += len / columns + (len % columns ? 1 : 0);
        } else {
            rows += 1;
            n = std::max(n, len);
        }
        if (cut == std::string_view::npos)
            break;
        rest.remove_prefix(cut + 2);
    }
    std::int64_t width = n * magnitude / 2;
    if (width == 0)
        width = magnitude;
    return SIZE{ClampLong(width), ClampLong(rows * (magnitude + 1))};
}

void CPageCanvas::BeginTextEdit(CPageObject* obj, const RECT& frame)
{
    DiscardSnapshot();
    TakeSnapshot();
    m_tools.m_drag.m_rcDrag = frame;
    m_tools.m_text.m_bInPlaceEditing = TRUE;
    SetModified();
    if (m_pView)
        m_pView->OpenTextEntry(obj ? obj->Text() : std::string());
}

void CPageCanvas::EditSelectedText()
{
    const std::vector<int>& list = PageList();
    for (std::size_t pos = 0; pos < list.size(); ++pos) {
        CPageObject* obj = GetObject(list[pos]);
        if (obj->IsSelected() && obj->GetType() == OBJTYPE_TEXT) {
            m_tools.m_text.m_nEditListPos = int(pos) + 1;
            BeginTextEdit(obj, obj->GetRect());
            return;
        }
    }
}

void CPageCanvas::EndTextEdit(const std::string& text)
{
    CTextToolState& entry = m_tools.m_text;
    if (text.empty()) {
        entry = CTextToolState{};
        return;
    }
    RECT& frame = m_tools.m_drag.m_rcDrag;
    CPageObject* existing = nullptr;
    if (entry.m_nEditListPos > 0 && std::size_t(entry.m_nEditListPos) <= PageList().size()) {
        existing = PageListObject(entry.m_nEditListPos - 1);
        frame = existing->GetRect();
    }
    entry.m_bInPlaceEditing = FALSE;
    if (std::int64_t(frame.right) - frame.left < 10 || std::int64_t(frame.bottom) - frame.top < 10 ||
        entry.m_bFitNextText) {
        entry.m_bFitNextText = FALSE;
        const SIZE size = EstimateTextFrame(text, TRUE);
        frame.right = ClampLong(std::int64_t(frame.left) + size.cx);
        frame.bottom = ClampLong(std::int64_t(frame.top) + size.cy);
    }
    if (existing) {
        existing->SetText(text);
        existing->SetTypeAndRect(OBJTYPE_TEXT, frame);
    } else {
        auto obj = std::make_unique<CPageObject>();
        obj->SetTypeAndRect(OBJTYPE_TEXT, frame);
        obj->SetText(text);
        obj->SetFont(&m_fonts.Font(0), m_fonts.Style(0), m_fonts.Color(0));
        obj->SetZOrder(GetPageListCount());
        obj->SetTransparent(FALSE);
        obj->SetPage(GetCurPage());
        obj->SetSelected(TRUE);
        ++m_nSelCount;
        AddObject(std::move(obj));
        RebuildPageList();
    }
    entry.m_nEditListPos = 0;
    m_tools.m_nTool = ID_TOOL_CURSOR;
    Repaint();
    SetModified();
}

void CPageCanvas::PasteText(const std::string& text)
{
    TakeSnapshot();
    const POINT at = GetScrollOffset();
    const SIZE size = EstimateTextFrame(text, FALSE);
    auto obj = std::make_unique<CPageObject>();
    obj->SetTypeAndRect(OBJTYPE_TEXT, RECT{at.x, at.y, ClampLong(std::int64_t(at.x) + size.cx),
                                           ClampLong(std::int64_t(at.y) + size.cy)});
    obj->SetText(text);
    obj->SetFont(&m_fonts.Font(0), m_fonts.Style(0), m_fonts.Color(0));
    obj->SetZOrder(GetPageListCount());
    obj->SetTransparent(FALSE);
    obj->SetPage(GetCurPage());
    obj->SetSelected(TRUE);
    ++m_nSelCount;
    AddObject(std::move(obj));
    RebuildPageList();
    Repaint();
    // A pasted text is a change like any other: closing must ask about it.
    SetModified();
}
