// Commands on whole objects: delete, transparency, stacking, alignment, and
// bitmaps placed from files.
#include <algorithm>
#include <unordered_map>

#include "document/canvas_view.h"
#include "document/dib_helper.h"
#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "document/page_geometry.h"

void CPageCanvas::Repaint()
{
    if (m_pView)
        m_pView->InvalidateAll(true);
}

void CPageCanvas::Renumber(const std::vector<int>& order)
{
    LONG z = 0;
    for (int index : order)
        GetObject(index)->SetZOrder(z++);
}

void CPageCanvas::DeleteSelected()
{
    TakeSnapshot();
    RemoveSelected();
}

void CPageCanvas::RemoveSelected()
{
    std::vector<CPageObject*> drawn;
    for (int index : PageList())
        drawn.push_back(GetObject(index));
    std::unordered_map<CPageObject*, PageObjectPtr> removed;
    for (auto& obj : RemovePageObjects(GetCurPage()))
        removed.emplace(obj.get(), std::move(obj));
    // The kept objects of the page go back in drawing order, numbered afresh.
    LONG z = 0;
    for (CPageObject* obj : drawn) {
        auto it = removed.find(obj);
        if (obj->IsSelected()) {
            AddDirtyRect(obj->GetRect());
        } else {
            obj->SetZOrder(z++);
            AddObject(std::move(it->second));
        }
        removed.erase(it);
    }
    // Objects the drawing list leaves out (a repeated position) stay as they were.
    for (auto& [obj, owned] : removed)
        AddObject(std::move(owned));
    m_nSelCount = 0;
    FlushDirtyRect();
    RebuildPageList();
    Repaint();
    SetModified();
}

void CPageCanvas::SetTransparency(BOOL on)
{
    for (int index : PageList()) {
        CPageObject* obj = GetObject(index);
        if (obj->IsSelected() && (obj->GetType() == OBJTYPE_TEXT || obj->GetType() == OBJTYPE_BITMAP))
            obj->SetTransparent(on ? TRUE : FALSE);
    }
    Repaint();
    SetModified();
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
    TakeSnapshot();
    std::vector<int> list = PageList();
    const std::size_t n = list.size();
    const bool towardFront = how == StackMove::forward || how == StackMove::toFront;
    // The first selected object not already at that end moves.
    for (std::size_t i = 0; i < n; ++i) {
        if (!GetObject(list[i])->IsSelected() || (towardFront ? i + 1 == n : i == 0))
            continue;
        AddDirtyRect(GetObject(list[i])->GetRect());
        const auto at = list.begin() + std::ptrdiff_t(i);
        switch (how) {
        case StackMove::forward: std::iter_swap(at, at + 1); break;
        case StackMove::backward: std::iter_swap(at, at - 1); break;
        case StackMove::toFront: std::rotate(at, at + 1, list.end()); break;
        case StackMove::toBack: std::rotate(list.begin(), at, at + 1); break;
        }
        break;
    }
    FlushDirtyRect();
    Renumber(list);
    SetModified();
    RebuildPageList();
    DeselectAll();
}

void CPageCanvas::AlignSelected(int command)
{
    for (int index : PageList()) {
        CPageObject* obj = GetObject(index);
        if (!obj->IsSelected())
            continue;
        RECT r = obj->GetRect();
        std::int64_t dx = 0;
        switch (command) {
        case ID_OBJECT_ALIGN_LEFT: dx = -std::int64_t(r.left); break;
        case ID_OBJECT_ALIGN_CENTER: dx = (std::int64_t(r.left) - r.right) / 2 + kPageAreaWidth / 2 - r.left; break;
        case ID_OBJECT_ALIGN_RIGHT: dx = kPageAreaWidth - std::int64_t(r.right); break;
        default: break;
        }
        r.left = ClampLong(r.left + dx);
        r.right = ClampLong(r.right + dx);
        obj->SetTypeAndRect(obj->GetType(), r);
    }
    Repaint();
    SetModified();
}

CPageObject* CPageCanvas::AddBitmapObject(HDIB dib, DWORD size, POINT topLeft)
{
    if (!dib)
        return nullptr;
    const int width = CDibHelper::GetDibWidth(dib->bytes()), height = CDibHelper::GetDibHeight(dib->bytes());
    auto obj = std::make_unique<CPageObject>();
    obj->SetTypeAndRect(OBJTYPE_BITMAP, RECT{topLeft.x, topLeft.y, ClampLong(std::int64_t(topLeft.x) + width),
                                             ClampLong(std::int64_t(topLeft.y) + height)});
    obj->SetDib(dib, size);
    auto palette = std::make_shared<CPalette>();
    if (CDibHelper::MakeDibPalette(dib, palette.get()))
        obj->SetPalette(palette);
    return AddSelectedInFront(std::move(obj));
}

CPageObject* CPageCanvas::AddSelectedInFront(PageObjectPtr obj)
{
    obj->SetZOrder(GetPageListCount());
    obj->SetPage(GetCurPage());
    obj->SetSelected(TRUE);
    ++m_nSelCount;
    CPageObject* added = AddObject(std::move(obj));
    RebuildPageList();
    return added;
}

BOOL CPageCanvas::PlaceDroppedBitmap(const QString& path, int index, Status* why)
{
    DWORD size = 0;
    Status status;
    HDIB dib = CDibHelper::LoadPictureFile(path, &size, &status);
    if (why)
        *why = status;
    // A file that cannot be loaded places nothing, and keeps the selection and undo.
    if (!dib)
        return FALSE;
    TakeSnapshot();
    DeselectAll();
    const POINT scroll = GetScrollOffset();
    const std::int64_t step = 20 * std::int64_t(index);
    AddBitmapObject(dib, size, POINT{ClampLong(scroll.x + step), ClampLong(scroll.y + step)});
    SetModified();
    Repaint();
    return TRUE;
}

CPageObject* CPageCanvas::CreateOleObject(CKivelonCntrItem* item, SIZE size)
{
    DeselectAll();
    TakeSnapshot();
    // 10 units inside the visible corner of the page.
    const POINT s = GetScrollOffset();
    const std::int64_t left = 10 + std::int64_t(s.x), top = 10 + std::int64_t(s.y);
    auto obj = std::make_unique<CPageObject>();
    obj->SetTypeAndRect(OBJTYPE_OLE, RECT{ClampLong(left), ClampLong(top), ClampLong(left + size.cx),
                                          ClampLong(top + size.cy)});
    obj->SetItem(item);
    CPageObject* added = AddSelectedInFront(std::move(obj));
    SetModified();
    Repaint();
    return added;
}

CKivelonCntrItem* CPageCanvas::SelectedItem() const
{
    // Exactly one object selected, and that one an embedded item.
    if (m_nSelCount != 1 || GetSelectedTypes() != SELTYPE_OLE)
        return nullptr;
    const CPageObject* obj = FindSelected(OBJTYPE_OLE);
    return obj ? obj->GetItem() : nullptr;
}
