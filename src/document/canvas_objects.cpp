// Commands on whole objects: delete, transparency, stacking, alignment, and
// bitmaps placed from files. Each is one edit of the book.
#include <algorithm>
#include <unordered_set>

#include "document/dib_helper.h"
#include "document/document_edit.h"
#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "document/page_geometry.h"

// Commands open a CDocumentEdit, change objects through m_book and commit. Most walk the current
// page's drawing list, back to front, and those that add, remove or reorder objects rebuild that
// list afterwards. New bitmaps and embedded items both go in through AddSelectedInFront. Renumber,
// RemoveSelected and AddSelectedInFront open no edit themselves, so a caller must have one open.
void CPageCanvas::Renumber(const std::vector<int>& order)
{
    LONG z = 0;
    for (int index : order) {
        const CPageObject* obj = GetObject(index);
        // An object already at its place is not recorded as changed. Positions 0, 2, 1 in the new
        // order leave the first alone and turn the others into 1 and 2.
        if (obj->GetZOrder() != z)
            m_book.Change(obj)->SetZOrder(z);
        ++z;
    }
}

void CPageCanvas::DeleteSelected()
{
    CDocumentEdit edit(*this, QStringLiteral("削除"));
    RemoveSelected();
    edit.Commit();
}

void CPageCanvas::RemoveSelected()
{
    // Collected as pointers before the removal, because the drawing list holds indices that
    // removing objects shifts.
    std::vector<const CPageObject*> drawn;
    for (int index : PageList())
        drawn.push_back(GetObject(index));
    const UINT page = GetCurPage();
    // Takes out the whole page, kept objects included; the loops below put back what stays, which
    // also brings the kept objects into drawing order in the book.
    const std::vector<CPageObject*> removed = m_book.Remove([page](const CPageObject& obj) { return obj.GetPage() == page; });
    // The kept objects of the page go back in drawing order, numbered afresh.
    std::unordered_set<const CPageObject*> listed(drawn.begin(), drawn.end());
    LONG z = 0;
    for (const CPageObject* obj : drawn) {
        if (obj->IsSelected())
            continue;
        CPageObject* kept = m_book.Change(obj);
        // The counter advances for kept objects alone: with A, B, C drawn and B selected, A gets 0
        // and C gets 1, leaving no gap.
        kept->SetZOrder(z++);
        m_book.Reappend(kept);
    }
    // Objects the drawing list leaves out (a repeated position) stay as they were.
    for (CPageObject* obj : removed)
        if (!listed.count(obj))
            m_book.Reappend(obj);
    RebuildPageList();
}

// Any non-zero `on` is stored as TRUE, the value 1 that AnySelectedTransparent compares with.
// Selected objects other than texts and bitmaps are passed over.
void CPageCanvas::SetTransparency(BOOL on)
{
    CDocumentEdit edit(*this, QStringLiteral("透かし"));
    for (int index : PageList()) {
        const CPageObject* obj = GetObject(index);
        if (obj->IsSelected() && (obj->GetType() == OBJTYPE_TEXT || obj->GetType() == OBJTYPE_BITMAP))
            m_book.Change(obj)->SetTransparent(on ? TRUE : FALSE);
    }
    edit.RepaintAll();
    edit.Commit();
}

BOOL CPageCanvas::AnySelectedTransparent() const
{
    for (int index : PageList()) {
        const CPageObject* obj = GetObject(index);
        if (obj->IsSelected() && (obj->GetType() == OBJTYPE_TEXT || obj->GetType() == OBJTYPE_BITMAP) &&
            obj->GetTransparent() == 1)
            return TRUE;
    }
    return FALSE;
}

void CPageCanvas::Restack(StackMove how)
{
    // Indexed by the value of `how`, so the names must stay in the order of the StackMove
    // enumerators.
    static const char* const kNames[] = {"１つ前へ", "１つ後ろへ", "一番前へ", "一番後ろへ"};
    CDocumentEdit edit(*this, QString::fromUtf8(kNames[int(how)]));
    std::vector<int> list = PageList();
    const std::size_t n = list.size();
    const bool towardFront = how == StackMove::forward || how == StackMove::toFront;
    // The first selected object not already at that end moves.
    for (std::size_t i = 0; i < n; ++i) {
        // Skipping an object already at the end also keeps the neighbour used below, at + 1 or at
        // - 1, inside the list.
        if (!GetObject(list[i])->IsSelected() || (towardFront ? i + 1 == n : i == 0))
            continue;
        const auto at = list.begin() + std::ptrdiff_t(i);
        switch (how) {
        case StackMove::forward: std::iter_swap(at, at + 1); break;
        case StackMove::backward: std::iter_swap(at, at - 1); break;
        // Rotating keeps the others in order: moving B of A, B, C, D to the front gives A, C, D,
        // B, and moving C to the back gives C, A, B, D.
        case StackMove::toFront: std::rotate(at, at + 1, list.end()); break;
        case StackMove::toBack: std::rotate(list.begin(), at, at + 1); break;
        }
        // Ends the loop after one move, so further selected objects stay where they are.
        break;
    }
    // Positions are written first, since the rebuilt list is derived from them.
    Renumber(list);
    RebuildPageList();
    DeselectAll();
    edit.Commit();
}

