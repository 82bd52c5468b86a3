// Text entry through the text editing dialog: opening it for a new or an
// existing text, committing, splitting, joining, pasting plain text, and the
// frame a text gets when the user drew none.
#include <algorithm>
#include <cstdlib>

#include "document/canvas_view.h"
#include "document/page_canvas.h"
#include "document/page_geometry.h"

namespace {
RECT FrameAt(POINT topLeft, SIZE size)
{
    return RECT{topLeft.x, topLeft.y, ClampLong(std::int64_t(topLeft.x) + size.cx),
                ClampLong(std::int64_t(topLeft.y) + size.cy)};
}
}  // namespace

SIZE CPageCanvas::EstimateTextFrame(const std::string& text, BOOL wrap) const
{
    const std::int64_t h = m_fonts.Font(0).lfHeight;
    const std::int64_t magnitude = std::llabs(h);
    // A character height below 2 has no half width to count columns with: such a
    // font counts the page's width in bytes.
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
    // A height of 0 (the font's default size) would leave a frame nobody can click.
    if (width == 0)
        width = 1;
    return SIZE{ClampLong(width), ClampLong(rows * (magnitude + 1))};
}

CPageObject* CPageCanvas::AddTextObject(const RECT& frame, std::string text)
{
    auto obj = std::make_unique<CPageObject>();
    obj->SetTypeAndRect(OBJTYPE_TEXT, frame);
    obj->SetText(std::move(text));
    obj->SetFont(&m_fonts.Font(0), m_fonts.Style(0), m_fonts.Color(0));
    return AddSelectedInFront(std::move(obj));
}

void CPageCanvas::BeginNewText()
{
    CTextToolState& entry = m_tools.m_text;
    entry = CTextToolState{};
    m_pInPlaceEdit = m_pView ? m_pView->CreateTextEditDialog() : nullptr;
    entry.m_bInPlaceEditing = TRUE;
    if (m_pInPlaceEdit)
        m_pInPlaceEdit->Show();
}

void CPageCanvas::BeginTextEdit(CPageObject* obj, const RECT& frame)
{
    DiscardSnapshot();
    TakeSnapshot();
    m_tools.m_drag.m_rcDrag = frame;
    CTextToolState& entry = m_tools.m_text;
    entry.m_pEditObject = obj;
    entry.m_nEditSerial = obj ? obj->Serial() : 0;
    m_pInPlaceEdit = m_pView ? m_pView->CreateTextEditDialog() : nullptr;
    if (m_pInPlaceEdit) {
        m_pInPlaceEdit->Show();
        m_pInPlaceEdit->SetEditText(obj ? obj->Text() : std::string());
    }
    entry.m_bInPlaceEditing = TRUE;
    SetModified();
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

CPageObject* CPageCanvas::EditedObject() const
{
    const CTextToolState& entry = m_tools.m_text;
    if (!entry.m_pEditObject)
        return nullptr;
    for (const PageObjectPtr& obj : Objects())
        if (obj.get() == entry.m_pEditObject && obj->Serial() == entry.m_nEditSerial)
            return obj.get();
    return nullptr;
}

void CPageCanvas::CloseTextEntry()
{
    m_pInPlaceEdit.reset();
    m_tools.m_text = CTextToolState{};
}

BOOL CPageCanvas::EndTextEdit()
{
    std::optional<std::string> typed = m_pInPlaceEdit ? m_pInPlaceEdit->GetEditText() : std::string();
    if (!typed)
        return FALSE;
    const std::string& text = *typed;
    CTextToolState& entry = m_tools.m_text;
    if (text.empty()) {
        CloseTextEntry();
        // As after any entry: the next click selects rather than opening another window.
        m_tools.m_nTool = ID_TOOL_CURSOR;
        return TRUE;
    }
    RECT& frame = m_tools.m_drag.m_rcDrag;
    // The object being edited, wherever it is now; if it went while the dialog
    // was open, the text becomes a new one on this page rather than being lost.
    CPageObject* existing = EditedObject();
    if (existing)
        frame = existing->GetRect();
    const BOOL fit = entry.m_bFitNextText;
    m_pInPlaceEdit.reset();
    entry = CTextToolState{};
    if (std::int64_t(frame.right) - frame.left < 10 || std::int64_t(frame.bottom) - frame.top < 10 || fit) {
        const SIZE size = EstimateTextFrame(text, TRUE);
        frame = FrameAt(POINT{frame.left, frame.top}, size);
    }
    if (existing) {
        existing->SetText(text);
        existing->SetTypeAndRect(OBJTYPE_TEXT, frame);
    } else {
        AddTextObject(frame, text);
    }
    m_tools.m_nTool = ID_TOOL_CURSOR;
    Repaint();
    SetModified();
    return TRUE;
}

void CPageCanvas::SplitText()
{
    if (!m_pInPlaceEdit)
        return;
    std::string split = m_pInPlaceEdit->GetSplitText();
    if (split.empty())
        return;
    m_tools.m_text.m_bFitNextText = TRUE;
    const RECT& drag = m_tools.m_drag.m_rcDrag;
    const POINT at{ClampLong(std::int64_t(drag.left) + 20), ClampLong(std::int64_t(drag.top) + 20)};
    const SIZE size = EstimateTextFrame(split, TRUE);
    AddTextObject(FrameAt(at, size), std::move(split));
    Repaint();
    DeselectAll();
}

void CPageCanvas::JoinTexts()
{
    DiscardSnapshot();
    TakeSnapshot();
    CPageObject* target = nullptr;
    std::string joined;
    for (int index : PageList()) {
        CPageObject* obj = GetObject(index);
        if (!obj->IsSelected())
            continue;
        if (obj->GetType() != OBJTYPE_TEXT) {
            obj->SetSelected(FALSE);
            --m_nSelCount;
        } else if (!target) {
            target = obj;
            obj->SetSelected(FALSE);
            joined = obj->Text();
        } else {
            joined += obj->Text();
        }
    }
    if (target) {
        const RECT& r = target->GetRect();
        target->SetText(joined);
        target->SetTypeAndRect(OBJTYPE_TEXT, FrameAt(POINT{r.left, r.top}, EstimateTextFrame(joined, TRUE)));
    }
    RemoveSelected();
}

ITextEditDialog* CPageCanvas::BeginTextPaste()
{
    DeselectAll();
    DiscardSnapshot();
    TakeSnapshot();
    m_pInPlaceEdit = m_pView ? m_pView->CreateTextEditDialog() : nullptr;
    return m_pInPlaceEdit.get();
}

void CPageCanvas::EndTextPaste()
{
    if (!m_pInPlaceEdit)
        return;
    std::optional<std::string> text = m_pInPlaceEdit->GetEditText();
    m_pInPlaceEdit.reset();
    if (text && !text->empty())
        PasteText(*text);
}

void CPageCanvas::PasteText(const std::string& text)
{
    const SIZE size = EstimateTextFrame(text, FALSE);
    AddTextObject(FrameAt(GetScrollOffset(), size), text);
    Repaint();
    // A pasted text is a change like any other: closing must ask about it.
    SetModified();
}

void CPageCanvas::RepositionInPlaceEdit()
{
    if (!m_pInPlaceEdit)
        return;
    const RECT& drag = m_tools.m_drag.m_rcDrag;
    const POINT scroll = GetScrollOffset();
    m_pInPlaceEdit->MoveOverViewPoint(
        POINT{ClampLong(std::int64_t(drag.left) - scroll.x), ClampLong(std::int64_t(drag.top) - scroll.y)});
}
