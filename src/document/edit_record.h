#pragma once
// What one edit did to a book, in the order it did it, so that the edit can be
// taken back and done again exactly: the objects as they were before their
// first change, the objects taken out and put in with their places in the
// object array, page numbers moved, and embedded storages replaced. Bitmap
// blocks and storages are shared, never copied.
//
// A record is always in one of two states, done or taken back; what is not in
// the book in that state (removed objects while done, added ones while taken
// back) the record owns.

#include <QRect>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "document/page_book.h"

class CKivelonCntrItem;
struct CStorageNode;

class CEditRecord {
public:
    CEditRecord() = default;
    ~CEditRecord();
    CEditRecord(const CEditRecord&) = delete;
    CEditRecord& operator=(const CEditRecord&) = delete;

    // ---- Recording, called by the book while the edit is open ----
    // Before every change of an object; the first one keeps how it was.
    void Touch(CPageObject* obj);
    // An object that was as `before` when the edit began, though it is as it is now.
    void TouchAs(CPageObject* obj, CPageObject before);
    // Objects taken out of the array: at these indices (ascending, counted in
    // the array as it was), in that order.
    void Removed(std::vector<std::size_t> indices, PageObjectList objects);
    // A new object put at the end of the array.
    void Added(CPageObject* obj);
    // A removed object put back at the end of the array: the record hands it over.
    PageObjectPtr Reappended(CPageObject* obj);
    // The objects of page `from` and later moved by `delta` pages; with a
    // negative delta the -delta pages before `from` are gone.
    void Shifted(UINT from, std::vector<CPageObject*> objects, LONG delta);
    // Pages 1 .. newOf.size() - 1 renumbered: page p became newOf[p] (0: it went,
    // its objects taken out before); `objects` are those whose page changed.
    void Renumbered(std::vector<CPageObject*> objects, std::vector<UINT> newOf, UINT count);
    // The page count is about to become `count`.
    void CountChanged(UINT count);
    // An embedded item's storage is about to be replaced.
    void StorageReplaced(CKivelonCntrItem* item);
    // A page whose picture changes though none of its objects does (an item's storage).
    void TouchPage(UINT page) { Dirty(page); }
    void PagesBefore(UINT cur, UINT count);
    void PagesAfter(UINT cur, UINT count);

    // ---- What the edit did ----
    bool IsEmpty() const { return m_ops.empty() && m_nCountBefore == m_nCountAfter; }
    // Anything stored changed, beyond which objects are selected.
    bool ChangesContent() const;
    bool ChangesSelection() const;
    // Objects moved between pages, or the page count or current page changed.
    bool ChangesPages() const;
    // Where on the page the edit's objects are, before or after.
    QRect Area() const;
    // What changed since the last call: the rectangles objects had when they were
    // touched, and what they have now.
    QRect TakeRecentArea();
    UINT CurPageBefore() const { return m_nCurBefore; }
    UINT CurPageAfter() const { return m_nCurAfter; }
    // Once the edit has ended: the pages whose objects changed, ascending, in
    // the numbering after the edit (TouchedAfter) or before it (TouchedBefore);
    // and, when pages came, went or moved, for each page after (before) the
    // edit the page it was before (after) it, 0 for a page that was not there
    // (index 0 unused). Empty when every page kept its number.
    const std::vector<UINT>& TouchedAfter() const { return m_touchedAfter; }
    const std::vector<UINT>& OriginAfter() const { return m_originAfter; }
    std::vector<UINT> TouchedBefore() const;
    std::vector<UINT> OriginBefore() const;
    // Pages came or went in a book too large to follow each: every page may
    // have changed.
    bool LosesPages() const { return m_bOriginLost; }

    // ---- Taking back and doing again ----
    void Undo(CPageBook& book);
    void Redo(CPageBook& book);

private:
    struct TouchOp {
        CPageObject* object;
        CPageObject other;  // the other state: before while done, after while taken back
    };
    struct RemoveOp {
        std::vector<std::size_t> indices;
        std::vector<CPageObject*> objects;
    };
    struct AddOp {
        CPageObject* object;
    };
    struct ShiftOp {
        std::vector<CPageObject*> objects;
        LONG delta;
    };
    struct StorageOp {
        CKivelonCntrItem* item;
        std::shared_ptr<const CStorageNode> other;
    };
    struct RenumberOp {
        std::vector<CPageObject*> objects;
        std::vector<UINT> newOf;  // old page -> new page
        std::vector<UINT> oldOf;  // new page -> old page
    };
    using Op = std::variant<TouchOp, RemoveOp, AddOp, ShiftOp, StorageOp, RenumberOp>;

    void Recent(const CPageObject* obj);
    // A page whose objects change, in the numbering of the moment.
    void Dirty(UINT page) { m_dirty.insert(page); }
    // Pages come, go or move from here on: where each page came from is kept,
    // unless the book is too large for that (false).
    bool KeepOrigin();

    std::vector<Op> m_ops;
    // Objects with their state before kept, and objects new in this edit.
    std::unordered_set<const CPageObject*> m_known;
    // What is out of the book in the present state.
    std::unordered_map<const CPageObject*, PageObjectPtr> m_out;
    UINT m_nCurBefore = 0, m_nCountBefore = 0;
    UINT m_nCurAfter = 0, m_nCountAfter = 0;
    QRect m_recentArea;
    std::vector<const CPageObject*> m_recent;
    // While recording: the pages touched, in the numbering of the moment, and
    // for each page of the moment the page it was when the edit began.
    std::set<UINT> m_dirty;
    std::vector<UINT> m_origin;
    UINT m_nCount = 0;
    std::vector<UINT> m_touchedAfter;
    std::vector<UINT> m_originAfter;
    bool m_bOriginLost = false;
};

// An object rectangle as an area of the page; a line of no width or height
// still covers a row or a column.
QRect PageArea(const RECT& r);
