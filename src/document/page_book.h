#pragma once
// The book: every object of every page, the current page, the page count, the
// drawing list of the current page and its selection. Page numbers count from 1.
//
// Every change goes through the few changing members below, which tell the
// edit that records them (document_edit.h); that is what makes every change
// one step that can be taken back. A change made while no edit records cannot
// be taken back, so the book says so and the history is given up.

#include <functional>
#include <memory>
#include <vector>

#include "document/page_object.h"
#include "platform/status.h"

class CArchive;
class CEditRecord;
class CKivelonDoc;

using PageObjectPtr = std::unique_ptr<CPageObject>;
using PageObjectList = std::vector<PageObjectPtr>;

// More pages than a document can be asked to add.
constexpr UINT MAX_PAGE_COUNT = 0xFFFFFFFF;
// Books of more pages than this (only damaged files claim so many) are not
// followed page by page: their pages are not moved or copied as a whole.
constexpr UINT MAX_FOLLOWED_PAGES = 1u << 20;

// Serialization modes
constexpr int SERIALIZE_DOCUMENT = 0;
constexpr int SERIALIZE_CLIPBOARD = 1;

// The stream's signatures, newest first.
inline constexpr char SIGNATURE_V3[] = "KVNFILE3";
inline constexpr char SIGNATURE_V2[] = "KVNFILE2";
inline constexpr char SIGNATURE_V1[] = "KVN FILE";
constexpr std::size_t SIGNATURE_SIZE = 9;
// The entry count of a stream is 16 bits wide.
constexpr std::size_t MAX_STREAM_OBJECTS = 0xFFFF;

// What a stream held, read aside: nothing of the book changed yet.
struct CBookStream {
    int version = 0;
    UINT pageCount = 1;  // never 0
    PageObjectList objects;
};

class CPageBook {
public:
    CPageBook();
    // A book made whole at once, outside any edit, to be only read from then
    // on (a frozen copy of some pages): `page` is its current page.
    CPageBook(PageObjectList objects, UINT page, UINT count);
    ~CPageBook();
    CPageBook(const CPageBook&) = delete;
    CPageBook& operator=(const CPageBook&) = delete;

    const PageObjectList& Objects() const { return m_objects; }
    const CPageObject* Object(std::size_t index) const { return m_objects[index].get(); }

    UINT CurPage() const { return m_nCurPage; }
    UINT PageCount() const { return m_nPageCount; }
    // Turning the page changes nothing that is stored.
    void SetCurPage(UINT n);

    // Indices into Objects() of the current page's objects, back to front.
    const std::vector<int>& PageList() const { return m_anPageList; }
    void RebuildPageList();
    // The drawing list of any page: for each drawing position 0 .. N-1, the first
    // object of that page that holds it; repeats and positions of N or more are
    // left out (not drawn, not hit).
    std::vector<int> BuildPageList(UINT page) const;
    // The lists of pages 0 to `pages` at once (index: page), for drawing a
    // whole book: one pass over the objects instead of one for each page.
    std::vector<std::vector<int>> BuildPageLists(UINT pages) const;
    // The selected objects of the current page's list: counted, so the count
    // always follows the flags.
    int SelCount() const;

    // ---- Streams: mode 0 the document, mode 1 the selected objects of the current page ----
    // Writing changes nothing; it fails with too many objects or a failed write.
    Status Store(CArchive& ar, int mode) const;
    // Reads a whole stream aside. Embedded items are made in `items`, and taken
    // out again when the stream is damaged; pasted objects are moved by 20 units
    // for each of `pasteCount`.
    static Status Read(CArchive& ar, int mode, CKivelonDoc* items, int pasteCount, CBookStream* out);

    // ---- Changes ----
    // The object, to be changed; the edit keeps how it was.
    CPageObject* Change(const CPageObject* obj);
    // Sets an object's selected flag, through Change when it differs.
    void Select(const CPageObject* obj, bool selected);
    // Records that an object, deselected by what began this operation in an
    // earlier message, was selected before it.
    void RecordSelectedBefore(const CPageObject* obj);
    // Appends a new object, taking ownership.
    CPageObject* Append(PageObjectPtr obj);
    // A document read into an empty book: its objects and page count, with
    // nothing before them to take back, so no edit records them.
    void Load(PageObjectList objects, UINT pageCount);
    // Takes out every object that `take` says, keeping the order of the others.
    // The edit keeps what went; the objects are still there to be put back with
    // Reappend while the edit lasts.
    std::vector<CPageObject*> Remove(const std::function<bool(const CPageObject&)>& take);
    void Reappend(CPageObject* removed);
    void SetPageCount(UINT n);
    // Moves the objects of page `from` and later by `delta` pages.
    void ShiftPages(UINT from, LONG delta);
    // Page p (1 .. newOf.size() - 1) becomes page newOf[p], and the book has
    // `count` pages. A page mapped to 0 goes: its objects must be taken out first.
    void RenumberPages(const std::vector<UINT>& newOf, UINT count);
    // Both refuse when the count cannot grow or shrink; they return whether
    // anything changed.
    bool InsertPage();
    bool DeletePage();

    // The edit that records the changes, or null.
    void SetRecord(CEditRecord* record);
    CEditRecord* Record() const { return m_pRecord; }
    // Called when something changes while no edit records.
    void SetUnrecordedHandler(std::function<void()> handler) { m_fnUnrecorded = std::move(handler); }

private:
    std::vector<std::vector<int>> BuildPageLists(UINT from, UINT to) const;
    friend class CEditRecord;
    CEditRecord& Recorder();
    void StoreStream(CArchive& ar, int mode) const;
    static Status ReadStream(CArchive& ar, int mode, CKivelonDoc* items, int pasteCount, CBookStream* out);

    PageObjectList m_objects;
    UINT m_nCurPage = 1;
    UINT m_nPageCount = 1;
    // Grows as needed, so a page may hold any number of objects.
    std::vector<int> m_anPageList;
    CEditRecord* m_pRecord = nullptr;
    // Where changes go while no edit records: kept only until the next edit.
    std::unique_ptr<CEditRecord> m_pUnrecorded;
    std::function<void()> m_fnUnrecorded;
};
