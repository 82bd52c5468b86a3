#include "document/page_canvas.h"

#include <algorithm>
#include <cstring>

#include "document/canvas_view.h"
#include "document/dib_helper.h"
#include "document/kivelon_doc.h"
#include "platform/profile.h"

namespace {
constexpr const char* kSettings = "Settings";
constexpr const char* kBmpDspOption = "BmpDspOption";
}  // namespace

CPageCanvas::CPageCanvas() : m_pDibHelper(std::make_unique<CDibHelper>())
{
    for (int n = 0; n < USER_FONT_COUNT; ++n) {
        m_crFontColors[n] = 0;
        std::strcpy(m_szFontStyles[n], "Regular");
        LoadUserFont(n);
    }
    m_nBmpDspOption = GetProfileInt(kSettings, kBmpDspOption, 0);
}

CPageCanvas::~CPageCanvas() = default;

void CPageCanvas::SetModified()
{
    if (m_pDocument)
        m_pDocument->SetModifiedFlag(TRUE);
}

CPageObject* CPageCanvas::AddObject(PageObjectPtr obj)
{
    m_objects.push_back(std::move(obj));
    return m_objects.back().get();
}

void CPageCanvas::SetCurPage(UINT n)
{
    if (n != 0)
        m_nCurPage = n;
    if (m_bUndoAvailable)
        DiscardSnapshot();
    RebuildPageList();
}

void CPageCanvas::SetPageCount(UINT n)
{
    if (n != 0) {
        m_nPageCount = n;
        SetModified();
    }
    RebuildPageList();
}

void CPageCanvas::InsertPage()
{
    for (auto& obj : m_objects)
        if (obj->GetPage() >= m_nCurPage)
            obj->SetPage(obj->GetPage() + 1);
    ++m_nPageCount;
    SetModified();
    RebuildPageList();
}

void CPageCanvas::DeletePage()
{
    PageObjectList kept;
    kept.reserve(m_objects.size());
    for (auto& obj : m_objects) {
        if (obj->GetPage() == m_nCurPage)
            continue;  // released here; an OLE item stays with the document
        if (obj->GetPage() > m_nCurPage)
            obj->SetPage(obj->GetPage() - 1);
        kept.push_back(std::move(obj));
    }
    m_objects = std::move(kept);
    if (m_nPageCount > 1)
        --m_nPageCount;
    if (m_nCurPage > m_nPageCount)
        m_nCurPage = m_nPageCount;
    SetModified();
    RebuildPageList();
}

void CPageCanvas::RebuildPageList()
{
    // For each drawing position 0 .. N-1, the first object of the current page that
    // holds it; repeats and positions of N or more are left out.
    const std::size_t n = m_objects.size();
    std::vector<std::pair<LONG, int>> entries;
    for (std::size_t i = 0; i < n; ++i) {
        const CPageObject& obj = *m_objects[i];
        if (obj.GetPage() == m_nCurPage && obj.GetZOrder() >= 0 && std::size_t(obj.GetZOrder()) < n)
            entries.emplace_back(obj.GetZOrder(), int(i));
    }
    std::sort(entries.begin(), entries.end());
    m_anPageList.clear();
    for (std::size_t k = 0; k < entries.size(); ++k)
        if (k == 0 || entries[k].first != entries[k - 1].first)
            m_anPageList.push_back(entries[k].second);
}

void CPageCanvas::DeselectAll()
{
    m_nSelCount = 0;
    for (int index : m_anPageList) {
        CPageObject& obj = *m_objects[std::size_t(index)];
        if (obj.IsSelected()) {
            obj.SetSelected(FALSE);
            AddDirtyRect(obj.GetRect());
        }
    }
    FlushDirtyRect();
}

CPageObject* CPageCanvas::FindSelected(int type) const
{
    for (int index : m_anPageList) {
        CPageObject* obj = m_objects[std::size_t(index)].get();
        if (obj->IsSelected() && (type == 0 || obj->GetType() == type))
            return obj;
    }
    return nullptr;
}

PageObjectList CPageCanvas::RemovePageObjects(UINT page)
{
    PageObjectList removed;
    PageObjectList kept;
    for (auto& obj : m_objects)
        (obj->GetPage() == page ? removed : kept).push_back(std::move(obj));
    m_objects = std::move(kept);
    return removed;
}

void CPageCanvas::AddDirtyRect(const RECT& r)
{
    if (m_rcDirty.left == -1) {
        m_rcDirty = r;
        return;
    }
    m_rcDirty.left = std::min(m_rcDirty.left, r.left);
    m_rcDirty.top = std::min(m_rcDirty.top, r.top);
    m_rcDirty.right = std::max(m_rcDirty.right, r.right);
    m_rcDirty.bottom = std::max(m_rcDirty.bottom, r.bottom);
}

void CPageCanvas::FlushDirtyRect()
{
    if (m_pView && m_rcDirty.left != -1) {
        RECT r = m_rcDirty;
        POINT scroll = m_pView->GetScrollOffset();
        OffsetRect(&r, -scroll.x, -scroll.y);
        m_pView->InvalidateClientRect(r, true);
    }
    m_rcDirty = RECT{-1, -1, -1, -1};
}

void CPageCanvas::TakeSnapshot()
{
    // DIB blocks are immutable, so a copy shares them instead of duplicating bytes.
    for (const auto& obj : m_objects) {
        PageObjectPtr copy = obj->Clone();
        copy->SetPalette(nullptr);
        m_undoObjects.push_back(std::move(copy));
    }
    m_bUndoAvailable = TRUE;
}

void CPageCanvas::DiscardSnapshot()
{
    m_bUndoAvailable = FALSE;
    m_undoObjects.clear();
}

void CPageCanvas::RestoreSnapshot()
{
    // The snapshot holds every object, also those on pages outside 1..count, so all
    // current objects go; removing page by page would duplicate the strays.
    m_objects.clear();
    for (auto& copy : m_undoObjects) {
        if (copy->GetType() == OBJTYPE_BITMAP) {
            auto palette = std::make_shared<CPalette>();
            if (CDibHelper::MakeDibPalette(copy->GetDibBlock(), palette.get()))
                copy->SetPalette(palette);
        }
        m_objects.push_back(std::move(copy));
    }
    m_undoObjects.clear();
    m_bUndoAvailable = FALSE;
    if (m_pView)
        m_pView->InvalidateAll(true);
    RebuildPageList();
}
