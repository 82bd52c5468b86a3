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
    void Shifted(std::vector<CPageObject*> objects, LONG delta);
    // An embedded item's storage is about to be replaced.
    void StorageReplaced(CKivelonCntrItem* item);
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
    using Op = std::variant<TouchOp, RemoveOp, AddOp, ShiftOp, StorageOp>;

    void Recent(const CPageObject* obj);

    std::vector<Op> m_ops;
    // Objects with their state before kept, and objects new in this edit.
    std::unordered_set<const CPageObject*> m_known;
    // What is out of the book in the present state.
    std::unordered_map<const CPageObject*, PageObjectPtr> m_out;
    UINT m_nCurBefore = 0, m_nCountBefore = 0;
    UINT m_nCurAfter = 0, m_nCountAfter = 0;
    QRect m_recentArea;
    std::vector<const CPageObject*> m_recent;
};

// An object rectangle as an area of the page; a line of no width or height
// still covers a row or a column.
QRect PageArea(const RECT& r);
