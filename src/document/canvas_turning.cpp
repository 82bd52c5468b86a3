// Turning and mirroring the selected pictures and line drawings, and giving
// pictures their own size. Each command is one edit of the book.
#include "document/dib_helper.h"
#include "document/document_edit.h"
#include "document/page_canvas.h"
#include "document/page_geometry.h"
#include "platform/dib_transform.h"

namespace {

bool Quarter(int command) { return command == ID_OBJECT_ROTATE_RIGHT || command == ID_OBJECT_ROTATE_LEFT; }

DibTurn TurnOf(int command)
{
    switch (command) {
    case ID_OBJECT_ROTATE_RIGHT: return DibTurn::right;
    case ID_OBJECT_ROTATE_LEFT: return DibTurn::left;
    case ID_OBJECT_FLIP_HORZ: return DibTurn::mirror;
    default: return DibTurn::flip;
    }
}

// A straight line with both extents has a direction that turning and
// mirroring change; a level or upright one is the same line either way.
bool SlantedLine(const CPageObject& obj)
{
    int shape = 0, width = 0, style = 0;
    obj.GetLine(&shape, &width, &style);
    const RECT& r = obj.GetRect();
    return shape == ID_LINE_STRAIGHT && r.right != r.left && r.bottom != r.top;
}

bool Turns(const CPageObject& obj, int command)
{
    if (obj.GetType() == OBJTYPE_BITMAP)
        return obj.GetDibBlock() != nullptr;
    if (obj.GetType() == OBJTYPE_LINE)
        return Quarter(command) || SlantedLine(obj);
    return false;
}

// Moves a span [lo, hi) into [0, limit), as far as it fits; one longer than
// the page starts at 0.
void HoldInside(LONG& lo, LONG& hi, LONG limit)
{
    std::int64_t shift = 0;
    if (hi > limit)
        shift = std::int64_t(limit) - hi;
    if (std::int64_t(lo) + shift < 0)
        shift = -std::int64_t(lo);
    lo = ClampLong(lo + shift);
    hi = ClampLong(hi + shift);
}

// The frame a quarter turn gives: width and height exchanged about the same
// centre. Halves round down turning right and up turning left, so that a turn
// and its opposite give the frame back.
RECT TurnedFrame(const RECT& r, int command)
{
    const std::int64_t w = std::int64_t(r.right) - r.left, h = std::int64_t(r.bottom) - r.top;
    const std::int64_t cx2 = std::int64_t(r.left) + r.right, cy2 = std::int64_t(r.top) + r.bottom;
    auto halfDown = [](std::int64_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
    auto half = [&](std::int64_t v) { return command == ID_OBJECT_ROTATE_RIGHT ? halfDown(v) : -halfDown(-v); };
    const std::int64_t left = half(cx2 - h), top = half(cy2 - w);
    RECT turned{ClampLong(left), ClampLong(top), ClampLong(left + h), ClampLong(top + w)};
    HoldInside(turned.left, turned.right, kPageAreaWidth);
    HoldInside(turned.top, turned.bottom, kPageAreaHeight);
    return turned;
}

}  // namespace

BOOL CPageCanvas::CanTurnSelected(int command) const
{
    for (int index : PageList()) {
        const CPageObject* obj = GetObject(index);
        if (obj->IsSelected() && Turns(*obj, command))
            return TRUE;
    }
    return FALSE;
}

void CPageCanvas::TurnSelected(int command)
{
    const char* name = command == ID_OBJECT_ROTATE_RIGHT  ? "右へ90°回転"
                       : command == ID_OBJECT_ROTATE_LEFT ? "左へ90°回転"
                       : command == ID_OBJECT_FLIP_HORZ   ? "左右反転"
                                                          : "上下反転";
    CDocumentEdit edit(*this, QString::fromUtf8(name));
    for (int index : PageList()) {
        const CPageObject* obj = GetObject(index);
        if (!obj->IsSelected() || !Turns(*obj, command))
            continue;
        std::vector<std::uint8_t> turned;
        if (obj->GetType() == OBJTYPE_BITMAP) {
            turned = TransformDib(obj->GetDibBlock()->bytes(), TurnOf(command));
            // A picture that cannot be read stays as it is, frame and all.
            if (turned.empty())
                continue;
        }
        CPageObject* changed = m_book.Change(obj);
        if (!turned.empty()) {
            const DWORD size = DWORD(turned.size());
            // The colour table is the same, and so is the palette made from it.
            changed->SetDib(MakeDibBlock(std::move(turned)), size);
        }
        if (Quarter(command))
            changed->SetRect(TurnedFrame(changed->GetRect(), command));
        if (changed->GetType() == OBJTYPE_LINE && SlantedLine(*changed))
            changed->SetLineRising(changed->GetLineRising() ? FALSE : TRUE);
    }
    edit.RepaintAll();
    edit.Commit();
}

BOOL CPageCanvas::CanOriginalSizeSelected() const
{
    for (int index : PageList()) {
        const CPageObject* obj = GetObject(index);
        if (obj->IsSelected() && obj->GetType() == OBJTYPE_BITMAP && obj->GetDibBlock())
            return TRUE;
    }
    return FALSE;
}

void CPageCanvas::OriginalSizeSelected()
{
    CDocumentEdit edit(*this, QStringLiteral("元の大きさ"));
    for (int index : PageList()) {
        const CPageObject* obj = GetObject(index);
        if (!obj->IsSelected() || obj->GetType() != OBJTYPE_BITMAP || !obj->GetDibBlock())
            continue;
        const std::span<const std::uint8_t> dib = obj->GetDibBlock()->bytes();
        const int w = CDibHelper::GetDibWidth(dib), h = CDibHelper::GetDibHeight(dib);
        if (w <= 0 || h <= 0)
            continue;
        const RECT& r = obj->GetRect();
        const RECT sized{r.left, r.top, ClampLong(std::int64_t(r.left) + w), ClampLong(std::int64_t(r.top) + h)};
        if (sized != r)
            m_book.Change(obj)->SetRect(sized);
    }
    edit.Commit();
}
