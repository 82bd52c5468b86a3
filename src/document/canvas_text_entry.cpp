// Text entry through the text editing dialog: opening it for a new or an
// existing text, committing, splitting, joining, pasting plain text, and the
// frame a text gets when the user drew none.
#include <algorithm>
#include <cstdlib>

#include <unordered_set>

#include "document/canvas_prompts.h"
#include "document/document_edit.h"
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
    CTextToolState& entry = Tools().m_text;
    entry = CTextToolState{};
    m_editor.TextDialog() = m_pPrompts ? m_pPrompts->CreateTextEditDialog() : nullptr;
    entry.m_bInPlaceEditing = TRUE;
    if (m_editor.TextDialog())
        m_editor.TextDialog()->Show();
    EditorChanged();
}

// Nothing changes until the text is committed: that is the step.
void CPageCanvas::BeginTextEdit(const CPageObject* obj, const RECT& frame)
{
    Tools().m_press = CPressSelection{};
    Tools().m_drag.m_rcDrag = frame;
    CTextToolState& entry = Tools().m_text;
    entry.m_pEditObject = obj;
    entry.m_nEditSerial = obj ? obj->Serial() : 0;
    m_editor.TextDialog() = m_pPrompts ? m_pPrompts->CreateTextEditDialog() : nullptr;
    if (m_editor.TextDialog()) {
        m_editor.TextDialog()->Show();
        m_editor.TextDialog()->SetEditText(obj ? obj->Text() : std::string());
    }
    entry.m_bInPlaceEditing = TRUE;
    EditorChanged();
}

void CPageCanvas::EditSelectedText()
{
    const std::vector<int>& list = PageList();
    for (std::size_t pos = 0; pos < list.size(); ++pos) {
        const CPageObject* obj = GetObject(list[pos]);
        if (obj->IsSelected() && obj->GetType() == OBJTYPE_TEXT) {
            Tools().m_text.m_nEditListPos = int(pos) + 1;
            BeginTextEdit(obj, obj->GetRect());
            return;
        }
    }
}

const CPageObject* CPageCanvas::EditedObject() const
{
    const CTextToolState& entry = Tools().m_text;
    if (!entry.m_pEditObject)
        return nullptr;
    for (const PageObjectPtr& obj : Objects())
        if (obj.get() == entry.m_pEditObject && obj->Serial() == entry.m_nEditSerial)
            return obj.get();
    return nullptr;
}

void CPageCanvas::CloseTextEntry()
{
    m_editor.TextDialog().reset();
    Tools().m_text = CTextToolState{};
    Tools().m_press = CPressSelection{};
    EditorChanged();
}

void CPageCanvas::RecordPressSelection()
{
    // Only objects still there and still deselected: the press's deselection is
    // what the step takes back, nothing the user did since.
    std::vector<std::pair<const CPageObject*, std::uint64_t>> deselected = std::move(Tools().m_press.m_deselected);
    Tools().m_press = CPressSelection{};
    if (deselected.empty())
        return;
    std::unordered_set<const CPageObject*> present;
    for (const PageObjectPtr& obj : Objects())
        present.insert(obj.get());
    for (const auto& [obj, serial] : deselected)
        if (present.count(obj) && obj->Serial() == serial && !obj->IsSelected())
            m_book.RecordSelectedBefore(obj);
}

BOOL CPageCanvas::EndTextEdit()
{
    std::optional<std::string> typed = m_editor.TextDialog() ? m_editor.TextDialog()->GetEditText() : std::string();
    if (!typed)
        return FALSE;
    const std::string& text = *typed;
    CTextToolState& entry = Tools().m_text;
    if (text.empty()) {
        CloseTextEntry();
        // As after any entry: the next click selects rather than opening another window.
        SetTool(ID_TOOL_CURSOR);
        return TRUE;
    }
    RECT& frame = Tools().m_drag.m_rcDrag;
    // The object being edited, wherever it is now; if it went while the dialog
    // was open, the text becomes a new one on this page rather than being lost.
    const CPageObject* existing = EditedObject();
    CDocumentEdit edit(*this, existing ? QStringLiteral("テキスト編集") : QStringLiteral("テキスト入力"));
    if (!existing)
        RecordPressSelection();
    if (existing)
        frame = existing->GetRect();
    const BOOL fit = entry.m_bFitNextText;
    m_editor.TextDialog().reset();
    entry = CTextToolState{};
    if (std::int64_t(frame.right) - frame.left < 10 || std::int64_t(frame.bottom) - frame.top < 10 || fit) {
        const SIZE size = EstimateTextFrame(text, TRUE);
        frame = FrameAt(POINT{frame.left, frame.top}, size);
    }
    if (existing) {
        CPageObject* changed = m_book.Change(existing);
        changed->SetText(text);
        changed->SetTypeAndRect(OBJTYPE_TEXT, frame);
    } else {
        AddTextObject(frame, text);
    }
    Tools().m_nTool = ID_TOOL_CURSOR;
    edit.Commit();
    EditorChanged();
    return TRUE;
}

