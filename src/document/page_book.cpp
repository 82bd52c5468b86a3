#include "document/page_book.h"

#include <QLoggingCategory>
#include <algorithm>

#include "document/edit_record.h"

Q_LOGGING_CATEGORY(lcBook, "kivelon.book", QtWarningMsg)

CPageBook::CPageBook() = default;

CPageBook::CPageBook(PageObjectList objects, UINT page, UINT count)
    : m_objects(std::move(objects)), m_nCurPage(page), m_nPageCount(count)
{
    RebuildPageList();
}

// The objects go before the records that may hold pointers to them.
CPageBook::~CPageBook()
{
    m_objects.clear();
}

void CPageBook::SetRecord(CEditRecord* record)
{
    m_pRecord = record;
    // What changed unrecorded is given up with the history; nothing refers to it.
    if (record)
        m_pUnrecorded.reset();
}

CEditRecord& CPageBook::Recorder()
{
    if (m_pRecord)
        return *m_pRecord;
    qCDebug(lcBook) << "a change while no edit records";
    if (!m_pUnrecorded)
        m_pUnrecorded = std::make_unique<CEditRecord>();
    if (m_fnUnrecorded)
        m_fnUnrecorded();
    return *m_pUnrecorded;
}

void CPageBook::SetCurPage(UINT n) { m_nCurPage = n; }

int CPageBook::SelCount() const
{
    int n = 0;
    for (int index : m_anPageList)
        n += m_objects[std::size_t(index)]->IsSelected() ? 1 : 0;
    return n;
}

CPageObject* CPageBook::Change(const CPageObject* obj)
{
    auto* changed = const_cast<CPageObject*>(obj);
    Recorder().Touch(changed);
    return changed;
}

void CPageBook::Select(const CPageObject* obj, bool selected)
{
    if ((obj->IsSelected() != 0) != selected)
        Change(obj)->SetSelected(selected ? TRUE : FALSE);
}

void CPageBook::RecordSelectedBefore(const CPageObject* obj)
{
    CPageObject before = *obj;
    before.SetSelected(TRUE);
    Recorder().TouchAs(const_cast<CPageObject*>(obj), std::move(before));
}

CPageObject* CPageBook::Append(PageObjectPtr obj)
{
    CPageObject* added = obj.get();
    m_objects.push_back(std::move(obj));
    Recorder().Added(added);
    return added;
}

void CPageBook::Load(PageObjectList objects, UINT pageCount)
{
    if (m_pRecord) {
        SetPageCount(pageCount);
        for (PageObjectPtr& obj : objects)
            Append(std::move(obj));
        return;
    }
    if (m_objects.empty())
        m_objects = std::move(objects);
    else
        for (PageObjectPtr& obj : objects)
            m_objects.push_back(std::move(obj));
    m_nPageCount = pageCount;
    // Whatever history there was described another book.
    if (m_fnUnrecorded)
        m_fnUnrecorded();
}

std::vector<CPageObject*> CPageBook::Remove(const std::function<bool(const CPageObject&)>& take)
{
    std::vector<std::size_t> indices;
    PageObjectList removed;
    PageObjectList kept;
    kept.reserve(m_objects.size());
    std::vector<CPageObject*> taken;
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        if (take(*m_objects[i])) {
            indices.push_back(i);
            taken.push_back(m_objects[i].get());
            removed.push_back(std::move(m_objects[i]));
        } else {
            kept.push_back(std::move(m_objects[i]));
        }
    }
    m_objects = std::move(kept);
    if (!removed.empty())
        Recorder().Removed(std::move(indices), std::move(removed));
    return taken;
}

void CPageBook::Reappend(CPageObject* removed)
{
    if (PageObjectPtr owned = Recorder().Reappended(removed))
        m_objects.push_back(std::move(owned));
}

void CPageBook::SetPageCount(UINT n)
{
    if (n == m_nPageCount)
        return;
    // The edit reads the count when it ends; outside one the change is not kept.
    Recorder().CountChanged(n);
    m_nPageCount = n;
}

void CPageBook::ShiftPages(UINT from, LONG delta)
{
    std::vector<CPageObject*> shifted;
    for (auto& obj : m_objects) {
        const UINT page = obj->GetPage();
        if (page < from)
            continue;
        // Page numbers stay within what a page number holds.
        if (delta > 0 && page > MAX_PAGE_COUNT - UINT(delta))
            continue;
        obj->SetPage(UINT(page + UINT(delta)));
        shifted.push_back(obj.get());
    }
    Recorder().Shifted(from, std::move(shifted), delta);
}

void CPageBook::RenumberPages(const std::vector<UINT>& newOf, UINT count)
{
    std::vector<CPageObject*> moved;
    for (auto& obj : m_objects) {
        const UINT page = obj->GetPage();
        if (page == 0 || page >= newOf.size() || newOf[page] == page || newOf[page] == 0)
            continue;
        obj->SetPage(newOf[page]);
        moved.push_back(obj.get());
    }
    Recorder().Renumbered(std::move(moved), newOf, count);
    SetPageCount(count);
}

bool CPageBook::InsertPage()
{
    if (m_nPageCount == MAX_PAGE_COUNT)
        return false;
    ShiftPages(m_nCurPage, 1);
    SetPageCount(m_nPageCount + 1);
    RebuildPageList();
    return true;
}

bool CPageBook::DeletePage()
{
    // The page's objects go; an embedded item stays with the document.
    const UINT page = m_nCurPage;
    Remove([page](const CPageObject& obj) { return obj.GetPage() == page; });
    if (page < MAX_PAGE_COUNT)
        ShiftPages(page + 1, -1);
    if (m_nPageCount > 1)
        SetPageCount(m_nPageCount - 1);
    if (m_nCurPage > m_nPageCount)
        m_nCurPage = m_nPageCount;
    RebuildPageList();
    return true;
}

void CPageBook::RebuildPageList() { m_anPageList = BuildPageList(m_nCurPage); }

std::vector<int> CPageBook::BuildPageList(UINT page) const { return BuildPageLists(page, page)[0]; }

std::vector<std::vector<int>> CPageBook::BuildPageLists(UINT pages) const { return BuildPageLists(0, pages); }

std::vector<std::vector<int>> CPageBook::BuildPageLists(UINT from, UINT to) const
{
    // Sorting by drawing position gives the same list as scanning for each
    // position in turn, in O(N log N).
    const std::size_t n = m_objects.size();
    std::vector<std::vector<std::pair<LONG, int>>> entries(std::size_t(to - from) + 1);
    for (std::size_t i = 0; i < n; ++i) {
        const CPageObject& obj = *m_objects[i];
        if (obj.GetPage() >= from && obj.GetPage() <= to && obj.GetZOrder() >= 0 && std::size_t(obj.GetZOrder()) < n)
            entries[obj.GetPage() - from].emplace_back(obj.GetZOrder(), int(i));
    }
    std::vector<std::vector<int>> lists(entries.size());
    for (std::size_t p = 0; p < entries.size(); ++p) {
        std::vector<std::pair<LONG, int>>& e = entries[p];
        std::sort(e.begin(), e.end());
        lists[p].reserve(e.size());
        for (std::size_t k = 0; k < e.size(); ++k)
            if (k == 0 || e[k].first != e[k - 1].first)
                lists[p].push_back(e[k].second);
    }
    return lists;
}
