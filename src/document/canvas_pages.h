#pragma once
// Every object of every page, the current page, the page count and the drawing
// list of the current page. Page numbers count from 1.

#include <memory>
#include <vector>

#include "document/page_object.h"

using PageObjectPtr = std::unique_ptr<CPageObject>;
using PageObjectList = std::vector<PageObjectPtr>;

// More pages than a document can be asked to add.
constexpr UINT MAX_PAGE_COUNT = 0xFFFFFFFF;

class CCanvasPages {
public:
    const PageObjectList& Objects() const { return m_objects; }
    CPageObject* Object(std::size_t index) const { return m_objects[index].get(); }
    CPageObject* AddObject(PageObjectPtr obj);
    // Takes out every object of `page`, keeping the order of the others.
    PageObjectList RemovePageObjects(UINT page);
    // Puts `objects` in place of all objects.
    void ReplaceObjects(PageObjectList objects) { m_objects = std::move(objects); }

    UINT CurPage() const { return m_nCurPage; }
    UINT PageCount() const { return m_nPageCount; }
    void SetCurPage(UINT n) { m_nCurPage = n; }
    void SetPageCount(UINT n) { m_nPageCount = n; }
    // Both refuse when the count cannot grow or shrink; they return whether
    // anything changed.
    bool InsertPage();
    bool DeletePage();

    // Indices into Objects() of the current page's objects, back to front.
    const std::vector<int>& PageList() const { return m_anPageList; }
    void RebuildPageList() { m_anPageList = BuildPageList(m_nCurPage); }
    // The drawing list of any page: for each drawing position 0 .. N-1, the first
    // object of that page that holds it; repeats and positions of N or more are
    // left out (not drawn, not hit).
    std::vector<int> BuildPageList(UINT page) const;

private:
    PageObjectList m_objects;
    UINT m_nCurPage = 1;
    UINT m_nPageCount = 1;
    // Grows as needed, so a page may hold any number of objects.
    std::vector<int> m_anPageList;
};