void CPageCanvas::AlignSelected(int command)
{
    const char* name = command == ID_OBJECT_ALIGN_LEFT ? "左寄せ" : command == ID_OBJECT_ALIGN_CENTER ? "中央" : "右寄せ";
    CDocumentEdit edit(*this, QString::fromUtf8(name));
    for (int index : PageList()) {
        const CPageObject* obj = GetObject(index);
        if (!obj->IsSelected())
            continue;
        RECT r = obj->GetRect();
        // The shift is worked out in 64 bits, so coordinates near the ends of LONG do not overflow
        // before the clamp.
        std::int64_t dx = 0;
        switch (command) {
        case ID_OBJECT_ALIGN_LEFT: dx = -std::int64_t(r.left); break;
        // Half the page width less half the object's, less its left edge. On a page 1000 wide, 100
        // to 300 gives -100 + 500 - 100 = 300, so the object moves to 400 to 600.
        case ID_OBJECT_ALIGN_CENTER: dx = (std::int64_t(r.left) - r.right) / 2 + kPageAreaWidth / 2 - r.left; break;
        case ID_OBJECT_ALIGN_RIGHT: dx = kPageAreaWidth - std::int64_t(r.right); break;
        default: break;
        }
        // Both edges take the same shift, which keeps the width unless a clamp cuts in.
        r.left = ClampLong(r.left + dx);
        r.right = ClampLong(r.right + dx);
        m_book.Change(obj)->SetTypeAndRect(obj->GetType(), r);
    }
    edit.Commit();
}

// A null bitmap returns before the edit opens, so the selection stays. The returned pointer is not
// the caller's to free: the object was handed to the book.
const CPageObject* CPageCanvas::AddBitmapObject(HDIB dib, DWORD size, POINT topLeft, const QString& stepName)
{
    if (!dib)
        return nullptr;
    CDocumentEdit edit(*this, stepName);
    DeselectAll();
    const int width = CDibHelper::GetDibWidth(dib->bytes()), height = CDibHelper::GetDibHeight(dib->bytes());
    auto obj = std::make_unique<CPageObject>();
    obj->SetTypeAndRect(OBJTYPE_BITMAP, RECT{topLeft.x, topLeft.y, ClampLong(std::int64_t(topLeft.x) + width),
                                             ClampLong(std::int64_t(topLeft.y) + height)});
    obj->SetDib(dib, size);
    auto palette = std::make_shared<CPalette>();
    // The palette is attached only when one could be made from the bitmap.
    if (CDibHelper::MakeDibPalette(dib, palette.get()))
        obj->SetPalette(palette);
    const CPageObject* added = AddSelectedInFront(std::move(obj));
    edit.Commit();
    return added;
}

// Does not clear an earlier selection; callers that want the new object selected alone deselect
// first.
CPageObject* CPageCanvas::AddSelectedInFront(PageObjectPtr obj)
{
    // The count is taken before the object joins the list: with positions 0 to 2 in use, the new
    // one gets 3.
    obj->SetZOrder(GetPageListCount());
    obj->SetPage(GetCurPage());
    obj->SetSelected(TRUE);
    CPageObject* added = m_book.Append(std::move(obj));
    RebuildPageList();
    return added;
}

BOOL CPageCanvas::PlaceDroppedBitmap(const QString& path, int index, Status* why)
{
    DWORD size = 0;
    Status status;
    HDIB dib = CDibHelper::LoadPictureFile(path, &size, &status);
    // Filled in on success as well as failure; `why` may be null.
    if (why)
        *why = status;
    // A file that cannot be loaded places nothing, and keeps the selection and undo.
    if (!dib)
        return FALSE;
    const POINT scroll = VisibleCorner();
    // Files dropped together are staggered by 20 units each way: index 0 sits at the visible
    // corner, index 2 is 40 units right and down.
    const std::int64_t step = 20 * std::int64_t(index);
    AddBitmapObject(dib, size, POINT{ClampLong(scroll.x + step), ClampLong(scroll.y + step)},
                    QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟ貼り付け"));
    return TRUE;
}

const CPageObject* CPageCanvas::CreateOleObject(CKivelonCntrItem* item, SIZE size)
{
    CDocumentEdit edit(*this, QStringLiteral("新規OLEｵﾌﾞｼﾞｪｸﾄ"));
    DeselectAll();
    // 10 units inside the visible corner of the page.
    const POINT s = VisibleCorner();
    const std::int64_t left = 10 + std::int64_t(s.x), top = 10 + std::int64_t(s.y);
    auto obj = std::make_unique<CPageObject>();
    // With the corner at (100, 50) and a size of 200 by 80, the frame is 110, 60, 310, 140.
    obj->SetTypeAndRect(OBJTYPE_OLE, RECT{ClampLong(left), ClampLong(top), ClampLong(left + size.cx),
                                          ClampLong(top + size.cy)});
    obj->SetItem(item);
    const CPageObject* added = AddSelectedInFront(std::move(obj));
    edit.Commit();
    return added;
}

CKivelonCntrItem* CPageCanvas::SelectedItem() const
{
    // Exactly one object selected, and that one an embedded item.
    if (GetSelCount() != 1 || GetSelectedTypes() != SELTYPE_OLE)
        return nullptr;
    const CPageObject* obj = FindSelected(OBJTYPE_OLE);
    return obj ? obj->GetItem() : nullptr;
}
