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
#include "text/text_layout.h"

namespace {
RECT FrameAt(POINT topLeft, SIZE size)
{
    return RECT{topLeft.x, topLeft.y, ClampLong(std::int64_t(topLeft.x) + size.cx),
                ClampLong(std::int64_t(topLeft.y) + size.cy)};
}
}  // namespace

SIZE CPageCanvas::EstimateTextFrame(const std::string& text, BOOL wrap, bool vertical) const
{
    const std::int64_t h = m_fonts.Font(0).lfHeight;
    const std::int64_t magnitude = std::llabs(h);
    // A character height below 2 has no half width to count columns with: such a
    // font counts the page's width in bytes. Columns count down the page.
    const std::int64_t half = h / 2;
    const std::int64_t columns = half == 0 ? (vertical ? kPageAreaHeight : kPageAreaWidth)
                                           : (100 - (vertical ? kPageExtentHeight : kPageExtentWidth)) / half;
    const TextRules rules = GetTextRules();
    std::int64_t n = 0, rows = 0, readingRows = 0;
    LogicalLineReader reader(text);
    std::string_view line;
    while (reader.Next(&line)) {
        bool reading = false;
        const std::int64_t len = std::int64_t(EstimatedLineBytes(line, rules, &reading));
        std::int64_t lineRows = 1;
        if (wrap && columns > 0 && len > columns) {
            n = columns;
            lineRows = len / columns + (len % columns ? 1 : 0);
        } else {
            n = std::max(n, len);
        }
        rows += lineRows;
        readingRows += reading ? lineRows : 0;
    }
    std::int64_t length = n * magnitude / 2;
    if (length == 0)
        length = magnitude;
    // A height of 0 (the font's default size) would leave a frame nobody can click.
    if (length == 0)
        length = 1;
    // A row with readings is higher by their half-size characters.
    const std::int64_t depth = rows * (magnitude + 1) + readingRows * ((magnitude + 1) / 2);
    return vertical ? SIZE{ClampLong(depth), ClampLong(length)} : SIZE{ClampLong(length), ClampLong(depth)};
}

CPageObject* CPageCanvas::AddTextObject(const RECT& frame, std::string text, std::optional<bool> vertical)
{
    auto obj = std::make_unique<CPageObject>();
    obj->SetTypeAndRect(OBJTYPE_TEXT, frame);
    obj->SetText(std::move(text));
    const LOGFONT lf = vertical ? WithWritingDirection(m_fonts.Font(0), *vertical) : m_fonts.Font(0);
    obj->SetFont(&lf, m_fonts.Style(0), m_fonts.Color(0));
    return AddSelectedInFront(std::move(obj));
}

bool CPageCanvas::DefaultFontIsVertical() const { return IsVerticalFont(m_fonts.Font(0)); }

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
    const bool vertical = existing ? IsVerticalFont(existing->Record().m_logFont) : DefaultFontIsVertical();
    if (std::int64_t(frame.right) - frame.left < 10 || std::int64_t(frame.bottom) - frame.top < 10 || fit) {
        const SIZE size = EstimateTextFrame(text, TRUE, vertical);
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
        // What is split off a text keeps being written the way the text is.
        const CPageObject* edited = EditedObject();
        const bool vertical = edited ? IsVerticalFont(edited->Record().m_logFont) : DefaultFontIsVertical();
        const SIZE size = EstimateTextFrame(split, TRUE, vertical);
        AddTextObject(FrameAt(at, size), std::move(split), vertical);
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
        const bool vertical = IsVerticalFont(target->Record().m_logFont);
        changed->SetTypeAndRect(OBJTYPE_TEXT,
                                FrameAt(POINT{r.left, r.top}, EstimateTextFrame(joined, TRUE, vertical)));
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
    const SIZE size = EstimateTextFrame(text, FALSE, DefaultFontIsVertical());
    AddTextObject(FrameAt(VisibleCorner(), size), text);
    edit.Commit();
}

void CPageCanvas::RepositionInPlaceEdit()
{
    if (!m_editor.TextDialog())
        return;
    const RECT& drag = Tools().m_drag.m_rcDrag;
    const POINT scroll = VisibleCorner();
    // In the view's pixels, at its zoom.
    auto at = [this](LONG page, LONG corner) {
        return ClampLong((std::int64_t(page) - corner) * m_nZoom / 100);
    };
    m_editor.TextDialog()->MoveOverViewPoint(POINT{at(drag.left, scroll.x), at(drag.top, scroll.y)});
}

void CPageCanvas::CreateImportedText(const std::string& text)
{
    const bool vertical = DefaultFontIsVertical();
    SIZE size = EstimateTextFrame(text, TRUE, vertical);
    // Across the lines the page is the limit: further ones go to the next page.
    if (vertical)
        size.cx = std::min<LONG>(size.cx, kPageAreaWidth);
    else
        size.cy = std::min<LONG>(size.cy, kPageAreaHeight);
    const RECT frame{0, 0, size.cx, size.cy};
    CDocumentEdit edit(*this, QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ取り込み"));
    AddTextObject(frame, text);
    edit.Commit();
}
