#include "document/canvas_pages.h"

#include <algorithm>

CPageObject* CCanvasPages::AddObject(PageObjectPtr obj)
{
    m_objects.push_back(std::move(obj));
    return m_objects.back().get();
}

PageObjectList CCanvasPages::RemovePageObjects(UINT page)
{
    PageObjectList removed;
    PageObjectList kept;
    for (auto& obj : m_objects)
        (obj->GetPage() == page ? removed : kept).push_back(std::move(obj));
    m_objects = std::move(kept);
    return removed;
}

bool CCanvasPages::InsertPage()
{
    if (m_nPageCount == MAX_PAGE_COUNT)
        return false;
    for (auto& obj : m_objects)
        if (obj->GetPage() >= m_nCurPage && obj->GetPage() < MAX_PAGE_COUNT)
            obj->SetPage(obj->GetPage() + 1);
    ++m_nPageCount;
    RebuildPageList();
    return true;
}

bool CCanvasPages::DeletePage()
{
    PageObjectList kept;
    kept.reserve(m_objects.size());
    for (auto& obj : m_objects) {
        if (obj->GetPage() == m_nCurPage)
            continue;  // released here; an embedded item stays with the document
        if (obj->GetPage() > m_nCurPage)
            obj->SetPage(obj->GetPage() - 1);
        kept.push_back(std::move(obj));
    }
    m_objects = std::move(kept);
    if (m_nPageCount > 1)
        --m_nPageCount;
    if (m_nCurPage > m_nPageCount)
        m_nCurPage = m_nPageCount;
    RebuildPageList();
    return true;
}

std::vector<int> CCanvasPages::BuildPageList(UINT page) const
{
    // Sorting by drawing position gives the same list as scanning for each
    // position in turn, in O(N log N).
    const std::size_t n = m_objects.size();
    std::vector<std::pair<LONG, int>> entries;
    for (std::size_t i = 0; i < n; ++i) {
        const CPageObject& obj = *m_objects[i];
        if (obj.GetPage() == page && obj.GetZOrder() >= 0 && std::size_t(obj.GetZOrder()) < n)
            entries.emplace_back(obj.GetZOrder(), int(i));
    }
    std::sort(entries.begin(), entries.end());
    std::vector<int> list;
    list.reserve(entries.size());
    for (std::size_t k = 0; k < entries.size(); ++k)
        if (k == 0 || entries[k].first != entries[k - 1].first)
            list.push_back(entries[k].second);
    return list;
}