BOOL CPageCanvas::SplitText()
{
    if (!m_editor.TextDialog())
        return FALSE;
    CDocumentEdit edit(*this, QStringLiteral("テキスト分割"));
    std::string split = m_editor.TextDialog()->GetSplitText();
    if (!split.empty()) {
        Tools().m_text.m_bFitNextText = TRUE;
        const RECT& drag = Tools().m_drag.m_rcDrag;
        const POINT at{ClampLong(std::int64_t(drag.left) + 20), ClampLong(std::int64_t(drag.top) + 20)};
        const SIZE size = EstimateTextFrame(split, TRUE);
        AddTextObject(FrameAt(at, size), std::move(split));
        DeselectAll();
    }
    // A text the dialog refuses keeps the entry open; what was split off stays.
    const BOOL ended = EndTextEdit();
    edit.Commit();
    return ended;
}

void CPageCanvas::JoinTexts()
{
    CDocumentEdit edit(*this, QStringLiteral("ﾃｷｽﾄ結合"));
    const CPageObject* target = nullptr;
    std::string joined;
    for (int index : PageList()) {
        const CPageObject* obj = GetObject(index);
        if (!obj->IsSelected())
            continue;
        if (obj->GetType() != OBJTYPE_TEXT) {
            m_book.Select(obj, false);
        } else if (!target) {
            target = obj;
            m_book.Select(obj, false);
            joined = obj->Text();
        } else {
            joined += obj->Text();
        }
    }
    if (target) {
        const RECT r = target->GetRect();
        CPageObject* changed = m_book.Change(target);
        changed->SetText(joined);
        changed->SetTypeAndRect(OBJTYPE_TEXT, FrameAt(POINT{r.left, r.top}, EstimateTextFrame(joined, TRUE)));
    }
    RemoveSelected();
    edit.Commit();
}

ITextEditDialog* CPageCanvas::BeginTextPaste()
{
    BeginGestureEdit(QStringLiteral("貼り付け"));
    DeselectAll();
    m_editor.TextDialog() = m_pPrompts ? m_pPrompts->CreateTextEditDialog() : nullptr;
    return m_editor.TextDialog().get();
}

void CPageCanvas::EndTextPaste()
{
    if (m_editor.TextDialog()) {
        std::optional<std::string> text = m_editor.TextDialog()->GetEditText();
        m_editor.TextDialog().reset();
        if (text && !text->empty())
            PasteText(*text);
    }
    EndGestureEdit();
}

void CPageCanvas::PasteText(const std::string& text)
{
    // A pasted text is a change like any other: closing must ask about it.
    CDocumentEdit edit(*this, QStringLiteral("貼り付け"));
    const SIZE size = EstimateTextFrame(text, FALSE);
    AddTextObject(FrameAt(VisibleCorner(), size), text);
    edit.Commit();
}

void CPageCanvas::RepositionInPlaceEdit()
{
    if (!m_editor.TextDialog())
        return;
    const RECT& drag = Tools().m_drag.m_rcDrag;
    const POINT scroll = VisibleCorner();
    m_editor.TextDialog()->MoveOverViewPoint(
        POINT{ClampLong(std::int64_t(drag.left) - scroll.x), ClampLong(std::int64_t(drag.top) - scroll.y)});
}

void CPageCanvas::CreateImportedText(const std::string& text)
{
    SIZE size = EstimateTextFrame(text, TRUE);
    size.cy = std::min<LONG>(size.cy, kPageAreaHeight);
    const RECT frame{0, 0, size.cx, size.cy};
    CDocumentEdit edit(*this, QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ取り込み"));
    AddTextObject(frame, text);
    edit.Commit();
}
